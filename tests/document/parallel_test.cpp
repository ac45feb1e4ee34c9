#include "document/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

TEST(ForEachPart, RunsEveryPartExactlyOnceAtAnyThreadCount) {
  for (unsigned threads : {0u, 1u, 2u, 3u, 15u, 64u}) {
    for (size_t parts : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      std::vector<std::atomic<int>> runs(parts);
      ForEachPart(parts, threads, [&](size_t part) { runs[part].fetch_add(1); });
      for (size_t i = 0; i < parts; ++i) ASSERT_EQ(runs[i].load(), 1) << threads << " threads, part " << i;
    }
  }
}

TEST(ForEachPart, UsesMoreThanTheCallingThread) {
  // Two parts that each wait for the other can only finish side by side.
  std::atomic<int> arrived{0};
  std::set<std::thread::id> ids;
  std::mutex lock;
  ForEachPart(2, 2, [&](size_t) {
    arrived.fetch_add(1);
    while (arrived.load() < 2) std::this_thread::yield();
    const std::lock_guard<std::mutex> hold(lock);
    ids.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_TRUE(ids.count(std::this_thread::get_id()));
}

TEST(ForEachPart, AThrowingPartStopsTheRestAndIsRethrown) {
  for (unsigned threads : {1u, 4u}) {
    std::atomic<size_t> ran{0};
    std::atomic<bool> throwing{false};
    EXPECT_THROW(ForEachPart(100000, threads,
                             [&](size_t part) {
                               ran.fetch_add(1);
                               if (part == 3) {
                                 throwing.store(true);
                                 throw std::runtime_error("part 3");
                               }
                               // Unwinding is slow under the sanitizers: once it
                               // has begun the other parts take their time, so
                               // they cannot all be done before the stop is seen.
                               if (throwing.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 100000u) << threads << " threads";
  }
}

// The threads kept between calls serve one call at a time: a call made by a
// part, by another thread meanwhile, or by a forked child (which has none of
// them) runs its parts all the same.
namespace {

bool RunsEveryPartOnce(size_t parts, unsigned threads) {
  std::vector<std::atomic<int>> runs(parts);
  ForEachPart(parts, threads, [&](size_t part) { runs[part].fetch_add(1); });
  for (const std::atomic<int>& n : runs) {
    if (n.load() != 1) return false;
  }
  return true;
}

}  // namespace

TEST(ForEachPart, CallsFromPartsAndFromOtherThreadsRunEveryPart) {
  ASSERT_TRUE(RunsEveryPartOnce(16, 4));  // the threads exist from here on

  std::atomic<int> nestedFailures{0};
  ForEachPart(8, 4, [&](size_t) {
    if (!RunsEveryPartOnce(50, 3)) nestedFailures.fetch_add(1);
  });
  EXPECT_EQ(nestedFailures.load(), 0);

  std::atomic<int> concurrentFailures{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        if (!RunsEveryPartOnce(size_t{1} + static_cast<size_t>(round % 9), 3)) concurrentFailures.fetch_add(1);
      }
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(concurrentFailures.load(), 0);
}

TEST(ForEachPart, AForkedChildRunsEveryPart) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer starts no threads after a fork";
#else
  ASSERT_TRUE(RunsEveryPartOnce(16, 4));  // the parent's threads exist from here on
  // Two parts that wait for each other need two threads in the child too.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(30);  // a child that waits for threads it does not have fails
    std::atomic<int> arrived{0};
    ForEachPart(2, 2, [&](size_t) {
      arrived.fetch_add(1);
      while (arrived.load() < 2) std::this_thread::yield();
    });
    ::_exit(RunsEveryPartOnce(100, 4) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

TEST(WorkerThreads, LimitedAndRestored) {
  const unsigned all = WorkerThreads();
  EXPECT_GE(all, 1u);
  LimitWorkerThreads(1);
  EXPECT_EQ(WorkerThreads(), 1u);
  LimitWorkerThreads(all + 100);
  EXPECT_EQ(WorkerThreads(), all);
  LimitWorkerThreads(0);
  EXPECT_EQ(WorkerThreads(), all);
}
