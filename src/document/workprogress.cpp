/*
 * Maps a part's progress into the range of its whole, and thins a loop's reports by moving a
 * threshold on after each one.
 */
#include "document/workprogress.h"

#include <algorithm>

ProgressCallback ProgressPart(const ProgressCallback& whole, double from, double to) {
  if (!whole) return {};
  return [whole, from, to](double done) { return whole(from + (to - from) * std::clamp(done, 0.0, 1.0)); };
}

// next_ starts at 0, so the first At reports; a total of 1000 gives steps of 3.
ProgressTicker::ProgressTicker(const ProgressCallback& callback, uint64_t total)
    : callback_(callback), total_(total), step_(std::max<uint64_t>(total / 256, 1)), next_(0) {
  // Without a callback nothing is reported and nothing stops.
  if (!callback_) next_ = UINT64_MAX;
}

bool ProgressTicker::Report(uint64_t done) {
  if (stopped_) return false;
  next_ = done + step_;
  const double share = total_ == 0 ? 1.0 : static_cast<double>(std::min(done, total_)) / static_cast<double>(total_);
  if (!callback_(share)) {
    stopped_ = true;
    next_ = 0;
  }
  return !stopped_;
}
