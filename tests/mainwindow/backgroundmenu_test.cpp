// The Background menu: fitting a picture to the display area, hiding and
// removing it, and sizing the display area by numbers. Pictures are real
// files written and read by the real codecs.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>

#include "platform/imagefile.h"
#include "tools/size.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// Each helper acts through the menu items and not the handlers, so a test also covers the enabling
// that opening the menu computes. Dialog answers are queued in prompts_ before the item is
// triggered, because the dialog asks for its answer while the trigger is still running.
class BackgroundMenuTest : public WindowTest {
 protected:
  // A picture of one colour, written as PNG.
  QString WritePicture(const QString& name, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = TempPath(name);
    ImageFile().SaveToFile(path, image);
    return path;
  }
  // Import Image from the menu, the dialog answered with path.
  void Import(const QString& path) {
    // The order matters: the answer has to be waiting when Run triggers the item and the file
    // dialog opens.
    prompts_.QueueOpenFile(path);
    Run(window_->ImportBMP1);
  }
  // As the user does it: the menu opens, which sets the enabling, then the
  // item is chosen.
  void Run(QAction* item) {
    OpenMenu();
    // A failed ASSERT leaves only Run, not the test that called it. The item then stays
    // untriggered and the test goes on, so later failures in the same test may just follow from
    // this one. ASSERT also needs a function returning void, which is why Run returns nothing.
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    item->trigger();
    // Resize and paint events that the command left in the queue are handled here, so the checks
    // after Run see the settled size and BackBuffer.
    QApplication::processEvents();
  }
  // The menu as it shows when opened.
  void OpenMenu() { window_->Background1Click(); }
  QSize Display() const { return window_->DisplayArea->size(); }
  int StatusBar() const { return window_->statusBar()->height(); }
  // Size Window answered with two texts and OK.
  void SizeWindow(const QString& w, const QString& h) {
    // The texts are captured by value, so the queued answer does not depend on the caller's
    // strings staying alive.
    prompts_.QueueModal([w, h](QDialog& dialog) {
      // The cast is unchecked: this answer may only meet a TSizeForm, so nothing else may open a
      // modal dialog between the queueing and Size Window.
      auto& form = static_cast<TSizeForm&>(dialog);
      form.WidthEdit->setText(w);
      form.HeightEdit->setText(h);
      // The cast makes the lambda return int instead of the enum type of QDialog::Accepted.
      return static_cast<int>(QDialog::Accepted);
    });
    Run(window_->SizeWindow2);
  }
  QStringList Errors() const {
    QStringList texts;
    for (const auto& call : prompts_.CallsOf(Kind::Error)) texts << call.text;
    return texts;
  }
  // A window whose minimum and maximum size are equal cannot be dragged to another size, so the
  // comparison stands for the single or the sizable border.
  bool UserCanResize() const { return window_->minimumSize() != window_->maximumSize(); }
};

}  // namespace

TEST_F(BackgroundMenuTest, StartsEmptyWithOnlyImportAndSizeWindowEnabled) {
  OpenMenu();
  EXPECT_TRUE(window_->Background.isNull());
  EXPECT_EQ(window_->BackgroundMode, bmNone);
  EXPECT_TRUE(window_->SizeWindow2->isEnabled());
  EXPECT_TRUE(window_->ImportBMP1->isEnabled());
  for (QAction* item : {window_->DontStretch1, window_->Stretch1, window_->StretchPreserve1, window_->Remove1,
                        window_->Hide1}) {
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
  }
  EXPECT_TRUE(UserCanResize());
}

TEST_F(BackgroundMenuTest, ImportOffersTheImageFormatsAndStretches) {
  Import(WritePicture(QStringLiteral("bg.png"), 40, 30, Qt::blue));
  const auto dialogs = prompts_.CallsOf(Kind::OpenFile);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].options.Filter,
            QStringLiteral("Tagged Image Format (*.TIF)|*.TIF|JPEG (*.JPG)|*.JPG|Compuserve GIF (*.GIF)|*.GIF|"
                           "Windows Bitmap (*.BMP)|*.BMP|Zsoft PaintBrush (*.PCX)|*.PCX|PNG (*.PNG)|*.PNG|"
                           "Truevision TGA (*.TGA)|*.TGA"));
  EXPECT_EQ(dialogs[0].options.DefaultExt, QStringLiteral("TIF"));
  EXPECT_TRUE(dialogs[0].options.MustExist);
  EXPECT_EQ(window_->Background.size(), QSize(40, 30));
  EXPECT_EQ(window_->BackgroundMode, bmStretch);
  EXPECT_EQ(Display(), QSize(500, 500));
  // Stretched over the whole display area, under nothing.
  EXPECT_EQ(window_->BackBuffer.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  // The last pixel of a 500 x 500 area lies far outside a 40 x 30 picture, so blue here proves the
  // scaling. The mask drops the alpha byte that pixel() returns: 0xFF0000FF becomes 0x0000FF.
  EXPECT_EQ(window_->BackBuffer.pixel(499, 499) & 0xFFFFFF, 0x0000FFu);
  OpenMenu();
  EXPECT_TRUE(window_->Stretch1->isChecked());
  EXPECT_FALSE(window_->DontStretch1->isChecked());
  EXPECT_TRUE(window_->SizeWindow2->isEnabled());
  for (QAction* item : {window_->DontStretch1, window_->StretchPreserve1, window_->Remove1, window_->Hide1}) {
    EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
  }
}

