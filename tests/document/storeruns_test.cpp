// Cutting the groups into runs for the store on several threads: a cut never
// falls where a line named before it is also named after it.
#include "document/storeruns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DisjointRuns, CutsOnlyWhereNoLineIsNamedOnBothSides) {
  struct Case {
    const char* name;
    std::vector<LineSpan> spans;
    size_t runCorners;
    std::vector<size_t> runs;
  };
  const Case cases[] = {
      {"lines of their own: a cut at every run's size", {{0, 9, 4}, {10, 19, 4}, {20, 29, 4}, {30, 39, 4}}, 4,
       {0, 1, 2, 3, 4}},
      {"runs of at least the size", {{0, 9, 4}, {10, 19, 4}, {20, 29, 4}, {30, 39, 4}}, 5, {0, 2, 4}},
      {"a seam: neighbours share a line", {{0, 10, 4}, {10, 19, 4}, {20, 29, 4}}, 1, {0, 2, 3}},
      // The first group also names line 25, far from its others.
      {"a line shared far ahead", {{0, 25, 4}, {10, 19, 4}, {25, 29, 4}, {30, 39, 4}}, 1, {0, 3, 4}},
      // A later group comes back to the first group's lines.
      {"a line shared far back", {{0, 9, 4}, {10, 19, 4}, {20, 29, 4}, {5, 6, 4}}, 1, {0, 4}},
      {"lines out of order but apart", {{20, 29, 4}, {0, 9, 4}, {30, 39, 4}}, 1, {0, 2, 3}},
      {"line 0 on both sides", {{0, 0, 4}, {0, 3, 4}, {4, 5, 4}}, 1, {0, 2, 3}},
      {"groups without corners name nothing", {{UINT32_MAX, 0, 0}, {0, 9, 4}, {UINT32_MAX, 0, 0}, {5, 6, 4}}, 1,
       {0, 4}},
      {"an empty group joins the run after it", {{0, 9, 4}, {UINT32_MAX, 0, 0}, {10, 19, 4}}, 1, {0, 1, 3}},
      {"no groups", {}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<size_t> runs = DisjointRuns(c.spans, c.runCorners);
    EXPECT_EQ(runs, c.runs);
  }
}

}  // namespace
