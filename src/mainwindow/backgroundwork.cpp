#include "mainwindow/backgroundwork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "mainwindow/progressform.h"

namespace {

// Work over within this time runs as if on the user-interface thread.
constexpr std::chrono::milliseconds kQuickWork{40};
// How often the progress window follows the work (ms).
constexpr int kFollowInterval = 40;

}  // namespace

bool WorkControl::Report(double done) {
  done_.store(static_cast<int>(std::clamp(done, 0.0, 1.0) * kDoneSteps));
  return state_.load() != kAsked;
}

ProgressCallback WorkControl::Callback() {
  return [this](double done) { return Report(done); };
}

bool WorkControl::EndCancel() {
  int offered = kOffered;
  return state_.compare_exchange_strong(offered, kClosed) || offered == kClosed;
}

void WorkControl::AskCancel() {
  int offered = kOffered;
  state_.compare_exchange_strong(offered, kAsked);
}

void RunWithProgress(QWidget* parent, const QString& text, bool cancellable, int delayMs,
                     const std::function<void(WorkControl&)>& work) {
  WorkControl control(cancellable);
  QEventLoop loop;
  std::mutex mutex;
  std::condition_variable over;
  // Set under mutex, so that the wait below cannot miss it; read anywhere.
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  const auto body = [&] {
    try {
      work(control);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      done.store(true);
    }
    over.notify_all();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  };

  QElapsedTimer clock;
  clock.start();
  std::thread worker;
  try {
    worker = std::thread(body);
  } catch (const std::system_error&) {
    // No thread to be had: the work runs here, and the window waits for it.
    body();
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    over.wait_for(lock, kQuickWork, [&] { return done.load(); });
  }

  if (!done.load()) {
    std::unique_ptr<TProgressForm> form;
    QTimer follow;
    follow.setInterval(kFollowInterval);
    QObject::connect(&follow, &QTimer::timeout, &loop, [&] {
      if (form) {
        form->SetDone(control.Done());
        if (!control.CancelOffered() && !control.Cancelled()) form->EndCancel();
      }
      // Back to the loop below: the work is over, or the form is due.
      if (done.load() || (!form && clock.elapsed() >= delayMs)) loop.quit();
    });
    follow.start();
    while (!done.load()) {
      if (!form && clock.elapsed() >= delayMs) {
        form = std::make_unique<TProgressForm>(text, control.CancelOffered(), parent);
        QObject::connect(form.get(), &TProgressForm::CancelRequested, form.get(), [&control] { control.AskCancel(); });
        form->SetDone(control.Done());
        form->show();
      }
      // The modal form keeps input from every other window; before it shows,
      // input waits until the work is over.
      loop.exec(form ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    if (form) {
      form.reset();
      // The keyboard goes back to the window the progress window took it
      // from, so that its shortcuts work at once.
      if (parent != nullptr) {
        parent->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        // At once, not when the window system next answers.
        QApplication::setActiveWindow(parent->window());
#endif
      }
    }
  }
  // The worker's last act is the queued call to the loop, which dies here.
  if (worker.joinable()) worker.join();
  if (failure) std::rethrow_exception(failure);
}
