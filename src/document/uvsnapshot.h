// The texture values an edit is about to change, kept as they are so that the
// edit can be taken back and done again to the exact double.
#pragma once

#include "document/flatarray.h"
#include "document/objfile.h"

#include <cstddef>
#include <cstdint>

class UVSnapshot {
 public:
  // The values of one group, or of every group when group is null.
  static UVSnapshot Take(const OBJFile& doc, const OBJGroup* group);
  // The bytes Take would keep, without taking anything.
  static size_t CostOf(const OBJFile& doc, const OBJGroup* group);

  UVSnapshot(UVSnapshot&&) noexcept = default;
  UVSnapshot& operator=(UVSnapshot&&) noexcept = default;

  // Exchanges the kept values with the document's: the document gets back
  // what it held when the values were kept, and the snapshot keeps what the
  // document held until now, so a second exchange does the edit again.
  // False, with nothing changed, when the document's values are no longer
  // laid out as they were (another file read in, corners given values of
  // their own, groups formed anew).
  bool Exchange(OBJFile& doc);

  size_t Bytes() const { return values_.size() * sizeof(OBJVertex); }

 private:
  UVSnapshot() = default;
  bool StillFits(const OBJFile& doc) const;

  uint64_t layout_ = 0;
  int64_t group_ = -1;  // the group's position, or -1 for every group
  uint32_t begin_ = 0;  // where the kept values start in the document's values
  FlatArray<OBJVertex> values_;
};
