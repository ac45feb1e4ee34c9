// Opening, saving, closing and leaving, with the save-changes guard answered
// through the prompts, and the captions and messages on the way.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "document/objfile.h"
#include "tools/lpform.h"
#include "windowfixture.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Kind = ScriptedPrompts::Kind;

// Runs the file commands against real files in a temporary folder and checks the window, the disk
// and the record of prompts afterwards. Answers are queued in prompts_ before a command is called,
// because the command asks for them while it runs. Change() makes the unsaved edit that brings up
// the save-changes guard, and FirstVt() tells from the saved text whether that edit reached the
// disk. The last tests replace the fixture's window, since a command line is read only at a
// window's first show.
constexpr const char* kSmall =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
    "vt 0.25 0.25\nvt 0.75 0.25\nvt 0.75 0.75\n"
    "g Piece\nf 1/1 2/2 3/3\n";

// Groups the helpers for the file commands. The piece in kSmall spans U 0.25 to 0.75, so a flip
// about its centre, 0.5, takes the first corner from 0.25 to 0.75, and a second flip brings it
// back. The tests read that one number to tell which state of the document was written.
class DocumentCommandsTest : public WindowTest {
 protected:
  // An unsaved change to the open document.
  void Change() {
    // Any edit would do, but a flip undoes itself when repeated, so a later call still sets
    // Modified while the coordinates return to their earlier values. The fatal assertion below
    // leaves only this helper, not the test that called it.
    window_->Flip1Click();
    ASSERT_TRUE(window_->Modified);
  }
  // The first `vt` line of a saved file.
  static std::string FirstVt(const std::string& text) {
    // The leading newline ties the match to the start of a line, so a vt on the very first line of
    // the text is not found. The result starts one past that newline and stops before the next
    // one; when no newline follows, the length becomes huge and substr cuts it at the end of the
    // text.
    const size_t at = text.find("\nvt ");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  }
  // Recent files share the File menu with the fixed commands and are told apart by their captions:
  // "&0 path" has a digit after the ampersand, while "&Open..." has a letter. The entries come
  // back in menu order, so index 0 is the topmost one.
  QStringList RecentEntries() const {
    QStringList entries;
    for (QAction* item : window_->File1->actions()) {
      // The size test comes before the index, so a caption of a lone ampersand is not read past
      // its end.
      if (item->text().startsWith(QLatin1Char('&')) && item->text().size() > 1 && item->text()[1].isDigit()) {
        entries << item->text();
      }
    }
    return entries;
  }
};

}  // namespace

TEST_F(DocumentCommandsTest, StartsUntitledWithNoDocument) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [Untitled]"));
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_FALSE(window_->Modified);
  // The enabling is worked out when the File menu opens, so its handler has to run before the
  // items are looked at.
  window_->File1Click();
  for (QAction* item : {window_->Save1, window_->SaveAs1, window_->Close1, window_->SaveBMP1}) {
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
  }
  EXPECT_TRUE(window_->Open1->isEnabled());
  EXPECT_TRUE(window_->Exit1->isEnabled());
}

TEST_F(DocumentCommandsTest, OpenSetsCaptionSavePathRowsAndRecentFiles) {
  const QString path = WriteFile(QStringLiteral("small.obj"), kSmall);
  prompts_.QueueOpenFile(path);
  window_->OpenButtonClick();
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [") + path + QStringLiteral("]"));
  EXPECT_EQ(window_->SaveDialog1.FileName, path);
  EXPECT_FALSE(window_->Modified);
  ASSERT_EQ(visibility_->RowCount(), 1);
  EXPECT_EQ(visibility_->RowName(0), "Piece");
  EXPECT_TRUE(visibility_->RowChecked(0));
  EXPECT_EQ(RecentEntries(), QStringList{QStringLiteral("&0 ") + path});
  // The dialog was asked with the form's options.
  const auto opens = prompts_.CallsOf(Kind::OpenFile);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].options.Filter, QStringLiteral("Wavefront (*.OBJ)|*.OBJ"));
  EXPECT_EQ(opens[0].options.DefaultExt, QStringLiteral("OBJ"));
  EXPECT_TRUE(opens[0].options.MustExist);
  window_->File1Click();
  EXPECT_TRUE(window_->Save1->isEnabled());
  EXPECT_TRUE(window_->Close1->isEnabled());
}

