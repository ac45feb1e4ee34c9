// An array's block is given back exactly as it was taken: freeing, shrinking
// or growing a large array never touches the mapping that lies right behind
// it. The reader reserves its record arrays at once, next to each other, so
// a block that gave back more than its own pages would unmap the start of
// its neighbour.
#include "document/flatarray.h"
#include "document/pageblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace {

constexpr size_t kPage = 4096;

struct Range {
  uintptr_t begin = 0, end = 0;
};

// The mapping of this process that holds address a, as /proc/self/maps lists it.
std::optional<Range> MappingAt(uintptr_t a) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    Range r;
    if (std::sscanf(line.c_str(), "%lx-%lx", &r.begin, &r.end) == 2 && r.begin <= a && a < r.end) return r;
  }
  return std::nullopt;
}

// A page that must outlive the array: the mapping right behind the array's
// own, or a page mapped there for the test (marked, so that it is known
// again). Empty where neither can be had.
class PageBehind {
 public:
  explicit PageBehind(const void* block) {
    const std::optional<Range> own = MappingAt(reinterpret_cast<uintptr_t>(block));
    if (!own) return;
    at_ = own->end;
    if (MappingAt(at_)) return;  // a neighbour already lives there
    void* p = ::mmap(reinterpret_cast<void*>(at_), kPage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) {
      at_ = 0;
      return;
    }
    if (reinterpret_cast<uintptr_t>(p) != at_) {  // taken as a hint only
      ::munmap(p, kPage);
      at_ = 0;
      return;
    }
    mine_ = true;
    std::memset(p, 0x5A, kPage);
  }
  ~PageBehind() {
    if (mine_ && MappingAt(at_)) ::munmap(reinterpret_cast<void*>(at_), kPage);
  }
  PageBehind(const PageBehind&) = delete;
  PageBehind& operator=(const PageBehind&) = delete;

  bool Usable() const { return at_ != 0; }
  // Still mapped, and still holding its mark if it is the test's own.
  bool Intact() const {
    if (!MappingAt(at_)) return false;
    return !mine_ || reinterpret_cast<const unsigned char*>(at_)[kPage - 1] == 0x5A;
  }

 private:
  uintptr_t at_ = 0;
  bool mine_ = false;
};

struct Sixteen {
  uint64_t a, b;
};

template <class T>
void ExpectOwnPagesOnly(const char* type) {
  // Past 4 MiB, and no whole number of 2 MiB.
  for (const size_t bytes : {(size_t{5} << 20) + 24, (size_t{9} << 20) + 12'345 * 16}) {
    const size_t n = bytes / sizeof(T);
    for (const char* way : {"freed", "shrunk, then freed", "grown past its room, then freed"}) {
      SCOPED_TRACE(std::string(type) + ", " + std::to_string(n) + " elements, " + way);
      FlatArray<T> array;
      array.reserve_unbacked(n);
      const PageBehind behind(array.data());
      if (!behind.Usable()) continue;
      array.resize_uninitialized(n / 2);
      std::memset(array.data(), 1, array.size() * sizeof(T));
      if (way[0] == 's') {
        array.resize_uninitialized(n / 3);
        array.shrink_to_fit();
        EXPECT_TRUE(behind.Intact());
      } else if (way[0] == 'g') {
        ASSERT_NO_THROW(array.resize_uninitialized(2 * n));
        std::memset(array.data() + n / 2, 2, (2 * n - n / 2) * sizeof(T));
        EXPECT_TRUE(behind.Intact());
      }
      array.clear();
      EXPECT_TRUE(behind.Intact());
    }
  }
}

}  // namespace

TEST(PageBlock, AReservedArrayGivesBackOnlyItsOwnPages) {
  if (!kLargeBlocksAreMapped) GTEST_SKIP() << "blocks come from the sanitizer's allocator";
  ExpectOwnPagesOnly<uint64_t>("8-byte records");
  ExpectOwnPagesOnly<Sixteen>("16-byte records");
}

namespace {

uint8_t Mark(size_t i, uint32_t seed) { return static_cast<uint8_t>((i * 2654435761u + seed) >> 13); }

// The first index in [begin, end) where the bytes are not Mark(i - shift, seed), or end.
size_t FirstUnmarked(const uint8_t* bytes, size_t begin, size_t end, size_t shift, uint32_t seed) {
  for (size_t i = begin; i < end; ++i) {
    if (bytes[i] != Mark(i - shift, seed)) return i;
  }
  return end;
}

}  // namespace

