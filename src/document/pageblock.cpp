#include "document/pageblock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;  // keep every block visible to the sanitizer
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif

constexpr size_t kMapFrom = size_t{1} << 20;  // bytes
constexpr size_t kPage = 4096;

inline bool IsMapped(size_t bytes) { return kMapLargeBlocks && bytes >= kMapFrom; }

// From this size on, a block that grows (an array filled as a file is read)
// takes large pages too: a fault of a small page costs microseconds here,
// and the one large page left partly used at its end is little beside it.
constexpr size_t kLargePagesFrom = size_t{4} << 20;

inline size_t RoundToPages(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

// Large pages: one fault per 2 MiB instead of one per 4 KiB.
void AskForLargePages([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef MADV_HUGEPAGE
  ::madvise(p, RoundToPages(bytes), MADV_HUGEPAGE);
#endif
}

void* MapPages(size_t bytes, bool prefault) {
  void* p = ::mmap(nullptr, RoundToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // A block filled at once, or a large one.
  if (prefault || bytes >= kLargePagesFrom) AskForLargePages(p, bytes);
  return p;
}

}  // namespace

void* ResizeBlock(void* block, size_t old_bytes, size_t new_bytes, bool prefault) {
  if (block == nullptr) old_bytes = 0;
  if (!IsMapped(new_bytes)) {
    if (IsMapped(old_bytes)) {
      // Shrinking a mapped block down to a small one.
      void* small = std::malloc(new_bytes == 0 ? 1 : new_bytes);
      if (small == nullptr) throw std::bad_alloc();
      std::memcpy(small, block, new_bytes);
      ::munmap(block, RoundToPages(old_bytes));
      return small;
    }
    void* p = std::realloc(block, new_bytes == 0 ? 1 : new_bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  if (!IsMapped(old_bytes)) {
    void* p = MapPages(new_bytes, prefault);
    if (old_bytes > 0) std::memcpy(p, block, old_bytes);
    std::free(block);
    return p;
  }
  void* p = ::mremap(block, RoundToPages(old_bytes), RoundToPages(new_bytes), MREMAP_MAYMOVE);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // The advice moves with the pages; a block that grew large asks now.
  if (old_bytes < kLargePagesFrom && new_bytes >= kLargePagesFrom) AskForLargePages(p, new_bytes);
  return p;
}

void* ReserveBlock(size_t bytes) {
  if (!IsMapped(bytes)) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* p = ::mmap(nullptr, RoundToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  AskForLargePages(p, bytes);
  return p;
}

void FreeBlock(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (IsMapped(bytes)) {
    ::munmap(block, RoundToPages(bytes));
  } else {
    std::free(block);
  }
}
