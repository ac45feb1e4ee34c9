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
};
