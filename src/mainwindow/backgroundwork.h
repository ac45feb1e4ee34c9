// Long work on a worker thread while the window goes on repainting; once it
// has taken a moment, a progress window shows how far it has come.
#pragma once

#include <QString>

#include <atomic>
#include <functional>

#include "document/workprogress.h"

class QWidget;

// What the work is handed, used from the worker thread.
class WorkControl {
 public:
  explicit WorkControl(bool cancellable) : state_(cancellable ? kOffered : kClosed) {}

  // The share done, 0 to 1; false once the user has cancelled.
  bool Report(double done);
  // Report as the document's callback.
  ProgressCallback Callback();
  // Takes Cancel away before work that cannot stop halfway; false, and
  // Cancel stays asked, when the user had already cancelled.
  bool EndCancel();
  bool Cancelled() const { return state_.load() == kAsked; }

  // The user interface's side.
  double Done() const { return static_cast<double>(done_.load()) / kDoneSteps; }
  bool CancelOffered() const { return state_.load() == kOffered; }
  void AskCancel();

 private:
  enum State { kOffered, kAsked, kClosed };
  static constexpr int kDoneSteps = 1 << 20;
  std::atomic<int> done_{0};
  std::atomic<int> state_;
};

// Runs work on a worker thread and returns when it is over, rethrowing here
// what it threw. Meanwhile the event loop runs without user input, so the
// window repaints but takes no command; once delayMs have passed, a
// modal TProgressForm over parent shows text, the progress and, while the
// work offers it, Cancel. Work that ends quickly shows nothing and lets no
// event through.
void RunWithProgress(QWidget* parent, const QString& text, bool cancellable, int delayMs,
                     const std::function<void(WorkControl&)>& work);
