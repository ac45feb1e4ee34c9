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

int FillFromFile(int fd, char* into, size_t size) {
  std::atomic<int> failure{0};
  const size_t parts = (size + kPart - 1) / kPart;
  ForEachPart(parts, WorkerThreads(), [&](size_t part) {
    size_t at = part * kPart;
    const size_t end = at + kPart < size ? at + kPart : size;
    while (at < end && failure.load(std::memory_order_relaxed) == 0) {
      const ssize_t got = ::pread(fd, into + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        int expected = 0;
        failure.compare_exchange_strong(expected, got == 0 ? -1 : errno);
        return;
      }
      at += static_cast<size_t>(got);
    }
  });
  return failure.load();
}
