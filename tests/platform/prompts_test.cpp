/*
 * Exercises the dialog layer in three parts: the text helpers that turn a pipe-separated filter
 * into Qt name filters and complete a file name, the scripted prompts that answer from queues, and
 * the real Qt message boxes. Scripted answers are queued before the question is asked, and the
 * calls are kept for checking afterwards. The Qt tests need a QApplication: since a message box
 * blocks its caller, a polling timer is started first, and it inspects and answers the box from
 * inside the box's own event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include "platform/dialogfilter.h"
#include "platform/qtprompts.h"
#include "platform/scriptedprompts.h"

namespace {

// Whether a Qt name filter shows the file, matched case-sensitively as names
// are on Linux. Qt takes the patterns from the filter's last parentheses.
bool MatchesAny(const QString& qtFilter, const QString& fileName) {
  // The filter has to end in its closing parenthesis, since the length leaves out both brackets.
  // "JPEG (*.JPG *.jpg)" has 18 characters and its bracket at 5, so 18 - 5 - 2 = 11 characters
  // remain: "*.JPG *.jpg".
  const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
  const QString list = qtFilter.mid(open + 1, qtFilter.size() - open - 2);
  for (const QString& pattern : list.split(QLatin1Char(' '))) {
    // The converted expression is anchored at both ends, so "*.obj" does not match "a.objx".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
    if (re.match(fileName).hasMatch()) return true;
  }
  return false;
}

TEST(DialogFilter, ConvertsPairsAndMatchesBothLetterCases) {
  const QStringList obj = ToQtNameFilters(QStringLiteral("Wavefront OBJ (*.OBJ)|*.OBJ"));
  ASSERT_EQ(obj.size(), 1);
  EXPECT_EQ(obj[0], QStringLiteral("Wavefront OBJ (*.OBJ *.obj)"));
  struct Case {
    const char* file;
    bool matches;
  };
  for (const Case& c : {Case{"a.OBJ", true}, Case{"model.obj", true}, Case{"a.objx", false},
                        Case{"a.mtl", false}}) {
    EXPECT_EQ(MatchesAny(obj[0], QString::fromLatin1(c.file)), c.matches) << c.file;
  }

  // Five description and pattern pairs in one string must give five filters in the same order.
  const QStringList images = ToQtNameFilters(QStringLiteral(
      "Tagged Image Format (*.TIF)|*.TIF|JPEG (*.JPG)|*.JPG|Compuserve GIF (*.GIF)|*.GIF|"
      "Windows Bitmap (*.BMP)|*.BMP|Zsoft PaintBrush (*.PCX)|*.PCX"));
  // The list stands in parentheses because the macro would otherwise take the commas between its
  // braces as separators of arguments.
  EXPECT_EQ(images, (QStringList{"Tagged Image Format (*.TIF *.tif)", "JPEG (*.JPG *.jpg)",
                                 "Compuserve GIF (*.GIF *.gif)", "Windows Bitmap (*.BMP *.bmp)",
                                 "Zsoft PaintBrush (*.PCX *.pcx)"}));
  EXPECT_TRUE(MatchesAny(images[1], QStringLiteral("photo.jpg")));
  EXPECT_FALSE(MatchesAny(images[1], QStringLiteral("photo.tif")));
}

TEST(DialogFilter, OddFormsOfTheFilterText) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  // Each pattern comes out as written, then in lower case, then in upper case, with repeats
  // dropped: "*.Obj" gives three forms, "*.jpg" only two. A description with no pattern after it
  // gives no filter, even behind a complete pair. "*.*" turns into "*", because as a plain
  // wildcard it would miss names without a dot.
  const Case cases[] = {
      {"", {}},
      {"Description without pattern", {}},
      {"Mixed (*.Obj)|*.Obj", {"Mixed (*.Obj *.obj *.OBJ)"}},
      {"Several|*.jpg;*.JPEG", {"Several (*.jpg *.JPG *.JPEG *.jpeg)"}},
      {"All files (*.*)|*.*", {"All files (*)"}},
      {"OBJ (*.OBJ)|*.OBJ|dangling", {"OBJ (*.OBJ *.obj)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToQtNameFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
  }
}

TEST(DialogFilter, DefaultExtensionOnlyWhenTheNameHasNone) {
  struct Case {
    const char* path;
    const char* ext;
    const char* expected;
  };
  // An extension already there is kept even when it differs from the default. Only a dot in the
  // last part of the path counts, so "/home/u.v/model" still gets one, while an empty name and a
  // path ending in a slash stay as they are.
  const Case cases[] = {
      {"x", "OBJ", "x.OBJ"},
      {"x.obj", "OBJ", "x.obj"},
      {"x.txt", "OBJ", "x.txt"},
      {"/home/u/my model", "OBJ", "/home/u/my model.OBJ"},
      {"/home/u.v/model", "OBJ", "/home/u.v/model.OBJ"},
      {"x", "", "x"},
      {"", "OBJ", ""},
      {"/tmp/", "OBJ", "/tmp/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(c.path), QString::fromLatin1(c.ext)),
              QString::fromUtf8(c.expected))
        << c.path;
  }
}

TEST(ScriptedPrompts, AnswersInOrderAndRecordsEveryCall) {
  ScriptedPrompts prompts;
  // Answers are used in order within one kind of question, not across kinds: both of these are
  // queued ahead of the file names, yet the questions below alternate.
  prompts.QueueSaveChanges(SaveChangesAnswer::No);
  prompts.QueueSaveChanges(SaveChangesAnswer::Cancel);
  prompts.QueueOpenFile(QStringLiteral("/tmp/a.obj"));
  // An empty optional plays the user cancelling the file dialog.
  prompts.QueueOpenFile(std::nullopt);
  prompts.QueueSaveFile(QStringLiteral("/tmp/b.obj"));
  EXPECT_FALSE(prompts.AllAnswersUsed());

  FileDialogOptions open;
  open.Title = QStringLiteral("Open");
  open.Filter = QStringLiteral("Wavefront (*.OBJ)|*.OBJ");
  open.DefaultExt = QStringLiteral("OBJ");
  open.MustExist = true;

  // Messages and errors need no queued answer, but they are recorded among the questions.
  prompts.ShowMessage(QStringLiteral("Error opening file: x"));
  EXPECT_EQ(prompts.AskSaveChanges(), SaveChangesAnswer::No);
  EXPECT_EQ(prompts.GetOpenFileName(open), QStringLiteral("/tmp/a.obj"));
  EXPECT_EQ(prompts.AskSaveChanges(), SaveChangesAnswer::Cancel);
  EXPECT_EQ(prompts.GetOpenFileName(open), std::nullopt);
  prompts.ShowError(QStringLiteral("'x' is not a valid integer value"));
  EXPECT_EQ(prompts.GetSaveFileName(FileDialogOptions{}), QStringLiteral("/tmp/b.obj"));
  EXPECT_TRUE(prompts.AllAnswersUsed());

  using K = ScriptedPrompts::Kind;
  const auto& calls = prompts.Calls();
  // Has to stop the test on failure, as the loop below indexes the seven expected kinds by the
  // number of calls.
  ASSERT_EQ(calls.size(), 7u);
  const K kinds[] = {K::Message, K::SaveChanges, K::OpenFile, K::SaveChanges, K::OpenFile, K::Error, K::SaveFile};
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].kind, kinds[i]) << i;
  EXPECT_EQ(calls[0].text, QStringLiteral("Error opening file: x"));
  // Call 2 is the first open-file question, after the message and the first save question.
  EXPECT_EQ(calls[2].options.Filter, open.Filter);
  EXPECT_TRUE(calls[2].options.MustExist);
  EXPECT_EQ(prompts.CallsOf(K::SaveChanges).size(), 2u);
  EXPECT_EQ(prompts.CallsOf(K::Error).at(0).text, QStringLiteral("'x' is not a valid integer value"));

  prompts.ClearCalls();
  EXPECT_TRUE(prompts.Calls().empty());
}

TEST(ScriptedPrompts, UnexpectedQuestionsThrowInsteadOfBlocking) {
  ScriptedPrompts prompts;
  QDialog dialog;
  EXPECT_THROW(prompts.AskSaveChanges(), std::logic_error);
  EXPECT_THROW(prompts.GetOpenFileName({}), std::logic_error);
  EXPECT_THROW(prompts.GetSaveFileName({}), std::logic_error);
  EXPECT_THROW(prompts.RunModal(dialog), std::logic_error);
  // Asked once more because EXPECT_THROW does not hand over the exception, whose text must name
  // the question. This makes the fifth recorded call.
  try {
    prompts.AskSaveChanges();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Save Changes?"), std::string::npos) << e.what();
  }
  // Each attempt is still on record, so a test can see what was asked.
  EXPECT_EQ(prompts.Calls().size(), 5u);
}

TEST(ScriptedPrompts, ModalAnswerWorksOnTheRealDialog) {
  ScriptedPrompts prompts;
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("SizeForm"));
  auto* edit = new QLineEdit(&dialog);
  // The callback works the dialog as a user would; accept() sets the result that it returns and
  // RunModal passes on.
  prompts.QueueModal([](QDialog& d) {
    d.findChild<QLineEdit*>()->setText(QStringLiteral("640"));
    d.accept();
    return d.result();
  });
  prompts.QueueModal([](QDialog& d) {
    d.reject();
    return d.result();
  });
  EXPECT_EQ(prompts.RunModal(dialog), QDialog::Accepted);
  EXPECT_EQ(edit->text(), QStringLiteral("640"));
  EXPECT_EQ(prompts.RunModal(dialog), QDialog::Rejected);
  ASSERT_EQ(prompts.CallsOf(ScriptedPrompts::Kind::Modal).size(), 2u);
  // A modal call is recorded under the dialog's object name.
  EXPECT_EQ(prompts.Calls()[0].text, QStringLiteral("SizeForm"));
}

// Runs `inspect` on the message box once it is up, then closes it.
void WhenMessageBoxShows(std::function<void(QMessageBox&)> inspect, bool* seen) {
  // Owned by the application, so that it outlives this function, which returns before the box
  // exists.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Not up yet: the next tick tries again.
    if (box == nullptr || !box->isVisible()) return;
    // Stopped before the callback runs, so that one box is inspected once. Deletion is deferred
    // because the timer is still emitting its signal. The callback has to end the box, or the
    // blocked caller never returns.
    poll->stop();
    poll->deleteLater();
    *seen = true;
    inspect(*box);
  });
  poll->start(5);
}

TEST(QtPrompts, SaveChangesBoxHasCaptionIconAndButtons) {
  struct Case {
    QMessageBox::StandardButton press;
    SaveChangesAnswer expected;
  };
  for (const Case c : {Case{QMessageBox::Yes, SaveChangesAnswer::Yes}, Case{QMessageBox::No, SaveChangesAnswer::No},
                       Case{QMessageBox::Cancel, SaveChangesAnswer::Cancel}}) {
    QtPrompts prompts(nullptr);
    bool seen = false;
    // Must come before the question, which does not return until the box is answered. `seen`
    // proves that the callback ran.
    WhenMessageBoxShows(
        [&](QMessageBox& box) {
          EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
          EXPECT_EQ(box.text(), QStringLiteral("Save Changes?"));
          EXPECT_EQ(box.icon(), QMessageBox::Question);
          EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
          box.button(c.press)->click();
        },
        &seen);
    EXPECT_EQ(prompts.AskSaveChanges(), c.expected);
    EXPECT_TRUE(seen);
  }

  // Closing the box (Escape) counts as Cancel.
  QtPrompts prompts(nullptr);
  bool seen = false;
  WhenMessageBoxShows([](QMessageBox& box) { box.reject(); }, &seen);
  EXPECT_EQ(prompts.AskSaveChanges(), SaveChangesAnswer::Cancel);
  EXPECT_TRUE(seen);
}

TEST(QtPrompts, ReplaceFileAsksYesOrNoAndOnlyYesReplaces) {
  struct Case {
    std::function<void(QMessageBox&)> answer;
    bool expected;
  };
  // Anything but a deliberate Yes keeps the old file; the last case shows that Yes is not the
  // default button.
  const Case cases[] = {
      {[](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
      {[](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
      {[](QMessageBox& box) { box.reject(); }, false},  // Escape or closing the box
      {[](QMessageBox& box) { box.defaultButton()->click(); }, false},  // Enter alone
  };
  for (const Case& c : cases) {
    QtPrompts prompts(nullptr);
    bool seen = false;
    WhenMessageBoxShows(
        [&](QMessageBox& box) {
          EXPECT_EQ(box.text(), QStringLiteral("/models/a.obj already exists. Replace it?"));
          EXPECT_EQ(box.icon(), QMessageBox::Question);
          EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
          c.answer(box);
        },
        &seen);
    EXPECT_EQ(prompts.AskReplaceFile(QStringLiteral("/models/a.obj")), c.expected);
    EXPECT_TRUE(seen);
  }
}

TEST(QtPrompts, MessagesCarryTheApplicationName) {
  // The display name is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const QString oldName = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Skeinwright"));
  QtPrompts prompts(nullptr);
  struct Case {
    std::function<void()> show;
    QMessageBox::Icon icon;
  };
  // Both kinds show the same text, title and single button; only the icon tells them apart.
  const Case cases[] = {
      {[&] { prompts.ShowMessage(QStringLiteral("Error opening file: /x.obj")); }, QMessageBox::NoIcon},
      {[&] { prompts.ShowError(QStringLiteral("Error opening file: /x.obj")); }, QMessageBox::Critical},
  };
  for (const Case& c : cases) {
    bool seen = false;
    WhenMessageBoxShows(
        [&](QMessageBox& box) {
          EXPECT_EQ(box.windowTitle(), QStringLiteral("Skeinwright"));
          EXPECT_EQ(box.text(), QStringLiteral("Error opening file: /x.obj"));
          EXPECT_EQ(box.icon(), c.icon);
          EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
          box.button(QMessageBox::Ok)->click();
        },
        &seen);
    c.show();
    EXPECT_TRUE(seen);
  }
  QGuiApplication::setApplicationDisplayName(oldName);
}

}  // namespace
