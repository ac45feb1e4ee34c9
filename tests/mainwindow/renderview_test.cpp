// The pixels of the UV view: mapping, truncation, colours, the selection
// frame, and that painting shows exactly the back buffer.
#include <QImage>
#include <QStatusBar>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "document/objfile.h"
#include "mainwindow/pixelmapping.h"
#include "platform/canvas.h"
#include "windowfixture.h"

namespace {

using Pixel = std::pair<int, int>;

// The border pixels of an axis-aligned quad face from (x0, y0) to (x1, y1):
// four segments, each leaving out its end pixel, cover the closed border.
void AddBorder(std::set<Pixel>& into, int x0, int y0, int x1, int y1) {
  for (int x = x0; x <= x1; ++x) {
    into.insert({x, y0});
    into.insert({x, y1});
  }
  for (int y = y0; y <= y1; ++y) {
    into.insert({x0, y});
    into.insert({x1, y});
  }
}

// White, then each layer of pixels in its colour, later layers over earlier.
QImage Expected(int w, int h, const std::vector<std::pair<std::set<Pixel>, QRgb>>& layers) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  for (const auto& [pixels, colour] : layers) {
    for (const auto& [x, y] : pixels) {
      if (x >= 0 && x < w && y >= 0 && y < h) image.setPixel(x, y, colour);
    }
  }
  return image;
}

// The unit square's border at the reset view of a w x h display area: a face
// through (0, 0), (1, 0), (1, 1), (0, 1), whose right column and bottom row
// fall just outside, so row 0 and column 0 show.
std::set<Pixel> UnitSquareBorder(int w, int h) {
  std::set<Pixel> border;
  AddBorder(border, 0, 0, w, h);
  return border;
}

const QRgb kGrey = qRgb(0xC0, 0xC0, 0xC0);

// A document's picture: the grey border under the black and red lines.
QImage Expected(int w, int h, const std::set<Pixel>& black, const std::set<Pixel>& red) {
  return Expected(w, h, {{UnitSquareBorder(w, h), kGrey}, {black, qRgb(0, 0, 0)}, {red, qRgb(255, 0, 0)}});
}

// First differing pixel, for a readable failure.
std::string FirstDifference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) return "size differs";
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y) & 0xFFFFFF;
      const QRgb e = expected.pixel(x, y) & 0xFFFFFF;
      if (a != e) {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " + std::to_string(a) +
               ", expected " + std::to_string(e);
      }
    }
  }
  return {};
}

class RenderViewTest : public WindowTest {};

}  // namespace

TEST(PixelMapping, UVBoxToRectTruncatesAfterAddingOne) {
  struct Case {
    int w, h;
    double minU, minV, maxU, maxV;
    PixelRect expected;
  };
  const Case cases[] = {
      {500, 400, 0.25, 0.25, 0.75, 0.75, {125, 100, 376, 301}},
      {500, 400, 0.0, 0.0, 1.0, 1.0, {0, 0, 501, 401}},
      // A group without corners: below the last row, never seen.
      {500, 400, 0.0, 0.0, 0.0, 0.0, {0, 400, 1, 401}},
      // Truncation toward zero: -0.25 gives 0, 12.9 gives 12.
      {500, 400, -0.0005, 0.0, 0.0258, 1.0, {0, 0, 13, 401}},
      {500, 400, -0.01, -0.01, 0.5, 0.5, {-5, 200, 251, 405}},
  };
  for (const Case& c : cases) {
    const PixelRect r = UVBoxToRect(c.w, c.h, c.minU, c.minV, c.maxU, c.maxV);
    EXPECT_EQ(r.Left, c.expected.Left) << c.minU;
    EXPECT_EQ(r.Top, c.expected.Top) << c.maxV;
    EXPECT_EQ(r.Right, c.expected.Right) << c.maxU;
    EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.minV;
  }
}

TEST(PixelMapping, FarCoordinatesStayInRange) {
  const PixelRect r = UVBoxToRect(500, 400, -1e300, -1e300, 1e300, 1e300);
  EXPECT_LT(r.Left, 0);
  EXPECT_GT(r.Right, 500);
  EXPECT_EQ(TruncToPixel(std::nan("")), 0);
  EXPECT_EQ(TruncToPixel(12.9), 12);
  EXPECT_EQ(TruncToPixel(-12.9), -12);
}

