// Opening, saving and infusing a large model on a worker thread: the progress
// window, Cancel where it is offered, the old document kept on a cancelled
// open, and a window that goes on repainting meanwhile.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "document/objfile.h"
#include "mainwindow/progressform.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// About 60 MB in four groups: large enough that the work reports progress
// many times; the tests hold the work at its start while they act, since a
// fast machine reads it sooner than the progress window comes up.
constexpr int kLargeTexCoords = 1'000'000;
constexpr int kLargeFaces = 1'200'000;

std::string LargeModel() {
  std::string text;
  text.reserve(size_t{64} << 20);
  text += "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
  char line[64];
  for (int i = 0; i < kLargeTexCoords; ++i) {
    const int n = std::snprintf(line, sizeof line, "vt %.6f %.6f\n", (i % 1000) / 1000.0, (i / 1000) / 1000.0);
    text.append(line, static_cast<size_t>(n));
  }
  for (int f = 0; f < kLargeFaces; ++f) {
    if (f % (kLargeFaces / 4) == 0) text += "g part" + std::to_string(f / (kLargeFaces / 4)) + "\n";
    const int a = f % (kLargeTexCoords - 2) + 1;
    const int n = std::snprintf(line, sizeof line, "f 1/%d 2/%d 3/%d\n", a, a + 1, a + 2);
    text.append(line, static_cast<size_t>(n));
  }
  return text;
}

// Holds the worker at the start of its work until the test has acted in the
// progress window; a test that never opens it lets go after ten seconds so
// that it fails instead of hanging.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class ProgressTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    large_ = WriteFile(QStringLiteral("large.obj"), LargeModel());
    // The progress window comes up at once, so a test can act in it.
    window_->ProgressDelay = 0;
  }

  void TearDown() override {
    if (gate_) gate_->Open();
    WindowTest::TearDown();
  }

  // Holds the next work at its start; the returned gate lets it go on.
  std::shared_ptr<Gate> HoldNextWork() {
    gate_ = std::make_shared<Gate>();
    // An opened gate lets every later work through at once.
    window_->WorkStartHook = [gate = gate_] { gate->Wait(); };
    return gate_;
  }

  // Holds the next work at its start and runs step once, inside the work's
  // wait, as soon as the progress window is up; then lets the work go on
  // (at once, or when step calls the gate itself if keepHeld). *seen tells
  // whether the window came up.
  void WhenProgressShows(std::function<void(TProgressForm&)> step, bool* seen, bool keepHeld = false) {
    std::shared_ptr<Gate> gate = HoldNextWork();
    auto* poll = new QTimer(window_.get());
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step, seen, gate, keepHeld] {
      auto* form = window_->findChild<TProgressForm*>();
      if (form == nullptr || !form->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      *seen = true;
      step(*form);
      if (!keepHeld) gate->Open();
    });
    poll->start(2);
  }

  static void ClickCancel(TProgressForm& form) {
    ASSERT_NE(form.CancelButton, nullptr);
    ASSERT_TRUE(form.CancelButton->isVisible());
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  }

  QString large_;
  std::shared_ptr<Gate> gate_;
};

// Counts the paint events the display area gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

TEST_F(ProgressTest, CancellingAnOpenKeepsTheOldDocumentWithItsEditsSelectionAndHistory) {
  OpenThreePieces();
  window_->SelectGroup("A");
  window_->Flip1Click();
  ASSERT_TRUE(window_->Modified);
  window_->ZoomView(2.0, 10, 20);
  const ViewPlacement zoomed = window_->Placement;
  const OBJFile* old = window_->Document.get();
  const QString caption = window_->windowTitle();
  const QImage picture = window_->BackBuffer.copy();
  prompts_.ClearCalls();

  bool seen = false;
  WhenProgressShows(
      [&](TProgressForm& form) {
        // The window has not touched its document, and takes no command.
        EXPECT_TRUE(window_->Busy());
        EXPECT_EQ(window_->Document.get(), old);
        EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(form.TextLabel->text(), QStringLiteral("Opening ") + large_);
        window_->Close1->trigger();  // a command that slipped through would drop the document
        ClickCancel(form);
        EXPECT_EQ(form.TextLabel->text(), QStringLiteral("Cancelling..."));
      },
      &seen);
  Open(large_);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(window_->Busy());
  EXPECT_EQ(window_->findChild<TProgressForm*>(), nullptr);
  EXPECT_EQ(window_->Document.get(), old);
  EXPECT_EQ(window_->windowTitle(), caption);
  EXPECT_TRUE(window_->Modified);
  EXPECT_EQ(SelectedName(), "A");
  EXPECT_EQ(window_->Placement, zoomed);
  EXPECT_EQ(window_->BackBuffer, picture);
  EXPECT_TRUE(prompts_.Calls().empty());
  // The history is the document's still: undo takes the flip back.
  window_->Edit1Click();
  ASSERT_TRUE(window_->Undo1->isEnabled());
  window_->Undo1Click();
  EXPECT_FALSE(window_->Modified);
}

