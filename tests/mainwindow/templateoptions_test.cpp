// Save Template's options dialog: what it offers, that Enter accepts the
// last options, that they are remembered between runs, and that the file
// follows them.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <Magick++.h>

#include "document/objfile.h"
#include "mainwindow/templateoptionsform.h"
#include "platform/imagefile.h"
#include "platform/imagelimits.h"
#include "platform/templateimage.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// Each test gets a window with the three-piece document open and a display area of 256 x 128, the
// size the dialog offers until another one is remembered. The dialogs are answered by prompts_, so
// the checks on the form run inside the callback passed to SaveTemplate.
class TemplateOptionsDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenThreePieces();
    SetDisplaySize(256, 128);
    // Comes last, so that the recorded calls are only those of the test itself; the first test
    // counts on exactly two.
    prompts_.ClearCalls();
  }
  // Runs Save Template to path; answer works the options dialog and
  // returns its result.
  void SaveTemplate(const QString& path, std::function<int(TTemplateOptionsForm&)> answer) {
    // Both answers are queued before the action is triggered, because the dialogs ask for them
    // while trigger() runs.
    prompts_.QueueSaveFile(path);
    prompts_.QueueModal([answer](QDialog& dialog) {
      auto* form = dynamic_cast<TTemplateOptionsForm*>(&dialog);
      // A throw and not an ASSERT, since gtest's ASSERT macros return void and this lambda has to
      // return the dialog's result.
      if (form == nullptr) throw std::logic_error("not the template options");
      return answer(*form);
    });
    window_->File1Click();
    window_->SaveBMP1->trigger();
    QApplication::processEvents();
  }
  // Accepts the form as a user would, through the key and not by calling accept(). If Enter did
  // not accept it, result() would still be 0, which is QDialog::Rejected, and the save would count
  // as cancelled.
  static int PressEnter(TTemplateOptionsForm& form) {
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    return form.result();
  }
  QStringList Errors() const {
    QStringList texts;
    for (const auto& call : prompts_.CallsOf(Kind::Error)) texts << call.text;
    return texts;
  }
};

TEST_F(TemplateOptionsDialogTest, FollowsTheFileDialogAndEnterAcceptsTheDefaultsAtTheDisplaySize) {
  const QString path = TempPath(QStringLiteral("t.png"));
  TemplateOptions offered;
  SaveTemplate(path, [&](TTemplateOptionsForm& form) {
    // Read before Enter, so this is what the dialog opened with.
    offered = form.Options();
    return PressEnter(form);
  });
  ASSERT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
  const auto calls = prompts_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Kind::SaveFile);
  EXPECT_EQ(calls[1].kind, Kind::Modal);
  EXPECT_EQ(calls[1].text, QStringLiteral("TemplateOptionsForm"));
  EXPECT_TRUE(calls[0].options.Filter.endsWith(
      QStringLiteral("|Scalable Vector Graphics (*.SVG)|*.SVG|Portable Document Format (*.PDF)|*.PDF")));
  // Only the size is set. The other fields keep the struct's own defaults, so the comparison also
  // checks that the dialog starts from those.
  TemplateOptions expected;
  expected.Width = 256;
  expected.Height = 128;
  EXPECT_EQ(offered, expected);
  // The same picture as the window's wireframe.
  const QImage saved = ImageFile().LoadFromFile(path);
  // QImage's == is false for images of different formats, so the rendering is brought to the
  // format of the loaded file first.
  EXPECT_EQ(saved, RenderTemplate(*window_->Document, expected).convertToFormat(QImage::Format_RGB32));
  // On 256 x 128, U 0.25 is x = 0.25 * 256 = 64, and V, which runs upwards, is y = 128 - 0.25 *
  // 128 = 96.
  EXPECT_EQ(saved.pixel(64, 96) & 0xFFFFFF, kBlack);  // A's corner (0.25, 0.25)
}

