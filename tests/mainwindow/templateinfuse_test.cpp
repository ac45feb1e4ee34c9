// File menu, Save Template and Infuse Mapping: what lands in the files, and
// that the open document, its flag and the view stay as they were.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QDialog>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include "document/objfile.h"
#include "platform/imagefile.h"
#include "support/fiforelease.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

class FileExtrasTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenThreePieces();
    prompts_.ClearCalls();
  }
  // As the user does it: the File menu opens, then the item is chosen.
  void Run(QAction* item) {
    window_->File1Click();
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    item->trigger();
    QApplication::processEvents();
  }
  // The options dialog that follows is accepted by Enter, as it stands.
  void SaveTemplate(const QString& path) {
    prompts_.QueueSaveFile(path);
    prompts_.QueueModal([](QDialog& dialog) {
      dialog.show();
      QTest::keyClick(&dialog, Qt::Key_Return);
      return dialog.result();
    });
    Run(window_->SaveBMP1);
  }
  // The item is hidden, and so never enabled: the handler is called as the
  // item would call it.
  void Infuse(const std::optional<QString>& path) {
    prompts_.QueueOpenFile(path);
    window_->InfuseMapping1Click();
  }
  QStringList Shown(Kind kind) const {
    QStringList texts;
    for (const auto& call : prompts_.CallsOf(kind)) texts << call.text;
    return texts;
  }
  static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
};


}  // namespace

TEST_F(FileExtrasTest, TemplateHasTheDisplaySizeVisibleGroupsAndTheSelectionRed) {
  SetDisplaySize(500, 500);
  window_->SelectGroup("A");
  window_->SetGroupVisible("C", false);
  window_->Background = QImage(8, 8, QImage::Format_RGB32);
  window_->Background.fill(Qt::blue);
  window_->BackgroundMode = bmStretch;
  window_->RenderView();
  const bool modified = window_->Modified;
  const QString path = TempPath(QStringLiteral("template.png"));
  SaveTemplate(path);
  EXPECT_TRUE(Shown(Kind::Error).isEmpty()) << Shown(Kind::Error).join(QLatin1Char('\n')).toStdString();
  const auto dialogs = prompts_.CallsOf(Kind::SaveFile);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].options.DefaultExt, QStringLiteral("TIF"));
  EXPECT_TRUE(dialogs[0].options.OverwritePrompt);
  EXPECT_TRUE(dialogs[0].options.Filter.startsWith(QStringLiteral("Tagged Image Format (*.TIF)|*.TIF|")));

  const QImage saved = ImageFile().LoadFromFile(path);
  ASSERT_EQ(saved.size(), QSize(500, 500));
  // A spans x 125 .. 375, y 125 .. 375; B x 250 .. 437, y 62 .. 250; C,
  // hidden, would be x 31 .. 62, y 437 .. 468. No background, no frame.
  EXPECT_EQ(At(saved, 125, 300), kRed);
  EXPECT_EQ(At(saved, 300, 375), kRed);
  EXPECT_EQ(At(saved, 437, 150), kBlack);
  EXPECT_EQ(At(saved, 300, 62), kBlack);
  int unexpected = 0;
  for (int y = 430; y < 475; ++y) {
    for (int x = 25; x < 70; ++x) unexpected += At(saved, x, y) != kWhite ? 1 : 0;
  }
  EXPECT_EQ(unexpected, 0) << "the hidden group or something else was drawn";
  EXPECT_EQ(At(saved, 0, 0), kWhite);
  EXPECT_EQ(At(saved, 499, 499), kWhite);
  EXPECT_EQ(window_->Modified, modified);
}

