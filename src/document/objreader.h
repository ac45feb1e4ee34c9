// The one pass that turns a document's bytes into lines, groups, faces and
// texture values.
#pragma once

#include "document/objfile.h"

class ObjReader {
 public:
  explicit ObjReader(OBJFile& doc) : doc_(doc) {}
  LoadReport Run();

 private:
  bool SplitLines(const char* bytes, size_t size);
  bool HandleLine(const char* s, size_t len);
  void HandleGroup(const char* s, size_t len);
  bool HandleFace(const char* s, size_t len, int32_t line);
  // The value that corners of the current group naming this `vt` line share.
  uint32_t ValueFor(uint32_t texCoord);
  void GatherValuesByGroup();

  OBJFile& doc_;
  OBJGroup* current_ = nullptr;
  uint32_t currentIndex_ = 0;
  int32_t runStart_ = 0;  // the first value made since the current group became current
  int64_t line_ = 0;
  std::vector<LoadProblem> problems_;
  FlatArray<int32_t> vtLastValue_;      // per `vt` line: its newest value, or -1
  FlatArray<int32_t> valueNextSameVt_;  // per value: the previous value of its `vt` line
  FlatArray<uint32_t> valueGroup_;      // per value: its group's position
};