TEST_F(RenderViewTest, StartsWithAWhiteDisplayAreaOf500By500) {
  EXPECT_EQ(window_->DisplayArea->width(), 500);
  EXPECT_EQ(window_->DisplayArea->height(), 500);
  EXPECT_EQ(window_->BackBuffer.size(), QSize(500, 500));
  EXPECT_EQ(window_->DisplayArea->y() + window_->DisplayArea->height(), window_->statusBar()->y());
  // The form's client area: the display area over a status bar of 19 pixels.
  EXPECT_EQ(window_->StatusBarHeight(), 19);
  EXPECT_EQ(window_->ClientWidth(), 500);
  EXPECT_EQ(window_->ClientHeight(), 519);
  QImage white(500, 500, QImage::Format_RGB32);
  white.fill(QColor(255, 255, 255));
  EXPECT_EQ(FirstDifference(window_->BackBuffer, white), "");
}

TEST_F(RenderViewTest, DrawsFacesBlackAndTheSelectionRedWithItsFrame) {
  OpenThreePieces();
  SetDisplaySize(256, 128);
  // A: x 64..192, y 32..96; B: x 128..224, y 16..64; C: x 16..32, y 112..120.
  std::set<Pixel> black;
  std::set<Pixel> red;
  AddBorder(black, 64, 32, 192, 96);
  AddBorder(black, 128, 16, 224, 64);
  AddBorder(black, 16, 112, 32, 120);
  EXPECT_EQ(FirstDifference(window_->BackBuffer, Expected(256, 128, black, {})), "");

  // Selecting B: red, drawn over A where they cross, and framed.
  window_->SelectGroup("b");
  std::set<Pixel> blackA;
  AddBorder(blackA, 64, 32, 192, 96);
  AddBorder(blackA, 16, 112, 32, 120);
  AddBorder(red, 128, 16, 224, 64);
  QImage expected = Expected(256, 128, blackA, red);
  Canvas frame(expected);
  frame.DrawFocusRect(UVBoxToRect(256, 128, 0.5, 0.5, 0.875, 0.875));
  EXPECT_EQ(FirstDifference(window_->BackBuffer, expected), "");

  // A render gives the same picture, except that the later group wins where
  // a black one crosses the red selection: here A is earlier, so nothing.
  const QImage incremental = window_->BackBuffer.copy();
  window_->RenderView();
  EXPECT_EQ(FirstDifference(window_->BackBuffer, incremental), "");
  window_->RenderView();
  EXPECT_EQ(FirstDifference(window_->BackBuffer, incremental), "");
}

TEST_F(RenderViewTest, LaterBlackGroupWinsOverTheRedSelectionAfterARender) {
  OpenThreePieces();
  SetDisplaySize(256, 128);
  window_->SelectGroup("A");
  window_->RenderView();
  std::set<Pixel> redA;
  std::set<Pixel> blackBC;
  AddBorder(redA, 64, 32, 192, 96);
  AddBorder(blackBC, 128, 16, 224, 64);
  AddBorder(blackBC, 16, 112, 32, 120);
  QImage expected =
      Expected(256, 128, {{UnitSquareBorder(256, 128), kGrey}, {redA, qRgb(255, 0, 0)}, {blackBC, qRgb(0, 0, 0)}});
  Canvas frame(expected);
  frame.DrawFocusRect(UVBoxToRect(256, 128, 0.25, 0.25, 0.75, 0.75));
  EXPECT_EQ(FirstDifference(window_->BackBuffer, expected), "");
}

