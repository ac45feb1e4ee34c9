// Flat arrays keep their values whatever their blocks become: small ones
// from malloc, mapped pages, large pages in 2 MiB steps, grown in place or
// moved, shrunk back across each of those sizes, several side by side.
#include "document/flatarray.h"
#include "document/pageblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t ValueAt(size_t i, uint32_t seed) { return static_cast<uint32_t>(i * 2654435761u) ^ seed; }

bool Holds(const FlatArray<uint32_t>& a, size_t n, uint32_t seed) {
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != ValueAt(i, seed)) return false;
  }
  return true;
}

// The process's mapped address space, in kB.
long VmSizeKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return -1;
}

}  // namespace

TEST(FlatArray, ValuesSurviveGrowingAndShrinkingAcrossEveryKindOfBlock) {
  const long mappedBefore = VmSizeKb();
  {
  // Three arrays grown in turn, so that none can always grow in place.
  std::vector<FlatArray<uint32_t>> arrays(3);
  constexpr size_t kLarge = size_t{12} << 20;  // elements: 48 MiB
  for (size_t i = 0; i < kLarge; ++i) {
    for (size_t a = 0; a < arrays.size(); ++a) {
      if (i < kLarge >> a) arrays[a].push_back(ValueAt(i, static_cast<uint32_t>(a)));
    }
  }
  for (size_t a = 0; a < arrays.size(); ++a) EXPECT_TRUE(Holds(arrays[a], kLarge >> a, static_cast<uint32_t>(a))) << a;

  // Down through a large block, a small mapped one, malloc, and nothing.
  for (const size_t n : {size_t{5} << 20, size_t{1} << 20, size_t{300} << 10, size_t{1000}, size_t{0}}) {
    FlatArray<uint32_t>& a = arrays[0];
    if (n > a.size()) continue;
    a.resize_uninitialized(n);
    a.shrink_to_fit();
    EXPECT_TRUE(Holds(a, n, 0)) << n;
  }
  // And from small up again at once, to each size, filled in one go.
  arrays[1].resize_uninitialized(1000);
  arrays[1].shrink_to_fit();
  for (const size_t n : {size_t{700} << 10, size_t{3} << 20, (size_t{9} << 20) + 12345}) {
    FlatArray<uint32_t>& a = arrays[1];
    const size_t before = a.size();
    a.resize_uninitialized(n, true);
    for (size_t i = before; i < n; ++i) a[i] = ValueAt(i, 1);
    EXPECT_TRUE(Holds(a, n, 1)) << n;
  }
  // Room taken only as written, then outgrown.
  FlatArray<uint32_t> reserved;
  reserved.reserve_unbacked((size_t{5} << 20) + 77);
  for (size_t i = 0; i < (size_t{7} << 20); ++i) reserved.push_back(ValueAt(i, 3));
  EXPECT_TRUE(Holds(reserved, size_t{7} << 20, 3));
  FlatArray<uint32_t> moved = std::move(arrays[2]);
  EXPECT_TRUE(Holds(moved, kLarge >> 2, 2));
  EXPECT_TRUE(arrays[2].empty());
  }
  // Every page mapped on the way is given back (but under the address
  // sanitizer, whose blocks come from its own heap and are kept a while).
  if (kLargeBlocksAreMapped) {
    EXPECT_LE(VmSizeKb() - mappedBefore, 1024);
  }
}
