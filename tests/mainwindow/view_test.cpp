// Zoom, pan and the one view transform: at the reset view every conversion
// is the classic stretch of the unit square; zoomed, picking, dragging, the
// frame, the status line, the Size/Position tool and the background follow
// the same mapping.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <optional>

#include "document/objfile.h"
#include "mainwindow/pixelmapping.h"
#include "mainwindow/viewplacement.h"
#include "platform/canvas.h"
#include "platform/settingsstore.h"
#include "platform/templateimage.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "tools/radiogroup.h"
#include "windowfixture.h"

namespace {

constexpr QRgb kGrey = 0xC0C0C0;

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

int CountOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += At(image, x, y) == colour ? 1 : 0;
  }
  return n;
}

class ViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenThreePieces();
    SetDisplaySize(500, 400);
  }

  void Wheel(int x, int y, int notches) {
    const QPointF at(x, y);
    QWheelEvent event(at, window_->DisplayArea->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window_->DisplayArea, &event);
  }

  void Key(QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(window_->DisplayArea, &event);
  }

  void MiddleDrag(int x0, int y0, int x1, int y1) {
    Press(x0, y0, Qt::MiddleButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(x1, y1), window_->DisplayArea->mapToGlobal(QPointF(x1, y1)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(window_->DisplayArea, &move);
    Release(x1, y1, Qt::MiddleButton);
  }

  // The pixel where the view shows (u, v).
  QPoint PixelOf(double u, double v) const {
    const ViewTransform view = window_->ViewMap();
    return {TruncToPixel(view.X(u)), TruncToPixel(view.Y(v))};
  }
};

}  // namespace

TEST(ViewTransformFit, IsExactlyTheClassicMappingBothWays) {
  // Bit for bit, not approximately: every pixel and a spread of UV values.
  for (const auto& [w, h] : {std::pair{500, 400}, std::pair{321, 234}, std::pair{7, 3}}) {
    const ViewTransform view = ViewTransform::Fit({0, 0, w, h});
    const double W = w;
    const double H = h;
    for (int x = -3; x <= w + 3; ++x) EXPECT_EQ(view.U(x), x / W) << x;
    for (int y = -3; y <= h + 3; ++y) EXPECT_EQ(view.V(y), 1 - y / H) << y;
    for (double u : {-0.0005, 0.0, 0.1, 0.123456789, 0.5, 0.7, 1.0, 1.3, 1e9}) {
      EXPECT_EQ(view.X(u), 0 + W * u);
      EXPECT_EQ(view.Y(u), H - H * u);
      const PixelRect a = UVBoxToRect(view, u, u, u + 0.25, u + 0.25);
      EXPECT_EQ(a.Left, TruncToPixel(W * u));
      EXPECT_EQ(a.Top, TruncToPixel(H - H * (u + 0.25)));
      EXPECT_EQ(a.Right, TruncToPixel(W * (u + 0.25) + 1));
      EXPECT_EQ(a.Bottom, TruncToPixel((H + 1) - H * u));
    }
  }
  // A rectangle off the origin, as a template or band may pass.
  const ViewTransform off = ViewTransform::Fit({10, 20, 110, 70});
  EXPECT_EQ(off.X(0.5), 60.0);
  EXPECT_EQ(off.Y(0.5), 45.0);
}

TEST(ViewPlacementTest, ZoomKeepsThePointerPointAndStaysInRange) {
  const ViewTransform base = BaseTransform(500, 400, false);
  ViewPlacement p;
  const ViewTransform before = Placed(base, p);
  p = ZoomedAbout(p, kZoomStep, 123, 77);
  EXPECT_DOUBLE_EQ(p.Zoom, 1.25);
  const ViewTransform after = Placed(base, p);
  EXPECT_NEAR(after.U(123), before.U(123), 1e-15);
  EXPECT_NEAR(after.V(77), before.V(77), 1e-15);
  EXPECT_DOUBLE_EQ(after.ScaleX, 625.0);
  for (int i = 0; i < 40; ++i) p = ZoomedAbout(p, kZoomStep, 10, 10);
  EXPECT_EQ(p.Zoom, kMaxZoom);
  for (int i = 0; i < 80; ++i) p = ZoomedAbout(p, 1 / kZoomStep, 10, 10);
  EXPECT_EQ(p.Zoom, kMinZoom);
  // Nonsense factors change nothing.
  EXPECT_EQ(ZoomedAbout(p, 0.0, 1, 1), p);
  EXPECT_EQ(ZoomedAbout(p, std::nan(""), 1, 1), p);
}