TEST_F(BackgroundMenuTest, DontStretchGivesThePicturesSizeAndASingleBorder) {
  Import(WritePicture(QStringLiteral("bg.png"), 640, 480, Qt::green));
  Run(window_->DontStretch1);
  EXPECT_EQ(window_->BackgroundMode, bmDontStretch);
  EXPECT_EQ(Display(), QSize(640, 480));
  // The client area holds the status bar as well as the display area, so fitting to 480 rows must
  // add the bar's height.
  EXPECT_EQ(window_->ClientHeight(), 480 + StatusBar());
  EXPECT_EQ(window_->BackBuffer.size(), QSize(640, 480));
  EXPECT_FALSE(UserCanResize());
  OpenMenu();
  EXPECT_TRUE(window_->DontStretch1->isChecked());
  // The picture dictates the size in this mode, so typing another one is not offered.
  EXPECT_FALSE(window_->SizeWindow2->isEnabled());

  // A new picture first sizes the window to itself, then stretches; the
  // border stays single.
  Import(WritePicture(QStringLiteral("small.png"), 320, 200, Qt::red));
  EXPECT_EQ(Display(), QSize(320, 200));
  EXPECT_EQ(window_->BackgroundMode, bmStretch);
  EXPECT_FALSE(UserCanResize());
  // Stretch gives the border back.
  Run(window_->Stretch1);
  EXPECT_TRUE(UserCanResize());
}

