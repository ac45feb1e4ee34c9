// The pixel steps of a template beyond the canvas's one-pixel lines: wide
// aliased lines, antialiased lines and translucent face fills. All work on
// plain buffers of the template's size (or of the part of it being drawn),
// clip to it, and are safe for any finite or infinite coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One byte per pixel, rows of Width bytes.
struct ByteMask {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Bytes;

  ByteMask(int width, int height);
  uint8_t* Row(int y) { return Bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
  const uint8_t* Row(int y) const {
    return Bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
  }
};

// Widens every marked pixel to a square of width x width pixels, from
// (width - 1) / 2 before it to width / 2 after it on each axis; where squares
// overlap the larger mark wins.
ByteMask WidenMarks(const ByteMask& marks, int width);

// Raises the mask to the coverage (0 .. 255) of a line of the given width in
// pixels from (x0, y0) to (x1, y1) with round ends. Pixel (i, j) has its
// centre at (i, j); its coverage falls from full to none over the pixel
// beyond the line's edge.
void CoverSegment(ByteMask& mask, double x0, double y0, double x1, double y1, double width);

// A 32-bit ARGB surface, straight (not premultiplied) alpha, not owned.
struct ArgbSurface {
  uint32_t* Bits = nullptr;
  ptrdiff_t Stride = 0;  // in pixels
  int Width = 0;
  int Height = 0;
};

// Sets the mask to value at every pixel whose centre, (i, j) as above, lies
// inside the polygon (even-odd rule); the polygon is xy pairs.
void FillPolygon(ByteMask& mask, const double* xy, size_t points, uint8_t value);

// Lays colours[mark] over the surface at alpha 0 .. 255 wherever the mask
// holds a mark other than 0.
void CompositeMarks(const ArgbSurface& surface, const ByteMask& marks, const uint32_t* colours, uint8_t alpha);

// Lays the opaque colour over the surface at each pixel's coverage in mask.
void CompositeCoverage(const ArgbSurface& surface, const ByteMask& mask, uint32_t rgb);
