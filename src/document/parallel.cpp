#include "document/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<unsigned> threadLimit{0};

// The parts of one call and what came of them.
struct Job {
  const std::function<void(size_t)>* task = nullptr;
  size_t parts = 0;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::exception_ptr error;

  // Takes parts in increasing order until none is left or one threw.
  void Work() {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const size_t part = next.fetch_add(1, std::memory_order_relaxed);
      if (part >= parts) return;
      try {
        (*task)(part);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(errorLock);
        if (!error) error = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  }
};

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until value differs from old and returns it: asleep after a few
// looks. Looking for long would hold up the thread waited for where the
// two share a core (more threads than free cores), and a sleeping thread is
// woken in microseconds, far less than one takes to start.
template <class T>
T AwaitChange(const std::atomic<T>& value, T old) {
  for (int i = 0; i < 64; ++i) {
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    Relax();
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

// Threads kept from one call to the next, so that a call does not pay for
// starting and ending them. One call uses them at a time; another call
// meanwhile (a part's own, or one from another thread) starts threads of
// its own, as does a child process after fork, which has none of them.
class Workers {
 public:
  // The helpers that took the job, up to `wanted`; 0 where the kept threads
  // are not to be had (held by another call, or in a forked child). On 0
  // the caller does the job without them; else it calls Finish after its own share.
  unsigned Start(Job& job, unsigned wanted) {
    if (wanted > kMostKept || ::getpid() != pid_ || !use_.try_lock()) return 0;
    // Threads the system cannot start (or memory for them) leave the job to fewer.
    try {
      slots_.reserve(wanted);
      while (slots_.size() < wanted) {
        slots_.push_back(std::make_unique<Slot>());
        try {
          std::thread(&Workers::Serve, this, slots_.back().get()).detach();
        } catch (...) {
          slots_.pop_back();
          throw;
        }
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    const unsigned helpers = std::min<unsigned>(wanted, static_cast<unsigned>(slots_.size()));
    if (helpers == 0) {
      use_.unlock();
      return 0;
    }
    running_.store(helpers, std::memory_order_relaxed);
    for (unsigned i = 0; i < helpers; ++i) {
      slots_[i]->job = &job;
      slots_[i]->ticket.fetch_add(1, std::memory_order_release);
      slots_[i]->ticket.notify_one();
    }
    return helpers;
  }
  // Waits until every helper is done with the job.
  void Finish() {
    for (unsigned left = running_.load(std::memory_order_acquire); left != 0;) left = AwaitChange(running_, left);
    use_.unlock();
  }

 private:
  struct Slot {
    std::atomic<uint32_t> ticket{0};  // one more for every job handed over
    Job* job = nullptr;
  };
  void Serve(Slot* slot) {
    for (uint32_t seen = 0;;) {
      seen = AwaitChange(slot->ticket, seen);
      slot->job->Work();
      // The job may be gone once the count is down; the count lives on.
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
    }
  }

  static constexpr unsigned kMostKept = 255;
  const pid_t pid_ = ::getpid();
  std::mutex use_;
  std::atomic<unsigned> running_{0};
  std::vector<std::unique_ptr<Slot>> slots_;
};

// Never destroyed: its threads wait to the end of the process.
Workers& KeptWorkers() {
  static Workers* const workers = new Workers;
  return *workers;
}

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
  Job job;
  job.task = &task;
  job.parts = parts;
  const auto helpers = static_cast<unsigned>(std::min<size_t>(threads, parts) - 1);
  Workers& kept = KeptWorkers();
  if (kept.Start(job, helpers) > 0) {
    job.Work();
    kept.Finish();
  } else {
    std::vector<std::thread> started;
    try {
      started.reserve(helpers);
      for (size_t i = 0; i < helpers; ++i) started.emplace_back([&job] { job.Work(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked: the ones running share all parts anyway.
    } catch (const std::bad_alloc&) {
    }
    job.Work();
    for (std::thread& t : started) t.join();
  }
  if (job.error) std::rethrow_exception(job.error);
}
