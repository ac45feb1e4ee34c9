// The undo history of one open document: each change to its texture values
// is one step holding the values it replaced. Undo and redo exchange those
// values with the document's (see UVSnapshot), so both give back exact
// doubles and cost one pass over what the step changed.
//
// The history remembers which position matches the file as last saved, so
// the caller can tell whether the document differs from it. Its memory is
// bounded: the oldest steps go first when the steps together would hold
// more bytes than the limit.
#pragma once

#include "document/uvsnapshot.h"

#include <cstddef>
#include <deque>
#include <string>

class UVHistory {
 public:
  static constexpr size_t kDefaultByteLimit = size_t{512} << 20;

  explicit UVHistory(size_t byteLimit = kDefaultByteLimit) : limit_(byteLimit) {}

  // No steps; the document as it is now counts as saved.
  void Clear();
  // No steps, and the saved state cannot be reached again (the document was
  // changed in a way that was not recorded).
  void Forget();

  // Whether a step of that many bytes can be kept at all.
  bool Fits(size_t bytes) const { return bytes <= limit_; }
  // A change that was just made, with the values from before it. Steps that
  // could have been redone are dropped.
  void Record(std::string caption, UVSnapshot before);

  bool CanUndo() const { return next_ > 0; }
  bool CanRedo() const { return next_ < steps_.size(); }
  // The caption of the step Undo / Redo would take; empty when there is none.
  const std::string& UndoCaption() const;
  const std::string& RedoCaption() const;
  // False when there was no step, or the step no longer fits the document's
  // values; the history is then forgotten.
  bool Undo(OBJFile& doc);
  bool Redo(OBJFile& doc);

  // The document as it is now has been written to its file.
  void MarkSaved() { saved_ = static_cast<long long>(next_); }
  bool AtSavedState() const { return saved_ == static_cast<long long>(next_); }

  size_t StepCount() const { return steps_.size(); }
  size_t Bytes() const { return bytes_; }
  size_t ByteLimit() const { return limit_; }

 private:
  struct Step {
    std::string caption;
    UVSnapshot values;  // before the step while it is done, after it once undone
  };
  static constexpr long long kUnreachable = -1;

  void DropOldest();

  std::deque<Step> steps_;
  size_t next_ = 0;  // steps_[0, next_) are done and can be undone
  long long saved_ = 0;
  size_t bytes_ = 0;
  size_t limit_;
};