TEST_F(ProgressTest, CancellingAnOpenWithNoDocumentLeavesNone) {
  bool seen = false;
  WhenProgressShows([&](TProgressForm& form) { ClickCancel(form); }, &seen);
  Open(large_);
  ASSERT_TRUE(seen);
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(window_->windowTitle(), TSkeinview::kUntitledCaption);
  EXPECT_TRUE(prompts_.Calls().empty());
  window_->File1Click();
  EXPECT_FALSE(window_->Save1->isEnabled());
}

TEST_F(ProgressTest, AnOpenThatRunsThroughRepaintsMeanwhileAndThenShowsTheNewDocument) {
  OpenThreePieces();
  const OBJFile* old = window_->Document.get();
  PaintCounter counter;
  window_->DisplayArea->installEventFilter(&counter);
  bool seen = false;
  bool repainted = false;
  WhenProgressShows(
      [&](TProgressForm& form) {
        EXPECT_EQ(form.Bar->minimum(), 0);
        counter.paints = 0;
        window_->DisplayArea->update();
        // A moment later, still at work, the update has been painted.
        auto* later = new QTimer(window_.get());
        QObject::connect(later, &QTimer::timeout, later, [&, later] {
          if (window_->Busy() && counter.paints == 0) return;
          repainted = window_->Busy();
          EXPECT_EQ(window_->Document.get(), old);
          later->stop();
          later->deleteLater();
          gate_->Open();
        });
        later->start(1);
      },
      &seen, /*keepHeld=*/true);
  Open(large_);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(repainted);
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->Document->FaceCount(), static_cast<size_t>(kLargeFaces));
  EXPECT_EQ(window_->Document->GroupCount(), 4u);
  EXPECT_EQ(window_->windowTitle(), TSkeinview::CaptionFor(large_));
  EXPECT_EQ(window_->findChild<TProgressForm*>(), nullptr);
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ProgressTest, ASaveShowsProgressWithoutCancelAndCannotBeStopped) {
  window_->ProgressDelay = 60000;  // the open shows nothing
  Open(large_);
  ASSERT_NE(window_->Document, nullptr);
  window_->Flip1Click();
  window_->ProgressDelay = 0;
  const QString copy = TempPath(QStringLiteral("saved.obj"));
  bool seen = false;
  WhenProgressShows(
      [&](TProgressForm& form) {
        EXPECT_EQ(form.CancelButton, nullptr);
        EXPECT_EQ(form.TextLabel->text(), QStringLiteral("Saving ") + copy);
        // Escape and the close button do not stop it or take the window away.
        QTest::keyClick(&form, Qt::Key_Escape);
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(window_->Busy());
      },
      &seen);
  prompts_.QueueSaveFile(copy);
  window_->SaveAs1Click();
  ASSERT_TRUE(seen);
  // The keyboard is the window's again, so its shortcuts work.
  EXPECT_EQ(QApplication::activeWindow(), window_.get());
  EXPECT_TRUE(prompts_.AllAnswersUsed());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(window_->Modified);
  EXPECT_EQ(window_->windowTitle(), TSkeinview::CaptionFor(copy));
  OBJFile written;
  ASSERT_TRUE(written.Load(QFile::encodeName(copy).toStdString()));
  ASSERT_EQ(written.FaceCount(), static_cast<size_t>(kLargeFaces));
  EXPECT_EQ(written.Group(0).Face(0).UV(0).U, window_->Document->Group(0).Face(0).UV(0).U);
  EXPECT_EQ(written.Group(3).Face(7).UV(2).U, window_->Document->Group(3).Face(7).UV(2).U);
}

TEST_F(ProgressTest, CancellingAnInfusionLeavesTheTargetAsItWas) {
  window_->ProgressDelay = 60000;
  Open(large_);
  ASSERT_NE(window_->Document, nullptr);
  window_->Flip1Click();
  window_->ProgressDelay = 0;
  const std::string before = ReadFile(large_);
  bool seen = false;
  WhenProgressShows([&](TProgressForm& form) { ClickCancel(form); }, &seen);
  prompts_.QueueOpenFile(large_);
  window_->InfuseMapping1Click();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(ReadFile(large_) == before);
  EXPECT_TRUE(window_->Modified);
  EXPECT_FALSE(window_->Busy());
}
