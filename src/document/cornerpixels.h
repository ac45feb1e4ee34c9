// Where the wireframe puts a texture corner: its U and V mapped through the
// view transform, truncated.
// Every way of drawing faces uses this one mapping, so they agree to the pixel.
#pragma once

#include "document/uvcanvas.h"
#include "document/viewtransform.h"

class CornerPixels {
 public:
  explicit CornerPixels(const ViewTransform& view) : view_(view) {}
  int X(double u) const { return TruncToPixel(view_.X(u)); }
  int Y(double v) const { return TruncToPixel(view_.Y(v)); }

 private:
  ViewTransform view_;
};
