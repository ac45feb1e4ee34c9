#include "document/atomicsave.h"

#include "document/specialfile.h"
#include "document/tempfileguard.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kDirectFrom = 64 << 10;
constexpr size_t kWritebackStep = size_t{8} << 20;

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

// The folder as the user knows it: absolute, so "." says where it is.
std::string ForMessages(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return folder;
  std::string cwd(PATH_MAX, '\0');
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return folder;
  cwd.resize(std::strlen(cwd.c_str()));
  return folder == "." ? cwd : cwd + "/" + folder;
}

// The new content's file while it is written. Unnamed (O_TMPFILE) where the
// file system allows, so that not even SIGKILL can leave it behind; else
// named ".NAME.XXXXXX" beside the target and removed by a signal.
struct TempFile {
  int fd = -1;
  std::string name;  // empty while unnamed
  std::unique_ptr<TempFileGuard> guard;
};

// ".NAME.XXXXXX" beside the target, the X's random letters and digits.
std::string TempName(const std::string& folder, const std::string& path) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<unsigned> counter{0};
    const unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u + counter++ * 40503u;
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (4 * i));
  }
  const size_t slash = path.rfind('/');
  std::string name = folder + "/." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

TempFile CreateTempFile(const std::string& folder, const std::string& path) {
  TempFile temp;
  temp.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (temp.fd >= 0) return temp;
  // Any other failure (no permission, no space) would meet the named file too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return temp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(folder, path);
    // Guarded before it exists, so that no signal comes between the two.
    auto guard = std::make_unique<TempFileGuard>(name);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temp.fd = fd;
      temp.name = std::move(name);
      temp.guard = std::move(guard);
      return temp;
    }
    if (errno != EEXIST) return temp;
  }
  return temp;
}

// Links the unnamed file under a fresh name beside the target, for the
// rename that replaces it.
bool NameTempFile(TempFile& temp, const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const std::string procPath = "/proc/self/fd/" + std::to_string(temp.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(folder, path);
    auto guard = std::make_unique<TempFileGuard>(name);
    // Without /proc, only a privileged process may link by descriptor.
    if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && ::linkat(temp.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      temp.name = std::move(name);
      temp.guard = std::move(guard);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A descriptor of the file that the rename is about to replace, or -1. Once
// renamed over, the file is freed at its last close: the kernel truncates
// its cached pages and frees its blocks then, which for a large file takes
// about as long as a fifth of the save. Held across the rename, that work is
// left to ReleaseAside. Only on local file systems that free an unlinked open
// file without a trace (a crash frees it on the next mount); a network file
// system would keep it under a stand-in name while it is open.
int HoldReplaced(int tempFd, const std::string& path) {
  struct statfs fsInfo {};
  if (::fstatfs(tempFd, &fsInfo) != 0) return -1;
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      break;
    default:
      return -1;
  }
  // O_PATH asks for no permission and opens nothing a device would notice.
  return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Closes the held descriptor on a thread of its own, so that freeing the
// replaced file does not hold up the caller; where no thread can be had,
// at once.
void ReleaseAside(int fd) {
  if (fd < 0) return;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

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
    written_ += static_cast<size_t>(n);
  }
  // The disk starts on what is written while the rest is still being made,
  // so the final sync waits only for the tail. Only a hint: a file that
  // cannot take it is synced whole at the end as before.
  if (written_ - startedTo_ >= kWritebackStep) {
    ::sync_file_range(fd_, static_cast<off_t>(startedTo_), static_cast<off_t>(written_ - startedTo_),
                      SYNC_FILE_RANGE_WRITE);
    startedTo_ = written_;
  }
  return true;
}

void FileSink::Append(const char* data, size_t size) {
  if (error_ != 0) return;
  // A large block goes out as it is: copying it into the buffer first would
  // only cost time.
  const bool direct = size >= kDirectFrom;
  if (direct || buffer_.size() + size > kBufferSize) {
    if (!Flush()) return;
    if (direct) {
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
  if (requested.empty()) return Failure(ENOENT);

  // Where the name leads, through every link (the kernel's own, such as
  // /dev/stdout, included): only a regular file is replaced. A device or a
  // FIFO would be swapped for a plain file, and a reader of it left waiting.
  struct stat old {};
  const bool exists = ::stat(requested.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Failure(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return {false, kNotRegularFile, EINVAL};

  std::string path = requested;
  if (!ResolveLinks(path)) return Failure(errno);
  // Renaming would replace a file we may not write; refuse as opening it would.
  if (exists && ::access(path.c_str(), W_OK) != 0) return Failure(errno);

  const std::string folder = DirectoryOf(path);
  TempFile temp = CreateTempFile(folder, path);
  if (temp.fd < 0) {
    const int error = errno;
    return {false, "cannot create a temporary file in " + ForMessages(folder) + ": " + std::strerror(error), error};
  }
  const int fd = temp.fd;
  auto abandon = [&](int error) {
    ::close(fd);
    if (!temp.name.empty()) ::unlink(temp.name.c_str());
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
  // An unnamed file gets its name only now, whole and synced.
  if (temp.name.empty() && !NameTempFile(temp, path)) return abandon(errno);
  const int replaced = exists ? HoldReplaced(fd, path) : -1;
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.name.c_str());
    if (replaced >= 0) ::close(replaced);
    return Failure(error);
  }
  if (::rename(temp.name.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.name.c_str());
    if (replaced >= 0) ::close(replaced);
    return Failure(error);
  }
  ReleaseAside(replaced);
  temp.guard->Release();
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {true, {}};
}