TEST_F(FileExtrasTest, TemplateFollowsTheDisplayAreaAndATemplateThatCannotBeWrittenSaysWhy) {
  SetDisplaySize(256, 128);
  const QString path = TempPath(QStringLiteral("small.bmp"));
  SaveTemplate(path);
  EXPECT_EQ(ImageFile().LoadFromFile(path).size(), QSize(256, 128));

  const QString missing = TempPath(QStringLiteral("no such folder/t.png"));
  SaveTemplate(missing);
  const QStringList errors = Shown(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Cancelling the dialog writes nothing.
  prompts_.QueueSaveFile(std::nullopt);
  Run(window_->SaveBMP1);
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(FileExtrasTest, InfusingIntoACopyWritesTheUnsavedMappingAndLeavesTheDocument) {
  const QString copy = WriteFile(QStringLiteral("copy.obj"), kThreePieces);
  window_->SelectGroup("B");
  window_->Flip1Click();
  ASSERT_TRUE(window_->Modified);
  const QString caption = window_->windowTitle();
  const QImage view = window_->BackBuffer.copy();
  Infuse(copy);
  ASSERT_EQ(prompts_.CallsOf(Kind::OpenFile).size(), 1u);
  const FileDialogOptions options = prompts_.CallsOf(Kind::OpenFile)[0].options;
  EXPECT_EQ(options.Filter, QStringLiteral("Wavefront OBJ (*.OBJ)|*.OBJ"));
  EXPECT_EQ(options.DefaultExt, QStringLiteral("OBJ"));
  EXPECT_TRUE(options.MustExist);
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("3 faces of ") + copy +
                                              QStringLiteral(" were given this map")});

  // The open document: unsaved, its file as it was, selection and view kept.
  EXPECT_TRUE(window_->Modified);
  EXPECT_EQ(ReadFile(TempPath(QStringLiteral("three.obj"))), kThreePieces);
  EXPECT_EQ(SelectedName(), "B");
  EXPECT_EQ(window_->windowTitle(), caption);
  EXPECT_EQ(window_->BackBuffer, view);

  // The copy holds B flipped: U 0.5 .. 0.875 mirrored, corner by corner.
  OBJFile written;
  ASSERT_TRUE(written.Load(QFile::encodeName(copy).toStdString()));
  for (size_t g = 0; g < window_->Document->GroupCount(); ++g) {
    const OBJGroup& mine = window_->Document->Group(g);
    const OBJGroup* theirs = written.FindGroup(mine.Name);
    ASSERT_NE(theirs, nullptr) << mine.Name;
    ASSERT_EQ(theirs->FaceCount(), mine.FaceCount());
    for (size_t f = 0; f < mine.FaceCount(); ++f) {
      ASSERT_EQ(theirs->Face(f).UVCount(), mine.Face(f).UVCount());
      for (size_t i = 0; i < mine.Face(f).UVCount(); ++i) {
        EXPECT_DOUBLE_EQ(theirs->Face(f).UV(i).U, mine.Face(f).UV(i).U) << mine.Name << " corner " << i;
        EXPECT_DOUBLE_EQ(theirs->Face(f).UV(i).V, mine.Face(f).UV(i).V) << mine.Name << " corner " << i;
      }
    }
  }
  EXPECT_DOUBLE_EQ(written.FindGroup("B")->Face(0).UV(0).U, 0.875);
  EXPECT_EQ(ReadFile(copy).rfind('#', 0), 0u) << "the header lines come first";
}

TEST_F(FileExtrasTest, TheTargetIsReadInTheOpenDocumentsPieceMode) {
  // No g line: the document opens by islands, "island 1" and "island 2".
  const std::string faces =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.1 0.1\nvt 0.2 0.1\nvt 0.2 0.2\nvt 0.5 0.5\nvt 0.6 0.5\nvt 0.6 0.6\n"
      "f 1/1 2/2 3/3\nf 1/4 2/5 3/6\n";
  Open(WriteFile(QStringLiteral("islands.obj"), faces));
  ASSERT_EQ(window_->Document->Pieces(), PieceMode::Islands);
  window_->SelectGroup("island 2");
  window_->DoubleinSize1Click();
  // The target holds the same faces and one without texture corners under a
  // g line: read by islands that face is in no piece and needs no partner;
  // read by groups it would, and the target would not be similar.
  const std::string target = faces + "g extra\nf 2 3 1\n";
  const QString path = WriteFile(QStringLiteral("target.obj"), target);
  Infuse(path);
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("2 faces of ") + path +
                                              QStringLiteral(" were given this map")});
  OBJFile written;
  ASSERT_TRUE(written.Load(QFile::encodeName(path).toStdString(), PieceMode::Islands));
  ASSERT_EQ(written.GroupCount(), 2u);
  EXPECT_DOUBLE_EQ(written.Group(0).Face(0).UV(1).U, 0.2);
  EXPECT_DOUBLE_EQ(written.Group(1).Face(0).UV(1).U, 1.2);
  EXPECT_DOUBLE_EQ(written.Group(1).Face(0).UV(2).V, 1.2);
}