TEST_F(DocumentCommandsTest, OpenWithChangesAsksFirstAndNoThenCancelKeepsTheDocument) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  Change();
  // No only lets the command go on; it does not clear Modified. Cancelling the file dialog
  // afterwards must therefore leave both the document and its unsaved changes as they were. The
  // order of the two recorded calls shows that the guard comes before the dialog.
  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  prompts_.QueueOpenFile(std::nullopt);
  window_->OpenButtonClick();
  ASSERT_EQ(prompts_.Calls().size(), 2u);
  EXPECT_EQ(prompts_.Calls()[0].kind, Kind::SaveChanges);
  EXPECT_EQ(prompts_.Calls()[1].kind, Kind::OpenFile);
  EXPECT_NE(window_->Document, nullptr);
  EXPECT_TRUE(window_->Modified);
}

TEST_F(DocumentCommandsTest, CancelAtThePromptStopsOpenCloseAndExit) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  Change();
  const QString caption = window_->windowTitle();
  // The three handlers have the same signature, so one loop of member pointers covers them. Each
  // turn queues its own Cancel, and the check for used answers after the loop fails if one of the
  // commands went ahead without asking.
  for (auto command : {&TSkeinview::OpenButtonClick, &TSkeinview::Close1Click, &TSkeinview::Exit1Click}) {
    prompts_.QueueSaveChanges(SaveChangesAnswer::Cancel);
    (window_.get()->*command)();
    EXPECT_NE(window_->Document, nullptr);
    EXPECT_TRUE(window_->Modified);
    EXPECT_EQ(window_->windowTitle(), caption);
    EXPECT_TRUE(window_->isVisible());
  }
  EXPECT_TRUE(prompts_.CallsOf(Kind::OpenFile).empty());
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(DocumentCommandsTest, YesSavesEveryEditToTheCurrentPathWithoutADialog) {
  const QString path = WriteFile(QStringLiteral("small.obj"), kSmall);
  Open(path);
  Change();  // flip about the piece's own centre: U 0.25 becomes 0.75
  prompts_.QueueSaveChanges(SaveChangesAnswer::Yes);
  window_->Close1Click();
  EXPECT_TRUE(prompts_.CallsOf(Kind::SaveFile).empty());
  EXPECT_EQ(window_->Document, nullptr);
  // Saving writes six decimals, whereas kSmall has "0.25 0.25". The expected text therefore proves
  // both that the file was rewritten and that the flip is in it.
  EXPECT_EQ(FirstVt(ReadFile(path)), "vt 0.750000 0.250000");
  EXPECT_FALSE(window_->Modified);
}

TEST_F(DocumentCommandsTest, SaveAsOntoAnExistingFileAsksFirstAndSaveThenUsesTheNewName) {
  const QString path = WriteFile(QStringLiteral("small.obj"), kSmall);
  const QString other = WriteFile(QStringLiteral("other.obj"), "old contents\n");
  Open(path);
  Change();
  // Kept to compare after the refused replacement, when the caption must still name the first
  // file.
  const QString caption = window_->windowTitle();

  // No: the file, the caption, the save path and the changes stay.
  prompts_.QueueSaveFile(other);
  // SaveAs1Click asks twice: the file dialog gives the name, then a separate prompt asks about
  // replacing it. Both answers must be queued before the call.
  prompts_.QueueReplaceFile(false);
  window_->SaveAs1Click();
  EXPECT_EQ(prompts_.CallsOf(Kind::SaveFile).at(0).options.FileName, path);
  // The file dialog leaves the question to the prompt.
  EXPECT_FALSE(prompts_.CallsOf(Kind::SaveFile).at(0).options.OverwritePrompt);
  ASSERT_EQ(prompts_.CallsOf(Kind::ReplaceFile).size(), 1u);
  EXPECT_EQ(prompts_.CallsOf(Kind::ReplaceFile)[0].text, other);
  EXPECT_EQ(ReadFile(other), "old contents\n");
  EXPECT_EQ(window_->windowTitle(), caption);
  EXPECT_EQ(window_->SaveDialog1.FileName, path);
  EXPECT_TRUE(window_->Modified);

  // Yes: it is replaced.
  prompts_.QueueSaveFile(other);
  prompts_.QueueReplaceFile(true);
  window_->SaveAs1Click();
  EXPECT_TRUE(prompts_.AllAnswersUsed());
  EXPECT_EQ(FirstVt(ReadFile(other)), "vt 0.750000 0.250000");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [") + other + QStringLiteral("]"));
  EXPECT_FALSE(window_->Modified);
  EXPECT_EQ(RecentEntries().value(0), QStringLiteral("&0 ") + other);
  // The first flip put U at 0.75 in the other file, so this one returns it to 0.25 and Save must
  // write "0.250000" there. The first file still reads "0.25" without the padding, which shows
  // that neither save touched it.
  Change();  // flips back
  window_->Save1Click();
  EXPECT_EQ(FirstVt(ReadFile(other)), "vt 0.250000 0.250000");
  EXPECT_EQ(FirstVt(ReadFile(path)), "vt 0.25 0.25");
  EXPECT_FALSE(window_->Modified);

  // A new name is not asked about; Save onto the open file is not either.
  prompts_.ClearCalls();
  // The earlier replace prompts were cleared just above, so the check for no such calls covers
  // only this part. The coordinates stand at 0.25 again by now, and the next Change() takes them
  // to 0.75 in the new file.
  const QString fresh = TempPath(QStringLiteral("fresh.obj"));
  prompts_.QueueSaveFile(fresh);
  window_->SaveAs1Click();
  Change();
  window_->Save1Click();
  EXPECT_TRUE(prompts_.CallsOf(Kind::ReplaceFile).empty());
  EXPECT_EQ(FirstVt(ReadFile(fresh)), "vt 0.750000 0.250000");
}

