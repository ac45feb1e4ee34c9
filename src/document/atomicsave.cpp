#include "document/atomicsave.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links so that saving replaces the file they point to,
// not the link itself.
bool ResolveLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    target.resize(static_cast<size_t>(n));
    path = (target.front() == '/') ? target : DirectoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

AtomicSaveResult Failure(int error) { return {false, std::strerror(error), error}; }

}  // namespace

FileSink::FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

bool FileSink::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (n == 0) {
      error_ = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void FileSink::Append(const char* data, size_t size) {
  if (error_ != 0) return;
  if (buffer_.size() + size > kBufferSize) {
    if (!Flush()) return;
    if (size >= kBufferSize) {
      WriteAll(data, size);
      return;
    }
  }
  buffer_.append(data, size);
}

bool FileSink::Flush() {
  if (error_ != 0) return false;
  bool ok = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

AtomicSaveResult AtomicSave(const std::string& requested, const std::function<void(FileSink&)>& produce) {
  std::string path = requested;
  if (path.empty()) return Failure(ENOENT);
  if (!ResolveLinks(path)) return Failure(errno);

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return Failure(EISDIR);
    // Renaming would replace a file we may not write; refuse as opening it would.
    if (::access(path.c_str(), W_OK) != 0) return Failure(errno);
  }

  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string temp = DirectoryOf(path) + "/." + base + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Failure(errno);

  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Failure(error);
  };

  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(fd, mode) != 0) return abandon(errno);
  if (exists) {
    // Keeps the owner and group where we may; a plain user cannot, and need not.
    [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }

  FileSink sink(fd);
  produce(sink);
  if (!sink.Flush()) return abandon(sink.Error());
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return Failure(error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return Failure(error);
  }
  int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {true, {}};
}