TEST_F(FileExtrasTest, ATargetWithAFaceTheDocumentLacksIsLeftByteForByte) {
  std::string other = kThreePieces;
  other += "v 9 9 9\ng D\nf 1/1 2/2 5/3\n";
  const QString target = WriteFile(QStringLiteral("other.obj"), other);
  const bool modified = window_->Modified;
  Infuse(target);
  EXPECT_EQ(Shown(Kind::Message),
            QStringList{QStringLiteral("Could not infuse UV map, these do not seem to be similar OBJ files")});
  EXPECT_EQ(ReadFile(target), other);
  EXPECT_EQ(window_->Modified, modified);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FileExtrasTest, ATargetWithoutGroupsIsSimilarAndGetsTheHeader) {
  const std::string plain = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\n";
  const QString target = WriteFile(QStringLiteral("plain.obj"), plain);
  Infuse(target);
  // Its faces lie outside every group, so none is given the map.
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("0 faces of ") + target +
                                              QStringLiteral(" were given this map")});
  const std::string written = ReadFile(target);
  // Two header comment lines, then the lines as they were.
  const size_t second = written.find('\n', written.find('\n') + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(written.rfind('#', 0), 0u);
  EXPECT_EQ(written[written.find('\n') + 1], '#');
  EXPECT_EQ(written.substr(second + 1), "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\n");
}

TEST_F(FileExtrasTest, InfusionFailuresAreSaidAndNothingIsWritten) {
  // A binary file gives the reader's message only.
  const std::string binary = "\x80\x01\x02 not text\n";
  const QString target = WriteFile(QStringLiteral("binary.obj"), binary);
  Infuse(target);
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("This appears to be a binary file.")});
  EXPECT_EQ(ReadFile(target), binary);

  // A file that is gone by the time it is read is named, not passed over.
  prompts_.ClearCalls();
  const QString gone = TempPath(QStringLiteral("gone.obj"));
  Infuse(gone);
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("Error opening file: ") + gone});
  EXPECT_FALSE(QFileInfo::exists(gone));

  // A FIFO is refused before it is read, as its rewrite would be: reading
  // it would wait for a writer.
  prompts_.ClearCalls();
  const QString fifo = TempPath(QStringLiteral("fifo"));
  const std::string fifoBytes = QFile::encodeName(fifo).toStdString();
  ASSERT_EQ(::mkfifo(fifoBytes.c_str(), 0600), 0);
  {
    const FifoRelease release(fifoBytes);
    Infuse(fifo);
    EXPECT_FALSE(release.Released()) << "it was opened to be read";
  }
  EXPECT_EQ(Shown(Kind::Message), QStringList{QStringLiteral("Error saving file: ") + fifo +
                                              QStringLiteral("\nnot a regular file")});
  struct stat after {};
  EXPECT_TRUE(::stat(fifoBytes.c_str(), &after) == 0 && S_ISFIFO(after.st_mode)) << "the FIFO stays";

  // Cancelling the dialog does nothing.
  prompts_.ClearCalls();
  Infuse(std::nullopt);
  EXPECT_TRUE(prompts_.AllAnswersUsed());
  EXPECT_TRUE(Shown(Kind::Message).isEmpty());
}

TEST_F(FileExtrasTest, AnInfusedFileThatCannotBeRewrittenIsNamedWithTheReason) {
  // Readable, without groups and so similar, but its folder takes no new
  // files, not even from root.
  const QString target = QStringLiteral("/proc/version");
  if (!QFileInfo::exists(target)) GTEST_SKIP() << "no /proc";
  Infuse(target);
  const QStringList shown = Shown(Kind::Message);
  ASSERT_EQ(shown.size(), 1u) << shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error saving file: /proc/version\n"))) << shown[0].toStdString();
}

TEST_F(FileExtrasTest, WithoutADocumentBothCommandsAreDisabledAndDoNothing) {
  window_->Close1Click();
  window_->File1Click();
  EXPECT_FALSE(window_->SaveBMP1->isEnabled());
  EXPECT_FALSE(window_->InfuseMapping1->isEnabled());
  EXPECT_TRUE(window_->InfuseMapping1->isVisible());
  window_->SaveBMP1Click();
  window_->InfuseMapping1Click();
  EXPECT_TRUE(prompts_.Calls().empty());
}
