// Where the wireframe puts a texture corner: its U and V mapped through the
// view transform, truncated.
// Every way of drawing faces uses this one mapping, so they agree to the pixel.
#pragma once

#include "document/uvcanvas.h"
#include "document/viewtransform.h"

class CornerPixels {
 public:
  explicit CornerPixels(const ViewTransform& view)
      : left_(view.OriginX), bottom_(view.OriginY), width_(view.ScaleX), height_(view.ScaleY) {}
  int X(double u) const { return TruncToPixel(left_ + width_ * u); }
  int Y(double v) const { return TruncToPixel(bottom_ - height_ * v); }

 private:
  double left_;
  double bottom_;
  double width_;
  double height_;
};
