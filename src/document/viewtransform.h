// How UV units map onto display pixels, and back. One small value type that
// every conversion of the view goes through: drawing, picking, frames, drags.
#pragma once

#include "document/uvcanvas.h"

// x = OriginX + ScaleX * U and y = OriginY - ScaleY * V, in doubles; a
// pixel position is that value truncated toward zero (TruncToPixel).
struct ViewTransform {
  double OriginX = 0.0;  // pixel x of U = 0
  double OriginY = 0.0;  // pixel y of V = 0
  double ScaleX = 0.0;   // pixels per unit of U
  double ScaleY = 0.0;   // pixels per unit of V, V upwards

  // Declared, so that four numbers in braces mean a PixelRect, never this:
  // Draw and friends take either.
  ViewTransform() = default;
  static ViewTransform Of(double originX, double originY, double scaleX, double scaleY) {
    ViewTransform t;
    t.OriginX = originX;
    t.OriginY = originY;
    t.ScaleX = scaleX;
    t.ScaleY = scaleY;
    return t;
  }

  // The unit square stretched over r: U = 0 on r.Left, V = 0 on r.Bottom,
  // U = 1 on r.Right and V = 1 on r.Top.
  static ViewTransform Fit(const PixelRect& r) {
    return Of(static_cast<double>(r.Left), static_cast<double>(r.Bottom), static_cast<double>(r.Right - r.Left),
              static_cast<double>(r.Bottom - r.Top));
  }

  double X(double u) const { return OriginX + ScaleX * u; }
  double Y(double v) const { return OriginY - ScaleY * v; }
  // Written so that for Fit of (0, 0, W, H) they are exactly x / W and
  // 1 - y / H.
  double U(double x) const { return (x - OriginX) / ScaleX; }
  double V(double y) const { return OriginY / ScaleY - y / ScaleY; }

  bool operator==(const ViewTransform&) const = default;
};
