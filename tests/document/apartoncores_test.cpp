/*
 * Checks that ApartOnCores splits the caller's allowed cores between it and a second thread, and
 * undoes this for the caller when it goes out of scope. The masks are read back from the system
 * while the second thread spins on a flag, and that thread then reports the core it ran on.
 */
#include "document/apartoncores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

cpu_set_t Mask(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : cpus) CPU_SET(cpu, &set);
  return set;
}

cpu_set_t MaskOf(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::pthread_getaffinity_np(thread, sizeof set, &set), 0);
  return set;
}

// Runs the test on the cores it asks for and gives the thread its own back.
class OnCores {
 public:
  OnCores() { EXPECT_EQ(::sched_getaffinity(0, sizeof saved_, &saved_), 0); }
  // Runs on an early return from a failed ASSERT too, so a narrowed mask does not leak into later
  // tests.
  ~OnCores() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
  const cpu_set_t& Saved() const { return saved_; }

 private:
  cpu_set_t saved_;
};

}  // namespace

TEST(ApartOnCores, EachThreadGetsCoresTheOtherHasNotAndTheCallerGetsItsOwnBack) {
  const OnCores restore;
  std::vector<int> usable;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &restore.Saved())) usable.push_back(cpu);
  }
  // One core, two, and every one the test may use.
  std::vector<std::vector<int>> cases = {{usable[0]}, usable};
  // With exactly two usable cores, the full list already is the two-core case.
  if (usable.size() > 2) cases.push_back({usable[0], usable[1]});
  for (const std::vector<int>& cores : cases) {
    const cpu_set_t given = Mask(cores);
    ASSERT_EQ(::sched_setaffinity(0, sizeof given, &given), 0);
    std::atomic<bool> go{false};
    std::atomic<int> ranOn{-1};
    // Started after the mask is set, so it inherits the given cores; the one-core case relies on
    // that.
    std::thread other([&] {
      while (!go.load()) std::this_thread::yield();
      ranOn.store(::sched_getcpu());
    });
    const pthread_t handle = other.native_handle();
    {
      const ApartOnCores apart(other);
      const cpu_set_t mine = MaskOf(::pthread_self());
      const cpu_set_t theirs = MaskOf(handle);
      if (cores.size() == 1) {
        EXPECT_FALSE(apart.Apart());
        EXPECT_TRUE(CPU_EQUAL(&mine, &given));
        EXPECT_TRUE(CPU_EQUAL(&theirs, &given));
      } else {
        ASSERT_TRUE(apart.Apart()) << cores.size() << " cores";
        EXPECT_EQ(CPU_COUNT(&mine), 1);
        cpu_set_t both;
        CPU_AND(&both, &mine, &theirs);
        EXPECT_EQ(CPU_COUNT(&both), 0);
        cpu_set_t all;
        // With cores 0 to 3, for instance, {0} and {1,2,3} share nothing and together give back
        // all four.
        CPU_OR(&all, &mine, &theirs);
        EXPECT_TRUE(CPU_EQUAL(&all, &given));
        // Released and joined while the split still holds, so the reported core reflects it.
        go.store(true);
        other.join();
        EXPECT_TRUE(CPU_ISSET(ranOn.load(), &theirs));
        EXPECT_FALSE(CPU_ISSET(ranOn.load(), &mine));
      }
    }
    // Releases the thread in the one-core case, where it is still spinning; otherwise it has
    // already been joined.
    go.store(true);
    if (other.joinable()) other.join();
    const cpu_set_t after = MaskOf(::pthread_self());
    EXPECT_TRUE(CPU_EQUAL(&after, &given)) << cores.size() << " cores";
  }
}

TEST(ApartOnCores, NoThreadLeavesTheCallerAsItWas) {
  const OnCores restore;
  // A default-constructed thread stands for no running thread, so there is nothing to split with.
  std::thread none;
  const ApartOnCores apart(none);
  EXPECT_FALSE(apart.Apart());
  const cpu_set_t mine = MaskOf(::pthread_self());
  EXPECT_TRUE(CPU_EQUAL(&mine, &restore.Saved()));
}
