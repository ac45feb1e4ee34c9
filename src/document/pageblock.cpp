#include "document/pageblock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t kMapFrom = size_t{1} << 20;  // bytes
constexpr size_t kPage = 4096;

inline bool IsMapped(size_t bytes) { return kLargeBlocksAreMapped && bytes >= kMapFrom; }

// From this size on, a block takes large pages (2 MiB): a fault of a small
// page costs microseconds here. Such a block starts at a multiple of 2 MiB
// and its pages are counted in 2 MiB, so that every large page it touches
// lies whole inside it, also at the end where it grows; the one large page
// left partly used at its end is little beside the faults it saves.
constexpr size_t kLargePagesFrom = size_t{4} << 20;
constexpr size_t kLargePage = size_t{2} << 20;

inline size_t RoundToPages(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

// The bytes mapped for a block of this size.
inline size_t MappedSize(size_t bytes) {
  return bytes >= kLargePagesFrom ? (bytes + kLargePage - 1) & ~(kLargePage - 1) : RoundToPages(bytes);
}

void AskForLargePages([[maybe_unused]] void* p, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
  ::madvise(p, size, MADV_HUGEPAGE);
#endif
}

void* MapAnywhere(size_t size, int flags = 0) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

// size bytes from a multiple of 2 MiB on, or null when the address space
// has no room for the 2 MiB more that this asks for at first: the caller
// then takes pages anywhere, as a process under a limit could before.
void* MapAligned(size_t size, int flags = 0) {
  void* p = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  char* raw = static_cast<char*>(p);
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  char* aligned = raw + (((at + kLargePage - 1) & ~(kLargePage - 1)) - at);
  if (aligned != raw) ::munmap(raw, static_cast<size_t>(aligned - raw));
  char* end = raw + size + kLargePage;
  if (aligned + size != end) ::munmap(aligned + size, static_cast<size_t>(end - (aligned + size)));
  return aligned;
}

void* MapPages(size_t bytes, bool prefault, int flags = 0) {
  const size_t size = MappedSize(bytes);
  if (bytes < kLargePagesFrom) {
    void* p = MapAnywhere(size, flags);
    // A block filled at once.
    if (prefault) AskForLargePages(p, size);
    return p;
  }
  void* p = MapAligned(size, flags);
  if (p == nullptr) p = MapAnywhere(size, flags);
  AskForLargePages(p, size);
  return p;
}

// A large block grows in place, or its pages move to a fresh range that
// starts at a multiple of 2 MiB (where the address space holds both at
// once; else wherever the kernel finds room); the advice moves with them.
void* GrowLarge(void* block, size_t old_bytes, size_t new_bytes) {
  const size_t oldSize = MappedSize(old_bytes);
  const size_t newSize = MappedSize(new_bytes);
  void* p = ::mremap(block, oldSize, newSize, 0);
  if (p == MAP_FAILED) {
    void* target = MapAligned(newSize);
    if (target != nullptr) {
      p = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE | MREMAP_FIXED, target);
      if (p == MAP_FAILED) ::munmap(target, newSize);
    }
  }
  if (p == MAP_FAILED) p = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    // A block whose pages were moved within it (MoveDown) lies in several
    // mappings, which no remapping takes as one; each is whole large pages
    // of the block, so its pages move one large page at a time (copied
    // where that fails).
    void* target = MapAligned(newSize);
    char* to = static_cast<char*>(target != nullptr ? target : MapAnywhere(newSize));
    char* from = static_cast<char*>(block);
    // Each piece leaves its range mapped, empty, until the block goes as a
    // whole: a range left unmapped before then could be taken by a mapping
    // that another thread makes meanwhile, which the block's unmapping would
    // then take away.
    for (size_t at = 0; at < oldSize; at += kLargePage) {
      const size_t piece = std::min(kLargePage, oldSize - at);
      if (::mremap(from + at, piece, piece, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to + at) == MAP_FAILED) {
        std::memcpy(to + at, from + at, piece);
      }
    }
    ::munmap(block, oldSize);
    AskForLargePages(to, newSize);
    return to;
  }
  if (old_bytes < kLargePagesFrom) AskForLargePages(p, newSize);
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
      ::munmap(block, MappedSize(old_bytes));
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
  const size_t oldSize = MappedSize(old_bytes);
  const size_t newSize = MappedSize(new_bytes);
  if (newSize == oldSize) return block;
  if (new_bytes >= kLargePagesFrom && newSize > oldSize) return GrowLarge(block, old_bytes, new_bytes);
  void* p = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    // A block whose pages were moved within it (MoveDown) lies in several
    // mappings, which no remapping takes as one: copied.
    p = MapPages(new_bytes, prefault);
    std::memcpy(p, block, std::min(old_bytes, new_bytes));
    ::munmap(block, oldSize);
  }
  return p;
}

void* ReserveBlock(size_t bytes) {
  // Laid out as any block of this size, which is what ResizeBlock and
  // FreeBlock take it for; large pages asked for even where small, as the
  // room is meant to be filled.
  if (!IsMapped(bytes)) return ResizeBlock(nullptr, 0, bytes);
  return MapPages(bytes, true, MAP_NORESERVE);
}

void MoveDown(void* block, size_t block_bytes, size_t from, size_t to, size_t count, size_t keep_from) {
  char* b = static_cast<char*>(block);
  if (count == 0 || from == to) return;
  if (IsMapped(block_bytes) && block_bytes >= kLargePagesFrom) {
    // The large pages that hold the source go down by whole pages, to the
    // first page that lies whole above `to`, where they do not cover
    // themselves.
    const size_t first = from & ~(kLargePage - 1);
    const size_t end = (from + count + kLargePage - 1) & ~(kLargePage - 1);
    const size_t span = end - first;
    const size_t target = (to + kLargePage - 1) & ~(kLargePage - 1);
    if (target + span <= first) {
      // What is kept behind the source in its last page stays where it is.
      const size_t keep = std::min(std::max(keep_from, from + count), end);
      const size_t tail = end - keep;
      const std::unique_ptr<char[]> behind(new char[tail]);
      std::memcpy(behind.get(), b + keep, tail);
      // The range the pages leave stays mapped, empty, as room again like
      // the rest of the block: unmapped even for a moment, it could be taken
      // by a mapping that another thread makes meanwhile.
      if (::mremap(b + first, span, span, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, b + target) != MAP_FAILED) {
        AskForLargePages(b + first, span);
        std::memcpy(b + keep, behind.get(), tail);
        from -= first - target;
      }
    }
  }
  std::memmove(b + to, b + from, count);
}

void FreeBlock(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (IsMapped(bytes)) {
    ::munmap(block, MappedSize(bytes));
  } else {
    std::free(block);
  }
}
