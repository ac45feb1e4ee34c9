#include "platform/replacefile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace {

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The file a save must replace: a symbolic link is followed, so that the
// link survives and its target gets the new content.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    return path;
  }
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    ThrowErrno("cannot follow the symbolic link");
  }
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary file unless the rename has taken it.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    std::random_device random;
    const std::string stem = FolderOf(target) + "/." + NameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = stem + std::to_string(random()) + ".tmp";
      // 0666 so that a new file gets the same bits as any other the user
      // creates: the kernel applies the umask.
      fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0 || errno != EEXIST) {
        break;
      }
    }
    if (fd_ < 0) {
      ThrowErrno("cannot create a file in the folder");
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) {
      close(fd_);
    }
    if (!committed_) {
      unlink(path_.c_str());
    }
  }

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
      ThrowErrno("cannot write the file");
    }
  }
  void Committed() { committed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      ThrowErrno("cannot write the file");
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // The new content is already in place; a folder that cannot be synced
    // only loses durability, not data, so this is best effort.
    (void)fsync(fd);
    close(fd);
  }
}

}  // namespace

void ReplaceFileContent(const QString& path, const void* data, size_t size) {
  const std::string target = ResolveTarget(QFile::encodeName(path).toStdString());
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    ThrowErrno("cannot replace a folder");
  }

  TempFile temp(target);
  if (exists && fchmod(temp.fd(), existing.st_mode & 07777) != 0) {
    ThrowErrno("cannot keep the file's permissions");
  }
  WriteAll(temp.fd(), static_cast<const char*>(data), size);
  if (fsync(temp.fd()) != 0) {
    ThrowErrno("cannot write the file");
  }
  temp.Close();
  if (rename(temp.path().c_str(), target.c_str()) != 0) {
    ThrowErrno("cannot replace the file");
  }
  temp.Committed();
  SyncFolder(FolderOf(target));
}