TEST(ViewPlacementTest, KeepSquareCentresTheLargestSquare) {
  const ViewTransform wide = BaseTransform(500, 400, true);
  EXPECT_EQ(wide.ScaleX, 400.0);
  EXPECT_EQ(wide.ScaleY, 400.0);
  EXPECT_EQ(wide.X(0), 50.0);
  EXPECT_EQ(wide.Y(0), 400.0);
  const ViewTransform tall = BaseTransform(300, 501, true);
  EXPECT_EQ(tall.X(0), 0.0);
  EXPECT_EQ(tall.Y(1), 100.0);  // (501 - 300) / 2, on a whole pixel
  EXPECT_EQ(BaseTransform(500, 400, false), ViewTransform::Fit({0, 0, 500, 400}));
}

TEST(ViewPlacementTest, FramingFitsTheBoxWithAMarginAndCentresIt) {
  const ViewTransform base = BaseTransform(500, 400, false);
  struct Case {
    double minU, minV, maxU, maxV;
    double zoom;
  };
  const Case cases[] = {
      // Width limits: 0.5 U is 250 pixels, room 450.
      {0.25, 0.25, 0.75, 0.5, 1.8},
      // Height limits: 0.5 V is 200 pixels, room 360.
      {0.0, 0.0, 0.1, 0.5, 1.8},
      // No height: fitted by width alone.
      {0.0, 0.5, 0.25, 0.5, 3.6},
      // Far too small and far too large: held at the limits.
      {0.5, 0.5, 0.5 + 1e-9, 0.5 + 1e-9, kMaxZoom},
      {-1e6, -1e6, 1e6, 1e6, kMinZoom},
  };
  for (const Case& c : cases) {
    const ViewPlacement p = Framing(base, ViewPlacement(), 500, 400, c.minU, c.minV, c.maxU, c.maxV);
    EXPECT_NEAR(p.Zoom, c.zoom, 1e-9) << c.maxU;
    const ViewTransform view = Placed(base, p);
    EXPECT_NEAR((view.X(c.minU) + view.X(c.maxU)) / 2, 250.0, 1e-6);
    EXPECT_NEAR((view.Y(c.minV) + view.Y(c.maxV)) / 2, 200.0, 1e-6);
  }
  // A single point keeps the zoom it had and is centred.
  const ViewPlacement zoomed{2.0, 5, 5};
  const ViewPlacement p = Framing(base, zoomed, 500, 400, 0.1, 0.1, 0.1, 0.1);
  EXPECT_EQ(p.Zoom, 2.0);
  EXPECT_NEAR(Placed(base, p).X(0.1), 250.0, 1e-9);
}

TEST_F(ViewTest, AtTheResetViewTheBorderIsTheOnlyChangeToTheClassicPicture) {
  window_->SelectGroup("B");
  window_->RenderView();
  const QImage withBorder = window_->BackBuffer.copy();
  window_->UnitSquareBorder1->trigger();
  EXPECT_FALSE(window_->UnitSquareBorder);
  // The classic picture: the document drawn on the display rectangle, then
  // the frame of the selection.
  QImage classic(500, 400, QImage::Format_RGB32);
  classic.fill(Qt::white);
  Canvas canvas(classic);
  window_->Document->Draw(canvas, PixelRect{0, 0, 500, 400});
  canvas.DrawFocusRect(UVBoxToRect(500, 400, 0.5, 0.5, 0.875, 0.875));
  EXPECT_TRUE(window_->BackBuffer == classic);
  // With the border: row 0 and column 0 grey wherever no line is.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 500; ++x) {
      const bool border = x == 0 || y == 0;
      const QRgb expected = border && At(classic, x, y) == 0xFFFFFF ? kGrey : At(classic, x, y);
      ASSERT_EQ(At(withBorder, x, y), expected) << x << ", " << y;
    }
  }
  window_->UnitSquareBorder1->trigger();
  EXPECT_TRUE(window_->BackBuffer == withBorder);
}

