// Byte offsets into a file for records kept in file order, stored in four
// bytes each: the record keeps the low 32 bits, and this keeps the few
// record numbers from which the high bits step up (none below 4 GiB).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class HighSteps {
 public:
  // The whole offset of record i whose low bits are low.
  uint64_t Offset(size_t i, uint32_t low) const {
    if (steps_.empty()) return low;
    const auto high = std::upper_bound(steps_.begin(), steps_.end(), static_cast<uint64_t>(i)) - steps_.begin();
    return (static_cast<uint64_t>(high) << 32) | low;
  }
  // Records i, in increasing order, at increasing offsets: returns the low
  // bits to keep.
  uint32_t Note(size_t i, uint64_t offset) {
    while (steps_.size() < (offset >> 32)) steps_.push_back(i);
    return static_cast<uint32_t>(offset);
  }
  void clear() { steps_.clear(); }
  void swap(HighSteps& o) noexcept { steps_.swap(o.steps_); }

 private:
  std::vector<uint64_t> steps_;  // steps_[j]: the first record at or past (j + 1) * 4 GiB
};
