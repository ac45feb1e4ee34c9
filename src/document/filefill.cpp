/*
 * Splits the buffer into 4 MiB parts that worker threads fill with positioned reads, keeping the
 * first failure in a shared atomic that makes parts not yet started return at once.
 */
#include "document/filefill.h"

#include "document/parallel.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

// A part is a whole number of large pages, so that no two threads fault the
// same one.
constexpr size_t kPart = size_t{4} << 20;

}  // namespace

int ReadFileRange(int fd, char* into, size_t from, size_t to) {
  while (from < to) {
    const ssize_t got = ::pread(fd, into + from, to - from, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? -1 : errno;
    from += static_cast<size_t>(got);
  }
  return 0;
}

int FillFromFile(int fd, char* into, size_t size) {
  std::atomic<int> failure{0};
  // Rounded up: 17 MiB makes 5 parts, the last of them 1 MiB long.
  const size_t parts = (size + kPart - 1) / kPart;
  ForEachPart(parts, WorkerThreads(), [&](size_t part) {
    if (failure.load(std::memory_order_relaxed) != 0) return;
    const size_t at = part * kPart;
    const int failed = ReadFileRange(fd, into, at, at + kPart < size ? at + kPart : size);
    int expected = 0;
    // The exchange succeeds only while failure is still 0, so a later error cannot replace the
    // first.
    if (failed != 0) failure.compare_exchange_strong(expected, failed);
  });
  return failure.load();
}
