// Replacing a file so that a failure at any point leaves the old one as it
// was: the new bytes go to a temporary file beside the target, are synced,
// and only then renamed over it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Buffered writing to a file descriptor that remembers the first error.
class FileSink {
 public:
  explicit FileSink(int fd);
  void Append(const char* data, size_t size);
  void Append(char c) { Append(&c, 1); }
  bool Flush();
  int Error() const { return error_; }  // errno of the first failure, or 0

 private:
  bool WriteAll(const char* data, size_t size);
  int fd_;
  int error_ = 0;
  size_t written_ = 0;    // bytes written so far
  size_t startedTo_ = 0;  // the disk has been asked to write the bytes before this
  std::string buffer_;
};

struct AtomicSaveResult {
  bool Ok = false;
  std::string Error;    // the reason, for people
  int ErrorNumber = 0;  // the errno behind it
};

// Writes path (through a symbolic link to its target, keeping an existing
// target's permission bits) with what produce puts into the sink. A target
// that exists and is not a regular file (a device, a FIFO) is refused as
// "not a regular file". The new content is written to a file that has no
// name until it is complete (O_TMPFILE), or where the file system cannot do
// that, to a hidden one beside the target that SIGINT, SIGTERM and SIGHUP
// remove.
AtomicSaveResult AtomicSave(const std::string& path, const std::function<void(FileSink&)>& produce);
