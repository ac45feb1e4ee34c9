// Reading a whole file into memory as it stood at one moment: refused when
// it is binary, larger than the memory the process may have, or changed
// while it was being read.
#pragma once

#include "document/flatarray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A file is binary when its first byte is 128 or more, or a NUL byte lies
// among its first kBinaryProbeBytes bytes (the rule that git and grep use).
inline constexpr size_t kBinaryProbeBytes = 8000;
bool LooksBinary(const char* bytes, size_t size);

// The most memory this process can have (bytes): the physical memory,
// lowered by RLIMIT_AS and RLIMIT_DATA where they are set.
uint64_t ProcessMemoryLimit();

struct FileContent {
  enum class Outcome {
    Read,
    CannotOpen,  // Error holds the system's reason
    Binary,
    Refused,  // too large or changed meanwhile; Error says which, for people
  };
  Outcome Result = Outcome::CannotOpen;
  std::string Error;
  FlatArray<char> Bytes;  // Size bytes, then `padding` zero bytes
  size_t Size = 0;
};

// Reads the file at path; padding is at least 1. A stream (a pipe, a FIFO, a device) is read to
// its end; a regular file must have the same size and modification time
// after the read as before, and give exactly that many bytes. A stream
// that outgrows the limit, or the memory left to grow into, is refused as
// too large; failing to allocate a regular file's copy throws std::bad_alloc. afterRead, when given, runs after
// every read that got bytes (tests change the file there). fill, when given,
// reads a regular file's bytes in place of FillFromFile, with the same
// answers (a reader that goes on with them while they come in), or gives
// kFillDeclined to leave the reading as it would be without it.
using FileFill = std::function<int(int fd, char* into, size_t size)>;
inline constexpr int kFillDeclined = -2;
FileContent ReadFileContent(const std::string& path, size_t padding, uint64_t memoryLimit,
                            const std::function<void()>& afterRead = {}, const FileFill& fill = {});
