// Named temporary files that SIGINT, SIGTERM or SIGHUP remove before the
// program ends, so that an interrupted save leaves nothing behind.
#pragma once

#include <string>

// Registers path for removal by those signals for as long as it lives. The
// first guard installs a handler for each of the three signals whose action
// is still the default one; the handler removes every registered file and
// then lets the signal end the program as it would have. At any other time
// the handler only does the latter.
class TempFileGuard {
 public:
  explicit TempFileGuard(const std::string& path);
  ~TempFileGuard();
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  // Stops guarding, once the file has its final name or is gone.
  void Release();

 private:
  int slot_ = -1;  // none when every slot was taken
};
