/*
 * Checks Canvas pixel by pixel on small images, against hand-listed pixel sets, a separate model
 * of the line rule in wide integers, or the same picture built from simpler Canvas calls. Segments
 * are half-open: the start is drawn and the end is left to the next segment, which lets a closed
 * outline in XOR invert its corners once and vanish when drawn again. The batch calls must give
 * the picture of outline-by-outline drawing whatever the number of threads. Random input comes
 * from fixed seeds, so a failure recurs with the same standard library.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// QImage::pixel returns RGB32 pixels with the top byte at 0xFF, so whole values can be compared
// without a mask.
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;

QImage WhiteImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kWhitePixel);
  return image;
}

// A pixel painted white goes unseen here, so callers start from a white image and use a pen that
// leaves a mark on it.
PixelSet NonWhite(const QImage& image) {
  PixelSet set;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kWhitePixel) set.insert({x, y});
  return set;
}

PixelSet DrawSegment(int w, int h, int x0, int y0, int x1, int y1) {
  QImage image = WhiteImage(w, h);
  Canvas canvas(image);
  canvas.SetPenColor(kBlack);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  return NonWhite(image);
}

// Varied content shows up stray writes and wrong XOR results that a flat background could hide.
// The top byte stays 0xFF, and the same size and seed give the same picture.
QImage NoiseImage(int w, int h, uint32_t seed) {
  QImage image(w, h, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  return image;
}

// The rule stated directly: step i of the major axis lies at the nearest
// minor coordinate, a tie going to the smaller one; steps 0 .. major - 1.
PixelSet ReferenceSegment(int w, int h, int x0, int y0, int x1, int y1) {
  // When both spans cover the int range, i * minor comes close to 2^64, too much for a signed
  // 64-bit product.
  __extension__ typedef __int128 Wide;
  // Widened before subtracting: INT_MAX - INT_MIN is 2^32 - 1, which doesn't fit in an int.
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const int64_t major = da < 0 ? -da : da, minor = db < 0 ? -db : db;
  const int sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
  const int majorExtent = xMajor ? w : h, minorExtent = xMajor ? h : w;
  PixelSet set;
  // Walking the image's extent instead of the segment bounds the work by the image size, even for
  // a segment 2^32 - 1 steps long.
  for (int a = 0; a < majorExtent; ++a) {
    const int64_t i = (a - a0) * sa;
    // Dropping i == major leaves out the end point. With no length major is 0, so each i is
    // skipped here and the divisions below are never reached.
    if (i < 0 || i >= major) continue;
    const Wide num = Wide(i) * minor;
    Wide m = num / major;
    const Wide twice = 2 * (num % major);
    // m counts away from the start, so on a tie the smaller coordinate means rounding up when the
    // minor axis runs backwards. From (4, 2) to (0, 0), step 1 has num 2 and major 4, a tie: m
    // becomes 1 and y is 1. From (0, 0) to (4, 2) the same tie leaves m at 0 and y at 0.
    if (twice > major || (twice == major && sb < 0)) ++m;
    const Wide b = b0 + sb * m;
    if (b < 0 || b >= minorExtent) continue;
    const int bi = static_cast<int>(b);
    set.insert(xMajor ? Pixel{a, bi} : Pixel{bi, a});
  }
  return set;
}

struct SegmentCase {
  const char* name;
  int x0, y0, x1, y1;
  // Left empty in ExtremeCoordinatesAreSafe, which compares with ReferenceSegment instead.
  PixelSet expected;
};

// In "steep forward", from (0, 0) to (1, 3), step 1 lies 1/3 across and rounds to x = 0, step 2
// lies 2/3 across and rounds to x = 1, and the end (1, 3) is absent.
TEST(CanvasLineTo, CoversStartAndLeavesOutEnd) {
  const std::vector<SegmentCase> cases = {
      {"right", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {"left", 5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {"down", 3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
      {"up", 3, 3, 3, 0, {{3, 3}, {3, 2}, {3, 1}}},
      {"diagonal down-right", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {"diagonal up-left", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
      {"diagonal up-right", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}}},
      // Ties at x = 1 and 3 go to the smaller y in both directions.
      {"shallow forward", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"shallow backward", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {"shallow rising forward", 0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
      {"shallow rising backward", 4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}}},
      {"steep forward", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
      {"steep backward", 1, 3, 0, 0, {{1, 3}, {1, 2}, {0, 1}}},
      {"steep tie", 0, 0, 1, 2, {{0, 0}, {0, 1}}},
      {"steep tie backward", 1, 2, 0, 0, {{1, 2}, {0, 1}}},
      {"one step", 2, 2, 3, 2, {{2, 2}}},
      {"no length", 2, 2, 2, 2, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawSegment(6, 5, c.x0, c.y0, c.x1, c.y1), c.expected) << c.name;
  }
}

// This holds only because ties go to the smaller coordinate whichever way the segment runs;
// rounding away from the start would shift the tie pixels.
TEST(CanvasLineTo, BothDirectionsCoverTheSameClosedSegment) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(0, 39);
  for (int n = 0; n < 500; ++n) {
    const int x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
    PixelSet forward = DrawSegment(40, 40, x0, y0, x1, y1);
    PixelSet backward = DrawSegment(40, 40, x1, y1, x0, y0);
    // Each direction lacks just its own end, so adding both ends makes the sets comparable. With
    // equal end points nothing is drawn either way and there is no end to add.
    if (x0 != x1 || y0 != y1) {
      EXPECT_TRUE(forward.count({x0, y0}) && !forward.count({x1, y1}));
      forward.insert({x1, y1});
      backward.insert({x0, y0});
    }
    ASSERT_EQ(forward, backward) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

TEST(CanvasLineTo, SegmentsInsideTheImageCoverTheirPixelsAtEveryLengthAndSlope) {
  const int w = 300, h = 200;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(0, w - 1), y(0, h - 1), step(-9, 9);
  for (int n = 0; n < 3000; ++n) {
    const int x0 = x(random), y0 = y(random);
    // Short ones as often as long ones: the stepping changes with the length.
    const bool shortOne = (n % 2) == 0;
    // Clamping keeps the short segments inside the image, so clipping plays no part in this test.
    const int x1 = shortOne ? std::clamp(x0 + step(random), 0, w - 1) : x(random);
    const int y1 = shortOne ? std::clamp(y0 + step(random), 0, h - 1) : y(random);
    ASSERT_EQ(DrawSegment(w, h, x0, y0, x1, y1), ReferenceSegment(w, h, x0, y0, x1, y1))
        << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

TEST(CanvasLineTo, ClippedSegmentsCoverExactlyTheirInImagePixels) {
  const int w = 37, h = 23;
  std::mt19937 random(11);
  // The ranges go from the surroundings of the image, to far outside it, to the whole int range,
  // where coordinate differences no longer fit in 32 bits.
  const std::vector<std::uniform_int_distribution<int>> ranges = {
      std::uniform_int_distribution<int>(-60, 100),
      std::uniform_int_distribution<int>(-100000, 100000),
      std::uniform_int_distribution<int>(INT_MIN, INT_MAX),
  };
  for (auto range : ranges) {
    for (int n = 0; n < 2000; ++n) {
      // Mix far and near end points so that many segments cross the image.
      std::uniform_int_distribution<int> near(-5, 45);
      const bool nearStart = (n % 3) == 0;
      const int x0 = nearStart ? near(random) : range(random);
      const int y0 = nearStart ? near(random) : range(random);
      const int x1 = range(random), y1 = range(random);
      ASSERT_EQ(DrawSegment(w, h, x0, y0, x1, y1), ReferenceSegment(w, h, x0, y0, x1, y1))
          << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
  }
}

TEST(CanvasLineTo, ExtremeCoordinatesAreSafe) {
  const std::vector<SegmentCase> cases = {
      {"across the int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
      {"back across", INT_MAX, INT_MAX, INT_MIN, INT_MIN, {}},
      {"horizontal through the image", INT_MIN, 2, INT_MAX, 2, {}},
      {"vertical through the image", 1, INT_MAX, 1, INT_MIN, {}},
      {"from far away to inside", INT_MIN, INT_MAX, 2, 2, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawSegment(5, 4, c.x0, c.y0, c.x1, c.y1),
              ReferenceSegment(5, 4, c.x0, c.y0, c.x1, c.y1))
        << c.name;
  }
  // Here the answer is also written out, so this case doesn't rest on the model alone.
  EXPECT_EQ(DrawSegment(5, 4, INT_MIN, 2, INT_MAX, 2), (PixelSet{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(CanvasLineTo, PenColourAndModes) {
  QImage image = WhiteImage(4, 1);
  Canvas canvas(image);
  EXPECT_EQ(canvas.Mode(), Canvas::PenMode::Copy);
  canvas.SetPenColor(kRed);
  EXPECT_EQ(canvas.PenColor(), kRed);
  canvas.MoveTo(0, 0);
  canvas.LineTo(2, 0);
  EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(2, 0), kWhitePixel);

  // XOR with red turns red to black and white to cyan; the pen moved on to (2, 0).
  canvas.SetPenMode(Canvas::PenMode::Xor);
  // Drawing back includes (2, 0), which the first line left out as its end, and leaves (0, 0) red
  // as the new end. For white, FFFFFF ^ FF0000 is 00FFFF, with the top byte kept at FF.
  canvas.LineTo(0, 0);
  EXPECT_EQ(image.pixel(2, 0), 0xFF00FFFFu);
  EXPECT_EQ(image.pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
}

// Needs at least one corner, as corners[0] is read without a check. With a single corner the
// closing segment has no length and draws nothing.
void DrawClosed(Canvas& canvas, const std::vector<Pixel>& corners) {
  canvas.MoveTo(corners[0].first, corners[0].second);
  for (size_t i = 1; i < corners.size(); ++i) canvas.LineTo(corners[i].first, corners[i].second);
  canvas.LineTo(corners[0].first, corners[0].second);
}

TEST(CanvasLineTo, ClosedFacesInXorMarkEachCornerOnceAndUndoThemselves) {
  const std::vector<std::vector<Pixel>> faces = {
      {{2, 2}, {17, 5}, {6, 14}},
      {{1, 1}, {18, 1}, {18, 12}, {1, 12}},
      {{3, 15}, {9, 2}, {16, 15}, {9, 9}},
      {{-5, 3}, {25, 8}, {10, 30}},  // partly outside
  };
  for (const auto& face : faces) {
    const QImage original = NoiseImage(20, 16, 3);
    QImage image = original;
    Canvas canvas(image);
    canvas.SetPenMode(Canvas::PenMode::Xor);
    canvas.SetPenColor(kWhite);
    DrawClosed(canvas, face);
    // Each corner ends one segment and starts the next, so half-open drawing inverts it once. If
    // both ends were drawn it would be inverted twice and look untouched.
    for (const auto& [x, y] : face) {
      if (x < 0 || y < 0 || x >= 20 || y >= 16) continue;
      EXPECT_EQ(image.pixel(x, y), original.pixel(x, y) ^ 0x00FFFFFFu) << x << "," << y;
    }
    // XOR with the same pen is its own inverse, so the second pass must bring back each pixel,
    // even where outlines leave the image.
    DrawClosed(canvas, face);
    EXPECT_EQ(image, original);
  }
}

TEST(CanvasClosedPolyline, DrawsTheSamePixelsAsItsSegments) {
  // Outlines inside the image take a path of their own; partly outside ones
  // the clipped one. Both must equal moving and drawing segment by segment.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> inside(0, 39);
  std::uniform_int_distribution<int> around(-30, 70);
  for (int round = 0; round < 300; ++round) {
    const bool wholly = round % 2 == 0;
    std::vector<int> xy;
    // The count moves in step with round: even rounds, wholly inside, have 1, 3 or 5 points and
    // odd ones 2, 4 or 6. With two points the closing segment runs back over the first.
    const int points = 1 + round % 6;
    for (int i = 0; i < 2 * points; ++i) xy.push_back(wholly ? inside(random) : around(random));
    for (Canvas::PenMode mode : {Canvas::PenMode::Copy, Canvas::PenMode::Xor}) {
      const QImage original = NoiseImage(40, 40, static_cast<uint32_t>(round));
      QImage byPolyline = original;
      QImage bySegments = original;
      Canvas polyline(byPolyline);
      Canvas segments(bySegments);
      for (Canvas* c : {&polyline, &segments}) {
        c->SetPenMode(mode);
        c->SetPenColor(0x3366CC);
      }
      // The coordinates are x and y interleaved, but the count is in points, half the number of
      // ints.
      polyline.ClosedPolyline(xy.data(), static_cast<size_t>(points));
      std::vector<Pixel> corners;
      for (int i = 0; i < points; ++i) corners.push_back({xy[2 * i], xy[2 * i + 1]});
      DrawClosed(segments, corners);
      EXPECT_EQ(byPolyline, bySegments) << "round " << round;
    }
  }
}

TEST(CanvasLineTo, DrawsIntoASharedImageWithoutTouchingTheCopy) {
  QImage image = WhiteImage(4, 4);
  const QImage copy = image;  // implicitly shared until written
  // Writing through the canvas has to detach image from the shared pixels first, or copy would
  // change with it.
  Canvas canvas(image);
  canvas.MoveTo(0, 0);
  canvas.LineTo(3, 0);
  EXPECT_EQ(NonWhite(copy), PixelSet{});
  EXPECT_EQ(NonWhite(image), (PixelSet{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(CanvasFillRect, RightAndBottomExclusiveAndClipped) {
  struct Case {
    PixelRect rect;
    PixelSet expected;
  };
  // {1, 1, 3, 2} covers x = 1 and 2 in row 1 alone. Equal or reversed edges give nothing, and the
  // edges at INT_MIN and INT_MAX have to be clipped even though Right - Left would overflow an
  // int.
  const std::vector<Case> cases = {
      {{1, 1, 3, 2}, {{1, 1}, {2, 1}}},
      {{-10, -10, 1, 1}, {{0, 0}}},
      {{3, 2, INT_MAX, INT_MAX}, {{3, 2}, {3, 3}}},
      {{INT_MIN, 3, INT_MAX, 4}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
      {{2, 2, 2, 3}, {}},
      {{3, 3, 1, 1}, {}},
  };
  for (const auto& c : cases) {
    QImage image = WhiteImage(4, 4);
    Canvas canvas(image);
    canvas.FillRect(c.rect, kBlack);
    EXPECT_EQ(NonWhite(image), c.expected) << c.rect.Left << "," << c.rect.Top;
  }
}

TEST(CanvasImages, DrawCutsOffAndStretchScales) {
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixel(0, 0, 0xFF000000u);
  source.setPixel(1, 0, 0xFFFF0000u);
  source.setPixel(0, 1, 0xFF00FF00u);
  source.setPixel(1, 1, 0xFF0000FFu);

  QImage drawn = WhiteImage(3, 3);
  // From x = 2 in an image 3 wide, only the left column of the source fits.
  Canvas(drawn).DrawImage(2, 1, source);
  EXPECT_EQ(drawn.pixel(2, 1), 0xFF000000u);
  EXPECT_EQ(drawn.pixel(2, 2), 0xFF00FF00u);
  EXPECT_EQ(NonWhite(drawn), (PixelSet{{2, 1}, {2, 2}}));

  QImage stretched = WhiteImage(5, 5);
  // The target is 4 by 4, twice the source, so each source pixel fills a 2 by 2 block: (3, 2)
  // takes source pixel (1, 0).
  Canvas(stretched).StretchImage(PixelRect{1, 1, 5, 5}, source);
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x)
      EXPECT_EQ(stretched.pixel(x, y), source.pixel((x - 1) / 2, (y - 1) / 2)) << x << "," << y;
  EXPECT_EQ(stretched.pixel(0, 0), kWhitePixel);
  EXPECT_EQ(stretched.pixel(0, 4), kWhitePixel);
}

TEST(CanvasFocusRect, InvertsEveryOtherBorderPixel) {
  struct Case {
    const char* name;
    PixelRect rect;
    PixelSet expected;
  };
  // In these cases the inverted pixels are the border pixels with x + y even. The box spans x 1 to
  // 4 and y 1 to 3, so its right side at x = 4 shows just (4, 2).
  const std::vector<Case> cases = {
      {"box", {1, 1, 5, 4}, {{1, 1}, {3, 1}, {1, 3}, {3, 3}, {4, 2}}},
      // One column and one row wide: each pixel once, not twice.
      {"column", {2, 0, 3, 5}, {{2, 0}, {2, 2}, {2, 4}}},
      {"row", {0, 2, 5, 3}, {{0, 2}, {2, 2}, {4, 2}}},
      {"single pixel", {2, 2, 3, 3}, {{2, 2}}},
      {"partly outside", {-2, -2, 3, 3}, {{0, 2}, {2, 2}, {2, 0}}},
      {"far outside", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}},
      {"empty", {2, 2, 2, 4}, {}},
  };
  for (const auto& c : cases) {
    QImage image = WhiteImage(6, 5);
    Canvas canvas(image);
    canvas.DrawFocusRect(c.rect);
    EXPECT_EQ(NonWhite(image), c.expected) << c.name;
  }
}

TEST(CanvasFocusRect, DrawingTwiceRestoresThePicture) {
  // Each rectangle has some of its border on the 20 by 16 image, as the first drawing must change
  // something.
  const std::vector<PixelRect> rects = {
      {0, 0, 20, 16}, {3, 4, 9, 5}, {5, 5, 6, 12}, {-4, 10, 30, 40}, {INT_MIN, 2, 7, INT_MAX}};
  for (const auto& r : rects) {
    const QImage original = NoiseImage(20, 16, 5);
    QImage image = original;
    Canvas canvas(image);
    canvas.DrawFocusRect(r);
    EXPECT_NE(image, original);
    canvas.DrawFocusRect(r);
    EXPECT_EQ(image, original);
  }
}

// Outlines of every kind a view meets: small faces inside, faces across the
// edges and across band borders, long thin ones, degenerate ones, and some
// reaching as far as the int range, in runs of changing pens.
struct RandomBatch {
  std::vector<int> xy;
  // These are point indices, not int offsets: outline i runs from starts[i] up to, but not
  // including, starts[i + 1]. The leading 0 keeps one entry more than there are outlines, so even
  // an empty batch is well formed.
  std::vector<uint32_t> starts{0};
  std::vector<OutlineBatch::Pen> pens;
  // The result points into this object's vectors, so the batch must outlive it and must not grow
  // while it is in use.
  OutlineBatch View() const {
    OutlineBatch b;
    b.XY = xy.data();
    b.Starts = starts.data();
    b.Count = starts.size() - 1;
    b.Pens = pens.data();
    b.PenCount = pens.size();
    return b;
  }
};

RandomBatch MakeBatch(int w, int h, size_t outlines, uint32_t seed) {
  RandomBatch batch;
  std::mt19937 random(seed);
  // Kinds 0 and 1 each come up about once in ten outlines and the rest are small faces. A point
  // count of 0 is possible, so empty outlines occur too.
  std::uniform_int_distribution<int> kind(0, 9), points(0, 6), small(-6, 6), any(INT_MIN, INT_MAX);
  std::uniform_int_distribution<int> x(-20, w + 20), y(-20, h + 20);
  const uint32_t colours[] = {kBlack, kRed, 0x3366CC, kWhite};
  for (size_t i = 0; i < outlines; ++i) {
    // A new pen starts every 97 outlines and the four colours go round: outline 0 is black, 97
    // red, 388 black again. The entries are thus in rising order, and the first covers outline 0.
    if (i % 97 == 0) batch.pens.push_back({i, colours[(i / 97) % 4]});
    const int k = kind(random);
    const int n = points(random);
    const int cx = x(random), cy = y(random);
    for (int p = 0; p < n; ++p) {
      if (k == 0) {  // far reaching
        // The first point stays near the image; with all points spread over the int range, hardly
        // any such outline would cross it.
        batch.xy.push_back(p == 0 ? cx : any(random));
        batch.xy.push_back(p == 0 ? cy : any(random));
      } else if (k == 1) {  // long, across the image
        batch.xy.push_back(x(random));
        batch.xy.push_back(y(random));
      } else {  // a small face near (cx, cy)
        batch.xy.push_back(cx + small(random));
        batch.xy.push_back(cy + small(random));
      }
    }
    // An outline without points repeats the previous start, which gives it a length of 0.
    batch.starts.push_back(static_cast<uint32_t>(batch.xy.size() / 2));
  }
  return batch;
}

TEST(CanvasClosedPolylines, BandsOnManyThreadsDrawExactlyThePixelsOfOnePass) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{200, 97}, Size{64, 300}, Size{333, 1000}}) {
    const RandomBatch batch = MakeBatch(size.w, size.h, 6000, static_cast<uint32_t>(size.h));
    for (Canvas::PenMode mode : {Canvas::PenMode::Copy, Canvas::PenMode::Xor}) {
      // The reference: every outline drawn by itself, in order.
      const QImage original = NoiseImage(size.w, size.h, 1);
      QImage expected = original;
      Canvas one(expected);
      one.SetPenMode(mode);
      one.SetPenColor(0x00FF00);
      {
        const OutlineBatch b = batch.View();
        size_t pen = 0;
        for (size_t i = 0; i < b.Count; ++i) {
          // Moves on to the last pen that begins at or before outline i. This has to happen before
          // the outline is drawn, as a pen applies from its FirstOutline on.
          for (; pen < b.PenCount && b.Pens[pen].FirstOutline <= i; ++pen) one.SetPenColor(b.Pens[pen].Color);
          one.ClosedPolyline(b.XY + 2 * b.Starts[i], b.Starts[i + 1] - b.Starts[i]);
        }
        // ClosedPolylines must restore the pen colour it found and leave the pen where drawing in
        // order would. The last line makes both visible in the picture.
        one.SetPenColor(0x00FF00);
        one.LineTo(size.w / 2, size.h / 2);  // from where the last outline left the pen
      }
      // In copy mode, overlapping outlines in different colours show up a wrong order. In XOR, a
      // pixel drawn twice or dropped where two bands meet would show.
      for (unsigned threads : {1u, 2u, 3u, 7u, 16u}) {
        QImage image = original;
        Canvas canvas(image);
        canvas.SetPenMode(mode);
        canvas.SetPenColor(0x00FF00);
        canvas.ClosedPolylines(batch.View(), threads);
        EXPECT_EQ(canvas.PenColor(), 0x00FF00u);
        canvas.LineTo(size.w / 2, size.h / 2);
        ASSERT_EQ(image, expected) << size.w << " x " << size.h << ", " << threads << " threads, "
                                   << (mode == Canvas::PenMode::Xor ? "xor" : "copy");
      }
    }
  }
}

TEST(CanvasClosedPolylines, TwiceInXorOnBandsRestoresThePicture) {
  const RandomBatch batch = MakeBatch(150, 400, 3000, 4);
  const QImage original = NoiseImage(150, 400, 2);
  QImage image = original;
  Canvas canvas(image);
  canvas.SetPenMode(Canvas::PenMode::Xor);
  // The two passes use different thread counts, so they cancel only if the pixels drawn don't
  // depend on how the work is split.
  canvas.ClosedPolylines(batch.View(), 8);
  EXPECT_NE(image, original);
  canvas.ClosedPolylines(batch.View(), 5);
  EXPECT_EQ(image, original);
}

// A batch's outlines handed out in parts of `size` outlines, each followed
// by the same outline the other way round. Each segment is thus drawn
// twice, once each way; one of the two, picked at random, is marked as
// needing its first pixel only.
class BatchParts final : public OutlineParts {
 public:
  // Keeps a reference, so the batch must outlive this object. A size of 0 is not allowed, since
  // Count divides by it.
  BatchParts(const RandomBatch& batch, size_t size) : batch_(batch), size_(size) {}
  // Rounds up: 6000 outlines in parts of 37 give (6000 + 36) / 37 = 163 parts, the last with 6
  // outlines.
  size_t Count() const override { return (batch_.starts.size() - 1 + size_ - 1) / size_; }
  // Reads the batch without changing it and keeps its own work in locals, so several threads can
  // emit different parts at once.
  void Emit(size_t part, Sink& sink) const override {
    const size_t end = std::min(batch_.starts.size() - 1, (part + 1) * size_);
    for (size_t i = part * size_; i < end; ++i) {
      const size_t n = batch_.starts[i + 1] - batch_.starts[i];
      const int* xy = batch_.xy.data() + 2 * size_t{batch_.starts[i]};
      // The product wraps at 64 bits and is then shifted, giving scattered bits that are the same
      // on each run. Bit k stands for segment k; MakeBatch gives an outline 6 points at most, so
      // the bits suffice.
      const uint64_t marked = i * 0x9E3779B97F4A7C15u >> 7;
      // Segment k of the reverse runs along segment (2n - 2 - k) % n.
      uint64_t backMarked = 0;
      // With n = 4 the reverse begins at corner 3 and runs to corner 2, which is segment (8 - 2 -
      // 0) % 4 = 2 backwards; the closing segment 3 is its own partner. For n = 0 the loop is
      // skipped, so there is no division by zero.
      for (size_t k = 0; k < n; ++k) {
        if (((marked >> ((2 * n - 2 - k) % n)) & 1) == 0) backMarked |= uint64_t{1} << k;
      }
      sink.Outline(xy, n, marked);
      const std::vector<int> back = Reversed(xy, n);
      // The first pixel of the reverse is the end that the forward segment leaves out, so one
      // whole segment plus the other's first pixel covers all that both would. The back vector
      // lasts only for this iteration, so the sink can use its pointer just during the call.
      sink.Outline(back.data(), n, backMarked);
    }
  }
  static std::vector<int> Reversed(const int* xy, size_t n) {
    std::vector<int> back;
    // The test comes before the decrement, so k runs from n - 1 down to 0, and n = 0 ends at once
    // without wrapping.
    for (size_t k = n; k-- > 0;) back.insert(back.end(), {xy[2 * k], xy[2 * k + 1]});
    return back;
  }

 private:
  const RandomBatch& batch_;
  size_t size_;
};

TEST(CanvasClosedPolylinesInAnyOrder, PartsOnManyThreadsDrawExactlyThePixelsOfOnePass) {
  const int w = 300, h = 200;
  const RandomBatch batch = MakeBatch(w, h, 6000, 9);
  for (Canvas::PenMode mode : {Canvas::PenMode::Copy, Canvas::PenMode::Xor}) {
    // The reference: each outline and its reverse drawn whole, in order.
    const QImage original = NoiseImage(w, h, 3);
    QImage expected = original;
    Canvas one(expected);
    one.SetPenMode(mode);
    // One colour serves all outlines, and the batch's own pens are not used. With a single opaque
    // colour it doesn't matter which outline reaches a pixel last, which is what allows any order.
    one.SetPenColor(0x3366CC);
    for (size_t i = 0; i + 1 < batch.starts.size(); ++i) {
      const size_t n = batch.starts[i + 1] - batch.starts[i];
      const int* xy = batch.xy.data() + 2 * size_t{batch.starts[i]};
      one.ClosedPolyline(xy, n);
      // In XOR the reverse undoes the outline just drawn, so there the expected picture equals the
      // noise. Drawing marked segments by their first pixel alone would spoil that.
      one.ClosedPolyline(BatchParts::Reversed(xy, n).data(), n);
    }
    for (unsigned threads : {1u, 2u, 7u, 16u}) {
      // Parts of 1 give far more parts than threads, while 6000 puts all outlines into one part
      // and leaves further threads without one.
      for (size_t size : {size_t{1}, size_t{37}, size_t{6000}}) {
        QImage image = original;
        Canvas canvas(image);
        canvas.SetPenMode(mode);
        canvas.SetPenColor(0x3366CC);
        // Only an opaque pen may be drawn in any order, with a segment drawn
        // twice once whole; in XOR the outlines are drawn whole in order.
        EXPECT_EQ(canvas.DrawsInAnyOrder(), mode == Canvas::PenMode::Copy);
        // The BatchParts temporary dies at the end of this statement, so the call must be done
        // with all parts before it returns.
        canvas.ClosedPolylinesInAnyOrder(BatchParts(batch, size), threads);
        EXPECT_EQ(canvas.PenColor(), 0x3366CCu);
        ASSERT_EQ(image, expected) << threads << " threads, parts of " << size << ", "
                                   << (mode == Canvas::PenMode::Xor ? "xor" : "copy");
      }
    }
  }
}

}  // namespace