TEST_F(TemplateOptionsDialogTest, ChosenOptionsAreWrittenAndOfferedAgainInTheNextRun) {
  // A selected and C hidden give two of the options below something to act on: without
  // highlighting A must look like the others, and with all pieces C must be drawn although it is
  // hidden.
  window_->SelectGroup("A");
  window_->SetGroupVisible("C", false);
  const QString path = TempPath(QStringLiteral("t.png"));
  SaveTemplate(path, [](TTemplateOptionsForm& form) {
    form.WidthEdit->setValue(64);
    form.HeightEdit->setValue(64);
    form.LineWidthEdit->setValue(3);
    form.LineColourEdit->setText(QStringLiteral("0000ff"));
    form.TransparentButton->setChecked(true);
    form.AntialiasCheck->setChecked(true);
    form.FillCheck->setChecked(true);
    form.OpacityEdit->setValue(40);
    form.PieceColourFillButton->setChecked(true);
    form.AllPiecesButton->setChecked(true);
    form.HighlightSelectionCheck->setChecked(false);
    return PressEnter(form);
  });
  ASSERT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
  // The same choices as set in the form, written out by hand, so that a control wired to the wrong
  // field shows up as a difference.
  TemplateOptions chosen;
  chosen.Width = chosen.Height = 64;
  chosen.LineWidth = 3;
  chosen.LineColour = 0x0000FF;
  chosen.Background = TemplateBackground::Transparent;
  chosen.Antialias = true;
  chosen.Fill = true;
  chosen.FillOpacity = 40;
  chosen.FillColours = TemplateFillColours::PerPiece;
  chosen.AllPieces = true;
  chosen.HighlightSelection = false;

  // The file is read with Magick++ because the alpha values are compared too; the image ImageFile
  // loads is compared as RGB32 elsewhere in these tests, which has no alpha.
  EnsureImageCodecs();
  Magick::Image picture;
  picture.read(QFile::encodeName(path).toStdString());
  ASSERT_EQ(picture.columns(), 64u);
  std::vector<unsigned char> rgba(64 * 64 * 4);
  picture.write(0, 0, 64, 64, "RGBA", Magick::CharPixel, rgba.data());
  const QImage expected = RenderTemplate(*window_->Document, chosen);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Four bytes a pixel, row by row: pixel (1, 2) starts at 4 * (2 * 64 + 1) = 516.
      const unsigned char* p = &rgba[4 * static_cast<size_t>(y * 64 + x)];
      ASSERT_EQ(qRgba(p[0], p[1], p[2], p[3]), expected.pixel(x, y)) << x << ", " << y;
    }
  }
  // Transparent off the pieces; C, hidden, is drawn (all pieces) in blue.
  EXPECT_EQ(rgba[3], 0);
  // The corner maps to x = 64 * 0.0625 = 4 and y = 64 - 4 = 60. Row 59 is next to it and still
  // under the line, which is 3 wide.
  EXPECT_EQ(expected.pixel(4, 59), 0xFF0000FFu) << "C's corner (0.0625, 0.0625)";

  // The next Save Template, in this run and in the next, offers them again.
  TemplateOptions offered;
  SaveTemplate(TempPath(QStringLiteral("again.png")), [&](TTemplateOptionsForm& form) {
    offered = form.Options();
    return static_cast<int>(QDialog::Rejected);
  });
  // The display area is still 256 x 128, so the 64 x 64 offered here shows that a remembered size
  // goes before the display area's.
  EXPECT_EQ(offered, chosen);
  // The old window is destroyed before the new one is built. Assigning over it would build the new
  // one first, and it could not see anything the old one stores on its way out.
  window_.reset();
  window_ = std::make_unique<TSkeinview>(prompts_);
  window_->show();
  OpenThreePieces();
  SaveTemplate(TempPath(QStringLiteral("next-run.png")), [&](TTemplateOptionsForm& form) {
    offered = form.Options();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(offered, chosen);
  EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("again.png"))));
  EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("next-run.png"))));
}

