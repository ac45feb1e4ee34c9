// Memory blocks for large flat arrays: small ones from malloc, large ones
// as mapped pages (transparent huge pages where the system allows them) that
// grow in place or by remapping, never by copying.
#pragma once

#include <cstddef>

// Large blocks are mapped pages, except under the address sanitizer, which
// must see every block and so gets them all from its own allocator.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeBlocksAreMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeBlocksAreMapped = false;
#else
inline constexpr bool kLargeBlocksAreMapped = true;
#endif
#else
inline constexpr bool kLargeBlocksAreMapped = true;
#endif

// Gives a block of new_bytes holding the first min(old, new) bytes of the old
// block (which may be null); throws std::bad_alloc when out of memory.
// prefault asks for every page up front, for a block that will be filled at
// once (one call instead of a page fault per page).
void* ResizeBlock(void* block, size_t old_bytes, size_t new_bytes, bool prefault = false);
void FreeBlock(void* block, size_t bytes);
// A new block of bytes whose pages are taken only as they are written: room
// for an array whose size is known only as a bound. Freed with FreeBlock.
void* ReserveBlock(size_t bytes);
// Moves the bytes [from, from + count) of a block of block_bytes down to
// [to, to + count), to < from, as memmove would, but that of the block's
// other bytes from `to` on only those from keep_from (>= from + count) on
// are kept. Far enough down, the source's large pages themselves move, so
// that the destination takes no fresh pages but at its start and the bytes
// move by less than two large pages.
void MoveDown(void* block, size_t block_bytes, size_t from, size_t to, size_t count, size_t keep_from);
