#include "document/uvhistory.h"

#include <utility>

namespace {
const std::string kNoCaption;
}

void UVHistory::Clear() {
  steps_.clear();
  next_ = 0;
  saved_ = 0;
  bytes_ = 0;
}

void UVHistory::Forget() {
  Clear();
  saved_ = kUnreachable;
}

void UVHistory::Record(std::string caption, UVSnapshot before) {
  // What could be redone is lost; so is the saved state if it lay there.
  while (steps_.size() > next_) {
    bytes_ -= steps_.back().values.Bytes();
    steps_.pop_back();
  }
  if (saved_ > static_cast<long long>(next_)) saved_ = kUnreachable;
  if (!Fits(before.Bytes())) {
    Forget();
    return;
  }
  bytes_ += before.Bytes();
  steps_.push_back({std::move(caption), std::move(before)});
  ++next_;
  while (bytes_ > limit_) DropOldest();
}

void UVHistory::DropOldest() {
  bytes_ -= steps_.front().values.Bytes();
  steps_.pop_front();
  --next_;
  // Positions count from the oldest step kept; the one before it is gone.
  if (saved_ != kUnreachable) --saved_;
}

const std::string& UVHistory::UndoCaption() const { return CanUndo() ? steps_[next_ - 1].caption : kNoCaption; }

const std::string& UVHistory::RedoCaption() const { return CanRedo() ? steps_[next_].caption : kNoCaption; }

bool UVHistory::Undo(OBJFile& doc) {
  if (!CanUndo()) return false;
  if (!steps_[next_ - 1].values.Exchange(doc)) {
    Forget();
    return false;
  }
  --next_;
  return true;
}

bool UVHistory::Redo(OBJFile& doc) {
  if (!CanRedo()) return false;
  if (!steps_[next_].values.Exchange(doc)) {
    Forget();
    return false;
  }
  ++next_;
  return true;
}
