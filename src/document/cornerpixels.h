// Where the wireframe puts a texture corner: its U and V mapped onto the
// rectangle (U = 0 at the left edge, V = 0 at the bottom edge), truncated.
// Every way of drawing faces uses this one mapping, so they agree to the pixel.
#pragma once

#include "document/uvcanvas.h"

class CornerPixels {
 public:
  explicit CornerPixels(const PixelRect& r)
      : left_(r.Left),
        bottom_(r.Bottom),
        width_(static_cast<double>(r.Right - r.Left)),
        height_(static_cast<double>(r.Bottom - r.Top)) {}
  int X(double u) const { return TruncToPixel(left_ + width_ * u); }
  int Y(double v) const { return TruncToPixel(bottom_ - height_ * v); }

 private:
  double left_;
  double bottom_;
  double width_;
  double height_;
};
