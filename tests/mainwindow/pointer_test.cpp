// Picking, click-cycling, the grab zones and their drags, the XOR feedback
// and the status line.
#include <QImage>

#include <vector>

#include "document/objfile.h"
#include "mainwindow/grabzone.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "windowfixture.h"

namespace {

class PointerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenThreePieces();
    SetDisplaySize(500, 400);
  }
};

}  // namespace

TEST(GrabZone, BandsAreThreePixelsDeepInsideTheFrame) {
  const PixelRect r{100, 50, 200, 150};
  struct Case {
    int x, y;
    GrabZone zone;
  };
  const Case cases[] = {
      {100, 100, gzLeft},        {101, 100, gzLeft},      {102, 100, gzLeft},
      {103, 100, gzMove},        {99, 100, gzNone},       {200, 100, gzRight},
      {198, 100, gzRight},       {197, 100, gzMove},      {201, 100, gzNone},
      {150, 50, gzTop},          {150, 52, gzTop},        {150, 53, gzMove},
      {150, 150, gzBottom},      {150, 148, gzBottom},    {150, 151, gzNone},
      {101, 51, gzTopLeft},      {199, 51, gzTopRight},   {101, 149, gzBottomLeft},
      {199, 149, gzBottomRight}, {200, 150, gzBottomRight}, {150, 49, gzNone},
  };
  for (const Case& c : cases) EXPECT_EQ(GrabZoneOfRect(r, c.x, c.y), c.zone) << c.x << ", " << c.y;
  // A frame too thin for separate bands: top and left win over the others.
  EXPECT_EQ(GrabZoneOfRect({10, 10, 12, 12}, 11, 11), gzTopLeft);
}

TEST_F(PointerTest, ClicksStepThroughOverlappingPiecesInGroupOrder) {
  // (300, 150) is U 0.6, V 0.625: inside A and B, not C.
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "B");
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "A");
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "B");
  EXPECT_TRUE(Group("B").Selected);
  EXPECT_FALSE(Group("A").Selected);
  EXPECT_EQ(visibility_->SelectedRow(), 1);
  EXPECT_FALSE(window_->Modified);
}

TEST_F(PointerTest, AClickInsideTheOnlyCoveringPieceKeepsIt) {
  Click(200, 250);  // U 0.4, V 0.375: A only
  EXPECT_EQ(SelectedName(), "A");
  Click(200, 250);
  EXPECT_EQ(SelectedName(), "A");
}

TEST_F(PointerTest, AClickOnEmptySpaceSelectsTheEntireUV) {
  Click(300, 150);
  ASSERT_EQ(SelectedName(), "B");
  Click(480, 380);
  EXPECT_EQ(window_->Selection, nullptr);
  EXPECT_EQ(visibility_->SelectedRow(), -1);
  EXPECT_TRUE(StatusText().endsWith(QStringLiteral("Selected: [Entire UV]"))) << StatusText().toStdString();
}

TEST_F(PointerTest, OtherButtonsDoNothing) {
  Click(200, 250);
  ASSERT_EQ(SelectedName(), "A");
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    Press(480, 380, button);
    Release(480, 380, button);
    EXPECT_EQ(SelectedName(), "A");
  }
}

TEST_F(PointerTest, AHiddenPieceIsNeverPicked) {
  window_->SetGroupVisible("B", false);
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "A");
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "A");
  // Selected from the tool while hidden, the next press picks a visible one.
  window_->SelectGroup("B");
  Click(300, 150);
  EXPECT_EQ(SelectedName(), "A");
}

