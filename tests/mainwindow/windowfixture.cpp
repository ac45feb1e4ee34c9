/*
 * Drives a live main window for tests and reads the outcome back as plain values. SetUp redirects
 * the settings folder, builds the window with its four tool forms and waits until it is exposed;
 * TearDown destroys the window before it puts the old setting back. Documents go in through Open,
 * and pointer input goes through SendMouse directly to the display area. Results are read from the
 * document, the selection, the status bar and the scripted prompts.
 */
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

#include <stdexcept>

#include "document/objfile.h"
#include "tools/about.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "tools/size.h"

// All three faces use positions 1 to 4 and differ only in the second index: A takes vt 1 to 4, B 5
// to 8, C 9 to 12.
const char* const kThreePieces =
    "# three pieces\n"
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vt 0.25 0.25\n"
    "vt 0.75 0.25\n"
    "vt 0.75 0.75\n"
    "vt 0.25 0.75\n"
    "vt 0.5 0.5\n"
    "vt 0.875 0.5\n"
    "vt 0.875 0.875\n"
    "vt 0.5 0.875\n"
    "vt 0.0625 0.0625\n"
    "vt 0.125 0.0625\n"
    "vt 0.125 0.125\n"
    "vt 0.0625 0.125\n"
    "g A\n"
    "f 1/1 2/2 3/3 4/4\n"
    "g B\n"
    "f 1/5 2/6 3/7 4/8\n"
    "g C\n"
    "f 1/9 2/10 3/11 4/12\n";

void WindowTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // The recent-files list must not touch the user's own settings.
  oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
  window_ = std::make_unique<TSkeinview>(prompts_);
  // A save slowed by a loaded disk must not bring up a progress window in
  // tests that do not look for one.
  window_->ProgressDelay = 60000;
  visibility_ = new TVisibilityForm(*window_, window_.get());
  about_ = new TAboutForm(window_.get());
  size_ = new TSizeForm(window_.get());
  position_ = new TPositionForm(*window_, window_.get());
  window_->AttachForms(visibility_, about_, size_, position_);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowTest::TearDown() {
  // TearDown also runs when an assertion in SetUp has failed, so there may be no window yet.
  if (window_) {
    // No test leaves a question open at the end.
    window_->Modified = false;
    window_.reset();
  }
  qputenv("XDG_CONFIG_HOME", oldConfigHome_);
}

QString WindowTest::TempPath(const QString& name) const { return dir_.filePath(name); }

QString WindowTest::WriteFile(const QString& name, const std::string& text) {
  const QString path = TempPath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
  return path;
}

std::string WindowTest::ReadFile(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void WindowTest::Open(const QString& path) {
  window_->OpenDialog1.FileName = path;
  window_->LoadDocument();
}

void WindowTest::OpenThreePieces() {
  Open(WriteFile(QStringLiteral("three.obj"), kThreePieces));
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(window_->Document, nullptr);
}

void WindowTest::SetDisplaySize(int w, int h) {
  // Grows the window by what the display area lacks: a window 800 wide around an area 600 wide,
  // asked for 500, becomes 700.
  window_->resize(window_->width() + w - window_->DisplayArea->width(),
                  window_->height() + h - window_->DisplayArea->height());
  QApplication::processEvents();
  ASSERT_EQ(window_->DisplayArea->width(), w);
  ASSERT_EQ(window_->DisplayArea->height(), h);
}

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  // sendEvent returns after the event is handled, so an event on the stack will do and callers can
  // check results at once.
  QApplication::sendEvent(target, &event);
}

}  // namespace

void WindowTest::Hover(int x, int y) {
  SendMouse(window_->DisplayArea, QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
}

void WindowTest::Press(int x, int y, Qt::MouseButton button) {
  SendMouse(window_->DisplayArea, QEvent::MouseButtonPress, {x, y}, button, button);
}

void WindowTest::DragTo(int x, int y) {
  // A move names no button of its own and reports the left one as held, so this goes with a left
  // Press.
  SendMouse(window_->DisplayArea, QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::LeftButton);
}

void WindowTest::Release(int x, int y, Qt::MouseButton button) {
  SendMouse(window_->DisplayArea, QEvent::MouseButtonRelease, {x, y}, button, Qt::NoButton);
}

void WindowTest::Click(int x, int y) {
  Press(x, y);
  Release(x, y);
}

OBJGroup& WindowTest::Group(const char* name) const {
  OBJGroup* g = window_->Document->FindGroup(name);
  // Throwing keeps a misspelt group name from becoming a null reference.
  if (g == nullptr) throw std::runtime_error(std::string("no group ") + name);
  return *g;
}

std::string WindowTest::SelectedName() const {
  return window_->Selection != nullptr ? window_->Selection->Name : std::string("(entire UV)");
}

QString WindowTest::StatusText() const { return window_->statusBar()->currentMessage(); }

QStringList WindowTest::Messages() const {
  QStringList texts;
  for (const auto& call : prompts_.CallsOf(ScriptedPrompts::Kind::Message)) texts << call.text;
  return texts;
}
