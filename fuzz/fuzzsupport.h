// What the fuzz targets share: a check that aborts naming the condition
// that failed, one working folder for the whole run, and writing a file. A target defines
// FUZZ_TARGET, its short name ("cli"), before it includes this file.
#pragma once

#ifndef FUZZ_TARGET
#error "define FUZZ_TARGET before including fuzzsupport.h"
#endif

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// "cli_fuzzer: ..." lines are what fuzz/run looks for in the log.
[[noreturn]] inline void Broken(const char* what, long long detail) {
  std::fprintf(stderr, FUZZ_TARGET "_fuzzer: %s (%lld)\n", what, detail);
  std::abort();
}

// The run's folder, for removal when the run ends (a crash keeps it for a
// look); a plain array, so that it outlives every object that exit destroys.
inline char folderPath[256];

inline void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folderPath, ignored);
}

// One folder for the whole run, on a memory file system where there is one.
inline const std::string& RunFolder() {
  static const std::string folder = [] {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          std::string("/skein-fuzz-" FUZZ_TARGET ".XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) Broken("mkdtemp", errno);
    std::snprintf(folderPath, sizeof folderPath, "%s", pattern.c_str());
    std::atexit(RemoveFolder);
    return pattern;
  }();
  return folder;
}

}  // namespace fuzz

#define CHECK(cond, detail)                                                  \
  do {                                                                       \
    if (!(cond)) ::fuzz::Broken(#cond, static_cast<long long>(detail));      \
  } while (0)

namespace fuzz {

// The bytes as the whole content of the file at path.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  CHECK(file.good(), bytes.size());
}

}  // namespace fuzz