TEST_F(RenderViewTest, CornersMapWithTruncationAndTheUnitSquareEdgesFallOutside) {
  // A triangle (0.5, 0.25) (0, 0) (1, 1) and a one-corner face on 500 x 400,
  // and a corner at U = -0.0005 that lands on column 0.
  Open(WriteFile(QStringLiteral("corners.obj"),
                 "v 0 0 0\nvt 0.5 0.25\nvt 0 0\nvt 1 1\nvt -0.0005 0.5\nvt 0.5 0.5\n"
                 "g T\nf 1/1 1/2 1/3\ng P\nf 1/4 1/5\ng One\nf 1/5\n"));
  ASSERT_NE(window_->Document, nullptr);
  SetDisplaySize(500, 400);
  const QImage& b = window_->BackBuffer;
  EXPECT_EQ(b.pixel(250, 300) & 0xFFFFFF, 0x000000u);  // (0.5, 0.25)
  // (0, 0) is (0, 400) and (1, 1) is (500, 0): just outside; the segment
  // between them still crosses the area.
  EXPECT_EQ(b.pixel(250, 200) & 0xFFFFFF, 0x000000u);
  // The two-corner face P draws out and back: from column 0 to 250 on row 200.
  EXPECT_EQ(b.pixel(0, 200) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(b.pixel(249, 200) & 0xFFFFFF, 0x000000u);
  int blackInRow = 0;
  for (int x = 0; x < 500; ++x) blackInRow += (b.pixel(x, 200) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_GE(blackInRow, 251);
}

TEST_F(RenderViewTest, AHiddenSelectedGroupKeepsItsFrameButNotItsLines) {
  OpenThreePieces();
  SetDisplaySize(256, 128);
  window_->SelectGroup("C");
  window_->SetGroupVisible("C", false);
  std::set<Pixel> black;
  AddBorder(black, 64, 32, 192, 96);
  AddBorder(black, 128, 16, 224, 64);
  QImage expected = Expected(256, 128, black, {});
  Canvas frame(expected);
  frame.DrawFocusRect(UVBoxToRect(256, 128, 0.0625, 0.0625, 0.125, 0.125));
  EXPECT_EQ(FirstDifference(window_->BackBuffer, expected), "");
}

TEST_F(RenderViewTest, PaintingShowsExactlyTheBackBuffer) {
  OpenThreePieces();
  window_->SelectGroup("A");
  const QImage shown = window_->DisplayArea->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(FirstDifference(shown, window_->BackBuffer), "");
  EXPECT_TRUE(window_->DisplayArea->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(RenderViewTest, AfterAnySequenceOfSelectionsThePictureEqualsAFreshRender) {
  // Four rectangles apart, each with its frame lying on its own edges: the
  // frame must come off before the piece is drawn black again, or every
  // second pixel of those edges stays inverted.
  Open(WriteFile(QStringLiteral("apart.obj"),
                 "v 0 0 0\n"
                 "vt 0.125 0.125\nvt 0.375 0.125\nvt 0.375 0.375\nvt 0.125 0.375\n"
                 "vt 0.625 0.125\nvt 0.875 0.125\nvt 0.875 0.375\nvt 0.625 0.375\n"
                 "vt 0.125 0.625\nvt 0.375 0.625\nvt 0.375 0.875\nvt 0.125 0.875\n"
                 "vt 0.625 0.625\nvt 0.875 0.625\nvt 0.875 0.875\nvt 0.625 0.875\n"
                 "g P\nf 1/1 1/2 1/3 1/4\ng Q\nf 1/5 1/6 1/7 1/8\n"
                 "g R\nf 1/9 1/10 1/11 1/12\ng S\nf 1/13 1/14 1/15 1/16\n"));
  ASSERT_NE(window_->Document, nullptr);
  SetDisplaySize(256, 128);
  const char* const steps[] = {"P", "Q", "R", "", "S", "S", "P", "", "", "R", "Q", "P", ""};
  for (const char* name : steps) {
    SCOPED_TRACE(std::string("after selecting \"") + name + "\"");
    window_->SelectGroup(name);
    const QImage incremental = window_->BackBuffer.copy();
    window_->RenderView();
    EXPECT_EQ(FirstDifference(incremental, window_->BackBuffer), "");
  }
  // With crossing pieces the later group wins only after a render, but once
  // nothing is selected any more the picture is the fresh one again.
  OpenThreePieces();
  SetDisplaySize(256, 128);
  for (const char* name : {"A", "B", "C", "A"}) window_->SelectGroup(name);
  window_->SelectGroup("");
  const QImage incremental = window_->BackBuffer.copy();
  window_->RenderView();
  EXPECT_EQ(FirstDifference(incremental, window_->BackBuffer), "");
}
