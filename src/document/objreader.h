// The one pass that turns a document's bytes into lines, faces and texture
// values, and the cutting of those faces into pieces that follows it.
#pragma once

#include "document/objfile.h"

#include <string>
#include <unordered_map>
#include <vector>

class ObjReader {
 public:
  ObjReader(OBJFile& doc, PieceMode mode) : doc_(doc), mode_(mode) {}
  LoadReport Run();

 private:
  // The `g` groups or the `o` objects of the file, in order of first
  // appearance, each name once regardless of case.
  struct NameTable {
    std::vector<std::string> names;
    std::unordered_map<std::string, uint32_t> index;  // folded name -> position
    uint32_t Find(std::string_view name);             // adds a name not seen yet
  };
  // From the face firstFace on, the faces were read under this group and
  // object (kNone: before the first naming line of that kind).
  struct Context {
    uint32_t firstFace;
    uint32_t group;
    uint32_t object;
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  bool SplitLines(const char* bytes, size_t size);
  bool HandleLine(const char* s, size_t len);
  void HandleName(const char* s, size_t len, NameTable& table, uint32_t& current);
  bool AddFace(const char* s, size_t len, int32_t line);

  PieceMode ChooseMode() const;
  // Per face: the piece it belongs to, or kNone. Fills pieceNames_.
  std::vector<uint32_t> PiecesByContext(bool byObject);
  std::vector<uint32_t> PiecesByIsland();
  void DropFacesOutsidePieces(std::vector<uint32_t>& pieceOf);
  void MakeGroups(std::vector<uint32_t>&& pieceOf);
  // The coordinates of one `vt` line as read.
  OBJVertex ReadValue(uint32_t texCoord) const;

  OBJFile& doc_;
  PieceMode mode_;
  int64_t line_ = 0;
  std::vector<LoadProblem> problems_;
  // The problems [first, end) of one face, for the faces that have any.
  struct FaceProblems {
    uint32_t face;
    uint32_t first;
    uint32_t end;
  };
  std::vector<FaceProblems> faceProblems_;

  NameTable groups_;
  NameTable objects_;
  uint32_t currentGroup_ = kNone;
  uint32_t currentObject_ = kNone;
  size_t objectLines_ = 0;  // `o` lines that name an object
  std::vector<Context> contexts_;
  std::vector<std::string> pieceNames_;
};
