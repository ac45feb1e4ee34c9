// Filling a buffer from a large file with several reads at once. The copy of
// the file is faulted in page by page, and the kernel clears each page before
// it copies into it: on one thread that costs more than the copy itself.
#pragma once

#include <cstddef>

// Files from this size on are read in parallel parts (bytes).
inline constexpr size_t kParallelFillFrom = size_t{16} << 20;

// Reads the bytes [0, size) of the open regular file fd into into[0, size),
// in parts on several threads, leaving the file offset alone. Returns 0 when
// every byte was read, -1 when the file ended before size bytes (it shrank
// meanwhile), or the errno value of a failed read.
int FillFromFile(int fd, char* into, size_t size);

// Reads the bytes [from, to) of the open regular file fd into into[from, to),
// retrying reads that a signal broke off. Returns 0, -1 when the file ended
// before `to`, or the errno value of a failed read.
int ReadFileRange(int fd, char* into, size_t from, size_t to);
