// The lookup behind the mapping infusion's partner search: for a face of the
// target, the source faces whose `v` lines have the very same texts in the
// same order, handed out in the order of a circular search over AllFaces.
//
// Each distinct `v` line text gets a number once (the texts are hashed and
// compared once per line, not once per corner, so a long line costs its
// length only once); faces are then keyed and compared by those numbers.
// Faces with equal keys form a class; within a class the untaken faces are
// found by skipping forward over taken ones, so many equal faces cost no
// more than distinct ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class OBJFace;
class OBJFile;

class PartnerIndex {
 public:
  // faces: the source's faces in AllFaces order; all of them from source.
  PartnerIndex(const OBJFile& source, const std::vector<std::optional<OBJFace>>& faces);

  // The position in AllFaces of the first untaken source face equal to f
  // at or after start, else the first one before start; none when every
  // such face is taken or there is none.
  std::optional<uint32_t> Next(const OBJFace& f, uint32_t start);
  // Marks the face at that position of AllFaces as given.
  void Take(uint32_t position);

 private:
  static constexpr uint32_t kAbsent = UINT32_MAX;   // a text the source lacks
  static constexpr uint32_t kUnknown = UINT32_MAX - 1;

  // Open addressing over slot numbers + 1 (0 is empty); capacity a power of 2.
  struct Table {
    std::vector<uint32_t> slots;
    std::vector<uint64_t> hashes;
    void Reserve(size_t entries);
    size_t Mask() const { return slots.size() - 1; }
  };

  uint32_t SourceTextNumber(uint32_t vertex);
  uint32_t TextNumberOf(const OBJFile& doc, uint32_t vertex);
  // The face's text numbers into keys_; false when a text is absent.
  bool KeyOf(const OBJFile& doc, uint32_t face);
  std::optional<uint32_t> FindClass(uint64_t hash) const;
  uint32_t FirstUntaken(uint32_t slot);

  const OBJFile& source_;
  Table texts_;                      // text -> a source vertex with that text
  std::vector<uint32_t> sourceText_;  // per source vertex: its text number, or kUnknown

  // Text numbers for the vertices of the last other document asked about.
  const OBJFile* otherDoc_ = nullptr;
  std::vector<uint32_t> otherText_;

  std::vector<uint32_t> vertexScratch_;
  std::vector<uint32_t> keys_;

  Table classes_;                    // face key -> class
  std::vector<uint32_t> classKeys_;  // the key of every class, one after another
  std::vector<uint32_t> classKeyBegin_;  // per class, plus one end
  // Per class a run of slots: its members' AllFaces positions in increasing
  // order, then one closing slot. skip_ leads from a slot to the first
  // untaken one at or after it (the closing slot when none is left).
  std::vector<uint32_t> classSlotBegin_;  // per class, plus one end
  std::vector<uint32_t> members_;
  std::vector<uint32_t> skip_;
  std::vector<uint32_t> slotOf_;  // per AllFaces position: its slot
};