TEST_F(ViewTest, ZoomPanFramingAndKeepSquareThenResetRestoreThePicture) {
  window_->SelectGroup("A");
  // Rendered: a selection change alone leaves the red A over later B.
  window_->RenderView();
  const QImage before = window_->BackBuffer.copy();
  const ViewTransform reset = window_->ViewMap();
  Wheel(300, 150, 3);
  EXPECT_FALSE(window_->BackBuffer == before);
  MiddleDrag(100, 100, 140, 90);
  window_->FrameAll1->trigger();
  window_->FrameSelection1->trigger();
  window_->KeepSquare1->trigger();
  Wheel(10, 390, -5);
  window_->KeepSquare1->trigger();
  window_->ResetView1->trigger();
  EXPECT_EQ(window_->ViewMap(), reset);
  EXPECT_TRUE(window_->BackBuffer == before);
  // Ctrl+0 is Reset View's key; Home and F frame.
  EXPECT_EQ(window_->ResetView1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
}

TEST_F(ViewTest, TheWheelZoomsInSteps) {
  const ViewTransform before = window_->ViewMap();
  Wheel(300, 150, 2);
  EXPECT_DOUBLE_EQ(window_->Placement.Zoom, 1.5625);
  const ViewTransform after = window_->ViewMap();
  EXPECT_NEAR(after.U(300), before.U(300), 1e-12);
  EXPECT_NEAR(after.V(150), before.V(150), 1e-12);
  // The status line reads the same UV at the pointer.
  EXPECT_TRUE(StatusText().startsWith(QStringLiteral("X:  300 Y:  250  U: 0.600000 V: 0.625000")))
      << StatusText().toStdString();
  Wheel(300, 150, -2);
  EXPECT_DOUBLE_EQ(window_->Placement.Zoom, 1.0);
  Wheel(300, 150, -100);
  EXPECT_EQ(window_->Placement.Zoom, kMinZoom);
  Wheel(300, 150, 200);
  EXPECT_EQ(window_->Placement.Zoom, kMaxZoom);
  // Half a notch does nothing until the other half comes.
  window_->ResetView1->trigger();
  QWheelEvent half(QPointF(5, 5), window_->DisplayArea->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 60),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window_->DisplayArea, &half);
  EXPECT_EQ(window_->Placement.Zoom, 1.0);
  QApplication::sendEvent(window_->DisplayArea, &half);
  EXPECT_EQ(window_->Placement.Zoom, 1.25);
}

TEST_F(ViewTest, PickingAndDraggingAtFourTimesLandOnTheSameUV) {
  // At 1x, (281, 175) is U 0.562, V 0.5625, inside A and B: clicks step B, A.
  Click(281, 175);
  ASSERT_EQ(SelectedName(), "B");
  Click(281, 175);
  ASSERT_EQ(SelectedName(), "A");
  Click(480, 380);
  ASSERT_EQ(SelectedName(), "(entire UV)");
  window_->ZoomView(4.0, 250, 200);
  ASSERT_EQ(window_->Placement.Zoom, 4.0);
  const QPoint spot = PixelOf(0.5625, 0.5625);
  ASSERT_EQ(spot, QPoint(375, 100));
  Click(spot.x(), spot.y());
  EXPECT_EQ(SelectedName(), "B");
  Click(spot.x(), spot.y());
  EXPECT_EQ(SelectedName(), "A");
  Hover(spot.x(), spot.y());
  EXPECT_TRUE(StatusText().contains(QStringLiteral("U: 0.562500 V: 0.562500"))) << StatusText().toStdString();
  // U 0.4, V 0.45 is inside A only. 50 by 40 pixels at 1x is 200 by 160 at
  // 4x: +0.1 in U and V.
  const QPoint inA = PixelOf(0.4, 0.45);
  ASSERT_EQ(inA, QPoint(50, 280));
  Hover(50, 280);
  Press(50, 280);
  DragTo(150, 200);
  DragTo(250, 120);
  Release(250, 120);
  EXPECT_EQ(SelectedName(), "A");
  const UVBounds b = Group("A").GetBounds();
  EXPECT_NEAR(b.MinU, 0.35, 1e-12);
  EXPECT_NEAR(b.MinV, 0.35, 1e-12);
  EXPECT_NEAR(b.MaxU, 0.85, 1e-12);
  EXPECT_NEAR(b.MaxV, 0.85, 1e-12);
  EXPECT_TRUE(window_->Modified);
}

