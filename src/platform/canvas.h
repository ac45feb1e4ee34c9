// A drawing surface over a QImage, with the pixel rules the wireframe needs:
// segments leave out their end pixel, XOR drawing is exact, and the focus
// rectangle is self-inverse. QPainter is used only where it is exact.
#pragma once

#include <QImage>
#include <QRectF>

#include <cstdint>

#include "document/uvcanvas.h"

// Draws into a QImage of Format_RGB32 that it does not own. Colours 0xRRGGBB.
class Canvas final : public UVCanvas {
 public:
  enum class PenMode { Copy, Xor };

  explicit Canvas(QImage& target);

  uint32_t PenColor() const override;
  void SetPenColor(uint32_t rgb) override;
  PenMode Mode() const;
  void SetPenMode(PenMode mode);

  void MoveTo(int x, int y) override;
  // End pixel left out; clipped to the image; any int coordinates are safe.
  void LineTo(int x, int y) override;
  void ClosedPolyline(const int* xy, size_t points) override;
  // On images tall enough, drawn in bands of rows, one thread per band; the
  // pixels are those of drawing the outlines one after the other.
  void ClosedPolylines(const OutlineBatch& batch, unsigned threads) override;
  // In copy mode: every pixel the outlines reach takes the pen.
  bool DrawsInAnyOrder() const override;
  // Parts are drawn on several threads whole, without bands.
  void ClosedPolylinesInAnyOrder(const OutlineParts& parts, unsigned threads) override;

  void FillRect(const PixelRect& r, uint32_t rgb);
  // At the image's own size, cut off at the edges.
  void DrawImage(int x, int y, const QImage& image);
  // Stretched over r.
  void StretchImage(const PixelRect& r, const QImage& image);
  // Stretched over an area of any size and place; only the part that falls
  // on the target is drawn. An area on whole pixels draws exactly as the
  // two calls above (at its own size: DrawImage).
  void StretchImageOver(const QRectF& area, const QImage& image);
  // Dotted XOR border, right/bottom exclusive; drawing it twice restores the
  // picture.
  void DrawFocusRect(const PixelRect& r);

 private:
  struct Surface;
  struct Ink;
  bool GetSurface(Surface& s);
  Ink CurrentInk() const;
  template <typename Draw>
  static void WithPlot(const Ink& ink, Draw draw);
  // Both draw onto the surface's rows only, in the image's coordinates.
  // firstPixelOnly as OutlineParts::Sink takes it.
  static void Outline(const Surface& surface, const Ink& ink, const int* xy, size_t points,
                      uint64_t firstPixelOnly = 0);
  static void Line(const Surface& surface, const Ink& ink, int x0, int y0, int x1, int y1);

  QImage& target_;
  uint32_t pen_ = 0;
  PenMode mode_ = PenMode::Copy;
  int penX_ = 0;
  int penY_ = 0;
};
