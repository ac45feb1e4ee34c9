#include "document/filecontent.h"

#include "document/filefill.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "0.25", "1.5", "123": three figures at most (GB of 2^30 bytes).
std::string Gigabytes(uint64_t bytes) {
  const double gb = static_cast<double>(bytes) / static_cast<double>(uint64_t{1} << 30);
  char text[32];
  std::snprintf(text, sizeof text, gb < 1 ? "%.2f" : gb < 10 ? "%.1f" : "%.0f", gb);
  return text;
}

std::string TooLarge(const std::string& size, uint64_t limit) {
  return "the file is too large to be opened (" + size + " GB; " + Gigabytes(limit) + " GB of memory)";
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

FileContent Failed(FileContent::Outcome outcome, std::string error) {
  FileContent content;
  content.Result = outcome;
  content.Error = std::move(error);
  return content;
}

FileContent Changed() { return Failed(FileContent::Outcome::Refused, "the file changed while it was being read"); }

FileContent SystemFailure(int error) { return Failed(FileContent::Outcome::CannotOpen, std::strerror(error)); }

}  // namespace

bool LooksBinary(const char* bytes, size_t size) {
  if (size == 0) return false;
  if (static_cast<unsigned char>(bytes[0]) >= 128) return true;
  return std::memchr(bytes, '\0', std::min(size, kBinaryProbeBytes)) != nullptr;
}

uint64_t ProcessMemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                             : UINT64_MAX;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit r{};
    if (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY) limit = std::min<uint64_t>(limit, r.rlim_cur);
  }
  return limit;
}

FileContent ReadFileContent(const std::string& path, size_t padding, uint64_t memoryLimit,
                            const std::function<void()>& afterRead, const FileFill& fill) {
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = file.fd();
  if (fd < 0) return SystemFailure(errno);
  struct stat before {};
  if (::fstat(fd, &before) != 0) return SystemFailure(errno);
  if (S_ISDIR(before.st_mode)) return SystemFailure(EISDIR);
  const bool regular = S_ISREG(before.st_mode);
  const auto expected = static_cast<uint64_t>(before.st_size);
  // The files of /proc and /sys say 0 and hold text: their size is learnt by
  // reading, as a stream's.
  const bool sized = regular && expected > 0;
  if (regular && expected > memoryLimit)
    return Failed(FileContent::Outcome::Refused, TooLarge(Gigabytes(expected), memoryLimit));

  // A regular file gets its whole size at once; a stream grows by doubling,
  // never past the limit.
  const size_t limit = static_cast<size_t>(std::min<uint64_t>(memoryLimit, SIZE_MAX - padding));
  size_t capacity = std::min(sized ? static_cast<size_t>(expected) : size_t{1} << 16, limit);
  capacity = std::max(capacity, kBinaryProbeBytes);
  FileContent content;
  FlatArray<char>& buffer = content.Bytes;
  buffer.resize_uninitialized(capacity + padding, true);
  size_t size = 0;
  // Reads at most count bytes at size; 0 at the end, -1 on failure.
  auto readSome = [&](size_t count) -> ssize_t {
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data() + size, count);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        size += static_cast<size_t>(got);
        if (afterRead) afterRead();
      }
      return got;
    }
  };

  // The binary rule needs the first bytes only: they come first, so that a
  // binary file or an endless stream of zeros is refused at once.
  const size_t probe = std::min(capacity, kBinaryProbeBytes);
  while (size < probe) {
    const ssize_t got = readSome(probe - size);
    if (got < 0) return SystemFailure(errno);
    if (got == 0) break;
  }
  if (LooksBinary(buffer.data(), size)) return Failed(FileContent::Outcome::Binary, {});

  int failed = kFillDeclined;
  if (sized && size == probe) {
    if (fill) failed = fill(fd, buffer.data(), capacity);
    if (failed == kFillDeclined && capacity >= kParallelFillFrom) failed = FillFromFile(fd, buffer.data(), capacity);
  }
  if (failed != kFillDeclined) {
    if (failed > 0) return SystemFailure(failed);
    if (failed < 0) return Changed();  // it ended early: it shrank
    size = capacity;
    if (afterRead) afterRead();
    if (::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) return SystemFailure(errno);
  }
  for (;;) {
    if (size == capacity) {
      // Full: the padding behind the buffer tells whether the file goes on
      // before we grow.
      const ssize_t got = readSome(padding);
      if (got < 0) return SystemFailure(errno);
      if (got == 0) break;
      if (sized) return Changed();  // longer than it was: it grew
      if (size > limit)
        return Failed(FileContent::Outcome::Refused, TooLarge("more than " + Gigabytes(limit), limit));
      capacity = std::max(std::min(capacity * 2, limit), size);
      try {
        buffer.resize_uninitialized(capacity + padding);
      } catch (const std::bad_alloc&) {
        // The rest of the process holds part of the limit too, so a stream
        // usually meets it here, before its size passes the limit.
        return Failed(FileContent::Outcome::Refused, TooLarge("more than " + Gigabytes(size), memoryLimit));
      }
      continue;
    }
    const ssize_t got = readSome(capacity - size);
    if (got < 0) return SystemFailure(errno);
    if (got == 0) break;
  }

  if (regular) {
    struct stat after {};
    if (::fstat(fd, &after) != 0) return SystemFailure(errno);
    if ((sized && size != expected) || static_cast<uint64_t>(after.st_size) != expected ||
        !SameTime(after.st_mtim, before.st_mtim))
      return Changed();
  }
  std::memset(buffer.data() + size, 0, padding);
  content.Result = FileContent::Outcome::Read;
  content.Size = size;
  return content;
}
