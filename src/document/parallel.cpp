#include "document/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<unsigned> threadLimit{0};

}  // namespace

// The cores this process may run on (taskset, cgroups' cpusets), which
// hardware_concurrency does not consult.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned WorkerThreads() {
  static const unsigned cores = UsableCores();
  const unsigned limit = threadLimit.load(std::memory_order_relaxed);
  return limit == 0 ? cores : std::min(limit, cores);
}

void LimitWorkerThreads(unsigned n) { threadLimit.store(n, std::memory_order_relaxed); }

void ForEachPart(size_t parts, unsigned threads, const std::function<void(size_t)>& task) {
  if (parts == 0) return;
  if (threads <= 1 || parts == 1) {
    for (size_t part = 0; part < parts; ++part) task(part);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::exception_ptr error;
  const auto work = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const size_t part = next.fetch_add(1, std::memory_order_relaxed);
      if (part >= parts) return;
      try {
        task(part);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(errorLock);
        if (!error) error = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  const size_t helpers = std::min<size_t>(threads, parts) - 1;
  std::vector<std::thread> started;
  try {
    started.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) started.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked: the ones running share all parts anyway.
  } catch (const std::bad_alloc&) {
  }
  work();
  for (std::thread& t : started) t.join();
  if (error) std::rethrow_exception(error);
}