TEST_F(PointerTest, EachGrabZoneDragsItsBoundsByUVUnits) {
  // A's frame on 500 x 400: Left 125, Top 100, Right 376, Bottom 301.
  // Every drag is 50 pixels right and 40 up: du = +0.1, dv = +0.1.
  struct Case {
    const char* zone;
    int x, y;
    double minU, minV, maxU, maxV;
  };
  const Case cases[] = {
      {"move", 250, 200, 0.35, 0.35, 0.85, 0.85},
      {"left", 126, 200, 0.35, 0.25, 0.75, 0.75},
      {"right", 374, 200, 0.25, 0.25, 0.85, 0.75},
      {"top", 250, 101, 0.25, 0.25, 0.75, 0.85},
      {"bottom", 250, 299, 0.25, 0.35, 0.75, 0.75},
      {"top left", 126, 101, 0.35, 0.25, 0.75, 0.85},
      {"top right", 375, 100, 0.25, 0.25, 0.85, 0.85},
      {"bottom left", 125, 300, 0.35, 0.35, 0.75, 0.75},
      // Right and Bottom themselves lie outside the piece's UV bounds, so a
      // press there picks no piece; one pixel in is still the corner band.
      {"bottom right", 375, 300, 0.25, 0.35, 0.85, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Open(window_->OpenDialog1.FileName);  // fresh coordinates
    Click(200, 250);
    ASSERT_EQ(SelectedName(), "A");
    Hover(c.x, c.y);
    Press(c.x, c.y);
    DragTo(c.x + 20, c.y - 16);
    DragTo(c.x + 50, c.y - 40);
    Release(c.x + 50, c.y - 40);
    const UVBounds b = Group("A").GetBounds();
    EXPECT_NEAR(b.MinU, c.minU, 1e-12);
    EXPECT_NEAR(b.MinV, c.minV, 1e-12);
    EXPECT_NEAR(b.MaxU, c.maxU, 1e-12);
    EXPECT_NEAR(b.MaxV, c.maxV, 1e-12);
    EXPECT_TRUE(window_->Modified);
    EXPECT_FALSE(window_->ShowsDragFeedback());
    // Only the selection moves.
    const UVBounds other = Group("B").GetBounds();
    EXPECT_DOUBLE_EQ(other.MinU, 0.5);
    EXPECT_DOUBLE_EQ(other.MaxV, 0.875);
  }
}

TEST_F(PointerTest, DraggingTheLeftBandPastTheRightEdgeMirrorsThePiece) {
  Click(200, 250);
  Hover(126, 200);
  Press(126, 200);
  DragTo(526, 200);  // +0.8: MinU 1.05, beyond MaxU 0.75
  Release(526, 200);
  const UVBounds b = Group("A").GetBounds();
  EXPECT_NEAR(b.MinU, 0.75, 1e-12);
  EXPECT_NEAR(b.MaxU, 1.05, 1e-12);
  // The corner that was leftmost is now rightmost.
  EXPECT_NEAR(Group("A").Face(0).UV(0).U, 1.05, 1e-12);
}

TEST_F(PointerTest, TheFirstMoveAfterAPressWithoutHoverOnlyFindsTheZone) {
  Click(200, 250);
  window_->Grab = gzNone;
  Press(250, 200);
  DragTo(260, 200);  // finds gzMove; the drag is measured from the press
  DragTo(300, 160);
  Release(300, 160);
  const UVBounds b = Group("A").GetBounds();
  EXPECT_NEAR(b.MinU, 0.35, 1e-12);
  EXPECT_NEAR(b.MinV, 0.35, 1e-12);
}

TEST_F(PointerTest, DragFeedbackIsXorOverTheWindowAndTheBackBufferWaitsForTheRelease) {
  Click(200, 250);
  const QImage before = window_->BackBuffer.copy();
  Hover(250, 200);
  Press(250, 200);
  DragTo(300, 160);
  ASSERT_TRUE(window_->ShowsDragFeedback());
  EXPECT_EQ(window_->BackBuffer, before);
  const QImage& screen = window_->ScreenImage();
  // A's top edge was at y 100, red where the dotted frame leaves it: the
  // first XOR turns it black.
  const int redX = (before.pixel(200, 100) & 0xFFFFFF) == 0xFF0000u ? 200 : 201;
  ASSERT_EQ(before.pixel(redX, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen.pixel(redX, 100) & 0xFFFFFF, 0x000000u);
  // Its new top edge at y 60 on white: red XOR white is cyan.
  EXPECT_EQ(screen.pixel(200, 60) & 0xFFFFFF, 0x00FFFFu);
  // What the window paints is that image.
  const QImage shown = window_->DisplayArea->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(200, 60) & 0xFFFFFF, 0x00FFFFu);
  // The next step takes the previous outline off again.
  DragTo(310, 150);
  EXPECT_EQ(window_->ScreenImage().pixel(200, 60) & 0xFFFFFF, 0xFFFFFFu);
  Release(310, 150);
  EXPECT_FALSE(window_->ShowsDragFeedback());
  // After the render the moved piece is red at its new place (top edge at
  // y 50, under the dotted frame, left of B) and gone from the old one.
  const QImage& after = window_->BackBuffer;
  EXPECT_TRUE((after.pixel(200, 50) & 0xFFFFFF) == 0xFF0000u || (after.pixel(201, 50) & 0xFFFFFF) == 0xFF0000u);
  EXPECT_EQ(after.pixel(200, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(after.pixel(201, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PointerTest, AReleaseAtThePressPixelSelectsOnAndRecordsOnlyARealChange) {
  // Each case presses on A (selected) where B also lies, or on A's left band,
  // and releases at the press pixel after the given moves.
  struct Case {
    const char* what;
    int x, y;
    std::vector<QPoint> moves;
    const char* selected;
    bool modified;
    double minU, maxU;
  };
  const Case cases[] = {
      {"a plain click steps on and changes nothing", 300, 160, {}, "B", false, 0.25, 0.75},
      {"moved 10 pixels, released without a move back", 300, 160, {{310, 160}}, "B", true, 0.27, 0.77},
      // Across the right edge and back: the piece stays mirrored and wider.
      {"left band across and back", 126, 200, {{526, 200}, {126, 200}}, "A", true, -0.05, 1.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(window_->OpenDialog1.FileName);  // fresh coordinates, not modified
    Click(200, 250);
    ASSERT_EQ(SelectedName(), "A");
    Hover(c.x, c.y);
    Press(c.x, c.y);
    for (const QPoint& p : c.moves) DragTo(p.x(), p.y());
    Release(c.x, c.y);
    EXPECT_EQ(SelectedName(), c.selected);
    EXPECT_EQ(window_->Modified, c.modified);
    const UVBounds b = Group("A").GetBounds();
    EXPECT_NEAR(b.MinU, c.minU, 1e-12);
    EXPECT_NEAR(b.MaxU, c.maxU, 1e-12);
    EXPECT_FALSE(window_->ShowsDragFeedback());
    // A change is rendered: the picture is that of the pieces where they now
    // are. A plain click only redraws the two pieces, which no test of a
    // full render can stand for.
    if (c.modified) {
      const QImage shown = window_->BackBuffer.copy();
      window_->RenderView();
      EXPECT_TRUE(shown == window_->BackBuffer);
    }
  }
}

TEST_F(PointerTest, StatusLineShowsPixelUVAndSelection) {
  Hover(125, 100);
  EXPECT_EQ(StatusText().toStdString(), "X:  125 Y:  300  U: 0.250000 V: 0.750000 Selected: [Entire UV]");
  Hover(200, 250);
  Click(200, 250);
  EXPECT_EQ(StatusText().toStdString(), "X:  200 Y:  150  U: 0.400000 V: 0.375000 Selected: A");
  // A captured pointer left of the window keeps the last position shown.
  Hover(-20, 250);
  EXPECT_EQ(StatusText().toStdString(), "X:  200 Y:  150  U: 0.400000 V: 0.375000 Selected: A");
  // Selection changes renew the name and keep the position.
  window_->SelectGroup("c");
  EXPECT_EQ(StatusText().toStdString(), "X:  200 Y:  150  U: 0.400000 V: 0.375000 Selected: C");
}

TEST_F(PointerTest, StatusLineShowsNamesAsUTF8AndWideNumbersUnpadded) {
  Open(WriteFile(QStringLiteral("named.obj"),
                 "v 0 0 0\nvt 0.25 0.25\nvt 0.75 0.25\nvt 0.75 0.75\n"
                 "g Fa\xC3\xA7" "ade\nf 1/1 1/2 1/3\n"));
  window_->SelectGroup("Fa\xC3\xA7" "ade");
  Hover(12345, 1);
  EXPECT_EQ(StatusText(), QString::fromUtf8("X: 12345 Y:  399  U: 24.690000 V: 0.997500 Selected: Fa\xC3\xA7" "ade"));
}

TEST_F(PointerTest, CursorFollowsTheZoneUnderThePointer) {
  Click(200, 250);
  struct Case {
    int x, y;
    Qt::CursorShape shape;
  };
  const Case cases[] = {{250, 200, Qt::SizeAllCursor},  {250, 101, Qt::SizeVerCursor},
                        {126, 200, Qt::SizeHorCursor},  {126, 101, Qt::SizeFDiagCursor},
                        {375, 101, Qt::SizeBDiagCursor}, {450, 20, Qt::ArrowCursor}};
  for (const Case& c : cases) {
    Hover(c.x, c.y);
    EXPECT_EQ(window_->DisplayArea->cursor().shape(), c.shape) << c.x << ", " << c.y;
  }
}

TEST_F(PointerTest, ThePositionToolFollowsPicksAndDragsWhileShown) {
  window_->Position1Click();
  ASSERT_TRUE(position_->isVisible());
  Click(200, 250);
  EXPECT_DOUBLE_EQ(position_->BoundLeft, 0.25);
  Hover(250, 200);
  Press(250, 200);
  DragTo(300, 200);
  EXPECT_NEAR(position_->BoundLeft, 0.35, 1e-12);
  Release(300, 200);
}

TEST_F(PointerTest, ADragWhoseStepsAreRefusedSaysSoOnceOnRelease) {
  // Line 9 overflows a double; "far" spans U 0.25 .. inf, V 0.25 .. 0.75.
  Open(WriteFile(QStringLiteral("far.obj"),
                 "v 0 0 0\nvt 0.25 0.25\nvt 0.5 0.25\nvt 0.5 0.5\ng A\nf 1/1 1/2 1/3\n"
                 "g far\nvt 0.75 0.75\nvt 1e999 0.75\nf 1/4 1/5 1/1\n"));
  ASSERT_NE(window_->Document, nullptr);
  window_->SelectGroup("far");
  prompts_.ClearCalls();
  Hover(350, 120);  // U 0.7, V 0.7: inside far only
  Press(350, 120);
  DragTo(370, 110);
  DragTo(390, 100);
  EXPECT_TRUE(prompts_.Calls().empty()) << "nothing is shown amid the drag";
  Release(390, 100);
  const auto messages = prompts_.CallsOf(ScriptedPrompts::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text.toStdString(),
            "Move far was refused: the result would not be finite (line 9 holds a texture coordinate out of the "
            "double range). Nothing was changed.");
  EXPECT_EQ(Group("far").Face(0).UV(0).U, 0.75);
  EXPECT_EQ(Group("far").Face(0).UV(0).V, 0.75);
  EXPECT_FALSE(window_->Modified);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  EXPECT_FALSE(window_->ShowsDragFeedback());
}
