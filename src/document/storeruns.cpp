#include "document/storeruns.h"

#include <algorithm>

std::vector<size_t> DisjointRuns(const std::vector<LineSpan>& spans, size_t runCorners) {
  const size_t n = spans.size();
  // The lowest line named by group g or any after it.
  std::vector<uint32_t> lowFrom(n + 1, UINT32_MAX);
  for (size_t g = n; g-- > 0;) {
    lowFrom[g] = std::min(lowFrom[g + 1], spans[g].corners > 0 ? spans[g].low : UINT32_MAX);
  }
  std::vector<size_t> runs{0};
  bool named = false;    // whether a group before g names a line
  uint32_t highest = 0;  // the highest line named before g
  size_t inRun = 0;
  for (size_t g = 0; g < n; ++g) {
    if (g > 0 && inRun >= runCorners && (!named || highest < lowFrom[g])) {
      runs.push_back(g);
      inRun = 0;
    }
    if (spans[g].corners > 0) {
      highest = named ? std::max(highest, spans[g].high) : spans[g].high;
      named = true;
    }
    inRun += spans[g].corners;
  }
  runs.push_back(n);
  return runs;
}