TEST_F(BackgroundMenuTest, DontStretchDrawsThePictureAtItsSizeTopLeft) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  // The marks sit on the first and the last pixel of the picture. An offset or a scaled drawing
  // would move or blend at least one of them. BMP keeps the colours exact, which a lossy format
  // would not.
  picture.setPixel(299, 199, qRgb(0, 0, 255));
  const QString path = TempPath(QStringLiteral("corners.bmp"));
  ImageFile().SaveToFile(path, picture);
  Import(path);
  Run(window_->DontStretch1);
  ASSERT_EQ(Display(), QSize(300, 200));
  EXPECT_EQ(window_->BackBuffer.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(window_->BackBuffer.pixel(299, 199) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(BackgroundMenuTest, StretchPreserveTruncatesTheHeightAndKeepsTheRatioOnResize) {
  Import(WritePicture(QStringLiteral("bg.tif"), 300, 200, Qt::yellow));
  SetDisplaySize(500, 500);
  Run(window_->StretchPreserve1);
  EXPECT_EQ(window_->BackgroundMode, bmStretchPreserve);
  // The bar's height is read after the command, so the expected value uses the layout being
  // checked.
  const int bar = StatusBar();
  // 500 x 200 / 300 = 333.33, the status bar added before truncating.
  EXPECT_EQ(window_->ClientHeight(), static_cast<int>(500.0 * (200.0 / 300.0) + bar));
  // With a bar of 19, for example, 333.33 + 19 = 352.33 is cut to 352, and 352 - 19 leaves 333
  // rows.
  EXPECT_EQ(Display(), QSize(500, 333));
  EXPECT_TRUE(UserCanResize());
  OpenMenu();
  EXPECT_TRUE(window_->StretchPreserve1->isChecked());
  EXPECT_FALSE(window_->SizeWindow2->isEnabled());

  // The user widens the window: the height follows the picture's ratio.
  window_->resize(window_->width() + 100, window_->height());
  QApplication::processEvents();
  // Only the width was changed by the resize. The height of 400 comes from the window's own
  // correction: 600 x 200 / 300.
  EXPECT_EQ(Display(), QSize(600, 400));
  EXPECT_EQ(window_->BackBuffer.size(), QSize(600, 400));

  // Importing here switches to Stretch without resizing.
  Import(WritePicture(QStringLiteral("square.png"), 50, 50, Qt::cyan));
  EXPECT_EQ(window_->BackgroundMode, bmStretch);
  // A 50 x 50 picture would have shrunk the area if import sized the window here as it does after
  // Don't Stretch.
  EXPECT_EQ(Display(), QSize(600, 400));
}

TEST_F(BackgroundMenuTest, FittingAnEmptyBackgroundOnlySetsNone) {
  // The items are disabled then, so the handlers are called directly.
  for (auto command : {&TSkeinview::DontStretch1Click, &TSkeinview::Stretch1Click,
                       &TSkeinview::StretchPreserve1Click}) {
    // The mode is set by hand to something other than bmNone, so a handler that leaves it alone
    // fails the check below.
    window_->BackgroundMode = bmStretch;
    const QSize before = Display();
    (window_.get()->*command)();
    EXPECT_EQ(window_->BackgroundMode, bmNone);
    EXPECT_EQ(Display(), before);
    EXPECT_TRUE(UserCanResize());
  }
}

TEST_F(BackgroundMenuTest, HideTogglesRemoveAndImportShowAgain) {
  Import(WritePicture(QStringLiteral("bg.png"), 10, 10, Qt::blue));
  Run(window_->Hide1);
  EXPECT_TRUE(window_->BackgroundHidden);
  // White in the middle of the area means that the picture is not drawn, although it is still
  // loaded.
  EXPECT_EQ(window_->BackBuffer.pixel(250, 250) & 0xFFFFFF, 0xFFFFFFu);
  OpenMenu();
  EXPECT_TRUE(window_->Hide1->isChecked());
  Run(window_->Hide1);
  EXPECT_FALSE(window_->BackgroundHidden);
  EXPECT_EQ(window_->BackBuffer.pixel(250, 250) & 0xFFFFFF, 0x0000FFu);

  Run(window_->Hide1);
  Import(WritePicture(QStringLiteral("other.png"), 10, 10, Qt::red));
  EXPECT_FALSE(window_->BackgroundHidden);
  EXPECT_EQ(window_->BackBuffer.pixel(250, 250) & 0xFFFFFF, 0xFF0000u);

  // Hiding first makes the check on Remove meaningful: the flag must be cleared with the picture,
  // or the next one would start from a stale state.
  Run(window_->Hide1);
  Run(window_->Remove1);
  EXPECT_TRUE(window_->Background.isNull());
  EXPECT_FALSE(window_->BackgroundHidden);
  EXPECT_EQ(window_->BackgroundMode, bmNone);
  EXPECT_EQ(window_->BackBuffer.pixel(250, 250) & 0xFFFFFF, 0xFFFFFFu);
  OpenMenu();
  EXPECT_FALSE(window_->Hide1->isEnabled());
  EXPECT_FALSE(window_->Hide1->isChecked());
}

TEST_F(BackgroundMenuTest, AnUnreadablePictureIsShownAndChangesNothing) {
  Import(WritePicture(QStringLiteral("bg.png"), 10, 10, Qt::blue));
  // A successful import shows the picture again, so the hidden state works as a probe: it stays
  // set only if the failed import stopped before touching it.
  Run(window_->Hide1);
  // Two ways to fail: a known extension with contents that do not decode, and an extension that is
  // not among the offered formats.
  const QString broken = WriteFile(QStringLiteral("broken.png"), "not a picture at all");
  const QString unknown = WriteFile(QStringLiteral("picture.xyz"), "whatever");
  for (const QString& path : {broken, unknown}) {
    SCOPED_TRACE(path.toStdString());
    // Cleared for each path, so the count of one error belongs to this import alone.
    prompts_.ClearCalls();
    Import(path);
    // ASSERT and not EXPECT, because the next line indexes the first element.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_FALSE(Errors()[0].isEmpty());
    EXPECT_EQ(window_->Background.size(), QSize(10, 10));
    EXPECT_EQ(window_->BackgroundMode, bmStretch);
    EXPECT_TRUE(window_->BackgroundHidden);
    // No override cursor may be left behind on the failing path, or the whole application would
    // keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // A cancelled dialog does nothing at all.
  prompts_.ClearCalls();
  prompts_.QueueOpenFile(std::nullopt);
  Run(window_->ImportBMP1);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(window_->Background.size(), QSize(10, 10));
  // Without this the cancel case would also pass if the file dialog had never opened.
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(BackgroundMenuTest, SizeWindowSetsTheDisplayArea) {
  prompts_.QueueModal([](QDialog& dialog) {
    auto& form = static_cast<TSizeForm&>(dialog);
    // Filled from the display area before it shows.
    EXPECT_EQ(form.WidthEdit->text(), QStringLiteral("500"));
    EXPECT_EQ(form.HeightEdit->text(), QStringLiteral("500"));
    form.WidthEdit->setText(QStringLiteral("321"));
    // The leading space is deliberate: the text is still accepted and read as 234.
    form.HeightEdit->setText(QStringLiteral(" 234"));
    return static_cast<int>(QDialog::Accepted);
  });
  Run(window_->SizeWindow2);
  EXPECT_EQ(Display(), QSize(321, 234));
  EXPECT_EQ(window_->BackBuffer.size(), QSize(321, 234));

  prompts_.QueueModal([](QDialog& dialog) {
    // 100 is a width that OK would accept, so only the cancelling can keep the area at 321.
    static_cast<TSizeForm&>(dialog).WidthEdit->setText(QStringLiteral("100"));
    return static_cast<int>(QDialog::Rejected);
  });
  Run(window_->SizeWindow2);
  EXPECT_EQ(Display(), QSize(321, 234));
  EXPECT_TRUE(Errors().empty());
}

// Width and height are converted and applied one after the other, so a bad height leaves the new
// width in place, while a bad width stops everything.
TEST_F(BackgroundMenuTest, SizeWindowWithTextThatIsNoIntegerEndsWithThePlatformMessage) {
  struct Case {
    const char* width;
    const char* height;
    const char* message;
    QSize after;
  };
  const Case cases[] = {
      {"abc", "300", "'abc' is not a valid integer value", {500, 500}},
      // The width is in before the height text is read.
      {"400", "12px", "'12px' is not a valid integer value", {400, 500}},
      {"400", "", "'' is not a valid integer value", {400, 500}},
      {"4.5", "300", "'4.5' is not a valid integer value", {500, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    // Needed in each round, since a case with a bad height leaves the area 400 wide.
    SetDisplaySize(500, 500);
    prompts_.ClearCalls();
    SizeWindow(QString::fromUtf8(c.width), QString::fromUtf8(c.height));
    // Comparing the whole list also demands that there is exactly one error.
    EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(Display(), c.after);
  }
}

// Both limits are inclusive: 99 and 16385 are refused, 100 and 16384 are taken. The refusal
// arrives as a message, not as an error, and the range check covers both numbers before either is
// applied.
TEST_F(BackgroundMenuTest, SizeWindowRefusesSizesOutsideTheUsableRange) {
  const QString message = QStringLiteral("The display area can be from 100 to 16384 pixels wide and high.");
  struct Case {
    const char* width;
    const char* height;
  };
  // Zero or less made the window vanish; 20000 x 20000 took gigabytes.
  const Case refused[] = {{"0", "300"},   {"-5", "300"},   {"300", "0"},     {"300", "-1"},
                          {"99", "300"},  {"300", "99"},   {"16385", "300"}, {"300", "16385"},
                          {"20000", "20000"}};
  // The size is not reset between rounds, because each refusal must leave 500 x 500 for the next
  // one.
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    prompts_.ClearCalls();
    SizeWindow(QString::fromUtf8(c.width), QString::fromUtf8(c.height));
    const auto messages = prompts_.CallsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, message);
    EXPECT_TRUE(Errors().empty());
    // Neither side changes.
    EXPECT_EQ(Display(), QSize(500, 500));
  }
  // The smallest usable size still shows the menu bar and the status line.
  prompts_.ClearCalls();
  SizeWindow(QStringLiteral("100"), QStringLiteral("100"));
  EXPECT_TRUE(prompts_.CallsOf(Kind::Message).empty());
  EXPECT_EQ(Display(), QSize(100, 100));
  EXPECT_TRUE(window_->menuBar()->isVisible());
  EXPECT_GT(window_->menuBar()->height(), 0);
  EXPECT_TRUE(window_->statusBar()->isVisible());
  EXPECT_EQ(window_->StatusBarHeight(), 19);
  // Only one side is taken to the upper limit. 16384 x 100 is about 1.6 million pixels, whereas
  // 16384 x 16384 would be some 268 million, or 1 GiB at four bytes each.
  SizeWindow(QStringLiteral("16384"), QStringLiteral("100"));
  EXPECT_TRUE(prompts_.CallsOf(Kind::Message).empty());
  EXPECT_EQ(Display(), QSize(16384, 100));
}