TEST_F(ViewTest, ZoomedGrabZonesAndTheFrameFollowTheView) {
  window_->SelectGroup("C");
  window_->ZoomView(4.0, 0, 400);
  // C at U, V 0.0625 .. 0.125: at 4x about the bottom-left corner its frame
  // is x 125 .. 251, y 200 .. 301 (on 500 x 400).
  const PixelRect frame = window_->GroupRect(Group("C"));
  EXPECT_EQ(frame.Left, 125);
  EXPECT_EQ(frame.Right, 251);
  EXPECT_EQ(frame.Top, 200);
  EXPECT_EQ(frame.Bottom, 301);
  EXPECT_EQ(window_->GrabZoneAt(Group("C"), 126, 250), gzLeft);
  EXPECT_EQ(window_->GrabZoneAt(Group("C"), 200, 250), gzMove);
  // The frame is drawn there: the dotted row inverts the red line's pixels.
  const QRgb top = At(window_->BackBuffer, 130, 200);
  EXPECT_TRUE(top == 0x00FFFF || top == 0xFF0000) << top;
  int cyan = 0;
  for (int x = 126; x < 250; ++x) cyan += At(window_->BackBuffer, x, 200) == 0x00FFFF ? 1 : 0;
  EXPECT_GT(cyan, 50);
  // Dragging the left band 100 pixels right at 4x moves MinU by 0.05.
  Hover(126, 250);
  Press(126, 250);
  DragTo(176, 250);
  DragTo(226, 250);
  Release(226, 250);
  EXPECT_NEAR(Group("C").GetBounds().MinU, 0.1125, 1e-12);
}

TEST_F(ViewTest, MiddleButtonAndSpaceDragPanWithoutPicking) {
  Click(200, 250);
  ASSERT_EQ(SelectedName(), "A");
  const UVBounds a = Group("A").GetBounds();
  const ViewTransform before = window_->ViewMap();
  MiddleDrag(300, 150, 330, 130);
  ViewTransform after = window_->ViewMap();
  EXPECT_EQ(after.X(0.5), before.X(0.5) + 30);
  EXPECT_EQ(after.Y(0.5), before.Y(0.5) - 20);
  EXPECT_EQ(SelectedName(), "A");
  // Space + left drag pans too, and neither selects nor moves a piece.
  Key(QEvent::KeyPress, Qt::Key_Space);
  Press(480, 380);
  DragTo(470, 390);
  Release(470, 390);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(window_->ViewMap().X(0.5), after.X(0.5) - 10);
  EXPECT_EQ(SelectedName(), "A");
  const UVBounds still = Group("A").GetBounds();
  EXPECT_EQ(still.MinU, a.MinU);
  EXPECT_EQ(still.MaxV, a.MaxV);
  EXPECT_FALSE(window_->Modified);
  // Without Space the left button picks again.
  Click(480, 380);
  EXPECT_EQ(SelectedName(), "(entire UV)");
}

TEST_F(ViewTest, FrameAllAndFrameSelectionFitTheirBoundsWithAMargin) {
  window_->FrameAll1->trigger();
  // The map spans U, V 0.0625 .. 0.875: its frame stays inside the display
  // area, touching the margin in at least one direction.
  const UVBounds all = window_->Document->GetBounds();
  PixelRect r = window_->UVBoxToRect(all.MinU, all.MinV, all.MaxU, all.MaxV);
  EXPECT_GE(r.Left, 0);
  EXPECT_GE(r.Top, 0);
  EXPECT_LE(r.Right, 500);
  EXPECT_LE(r.Bottom, 400);
  EXPECT_TRUE(std::abs(r.Left - 25) <= 1 || std::abs(r.Top - 20) <= 1) << r.Left << ", " << r.Top;
  window_->SelectGroup("C");
  window_->FrameSelection1->trigger();
  r = window_->GroupRect(Group("C"));
  // C is square in UV: on 500 x 400 its height fits 360 pixels.
  EXPECT_NEAR(r.Bottom - r.Top, 361, 1);
  EXPECT_NEAR((r.Left + r.Right) / 2.0, 250, 1);
  // Home and F are the keys.
  EXPECT_EQ(window_->FrameAll1->shortcut(), QKeySequence(Qt::Key_Home));
  EXPECT_EQ(window_->FrameSelection1->shortcut(), QKeySequence(Qt::Key_F));
}