TEST_F(TemplateOptionsDialogTest, CancelWritesAndRemembersNothing) {
  const QString path = TempPath(QStringLiteral("t.png"));
  SaveTemplate(path, [](TTemplateOptionsForm& form) {
    form.LineWidthEdit->setValue(5);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    return form.result();
  });
  EXPECT_FALSE(QFileInfo::exists(path));
  TemplateOptions offered;
  // The same path again, this time accepted: the file appearing now shows that it was the cancel
  // that kept it away before.
  SaveTemplate(path, [&](TTemplateOptionsForm& form) {
    offered = form.Options();
    return PressEnter(form);
  });
  EXPECT_EQ(offered.LineWidth, 1);
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(TemplateOptionsDialogTest, TransparencyInAFormatWithoutItIsRefusedWithAMessage) {
  const QString path = TempPath(QStringLiteral("t.jpg"));
  SaveTemplate(path, [](TTemplateOptionsForm& form) {
    // The dialog does not offer it (below); set anyway, the save still refuses it.
    form.TransparentButton->setChecked(true);
    return PressEnter(form);
  });
  EXPECT_EQ(Errors(), QStringList{QStringLiteral("Cannot save \"%1\": a transparent background needs a PNG, TIFF, "
                                                 "TGA, SVG or PDF file.")
                                      .arg(path)});
  EXPECT_FALSE(QFileInfo::exists(path));
  // Null only when each override cursor that was set has been restored; one left behind by a
  // failed save would stay over the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TemplateOptionsDialogTest, TransparencyIsOfferedOnlyForAFileThatKeepsIt) {
  // Some names are in capitals or mixed case, so the decision must not depend on the case of the
  // extension. An unknown extension counts as one without transparency.
  const struct {
    const char* name;
    bool offered;
  } cases[] = {{"t.png", true},  {"t.TIF", true},  {"t.tga", true},  {"t.svg", true},  {"t.PDF", true},
               {"t.jpg", false}, {"t.BMP", false}, {"t.gif", false}, {"t.pcx", false}, {"t.other", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveTemplate(TempPath(QString::fromLatin1(c.name)), [&](TTemplateOptionsForm& form) {
      EXPECT_EQ(form.TransparentButton->isEnabled(), c.offered);
      // The tooltip says why it is not.
      EXPECT_EQ(form.TransparentButton->toolTip().contains(QStringLiteral("PNG, TIFF, TGA, SVG or PDF")), !c.offered);
      return static_cast<int>(QDialog::Rejected);
    });
  }
  // The expectations above sit in the callbacks, so a dialog that never opened would skip them
  // unnoticed. An answer left in the queue gives that away.
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(TemplateOptionsDialogTest, ATransparentBackgroundShowsAsWhiteForAJpegAndIsKeptForTheNextFile) {
  SaveTemplate(TempPath(QStringLiteral("first.png")), [](TTemplateOptionsForm& form) {
    form.show();
    QTest::mouseClick(form.TransparentButton, Qt::LeftButton);
    EXPECT_TRUE(form.TransparentButton->isChecked());
    return PressEnter(form);
  });
  const QString jpeg = TempPath(QStringLiteral("second.jpg"));
  SaveTemplate(jpeg, [](TTemplateOptionsForm& form) {
    EXPECT_FALSE(form.TransparentButton->isEnabled());
    EXPECT_TRUE(form.WhiteButton->isChecked());
    form.show();
    // A disabled button ignores a mouse click, whereas setChecked() would still check it. The
    // click must therefore leave White chosen.
    QTest::mouseClick(form.TransparentButton, Qt::LeftButton);
    EXPECT_TRUE(form.WhiteButton->isChecked());
    EXPECT_EQ(form.Options().Background, TemplateBackground::White);
    return PressEnter(form);
  });
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
  const QImage saved = ImageFile().LoadFromFile(jpeg);
  ASSERT_FALSE(saved.isNull());
  // JPEG is lossy, so nearly white has to do. (250, 5) is about U 0.98, V 0.96, beyond the pieces,
  // which end at 0.875.
  EXPECT_GT(qGray(saved.pixel(250, 5)), 240) << "white where no line is";
  // The choice was not the user's to make for the JPEG: the next PNG has it.
  SaveTemplate(TempPath(QStringLiteral("third.png")), [](TTemplateOptionsForm& form) {
    EXPECT_TRUE(form.TransparentButton->isEnabled());
    EXPECT_TRUE(form.TransparentButton->isChecked());
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_TRUE(prompts_.AllAnswersUsed());
}

TEST_F(TemplateOptionsDialogTest, ThePreviewShowsTheTopLeftCornerAsTheOptionsDrawIt) {
  SaveTemplate(TempPath(QStringLiteral("t.svg")), [this](TTemplateOptionsForm& form) {
    // Reads the form's options anew at each call, so the expected picture follows every change
    // made below.
    const auto corner = [&] {
      return RenderTemplatePart(*window_->Document, form.Options(), QRect(0, 0, 160, 160), window_->Background);
    };
    EXPECT_EQ(form.PreviewImage(), corner());
    EXPECT_EQ(form.PreviewImage().size(), QSize(160, 128)) << "the template is only 128 high";
    const QImage before = form.PreviewImage();
    form.FillCheck->setChecked(true);
    // Shows that the change reached the preview at all.
    EXPECT_NE(form.PreviewImage(), before);
    EXPECT_EQ(form.PreviewImage(), corner());
    form.WidthEdit->setValue(4096);
    form.HeightEdit->setValue(4096);
    EXPECT_EQ(form.PreviewImage(), corner());
    // With a template of 4096 x 4096 the 160 x 160 corner is no longer cut off by the template's
    // own height.
    EXPECT_EQ(form.PreviewImage().size(), QSize(160, 160));
    // Display Size puts the display area's size back.
    QTest::mouseClick(form.DisplaySizeButton, Qt::LeftButton);
    EXPECT_EQ(form.Options().Width, 256);
    EXPECT_EQ(form.Options().Height, 128);
    // An unfinished colour cannot be accepted.
    form.LineColourEdit->setText(QStringLiteral("12"));
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.LineColourEdit->setText(QStringLiteral("123456"));
    EXPECT_TRUE(form.OKButton->isEnabled());
    return PressEnter(form);
  });
  // A vector drawing, of the size chosen.
  QFile svg(TempPath(QStringLiteral("t.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains("width=\"256\" height=\"128\"")) << text.left(300).toStdString();
  // One path for each of the three pieces, although filling is switched on as well as the lines.
  EXPECT_EQ(text.count("<path "), 3);
  EXPECT_TRUE(text.contains("stroke=\"#123456\""));
}

// The view's zoom, pan, square aspect and unit-square border are the
// window's own: the template and its preview always stretch the unit square
// over the template's size.
TEST_F(TemplateOptionsDialogTest, TheTemplateAndThePreviewIgnoreTheViewsZoomPanAndBorder) {
  window_->Background = QImage(8, 8, QImage::Format_RGB32);
  window_->Background.fill(Qt::blue);
  window_->BackgroundMode = bmStretch;
  // The fields were set directly, so the view has to be drawn anew to show the picture before it
  // is copied below.
  window_->RenderView();
  // Saves with the background picture chosen and returns the file as loaded; the preview comes
  // back through the reference. It is used before and after the view is moved, so that only the
  // view differs.
  const auto save = [&](const QString& name, QImage& preview) {
    const QString path = TempPath(name);
    SaveTemplate(path, [&](TTemplateOptionsForm& form) {
      form.ImageButton->setChecked(true);
      preview = form.PreviewImage();
      return PressEnter(form);
    });
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
    return ImageFile().LoadFromFile(path);
  };
  QImage plainPreview;
  const QImage plain = save(QStringLiteral("plain.png"), plainPreview);
  ASSERT_EQ(plain.size(), QSize(256, 128));
  const QImage plainView = window_->BackBuffer.copy();

  // Zoomed out, so that the grey border lies inside the display area, panned
  // and square.
  window_->ZoomView(0.5, 0, 0);
  window_->PanView(37, 11);
  window_->KeepSquare1->trigger();
  ASSERT_TRUE(window_->KeepSquare);
  ASSERT_TRUE(window_->UnitSquareBorder);
  // The square is now 0.5 * 128 = 64 pixels a side, so its border has about 250 pixels, less those
  // under lines. Without this count, finding no grey in the template below would prove nothing.
  int grey = 0;
  for (int y = 0; y < window_->BackBuffer.height(); ++y)
    for (int x = 0; x < window_->BackBuffer.width(); ++x)
      grey += (window_->BackBuffer.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0 ? 1 : 0;
  ASSERT_GT(grey, 100) << "the view shows the unit square's border";
  ASSERT_NE(window_->BackBuffer, plainView);

  QImage movedPreview;
  const QImage moved = save(QStringLiteral("moved.png"), movedPreview);
  EXPECT_EQ(moved, plain);
  EXPECT_EQ(movedPreview, plainPreview);
  // Two null images compare equal, so the comparison above needs this to mean something.
  EXPECT_FALSE(movedPreview.isNull());
  // The picture covers the template, and A's corner (0.25, 0.25) lies where
  // the unit square stretched over 256 x 128 puts it.
  EXPECT_EQ(moved.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(moved.pixel(255, 127) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(moved.pixel(64, 96) & 0xFFFFFF, kBlack);
  for (int y = 0; y < moved.height(); ++y)
    for (int x = 0; x < moved.width(); ++x) ASSERT_NE(moved.pixel(x, y) & 0xFFFFFF, 0xC0C0C0u) << x << ", " << y;
}

TEST_F(TemplateOptionsDialogTest, TheBackgroundPictureIsOfferedOnlyWhenThereIsOne) {
  SaveTemplate(TempPath(QStringLiteral("none.png")), [](TTemplateOptionsForm& form) {
    EXPECT_FALSE(form.ImageButton->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  // Set directly on the window after a save without a picture: the next dialog has to look at the
  // window's present background each time it opens.
  window_->Background = QImage(8, 8, QImage::Format_RGB32);
  window_->Background.fill(Qt::blue);
  window_->BackgroundMode = bmStretch;
  const QString path = TempPath(QStringLiteral("t.bmp"));
  SaveTemplate(path, [](TTemplateOptionsForm& form) {
    EXPECT_TRUE(form.ImageButton->isEnabled());
    form.ImageButton->setChecked(true);
    return PressEnter(form);
  });
  const QImage saved = ImageFile().LoadFromFile(path);
  // Pixel (2, 2) lies off the pieces, so it shows the background: blue here, and white in the save
  // without a picture.
  EXPECT_EQ(saved.pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(saved.pixel(64, 96) & 0xFFFFFF, kBlack);

  // Without the picture the choice shows as white, and stays for when there is one again.
  const QImage background = window_->Background;
  window_->Background = QImage();
  window_->BackgroundMode = bmNone;
  SaveTemplate(TempPath(QStringLiteral("plain.bmp")), [](TTemplateOptionsForm& form) {
    EXPECT_TRUE(form.WhiteButton->isChecked());
    return PressEnter(form);
  });
  EXPECT_EQ(ImageFile().LoadFromFile(TempPath(QStringLiteral("plain.bmp"))).pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
  window_->Background = background;
  window_->BackgroundMode = bmStretch;
  // The save in between was accepted with White showing, yet that must not replace the remembered
  // choice of the picture.
  SaveTemplate(TempPath(QStringLiteral("again.bmp")), [](TTemplateOptionsForm& form) {
    EXPECT_TRUE(form.ImageButton->isChecked());
    return static_cast<int>(QDialog::Rejected);
  });
}

}  // namespace