TEST_F(DocumentCommandsTest, AFailedSaveSaysWhyAndKeepsTheChangesAndTheWaitingActionBack) {
  // The model gets a folder of its own so that the folder can be renamed away later, which makes a
  // plain Save to the current path fail as well.
  ASSERT_TRUE(QDir(TempPath(QString())).mkdir(QStringLiteral("models")));
  const QString path = WriteFile(QStringLiteral("models/small.obj"), kSmall);
  const QString unwritable = TempPath(QStringLiteral("no such folder/out.obj"));
  Open(path);
  Change();
  const QString caption = window_->windowTitle();

  prompts_.QueueSaveFile(unwritable);
  window_->SaveAs1Click();
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Error saving file: ") + unwritable)) << Messages()[0].toStdString();
  // A message longer than the prefix and path together must carry a reason after them. The wording
  // of the reason is left open.
  EXPECT_GT(Messages()[0].size(), (QStringLiteral("Error saving file: ") + unwritable).size());
  EXPECT_TRUE(window_->Modified);
  EXPECT_EQ(window_->windowTitle(), caption);
  // The save path stays the file the caption names.
  EXPECT_EQ(window_->SaveDialog1.FileName, path);

  // With the file's folder gone, Save fails too and keeps Modified.
  ASSERT_TRUE(QDir(TempPath(QString())).rename(QStringLiteral("models"), QStringLiteral("moved")));
  window_->Save1Click();
  // Messages() keeps growing through this test, so the expected count rises by one with each
  // failed save: 1, 2, then 3.
  EXPECT_EQ(Messages().size(), 2);
  EXPECT_TRUE(window_->Modified);

  // Yes at the prompt, save fails: the close does not go on.
  prompts_.QueueSaveChanges(SaveChangesAnswer::Yes);
  window_->Close1Click();
  EXPECT_EQ(Messages().size(), 3);
  EXPECT_NE(window_->Document, nullptr);
  EXPECT_TRUE(window_->Modified);
  prompts_.QueueSaveChanges(SaveChangesAnswer::Yes);
  // Closing the window itself takes another way in than the menu command, and a failed save must
  // hold it back too: the window stays on screen.
  window_->close();
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(DocumentCommandsTest, SaveAsOntoAFifoOrADeviceIsRefusedAndTheNodeStays) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  Change();
  const std::string fifo = TempPath(QStringLiteral("fifo")).toStdString();
  // Opening a FIFO for writing blocks until a reader appears, so a save that simply opened its
  // target would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> targets{fifo};
  const std::string device = TempPath(QStringLiteral("null")).toStdString();
  // Creating a device node usually needs privileges. When it is refused, the loop below runs with
  // the FIFO alone and the reason is printed, so the test still passes for an ordinary user.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    targets.push_back(device);
  } else {
    std::printf("no character device case: %s\n", std::strerror(errno));
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    // The list of messages is compared as a whole in each turn, so the previous target's calls
    // have to go first.
    prompts_.ClearCalls();
    prompts_.QueueSaveFile(QString::fromStdString(target));
    // The replacement is agreed to, so the refusal can come only from the kind of the target, not
    // from the answer.
    prompts_.QueueReplaceFile(true);
    window_->SaveAs1Click();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error saving file: ") + QString::fromStdString(target) +
                                      QStringLiteral("\nnot a regular file")});
    EXPECT_TRUE(window_->Modified);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // An unchanged inode and mode show that the node was neither deleted nor swapped for a regular
    // file of the same name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