// Bytes moved down a large block arrive whole, whether its pages move or
// the bytes do; what lies below the destination stays, and behind the
// source what is asked to stay; the block shrinks, grows and is freed as
// any other, also where it shrinks below the size of large blocks and
// grows again while still below it.
TEST(PageBlock, BytesMovedDownArriveWholeAndLeaveTheirNeighboursAlone) {
  constexpr size_t kMiB = size_t{1} << 20;
  constexpr size_t kRoom = 40 * kMiB;
  const struct {
    const char* name;
    size_t from, to, count;
    size_t keptBehind;  // from the source's end on, or SIZE_MAX: nothing kept
    size_t grownTo = 2 * kRoom;  // after shrinking to the moved bytes' end
  } cases[] = {
      {"far down, nothing on a page border", 20 * kMiB + 12'345, 3 * kMiB + 101, 5 * kMiB + 7, 0},
      {"far down, on page borders", 24 * kMiB, 2 * kMiB, 4 * kMiB, 0},
      {"to the block's start", 17 * kMiB + 3, 0, 9 * kMiB, 0},
      {"from the block's end", kRoom - 6 * kMiB - 5, 9 * kMiB + 1, 6 * kMiB + 5, 0},
      {"onto itself in part", 6 * kMiB + 3, 5 * kMiB, 8 * kMiB, 0},
      {"less than a large page", 30 * kMiB + 1, 10 * kMiB + 2, 100'000, 0},
      {"less than a large page, keeping what lies a little behind", 30 * kMiB + 1, 10 * kMiB + 2, 100'000, 77'777},
      {"keeping nothing behind", 20 * kMiB + 12'345, 3 * kMiB + 101, 5 * kMiB + 7, SIZE_MAX},
      {"into a small block that grows again", 20 * kMiB + 5, kMiB + 3, 3 * kMiB / 2, 0, 7 * kMiB / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlatArray<uint8_t> array;
    array.reserve_unbacked(kRoom);
    const PageBehind behind(array.data());
    array.resize_uninitialized(kRoom);
    uint8_t* bytes = array.data();
    const size_t behindEnd = std::min(kRoom, c.from + c.count + 3 * kMiB);
    for (size_t i = 0; i < c.to; ++i) bytes[i] = Mark(i, 1);
    for (size_t i = c.from; i < c.from + c.count; ++i) bytes[i] = Mark(i - c.from, 2);
    for (size_t i = c.from + c.count; i < behindEnd; ++i) bytes[i] = Mark(i, 3);

    const size_t keepFrom = c.keptBehind == SIZE_MAX ? SIZE_MAX : c.from + c.count + c.keptBehind;
    MoveDown(array.data(), array.capacity(), c.from, c.to, c.count, keepFrom);
    bytes = array.data();
    EXPECT_EQ(FirstUnmarked(bytes, 0, c.to, 0, 1), c.to) << "below the destination";
    EXPECT_EQ(FirstUnmarked(bytes, c.to, c.to + c.count, c.to, 2), c.to + c.count) << "the moved bytes";
    if (keepFrom < behindEnd) {
      EXPECT_EQ(FirstUnmarked(bytes, keepFrom, behindEnd, 0, 3), behindEnd) << "behind the source";
    }

    array.resize_uninitialized(c.to + c.count);
    array.shrink_to_fit();
    ASSERT_NO_THROW(array.resize_uninitialized(c.grownTo));
    bytes = array.data();
    EXPECT_EQ(FirstUnmarked(bytes, 0, c.to, 0, 1), c.to) << "below the destination, grown";
    EXPECT_EQ(FirstUnmarked(bytes, c.to, c.to + c.count, c.to, 2), c.to + c.count) << "the moved bytes, grown";
    std::memset(bytes + c.to + c.count, 4, c.grownTo - c.to - c.count);
    array.clear();
    if (behind.Usable()) {
      EXPECT_TRUE(behind.Intact());
    }
  }
}

// While a block's pages move within it (MoveDown) or to a larger block
// (growing one that lies in several mappings), no part of it is unmapped
// for a moment only to be mapped again or unmapped with the block: a mapping
// that another thread made there meanwhile would be overwritten or taken
// away. A second thread keeps mapping large pages wherever the block's range
// has room, each marked; every one must still be there, marked, at the end.
TEST(PageBlock, MappingsOtherThreadsMakeWhilePagesMoveStayTheirs) {
  if (!kLargeBlocksAreMapped) GTEST_SKIP() << "blocks are not mapped here";
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  constexpr size_t kMiB = size_t{1} << 20;
  constexpr size_t kRoom = 48 * kMiB;
  constexpr size_t kFrom = 30 * kMiB;
  constexpr size_t kCount = 8 * kMiB;
  constexpr size_t kPiece = 2 * kMiB;
  std::atomic<bool> stop{false};
  std::atomic<char*> watched{nullptr};
  std::atomic<bool> busy{false};
  std::mutex lock;
  std::vector<char*> made;
  std::thread other([&] {
    while (!stop.load()) {
      busy.store(true);
      if (char* const base = watched.load(); base != nullptr) {
        for (size_t at = 0; at < kRoom; at += kPiece) {
          void* p = ::mmap(base + at, kPiece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
          if (p == MAP_FAILED) continue;
          static_cast<char*>(p)[0] = 0x5A;
          const std::lock_guard<std::mutex> hold(lock);
          made.push_back(static_cast<char*>(p));
        }
      }
      busy.store(false);
    }
  });
  size_t harmed = 0;
  size_t checked = 0;
  for (int round = 0; round < 200 && harmed == 0; ++round) {
    FlatArray<uint8_t> array;
    array.reserve_unbacked(kRoom);
    array.resize_uninitialized(kRoom);
    std::memset(array.data() + kFrom, 7, kCount);
    watched.store(reinterpret_cast<char*>(array.data()));
    MoveDown(array.data(), array.capacity(), kFrom, kPiece, kCount, SIZE_MAX);
    // Grows by moving its pieces: the block now lies in several mappings.
    array.resize_uninitialized(2 * kRoom);
    EXPECT_EQ(array.data()[kPiece + kCount - 1], 7);
    array.clear();
    array.shrink_to_fit();
    watched.store(nullptr);
    while (busy.load()) std::this_thread::yield();
    const std::lock_guard<std::mutex> hold(lock);
    for (char* p : made) {
      unsigned char state = 0;
      // Still mapped, and still what its thread wrote.
      if (::mincore(p, 4096, &state) != 0 || p[0] != 0x5A) ++harmed;
      ::munmap(p, kPiece);
      ++checked;
    }
    made.clear();
  }
  stop.store(true);
  other.join();
  EXPECT_EQ(harmed, 0u) << "of " << checked << " mappings another thread made meanwhile";
}
