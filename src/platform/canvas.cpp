#include "platform/canvas.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/parallel.h"

namespace {

// Wide enough for products of two coordinate differences of any ints.
__extension__ typedef __int128 Int128;

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

template <class Int>
Int FloorDiv(Int a, Int b) {  // b > 0
  Int q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// A segment seen along its major axis: step i (0 .. major - 1) lies at
// major coordinate a0 + sMajor * i and minor coordinate b0 + sMinor * m(i),
// where m(i) is i * minor / major rounded to the nearest integer. A tie goes
// to the smaller minor coordinate, so m(i) >= m exactly when
// 2 * i * minor > 2 * (m - 1) * major + tie. This makes the pixel set a
// property of the closed segment, the same in both drawing directions.
struct Segment {
  int64_t a0, b0, b1;
  int64_t major, minor;  // |delta| along each axis, major >= minor, major > 0
  int sMajor, sMinor;
  int64_t majorExtent, minorExtent;  // image size along each axis
  int64_t tie;                        // major, or major - 1 when sMinor < 0
};

// The run of steps that land inside the image, with the minor offset and the
// error term at its first step.
struct Run {
  int64_t first = 0;
  int64_t count = 0;
  int64_t minorOffset = 0;
  int64_t error = 0;  // 2 * first * minor - 2 * minorOffset * major
};

// Narrows [lo, hi] to the steps whose minor offset lies in [mlo, mhi],
// computed in Int, which must hold the products of the offsets with 2 major.
template <class Int>
void ClipMinor(const Segment& s, int64_t mlo, int64_t mhi, int64_t& lo, int64_t& hi) {
  const Int twoMajor = Int(2) * s.major;
  const Int twoMinor = Int(2) * s.minor;
  const Int firstIn = FloorDiv<Int>(Int(mlo - 1) * twoMajor + s.tie, twoMinor) + 1;
  const Int lastIn = FloorDiv<Int>(Int(mhi) * twoMajor + s.tie, twoMinor);
  if (firstIn > lo) lo = firstIn > hi ? hi + 1 : static_cast<int64_t>(firstIn);
  if (lastIn < hi) hi = lastIn < lo ? lo - 1 : static_cast<int64_t>(lastIn);
}

bool ClipToImage(const Segment& s, Run& run) {
  int64_t lo = 0;
  int64_t hi = s.major - 1;  // the end pixel is left out
  if (s.sMajor > 0) {
    lo = std::max(lo, -s.a0);
    hi = std::min(hi, s.majorExtent - 1 - s.a0);
  } else {
    lo = std::max(lo, s.a0 - (s.majorExtent - 1));
    hi = std::min(hi, s.a0);
  }
  if (lo > hi) return false;

  const auto inside = [&](int64_t b) { return b >= 0 && b < s.minorExtent; };
  if (!inside(s.b0) || !inside(s.b1)) {
    // The minor offset must stay within [mlo, mhi]; m(i) never decreases,
    // so the steps that satisfy this form one run.
    const int64_t mlo = s.sMinor > 0 ? -s.b0 : s.b0 - (s.minorExtent - 1);
    const int64_t mhi = s.sMinor > 0 ? s.minorExtent - 1 - s.b0 : s.b0;
    // Within this, the products below fit 64 bits: the common case of a
    // segment crossing a band's edge is clipped without wide division.
    constexpr int64_t kNarrow = int64_t{1} << 28;
    const auto narrow = [&](int64_t v) { return v > -kNarrow && v < kNarrow; };
    if (s.minor == 0) {
      if (mlo > 0 || mhi < 0) return false;
    } else {
      if (narrow(s.major) && narrow(mlo) && narrow(mhi)) {
        ClipMinor<int64_t>(s, mlo, mhi, lo, hi);
      } else {
        ClipMinor<Int128>(s, mlo, mhi, lo, hi);
      }
      if (lo > hi) return false;
    }
  }

  // first < 2^32 and minor <= 2^32, so the product fits 64 unsigned bits.
  const uint64_t product = static_cast<uint64_t>(lo) * static_cast<uint64_t>(s.minor);
  const uint64_t major = static_cast<uint64_t>(s.major);
  const auto quotient = static_cast<int64_t>(product / major);
  const auto twiceRemainder = static_cast<int64_t>(2 * (product % major));
  run.first = lo;
  run.count = hi - lo + 1;
  if (twiceRemainder > s.tie) {
    run.minorOffset = quotient + 1;
    run.error = twiceRemainder - 2 * s.major;
  } else {
    run.minorOffset = quotient;
    run.error = twiceRemainder;
  }
  return true;
}

// Segments up to this many steps that reach outside the surface are drawn
// step by step with a bounds check per pixel; clipping them exactly costs
// divisions that are dearer than so few steps. Longer ones are clipped: a
// segment across a band's edge is drawn in both bands, and walking it whole
// in each would cost more than its pixels.
constexpr int64_t kCheckedStepLimit = 8;

template <typename Plot>
void Step(uint32_t* p, const Run& run, ptrdiff_t majorStep, ptrdiff_t minorStep,
          int64_t twoMinor, int64_t twoMajor, int64_t tie, Plot plot) {
  int64_t error = run.error;
  if (twoMinor == 0) {  // straight along the major axis
    for (int64_t n = run.count; n > 0; --n, p += majorStep) plot(p);
    return;
  }
  if (run.count >= 4) {
    // Two chains, one step apart, each going two steps a round: the error
    // after two steps grows by 2 * twoMinor, that is `whole` minor steps and
    // `rest` (below twoMajor), so one comparison per chain still decides the
    // one further minor step. Pixels come in the same order as one by one.
    uint32_t* q = p + majorStep;
    int64_t error2 = error + twoMinor;
    const bool first = error2 > tie;
    q += first ? minorStep : 0;
    error2 = first ? error2 - twoMajor : error2;
    const int64_t twice = 2 * twoMinor;
    const int64_t whole = twice >= twoMajor ? (twice >= 2 * twoMajor ? 2 : 1) : 0;
    const int64_t rest = twice - whole * twoMajor;
    const ptrdiff_t pairStep = 2 * majorStep + static_cast<ptrdiff_t>(whole) * minorStep;
    int64_t n = run.count;
    for (; n >= 2; n -= 2) {
      plot(p);
      plot(q);
      p += pairStep;
      q += pairStep;
      error += rest;
      error2 += rest;
      const bool advance = error > tie;
      const bool advance2 = error2 > tie;
      p += advance ? minorStep : 0;
      q += advance2 ? minorStep : 0;
      error = advance ? error - twoMajor : error;
      error2 = advance2 ? error2 - twoMajor : error2;
    }
    if (n == 1) plot(p);
    return;
  }
  for (int64_t n = run.count; n > 0; --n) {
    plot(p);
    p += majorStep;
    error += twoMinor;
    // Conditional moves rather than a branch: the choice follows the slope,
    // which the predictor cannot learn; this keeps the chain that carries
    // the error from one pixel to the next short.
    const bool advance = error > tie;
    p += advance ? minorStep : 0;
    error = advance ? error - twoMajor : error;
  }
}

template <typename Plot>
void StepChecked(uint32_t* bits, ptrdiff_t stride, const Segment& s, bool xMajor, Plot plot) {
  int64_t a = s.a0;
  int64_t b = s.b0;
  int64_t error = 0;
  for (int64_t n = s.major; n > 0; --n) {
    if (static_cast<uint64_t>(a) < static_cast<uint64_t>(s.majorExtent) &&
        static_cast<uint64_t>(b) < static_cast<uint64_t>(s.minorExtent)) {
      plot(xMajor ? bits + b * stride + a : bits + a * stride + b);
    }
    a += s.sMajor;
    error += 2 * s.minor;
    if (error > s.tie) {
      b += s.sMinor;
      error -= 2 * s.major;
    }
  }
}

int Sign(int64_t v) { return v < 0 ? -1 : 1; }

}  // namespace

Canvas::Canvas(QImage& target) : target_(target) {}

uint32_t Canvas::PenColor() const { return pen_; }

void Canvas::SetPenColor(uint32_t rgb) { pen_ = rgb & kRgbMask; }

Canvas::PenMode Canvas::Mode() const { return mode_; }

void Canvas::SetPenMode(PenMode mode) { mode_ = mode; }

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// The rows of the image that one pass of drawing sees: row y of the picture
// is row y - top of bits. Fetched once per call, as the owner may resize or
// replace the image between two calls.
struct Canvas::Surface {
  uint32_t* bits = nullptr;
  ptrdiff_t stride = 0;
  int64_t w = 0;
  int64_t h = 0;
  int64_t top = 0;
};

struct Canvas::Ink {
  // Shared: an opaque pen on several threads at once, which may meet on a
  // pixel; each stores the same value there, as an atomic store.
  enum class Kind { Copy, Xor, Shared };
  uint32_t pen = 0;
  Kind kind = Kind::Copy;
};

bool Canvas::GetSurface(Surface& surface) {
  const QSize size = target_.size();
  surface.w = size.width();
  surface.h = size.height();
  surface.stride = static_cast<ptrdiff_t>(target_.bytesPerLine() / 4);
  if (surface.stride < surface.w || surface.w <= 0 || surface.h <= 0) return false;  // not 32-bit
  surface.bits = reinterpret_cast<uint32_t*>(target_.bits());
  surface.top = 0;
  return true;
}

Canvas::Ink Canvas::CurrentInk() const { return {pen_, mode_ == PenMode::Xor ? Ink::Kind::Xor : Ink::Kind::Copy}; }

void Canvas::LineTo(int x, int y) {
  const int x0 = penX_;
  const int y0 = penY_;
  penX_ = x;
  penY_ = y;
  Surface surface;
  if (GetSurface(surface)) Line(surface, CurrentInk(), x0, y0, x, y);
}

// Calls draw with the function that puts the ink on one pixel.
template <typename Draw>
void Canvas::WithPlot(const Ink& ink, Draw draw) {
  const uint32_t pen = ink.pen;
  switch (ink.kind) {
    case Ink::Kind::Xor:
      draw([pen](uint32_t* q) { *q ^= pen; });
      break;
    case Ink::Kind::Copy:
      draw([value = kOpaque | pen](uint32_t* q) { *q = value; });
      break;
    case Ink::Kind::Shared:
      draw([value = kOpaque | pen](uint32_t* q) {
        std::atomic_ref<uint32_t>(*q).store(value, std::memory_order_relaxed);
      });
      break;
  }
}

namespace {

// One segment whose two ends lie inside the surface: no clipping, no checks.
template <typename Plot>
inline void InsideSegment(uint32_t* bits, ptrdiff_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          Plot plot) {
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady;
  if (major == 0) return;
  const int64_t minor = xMajor ? ady : adx;
  const int sMajor = Sign(xMajor ? dx : dy);
  const int sMinor = Sign(xMajor ? dy : dx);
  Run run;
  run.count = major;
  const ptrdiff_t majorStep = xMajor ? sMajor : sMajor * stride;
  const ptrdiff_t minorStep = xMajor ? sMinor * stride : sMinor;
  const int64_t tie = sMinor > 0 ? major : major - 1;
  Step(bits + y0 * stride + x0, run, majorStep, minorStep, 2 * minor, 2 * major, tie, plot);
}

// Whether segment i of an outline needs its first pixel only.
inline bool FirstPixelOnly(uint64_t firstPixelOnly, size_t i) { return i < 64 && ((firstPixelOnly >> i) & 1) != 0; }

// The outline's points lie inside the surface whose first row is `top`.
template <typename Plot>
void InsideOutline(uint32_t* bits, ptrdiff_t stride, int64_t top, const int* xy, size_t points,
                   uint64_t firstPixelOnly, Plot plot) {
  for (size_t i = 0; i < points; ++i) {
    const size_t next = i + 1 == points ? 0 : i + 1;
    const int64_t x0 = xy[2 * i];
    const int64_t y0 = xy[2 * i + 1] - top;
    const int64_t x1 = xy[2 * next];
    const int64_t y1 = xy[2 * next + 1] - top;
    if (FirstPixelOnly(firstPixelOnly, i)) {
      if (x0 != x1 || y0 != y1) plot(bits + y0 * stride + x0);
    } else {
      InsideSegment(bits, stride, x0, y0, x1, y1, plot);
    }
  }
}

// A batch is drawn in bands of rows: each band draws, in order, the outlines
// that reach it, clipped to its rows. A segment's pixels depend only on its
// end points, not on the clipping window, so the bands together set exactly
// the pixels of one pass in the same order, and in XOR invert each pixel as
// often. Bands lower than this cost more in outlines drawn twice than
// they save.
constexpr int64_t kMinBandRows = 32;
constexpr size_t kOutlinesPerPart = 16384;
constexpr size_t kOutlinesPerBlock = 64;  // divides kOutlinesPerPart

}  // namespace

void Canvas::ClosedPolyline(const int* xy, size_t points) {
  if (points == 0) return;
  penX_ = xy[0];
  penY_ = xy[1];
  Surface surface;
  if (GetSurface(surface)) Outline(surface, CurrentInk(), xy, points);
}

void Canvas::Outline(const Surface& surface, const Ink& ink, const int* xy, size_t points, uint64_t firstPixelOnly) {
  // Most outlines lie wholly inside the surface: their segments need no clipping.
  const int64_t top = surface.top;
  bool inside = true;
  for (size_t i = 0; i < points && inside; ++i) {
    const int64_t y = xy[2 * i + 1] - top;
    inside = xy[2 * i] >= 0 && xy[2 * i] < surface.w && y >= 0 && y < surface.h;
  }
  if (inside) {
    WithPlot(ink,
             [&](auto plot) { InsideOutline(surface.bits, surface.stride, top, xy, points, firstPixelOnly, plot); });
    return;
  }
  // Else segment by segment: one whose ends both lie beyond the same edge
  // has no pixel here (its pixels lie between its ends), one wholly inside
  // needs no clipping. An outline that crosses a band's edge is drawn in
  // both bands, so this keeps each band to its own share of the pixels.
  const auto segment = [&](int x0, int y0, int x1, int y1, bool firstOnly) {
    const int64_t top0 = int64_t{y0} - top;
    const int64_t top1 = int64_t{y1} - top;
    if (firstOnly) {
      if ((x0 != x1 || y0 != y1) && x0 >= 0 && x0 < surface.w && top0 >= 0 && top0 < surface.h) {
        WithPlot(ink, [&](auto plot) { plot(surface.bits + top0 * surface.stride + x0); });
      }
      return;
    }
    if ((top0 < 0 && top1 < 0) || (top0 >= surface.h && top1 >= surface.h) || (x0 < 0 && x1 < 0) ||
        (x0 >= surface.w && x1 >= surface.w)) {
      return;
    }
    if (top0 >= 0 && top0 < surface.h && top1 >= 0 && top1 < surface.h && x0 >= 0 && x0 < surface.w && x1 >= 0 &&
        x1 < surface.w) {
      WithPlot(ink, [&](auto plot) { InsideSegment(surface.bits, surface.stride, x0, top0, x1, top1, plot); });
      return;
    }
    Line(surface, ink, x0, y0, x1, y1);
  };
  for (size_t i = 0; i < points; ++i) {
    const size_t next = i + 1 == points ? 0 : i + 1;
    segment(xy[2 * i], xy[2 * i + 1], xy[2 * next], xy[2 * next + 1], FirstPixelOnly(firstPixelOnly, i));
  }
}

void Canvas::ClosedPolylines(const OutlineBatch& batch, unsigned threads) {
  if (batch.Count == 0) return;
  Surface surface;
  if (!GetSurface(surface)) return;
  const int64_t bands = std::min<int64_t>(threads, surface.h / kMinBandRows);
  if (bands <= 1) {
    UVCanvas::ClosedPolylines(batch, threads);
    return;
  }
  const int64_t bandRows = (surface.h + bands - 1) / bands;
  const auto bandCount = static_cast<size_t>((surface.h + bandRows - 1) / bandRows);

  // Each band draws, in order, the outlines whose rows reach it. Which rows
  // an outline spans is found here where the batch does not say; blocks of
  // outlines get the rows they span together, so that a band passes over
  // most of the others a block at a time. Both by parts in parallel.
  const size_t parts = (batch.Count + kOutlinesPerPart - 1) / kOutlinesPerPart;
  const size_t blocks = (batch.Count + kOutlinesPerBlock - 1) / kOutlinesPerBlock;
  std::vector<int> found(batch.YRange == nullptr ? 2 * batch.Count : 0);
  std::vector<int> blockRange(2 * blocks);
  const int* yRange = batch.YRange == nullptr ? found.data() : batch.YRange;
  ForEachPart(parts, threads, [&](size_t part) {
    const size_t end = std::min(batch.Count, (part + 1) * kOutlinesPerPart);
    for (size_t i = part * kOutlinesPerPart; i < end; ++i) {
      if (batch.YRange != nullptr) break;
      int minY = INT_MAX;
      int maxY = INT_MIN;
      for (uint32_t k = batch.Starts[i]; k < batch.Starts[i + 1]; ++k) {
        minY = std::min(minY, batch.XY[2 * size_t{k} + 1]);
        maxY = std::max(maxY, batch.XY[2 * size_t{k} + 1]);
      }
      found[2 * i] = minY;
      found[2 * i + 1] = maxY;
    }
    for (size_t b = part * kOutlinesPerPart / kOutlinesPerBlock; b * kOutlinesPerBlock < end; ++b) {
      int minY = INT_MAX;
      int maxY = INT_MIN;
      for (size_t i = b * kOutlinesPerBlock; i < std::min(end, (b + 1) * kOutlinesPerBlock); ++i) {
        minY = std::min(minY, yRange[2 * i]);
        maxY = std::max(maxY, yRange[2 * i + 1]);
      }
      blockRange[2 * b] = minY;
      blockRange[2 * b + 1] = maxY;
    }
  });

  const Ink ink = CurrentInk();
  ForEachPart(bandCount, threads, [&](size_t band) {
    Surface rows = surface;
    rows.top = static_cast<int64_t>(band) * bandRows;
    rows.h = std::min(surface.h, rows.top + bandRows) - rows.top;
    rows.bits = surface.bits + rows.top * surface.stride;
    const int64_t bottom = rows.top + rows.h;
    const auto beside = [&](const int* range) { return range[1] < rows.top || range[0] >= bottom; };
    Ink bandInk = ink;
    size_t nextPen = 0;
    for (size_t b = 0; b < blocks; ++b) {
      if (beside(&blockRange[2 * b])) continue;
      for (size_t i = b * kOutlinesPerBlock; i < std::min(batch.Count, (b + 1) * kOutlinesPerBlock); ++i) {
        if (beside(yRange + 2 * i)) continue;
        const uint32_t first = batch.Starts[i];
        const uint32_t count = batch.Starts[i + 1] - first;
        if (count < 2) continue;  // no segment of any length
        for (; nextPen < batch.PenCount && batch.Pens[nextPen].FirstOutline <= i; ++nextPen) {
          bandInk.pen = batch.Pens[nextPen].Color & kRgbMask;
        }
        Outline(rows, bandInk, batch.XY + 2 * size_t{first}, count);
      }
    }
  });

  // The pen ends where drawing one outline after the other leaves it.
  for (size_t i = batch.Count; i-- > 0;) {
    if (batch.Starts[i + 1] > batch.Starts[i]) {
      penX_ = batch.XY[2 * size_t{batch.Starts[i]}];
      penY_ = batch.XY[2 * size_t{batch.Starts[i]} + 1];
      break;
    }
  }
}

bool Canvas::DrawsInAnyOrder() const { return mode_ == PenMode::Copy; }

void Canvas::ClosedPolylinesInAnyOrder(const OutlineParts& parts, unsigned threads) {
  if (!DrawsInAnyOrder()) {
    UVCanvas::ClosedPolylinesInAnyOrder(parts, threads);
    return;
  }
  Surface surface;
  if (!GetSurface(surface)) return;
  struct Drawer final : OutlineParts::Sink {
    Drawer(const Surface& s, const Ink& i) : surface(s), ink(i) {}
    void Outline(const int* xy, size_t points, uint64_t firstPixelOnly) override {
      if (points > 0) Canvas::Outline(surface, ink, xy, points, firstPixelOnly);
    }
    const Surface& surface;
    const Ink& ink;
  };
  const Ink ink{pen_, threads > 1 ? Ink::Kind::Shared : Ink::Kind::Copy};
  ForEachPart(parts.Count(), threads, [&](size_t part) {
    Drawer drawer(surface, ink);
    parts.Emit(part, drawer);
  });
}

void Canvas::Line(const Surface& surface, const Ink& ink, int fromX, int fromY, int toX, int toY) {
  const int64_t x0 = fromX;
  const int64_t y0 = int64_t{fromY} - surface.top;
  const int64_t x = toX;
  const int64_t y = int64_t{toY} - surface.top;
  const int64_t dx = x - x0;
  const int64_t dy = y - y0;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;
  const int64_t w = surface.w;
  const int64_t h = surface.h;
  const ptrdiff_t stride = surface.stride;

  const bool xMajor = adx >= ady;
  Segment s{};
  s.a0 = xMajor ? x0 : y0;
  s.b0 = xMajor ? y0 : x0;
  s.b1 = xMajor ? y : x;
  s.major = xMajor ? adx : ady;
  s.minor = xMajor ? ady : adx;
  s.sMajor = Sign(xMajor ? dx : dy);
  s.sMinor = Sign(xMajor ? dy : dx);
  s.majorExtent = xMajor ? w : h;
  s.minorExtent = xMajor ? h : w;
  s.tie = s.sMinor > 0 ? s.major : s.major - 1;

  const bool startInside = x0 >= 0 && x0 < w && y0 >= 0 && y0 < h;
  const bool endInside = x >= 0 && x < w && y >= 0 && y < h;
  if (!(startInside && endInside) && s.major <= kCheckedStepLimit) {
    // Near the image: a short segment is cheaper to walk than to clip.
    const int64_t reach = kCheckedStepLimit;
    if (x0 > -reach && x0 < w + reach && y0 > -reach && y0 < h + reach) {
      WithPlot(ink, [&](auto plot) { StepChecked(surface.bits, stride, s, xMajor, plot); });
      return;
    }
  }

  Run run;
  if (startInside && endInside) {
    run.count = s.major;
  } else if (!ClipToImage(s, run)) {
    return;
  }

  const int64_t a = s.a0 + s.sMajor * run.first;
  const int64_t b = s.b0 + s.sMinor * run.minorOffset;
  const int64_t px = xMajor ? a : b;
  const int64_t py = xMajor ? b : a;
  uint32_t* p = surface.bits + py * stride + px;
  const ptrdiff_t majorStep = xMajor ? s.sMajor : s.sMajor * stride;
  const ptrdiff_t minorStep = xMajor ? s.sMinor * stride : s.sMinor;
  WithPlot(ink, [&](auto plot) { Step(p, run, majorStep, minorStep, 2 * s.minor, 2 * s.major, s.tie, plot); });
}

void Canvas::FillRect(const PixelRect& r, uint32_t rgb) {
  // Clipped first: QRect's width of a rectangle spanning most of the int
  // range would overflow.
  const int left = std::max(r.Left, 0);
  const int top = std::max(r.Top, 0);
  const int right = std::min(r.Right, target_.width());
  const int bottom = std::min(r.Bottom, target_.height());
  if (right <= left || bottom <= top) return;
  QPainter painter(&target_);
  painter.fillRect(QRect(left, top, right - left, bottom - top),
                   QColor::fromRgb(kOpaque | (rgb & kRgbMask)));
}

void Canvas::DrawImage(int x, int y, const QImage& image) {
  if (image.isNull() || target_.isNull()) return;
  QPainter painter(&target_);
  painter.drawImage(QPointF(x, y), image);
}

void Canvas::StretchImage(const PixelRect& r, const QImage& image) {
  if (image.isNull() || target_.isNull() || r.Right <= r.Left || r.Bottom <= r.Top) return;
  QPainter painter(&target_);
  const QRectF over(r.Left, r.Top, static_cast<double>(r.Right) - r.Left,
                   static_cast<double>(r.Bottom) - r.Top);
  painter.drawImage(over, image, QRectF(image.rect()));
}

void Canvas::StretchImageOver(const QRectF& area, const QImage& image) {
  if (image.isNull() || target_.isNull() || !(area.width() > 0) || !(area.height() > 0)) return;
  // Within this the int rectangle and its width are safe.
  constexpr double kWhole = 1 << 28;
  const auto whole = [](double v) { return std::abs(v) < kWhole && v == std::trunc(v); };
  if (whole(area.left()) && whole(area.top()) && whole(area.right()) && whole(area.bottom())) {
    const PixelRect r{static_cast<int>(area.left()), static_cast<int>(area.top()), static_cast<int>(area.right()),
                      static_cast<int>(area.bottom())};
    if (r.Right - r.Left == image.width() && r.Bottom - r.Top == image.height()) {
      DrawImage(r.Left, r.Top, image);
    } else {
      StretchImage(r, image);
    }
    return;
  }
  // Cut to the target first, far out or deep in, so the painter never meets
  // coordinates beyond its fixed-point range.
  const QRectF shown = area & QRectF(target_.rect());
  if (shown.isEmpty()) return;
  const double sx = image.width() / area.width();
  const double sy = image.height() / area.height();
  const QRectF source((shown.left() - area.left()) * sx, (shown.top() - area.top()) * sy, shown.width() * sx,
                      shown.height() * sy);
  QPainter painter(&target_);
  painter.drawImage(shown, image, source);
}

void Canvas::DrawFocusRect(const PixelRect& r) {
  if (target_.depth() != 32 || r.Right <= r.Left || r.Bottom <= r.Top) return;
  const int64_t w = target_.width();
  const int64_t h = target_.height();
  const int64_t left = r.Left;
  const int64_t top = r.Top;
  const int64_t right = int64_t{r.Right} - 1;  // inclusive from here on
  const int64_t bottom = int64_t{r.Bottom} - 1;
  const auto stride = static_cast<ptrdiff_t>(target_.bytesPerLine() / 4);
  uint32_t* bits = nullptr;

  // Dots sit where x + y is even, so the pattern runs on unbroken round the
  // corners; each border pixel is visited once, so none is inverted twice.
  const auto invert = [&](int64_t x, int64_t y) {
    if (((x + y) & 1) != 0) return;
    if (bits == nullptr) bits = reinterpret_cast<uint32_t*>(target_.bits());
    bits[y * stride + x] ^= kRgbMask;
  };
  const auto row = [&](int64_t y) {
    if (y < 0 || y >= h) return;
    for (int64_t x = std::max<int64_t>(left, 0); x <= std::min(right, w - 1); ++x) invert(x, y);
  };
  const auto column = [&](int64_t x) {
    if (x < 0 || x >= w) return;
    for (int64_t y = std::max<int64_t>(top + 1, 0); y <= std::min(bottom - 1, h - 1); ++y) invert(x, y);
  };
  row(top);
  if (bottom != top) row(bottom);
  column(left);
  if (right != left) column(right);
}