TEST_F(DocumentCommandsTest, ABinaryFileIsRefusedAndTheOldDocumentIsGone) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  // The space after \x02 ends the hex escape, which would otherwise take in any hex digits that
  // followed.
  const QString binary = WriteFile(QStringLiteral("binary.obj"), "\x80\x01\x02 not text\n");
  Open(binary);
  EXPECT_EQ(Messages(), (QStringList{QStringLiteral("This appears to be a binary file."),
                                     QStringLiteral("Error opening file: ") + binary}));
  // The earlier document is not brought back when the new file is refused; the window ends up
  // untitled and without rows.
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [Untitled]"));
  EXPECT_EQ(visibility_->RowCount(), 0);
}

TEST_F(DocumentCommandsTest, AnOpenThatBreaksOffSaysWhyAndLeavesNoDocument) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  ASSERT_NE(window_->Document, nullptr);
  // The hook throws from inside the open, standing in for a failure in the middle of the work. It
  // must be cleared before the last Open() of this test, or that one would break off as well.
  window_->WorkStartHook = [] { throw std::runtime_error("The disk went away."); };
  prompts_.QueueOpenFile(WriteFile(QStringLiteral("other.obj"), kSmall));
  // The menu action is triggered here instead of calling the handler, and pending events are run
  // afterwards so that a report arriving through the event loop is counted too. The text is
  // expected as an Error call, not as an ordinary message.
  window_->Open1->trigger();
  QApplication::processEvents();
  window_->WorkStartHook = nullptr;
  const std::vector<ScriptedPrompts::Call> errors = prompts_.CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("The disk went away."));
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(window_->Selection, nullptr);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [Untitled]"));
  EXPECT_EQ(visibility_->RowCount(), 0);
  EXPECT_FALSE(window_->Busy());
  Open(TempPath(QStringLiteral("other.obj")));
  EXPECT_NE(window_->Document, nullptr);
}

TEST_F(DocumentCommandsTest, AMissingFileShowsItsPathCutTo500Characters) {
  // The folder does not exist, and padding takes the path to at least 600 characters, so the cut
  // at 500 must show. The prefix is not counted in the 500.
  QString path = TempPath(QStringLiteral("gone/"));
  while (path.size() < 600) path += QStringLiteral("x");
  Open(path);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0], QStringLiteral("Error opening file: ") + path.left(500));
  EXPECT_EQ(window_->Document, nullptr);
}