TEST_F(ViewTest, KeepSquareIsRememberedAndStopsTheStretch) {
  EXPECT_FALSE(window_->KeepSquare);
  EXPECT_FALSE(window_->KeepSquare1->isChecked());
  window_->KeepSquare1->trigger();
  ASSERT_TRUE(window_->KeepSquare);
  // On 500 x 400 the unit square is 400 x 400, centred: A's corner (0.25,
  // 0.25) is at (150, 300).
  EXPECT_EQ(PixelOf(0.25, 0.25), QPoint(150, 300));
  EXPECT_EQ(At(window_->BackBuffer, 150, 250), 0x000000u);
  EXPECT_EQ(At(window_->BackBuffer, 50, 200), kGrey);  // the border's left edge
  EXPECT_EQ(At(window_->BackBuffer, 20, 200), 0xFFFFFFu);
  SetDisplaySize(300, 400);
  EXPECT_EQ(PixelOf(0, 1), QPoint(0, 50));
  EXPECT_EQ(window_->ViewMap().ScaleX, window_->ViewMap().ScaleY);
  // The next window starts with it on.
  TSkeinview second(prompts_);
  EXPECT_TRUE(second.KeepSquare);
  EXPECT_TRUE(second.KeepSquare1->isChecked());
  window_->KeepSquare1->trigger();
  TSkeinview third(prompts_);
  EXPECT_FALSE(third.KeepSquare);
}

TEST_F(ViewTest, AnotherFileOpensShownWholeWithKeepSquareKept) {
  const QString second = WriteFile(QStringLiteral("second.obj"),
                                   "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.1 0.2\nvt 0.9 0.3\nvt 0.4 0.8\nf 1/1 2/2 3/3\n");
  window_->KeepSquare1->trigger();
  ASSERT_TRUE(window_->KeepSquare);
  Wheel(300, 150, 3);
  MiddleDrag(100, 100, 140, 90);
  const ViewPlacement zoomed = window_->Placement;
  ASSERT_NE(zoomed, ViewPlacement());
  const OBJFile* first = window_->Document.get();

  // A cancelled file dialog changes nothing.
  prompts_.QueueOpenFile(std::nullopt);
  window_->OpenButtonClick();
  EXPECT_EQ(window_->Document.get(), first);
  EXPECT_EQ(window_->Placement, zoomed);

  prompts_.QueueOpenFile(second);
  window_->OpenButtonClick();
  ASSERT_NE(window_->Document.get(), first);
  EXPECT_EQ(window_->Placement, ViewPlacement());
  EXPECT_TRUE(window_->KeepSquare) << "a remembered preference is not part of the view";
  EXPECT_TRUE(window_->KeepSquare1->isChecked());
  EXPECT_EQ(window_->ViewMap(), BaseTransform(500, 400, true));
  // The picture is the reset view's, rendered anew.
  const QImage opened = window_->BackBuffer.copy();
  window_->ResetView1->trigger();
  EXPECT_TRUE(window_->BackBuffer == opened);

  // A file that cannot be read leaves no document, and the view as it was.
  window_->ZoomView(2.0, 10, 20);
  const ViewPlacement before = window_->Placement;
  prompts_.ClearCalls();
  Open(TempPath(QStringLiteral("missing.obj")));
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_EQ(prompts_.CallsOf(ScriptedPrompts::Kind::Message).size(), 1u);
  EXPECT_EQ(window_->Placement, before);
}

TEST_F(ViewTest, TheBorderShowsPiecesOutsideTheUnitSquareAndTemplatesNeverHaveIt) {
  window_->ZoomView(0.5, 0, 0);
  // The whole border now lies inside the display area: its right edge on
  // column 250 and its bottom edge on row 200.
  EXPECT_EQ(At(window_->BackBuffer, 250, 100), kGrey);
  EXPECT_EQ(At(window_->BackBuffer, 100, 200), kGrey);
  EXPECT_EQ(At(window_->BackBuffer, 251, 100), 0xFFFFFFu);
  EXPECT_EQ(At(window_->BackBuffer, 300, 100), 0xFFFFFFu);
  // The template is drawn without it, and unzoomed: C's corner (0.0625,
  // 0.0625) lies at (31, 374) on 500 x 400 whatever the view.
  TemplateOptions options;
  options.Width = 500;
  options.Height = 400;
  const QImage templ = RenderTemplate(*window_->Document, options);
  ASSERT_FALSE(templ.isNull());
  EXPECT_EQ(CountOf(templ, kGrey), 0);
  EXPECT_EQ(At(templ, 31, 374), 0x000000u);
  EXPECT_EQ(At(templ, 0, 200), 0xFFFFFFu);
}

