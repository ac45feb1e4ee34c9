#include "document/tempfileguard.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// Saves that run at once; a signal handler cannot allocate, so the paths
// live in fixed slots.
constexpr int kSlots = 16;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};  // path holds a whole name
  char path[PATH_MAX];
};

Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempFilesAndEnd(int signal) {
  // Only async-signal-safe calls here: unlink, sigaction, raise.
  for (Slot& slot : slots) {
    if (slot.armed.load()) ::unlink(slot.path);
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // Blocked while this handler runs: it ends the program on return.
  ::raise(signal);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kSignals) {
      struct sigaction old {};
      if (::sigaction(signal, nullptr, &old) != 0) continue;
      // An ignored signal (nohup) or a handler of the program's own stays.
      if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTempFilesAndEnd;
      sigemptyset(&action.sa_mask);
      for (const int other : kSignals) sigaddset(&action.sa_mask, other);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

}  // namespace

TempFileGuard::TempFileGuard(const std::string& path) {
  InstallHandlers();
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].armed.store(true);
    slot_ = i;
    return;
  }
}

TempFileGuard::~TempFileGuard() { Release(); }

void TempFileGuard::Release() {
  if (slot_ < 0) return;
  slots[slot_].armed.store(false);
  slots[slot_].taken.store(false);
  slot_ = -1;
}
