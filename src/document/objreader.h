// The one pass that turns a document's bytes into lines, groups, faces and
// texture values.
#pragma once

#include "document/objfile.h"

#include <unordered_map>
#include <vector>

class ObjReader {
 public:
  explicit ObjReader(OBJFile& doc) : doc_(doc) {}
  LoadReport Run();

 private:
  bool SplitLines(const char* bytes, size_t size);
  bool HandleLine(const char* s, size_t len);
  void HandleGroup(const char* s, size_t len);
  bool AddFace(const char* s, size_t len, int32_t line);
  // The value that corners of the current group naming this `vt` line share.
  uint32_t ValueFor(uint32_t texCoord);
  void GatherValuesByGroup();

  OBJFile& doc_;
  OBJGroup* current_ = nullptr;
  uint32_t currentIndex_ = 0;
  int32_t runStart_ = 0;  // the first value made since the current group became current
  int64_t line_ = 0;
  std::vector<LoadProblem> problems_;
  FlatArray<int32_t> vtLastValue_;  // per `vt` line: its newest value, or -1

  // The values are made in runs, one each time a group becomes current.
  struct ValueRun {
    uint32_t group;
    uint32_t begin;  // first value of the run; it ends where the next begins
  };
  std::vector<ValueRun> runs_;
  // For groups that became current more than once: their values by `vt` line.
  std::unordered_map<uint32_t, std::unordered_map<uint32_t, uint32_t>> returning_;
  std::unordered_map<uint32_t, uint32_t>* currentReturning_ = nullptr;
};
