// How far a long read or write has come, told to whoever waits for it, and
// the way for them to ask the work to stop.
#pragma once

#include <cstdint>
#include <functional>

// Called on a thread doing the work, one call at a time, with the share
// done, 0 to 1; returns false to ask the work to stop. Work that cannot stop halfway (a write)
// goes on whatever it answers.
using ProgressCallback = std::function<bool(double done)>;

// The callback for one stretch [from, to] of a longer piece of work: its own
// 0 to 1 is reported to whole as from to to. Empty when whole is.
ProgressCallback ProgressPart(const ProgressCallback& whole, double from, double to);

// Reports a loop over total units through a callback (which must outlive
// it), at most every 1/256 of the way, so that a step costs one comparison.
class ProgressTicker {
 public:
  ProgressTicker(const ProgressCallback& callback, uint64_t total);
  // False once the callback has asked to stop; it is not called again then.
  bool At(uint64_t done) { return done < next_ ? !stopped_ : Report(done); }
  bool Stopped() const { return stopped_; }

 private:
  bool Report(uint64_t done);

  const ProgressCallback& callback_;
  uint64_t total_;
  uint64_t step_;
  uint64_t next_;
  bool stopped_ = false;
};
