// Two threads of one job kept on two cores. A scheduler may run a thread on
// the core of the thread that started or woke it, for long stretches, even
// where another core of the process is idle (virtual machines that pack
// their work onto few cores do): two threads meant to work side by side
// then take as long as one.
#pragma once

#include <sched.h>
#include <thread>

// While it lives, the calling thread stays on the core it runs on and
// `other` on the process's other cores, where the calling thread may run
// on two or more; else, or where the system refuses, nothing changes. The
// calling thread gets its cores back at the end; `other`, meant to end
// before then, keeps the ones it was given.
class ApartOnCores {
 public:
  explicit ApartOnCores(std::thread& other);
  ~ApartOnCores();
  ApartOnCores(const ApartOnCores&) = delete;
  ApartOnCores& operator=(const ApartOnCores&) = delete;

  bool Apart() const { return apart_; }

 private:
  cpu_set_t allowed_{};
  bool apart_ = false;
};
