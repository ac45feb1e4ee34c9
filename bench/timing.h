// What every benchmark here shares: the best of N timed runs, and the
// "FILE.obj [--repeat N]" command line.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One run of step, in seconds.
inline double Time(const std::function<void()>& step) {
  const auto t0 = Clock::now();
  step();
  return Seconds(Clock::now() - t0);
}

// Best of `repeat` runs of `step`; `prepare` runs before each, untimed.
inline double Best(int repeat, const std::function<void()>& prepare, const std::function<void()>& step) {
  double best = 1e300;
  for (int r = 0; r < repeat; ++r) {
    prepare();
    best = std::min(best, Time(step));
  }
  return best;
}

inline double Best(int repeat, const std::function<void()>& step) { return Best(repeat, [] {}, step); }

// The repeat count of a command line of `files` leading arguments and an
// optional "--repeat N": at least 1, or 0 when the line is of another shape.
inline int RepeatOption(int argc, char** argv, int files, int fallback) {
  const int plain = files + 1;
  if (argc == plain) return fallback;
  if (argc == plain + 2 && std::strcmp(argv[plain], "--repeat") == 0) return std::max(1, std::atoi(argv[plain + 1]));
  return 0;
}

}  // namespace bench