TEST_F(DocumentCommandsTest, ReadProblemsAreShownOnceAfterTheReadWithTheFirstTen) {
  std::string text = "v 0 0 0\nvt 0.5 0.5\ng Bad\n";
  for (int i = 0; i < 15; ++i) text += "f 1/1 1 1\n";  // texture on one corner only
  Open(WriteFile(QStringLiteral("damaged.obj"), text));
  ASSERT_NE(window_->Document, nullptr);
  ASSERT_EQ(Messages().size(), 1);
  const QString message = Messages()[0];
  EXPECT_TRUE(message.startsWith(QStringLiteral("Eeek! 15 problems"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("line 4:")));
  EXPECT_TRUE(message.contains(QStringLiteral("line 13:")));
  EXPECT_FALSE(message.contains(QStringLiteral("line 14:")));
  EXPECT_TRUE(message.contains(QStringLiteral("5 more")));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [") + window_->OpenDialog1.FileName +
                                        QStringLiteral("]"));
}

TEST_F(DocumentCommandsTest, CloseKeepsTheSavePathButDisablesTheDocumentItems) {
  const QString path = WriteFile(QStringLiteral("small.obj"), kSmall);
  Open(path);
  // The Visibility tool is opened first, so that its being hidden after the close is an effect of
  // the close.
  window_->Visibility1Click();
  ASSERT_TRUE(visibility_->isVisible());
  window_->Close1Click();
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(window_->Selection, nullptr);
  EXPECT_EQ(window_->SaveDialog1.FileName, path);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [Untitled]"));
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_EQ(visibility_->RowCount(), 0);
  window_->File1Click();
  EXPECT_FALSE(window_->Save1->isEnabled());
  EXPECT_FALSE(window_->SaveAs1->isEnabled());
  EXPECT_FALSE(window_->InfuseMapping1->isEnabled());
}

TEST_F(DocumentCommandsTest, ExitWithChangesAndNoCloses) {
  Open(WriteFile(QStringLiteral("small.obj"), kSmall));
  Change();
  // No lets the exit go ahead without saving, and the check for used answers makes sure that the
  // question was really asked.
  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  window_->Exit1Click();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(DocumentCommandsTest, ARecentFileThatIsGoneShowsItsPathAndLeavesNoDocument) {
  const QString path = WriteFile(QStringLiteral("small.obj"), kSmall);
  Open(path);
  ASSERT_TRUE(QFile::remove(path));
  window_->RecentFileClick(path);
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error opening file: ") + path});
  EXPECT_EQ(window_->Document, nullptr);
  // A failed open does not remove the entry from the recent files.
  EXPECT_EQ(RecentEntries(), QStringList{QStringLiteral("&0 ") + path});
}

TEST_F(DocumentCommandsTest, DroppingOpensOnlyTheFirstFileAfterThePrompt) {
  const QString first = WriteFile(QStringLiteral("first.obj"), kSmall);
  const QString second = WriteFile(QStringLiteral("second.obj"), kSmall);
  const QString third = WriteFile(QStringLiteral("third.obj"), kSmall);
  // Sends both events synchronously, so the mime data on the stack outlives their handling. The
  // lambda is used twice with the same three files, and only the queued answer differs.
  const auto drop = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)});
    // The platform announces a drag before it drops.
    const QPoint at = window_->DisplayArea->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &event);
  };
  // The second file is the one open beforehand, so that opening the first is visible as a change
  // of name, and Cancel as no change.
  Open(second);
  Change();
  prompts_.QueueSaveChanges(SaveChangesAnswer::Cancel);
  drop();
  EXPECT_EQ(window_->OpenDialog1.FileName, second);
  EXPECT_TRUE(window_->Modified);

  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  drop();
  EXPECT_EQ(window_->windowTitle().toStdString(), (QStringLiteral("Skeinwright V1.2 - [") + first + QStringLiteral("]")).toStdString());
  EXPECT_FALSE(window_->Modified);
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

namespace {

// Starts the window anew with arguments. Only window_ is replaced, so the tests below take their
// results from it and from prompts_.
class CommandLineTest : public WindowTest {
 protected:
  // A window that has not been shown yet, so that the command line is read
  // at its first show.
  void Restart(const QStringList& arguments) {
    // The old window is destroyed before the new one is built, so the two never exist together.
    // The arguments must be set before show(), which is when they are read.
    window_.reset();
    window_ = std::make_unique<TSkeinview>(prompts_);
    window_->SetCommandLine(arguments);
    window_->show();
  }
};

}  // namespace

TEST_F(CommandLineTest, ArgumentsAreJoinedWithBlanks) {
  ASSERT_TRUE(QDir(TempPath({})).mkpath(QStringLiteral("My Files")));
  const QString path = WriteFile(QStringLiteral("My Files/a.obj"), kSmall);
  // A path with a blank arrives as two arguments: "My" and "Files/a.obj" must become "My
  // Files/a.obj" again. The empty call record shows that nothing was asked or reported on the way.
  Restart({TempPath(QStringLiteral("My")), QStringLiteral("Files/a.obj")});
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [") + path + QStringLiteral("]"));
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(CommandLineTest, ARelativePathIsMadeAbsolute) {
  const QString path = WriteFile(QStringLiteral("rel.obj"), kSmall);
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(TempPath({})));
  Restart({QStringLiteral("rel.obj")});
  // The working directory belongs to the whole process, so it is restored before the fatal
  // assertion; a failure there would otherwise leave later tests in the temporary folder.
  QDir::setCurrent(old);
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->SaveDialog1.FileName, QDir(path).absolutePath());
  EXPECT_TRUE(QDir::isAbsolutePath(window_->OpenDialog1.FileName));
}

TEST_F(CommandLineTest, NoArgumentsOpenNothing) {
  // The empty braces make an empty list, as when the program is started without a file.
  Restart({});
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Skeinwright V1.2 - [Untitled]"));
}
