// Cutting the groups into runs that name no `vt` line in common, so that
// each run can be stored on a thread of its own while every line still sees
// its corners in the order of one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The `vt` lines a group's corners name, from low to high, and how many
// corners it has; a group without corners names none.
struct LineSpan {
  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  size_t corners = 0;
};

// The first group of each run, then spans.size(). A run is cut before group
// g once it holds at least runCorners corners, and only where every line
// named before g lies below every line named from g on. In files whose
// pieces have lines of their own nearly every group boundary can be a cut;
// where lines are shared across the file there may be none.
std::vector<size_t> DisjointRuns(const std::vector<LineSpan>& spans, size_t runCorners);