TEST_F(ViewTest, TheBackgroundAndTheStatusLineGoThroughTheView) {
  QImage blue(40, 30, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  window_->Background = blue;
  window_->BackgroundMode = bmStretch;
  window_->RenderView();
  EXPECT_EQ(At(window_->BackBuffer, 499, 399), 0x0000FFu);
  window_->ZoomView(0.5, 0, 0);
  // The picture covers the unit square, now the top-left 250 x 200.
  EXPECT_EQ(At(window_->BackBuffer, 240, 190), 0x0000FFu);
  EXPECT_EQ(At(window_->BackBuffer, 260, 190), 0xFFFFFFu);
  EXPECT_EQ(At(window_->BackBuffer, 240, 210), 0xFFFFFFu);
  // At its own size it keeps its place on the map and is scaled with it:
  // at half size 20 x 15 pixels.
  window_->BackgroundMode = bmDontStretch;
  window_->RenderView();
  EXPECT_EQ(At(window_->BackBuffer, 19, 14), 0x0000FFu);
  EXPECT_EQ(At(window_->BackBuffer, 21, 14), 0xFFFFFFu);
  // Deep zoom does not overflow the painter.
  window_->BackgroundMode = bmStretch;
  window_->ZoomView(512.0, 100, 100);
  EXPECT_EQ(window_->Placement.Zoom, kMaxZoom);
  EXPECT_EQ(At(window_->BackBuffer, 250, 200), 0x0000FFu);
  Hover(100, 100);
  const ViewTransform view = window_->ViewMap();
  char expected[64];
  std::snprintf(expected, sizeof expected, "U: %.6f V: %.6f", view.U(100), view.V(100));
  EXPECT_TRUE(StatusText().contains(QString::fromLatin1(expected))) << StatusText().toStdString();
}

TEST_F(ViewTest, TheSizePositionToolShowsPixelsOfTheView) {
  window_->SelectGroup("A");
  window_->Position1Click();
  position_->UnitsGroup->SetItemIndex(TPositionForm::kPixels);
  window_->RefreshPositionTool();
  // At the reset view on 500 x 400: A is 125, 100, 375, 300.
  EXPECT_EQ(position_->LeftEdit->text(), QStringLiteral("125"));
  EXPECT_EQ(position_->TopEdit->text(), QStringLiteral("100"));
  EXPECT_EQ(position_->RightEdit->text(), QStringLiteral("375"));
  EXPECT_EQ(position_->BottomEdit->text(), QStringLiteral("300"));
  // At 2x about the bottom-left corner the edges are the view's pixels, and
  // a zoom refreshes the tool.
  window_->ZoomView(2.0, 0, 400);
  EXPECT_EQ(position_->LeftEdit->text(), QStringLiteral("250"));
  EXPECT_EQ(position_->TopEdit->text(), QStringLiteral("200"));
  EXPECT_EQ(position_->RightEdit->text(), QStringLiteral("750"));
  EXPECT_EQ(position_->BottomEdit->text(), QStringLiteral("600"));
  // Width and height scale without the offset.
  position_->TypeGroup->SetItemIndex(TPositionForm::kWidthHeight);
  position_->TypeGroupClick();
  EXPECT_EQ(position_->RightEdit->text(), QStringLiteral("500"));
  EXPECT_EQ(position_->BottomEdit->text(), QStringLiteral("400"));
  // Typed pixels go back through the same view: 300 wide at 2x is 0.3 U.
  window_->PanView(-100, 50);
  window_->RefreshPositionTool();
  EXPECT_EQ(position_->LeftEdit->text(), QStringLiteral("150"));
  position_->RightEdit->setText(QStringLiteral("300"));
  position_->ApplyButtonClick();
  const UVBounds b = Group("A").GetBounds();
  EXPECT_NEAR(b.MinU, 0.25, 1e-12);
  EXPECT_NEAR(b.MaxU, 0.55, 1e-12);
  EXPECT_NEAR(b.MinV, 0.25, 1e-12);
  EXPECT_NEAR(b.MaxV, 0.75, 1e-12);
}
