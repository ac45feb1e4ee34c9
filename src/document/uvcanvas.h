// What the document needs of a drawing surface to draw its wireframe. The
// platform's canvas implements it; the document itself knows no pixels.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// A rectangle in pixels; Right and Bottom are one past the last column / row.
struct PixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// A UV-to-pixel coordinate as a pixel: truncated toward zero; values far
// beyond any display are held at a large in-range value (far enough from the
// int limits that frame arithmetic such as + 1 cannot overflow), NaN gives 0.
inline int TruncToPixel(double value) {
  constexpr double kLimit = 1 << 30;
  if (std::isnan(value)) return 0;
  if (value > kLimit) return static_cast<int>(kLimit);
  if (value < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(value);
}

// Colours are 0xRRGGBB.
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kLightGrey = 0xC0C0C0;

// Closed outlines to draw in one go, in order: outline i runs through the
// points (XY[2 * k], XY[2 * k + 1]) for k from Starts[i] to Starts[i + 1] - 1.
// Pens[j].Color is the pen from outline Pens[j].FirstOutline until the next
// entry's; the first entry starts at outline 0. The arrays belong to the
// caller.
struct OutlineBatch {
  struct Pen {
    size_t FirstOutline = 0;
    uint32_t Color = 0;
  };
  const int* XY = nullptr;
  const uint32_t* Starts = nullptr;  // Count + 1 entries
  size_t Count = 0;
  const Pen* Pens = nullptr;
  size_t PenCount = 0;
  // Optional: the least and the greatest y of outline i's points at
  // YRange[2 * i] and YRange[2 * i + 1], so that a canvas drawing in bands
  // of rows skips the outlines beside a band without reading their points.
  const int* YRange = nullptr;
};

// Outlines handed out in parts, for drawing where their order does not
// matter (UVCanvas::ClosedPolylinesInAnyOrder).
class OutlineParts {
 public:
  // Takes the outlines of a part one at a time; the points are valid during
  // the call only. Bit i of firstPixelOnly set: the segment from point i to
  // the next (point 0 after the last) is one that another outline of these
  // parts draws too, in either direction, so that of its pixels only its
  // first is needed here (where it has any).
  class Sink {
   public:
    virtual void Outline(const int* xy, size_t points, uint64_t firstPixelOnly) = 0;

   protected:
    ~Sink() = default;
  };
  virtual size_t Count() const = 0;
  // Gives the outlines of one part to sink. Called once for every part,
  // from any thread, several at once.
  virtual void Emit(size_t part, Sink& sink) const = 0;

 protected:
  ~OutlineParts() = default;
};

class UVCanvas {
 public:
  virtual ~UVCanvas() = default;
  virtual uint32_t PenColor() const = 0;
  virtual void SetPenColor(uint32_t rgb) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the pen position to (x, y), leaving out the end pixel.
  virtual void LineTo(int x, int y) = 0;
  // Moves to the first of the points (x, y pairs) and draws to each further
  // one and back to the first, so the pen ends there. A canvas may draw the
  // whole outline in one go; the pixels are those of the single steps.
  virtual void ClosedPolyline(const int* xy, size_t points) {
    if (points == 0) return;
    MoveTo(xy[0], xy[1]);
    for (size_t i = 1; i < points; ++i) LineTo(xy[2 * i], xy[2 * i + 1]);
    LineTo(xy[0], xy[1]);
  }
  // Draws every outline of the batch as ClosedPolyline would, one after the
  // other, and keeps the pen colour it had. A canvas may spread the work
  // over up to `threads` threads; the pixels are those of drawing in order.
  virtual void ClosedPolylines(const OutlineBatch& batch, unsigned threads) {
    (void)threads;
    const uint32_t pen = PenColor();
    size_t next = 0;
    for (size_t i = 0; i < batch.Count; ++i) {
      for (; next < batch.PenCount && batch.Pens[next].FirstOutline <= i; ++next) SetPenColor(batch.Pens[next].Color);
      ClosedPolyline(batch.XY + 2 * size_t{batch.Starts[i]}, batch.Starts[i + 1] - batch.Starts[i]);
    }
    SetPenColor(pen);
  }
  // Whether outlines drawn with the current pen leave the same picture in
  // any order: so where every pixel they reach ends with one value.
  virtual bool DrawsInAnyOrder() const { return false; }
  // Draws every outline of the parts with the current pen as ClosedPolyline
  // would, in any order, over up to `threads` threads, leaving the pen
  // position unspecified. Only while DrawsInAnyOrder() is the picture that
  // of drawing them in order.
  virtual void ClosedPolylinesInAnyOrder(const OutlineParts& parts, unsigned threads) {
    (void)threads;
    struct InOrder final : OutlineParts::Sink {
      explicit InOrder(UVCanvas& c) : canvas(c) {}
      void Outline(const int* xy, size_t points, uint64_t) override { canvas.ClosedPolyline(xy, points); }
      UVCanvas& canvas;
    } sink(*this);
    for (size_t part = 0; part < parts.Count(); ++part) parts.Emit(part, sink);
  }
};
