/*
 * Copies one contiguous range of the document's values and later swaps it back in place, provided
 * the layout number, group position and range still match.
 */
#include "document/uvsnapshot.h"

#include <algorithm>
#include <cstring>

size_t UVSnapshot::CostOf(const OBJFile& doc, const OBJGroup* group) {
  const size_t n = group == nullptr ? doc.values_.size() : group->valueEnd_ - group->valueBegin_;
  return n * sizeof(OBJVertex);
}

UVSnapshot UVSnapshot::Take(const OBJFile& doc, const OBJGroup* group) {
  UVSnapshot s;
  s.layout_ = doc.valueLayout_;
  s.group_ = doc.IndexOfGroup(group);
  s.begin_ = group == nullptr ? 0 : group->valueBegin_;
  const size_t n = CostOf(doc, group) / sizeof(OBJVertex);
  s.values_.resize_uninitialized(n, true);
  // An empty array may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (n != 0) std::memcpy(s.values_.data(), doc.values_.data() + s.begin_, n * sizeof(OBJVertex));
  return s;
}

bool UVSnapshot::StillFits(const OBJFile& doc) const {
  if (doc.valueLayout_ != layout_) return false;
  if (group_ < 0) return doc.values_.size() == values_.size();
  if (static_cast<size_t>(group_) >= doc.groups_.size()) return false;
  const OBJGroup& g = *doc.groups_[static_cast<size_t>(group_)];
  // With begin_ 4 and three kept values, the group must still span indices 4 to 6.
  return g.valueBegin_ == begin_ && g.valueEnd_ - g.valueBegin_ == values_.size();
}

bool UVSnapshot::Exchange(OBJFile& doc) {
  if (!StillFits(doc)) return false;
  // Needs the lengths StillFits compared, since swap_ranges checks no end on the document's side.
  std::swap_ranges(values_.begin(), values_.end(), doc.values_.data() + begin_);
  // The bounds caches describe the values just replaced.
  if (group_ < 0) {
    for (auto& g : doc.groups_) g->ResetBounds();
  } else {
    doc.groups_[static_cast<size_t>(group_)]->ResetBounds();
  }
  return true;
}
