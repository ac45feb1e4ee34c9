/*
 * Computes the mapping from UV to display pixels in two layers: a base transform for the display
 * size, and a placement that turns a base pixel into pan + zoom * pixel. ZoomedAbout and Framing
 * only return a new placement, which the caller stores and later gives to Placed. Framing measures
 * in base pixels, so it needs the same base transform that Placed will get.
 */
#include "mainwindow/viewplacement.h"

#include <algorithm>
#include <cmath>

namespace {

double ClampZoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

}  // namespace

ViewTransform BaseTransform(int w, int h, bool keepSquare) {
  if (!keepSquare) return ViewTransform::Fit({0, 0, w, h});
  const int side = std::max(std::min(w, h), 0);
  const int left = (w - side) / 2;
  const int top = (h - side) / 2;
  return ViewTransform::Fit({left, top, left + side, top + side});
}

ViewTransform Placed(const ViewTransform& base, const ViewPlacement& p) {
  return ViewTransform::Of(p.PanX + p.Zoom * base.OriginX, p.PanY + p.Zoom * base.OriginY, p.Zoom * base.ScaleX,
                           p.Zoom * base.ScaleY);
}

ViewPlacement ZoomedAbout(const ViewPlacement& p, double factor, double x, double y) {
  if (!std::isfinite(factor) || factor <= 0.0) return p;
  const double zoom = ClampZoom(p.Zoom * factor);
  // The ratio uses the held zoom, so the pan matches the zoom really applied. From zoom 1 without
  // pan, factor 1.25 at x = 100 gives PanX -25, and 1.25 * 100 - 25 is 100 again.
  const double change = zoom / p.Zoom;
  return {zoom, x - (x - p.PanX) * change, y - (y - p.PanY) * change};
}

ViewPlacement Framing(const ViewTransform& base, const ViewPlacement& current, int w, int h,
                      double minU, double minV, double maxU, double maxV) {
  // The box in base pixels (zoom 1, no pan).
  const double left = base.X(minU);
  const double right = base.X(maxU);
  // The larger V lies higher on the display, so maxV gives the top edge.
  const double top = base.Y(maxV);
  const double bottom = base.Y(minV);
  const double width = right - left;
  const double height = bottom - top;
  const double roomX = w * 0.9;
  const double roomY = h * 0.9;
  double zoom = current.Zoom;
  const bool fitsX = std::isfinite(width) && width > 0.0;
  const bool fitsY = std::isfinite(height) && height > 0.0;
  if (fitsX && fitsY) {
    zoom = std::min(roomX / width, roomY / height);
  } else if (fitsX) {
    zoom = roomX / width;
  } else if (fitsY) {
    zoom = roomY / height;
  }
  if (!std::isfinite(zoom) || zoom <= 0.0) zoom = current.Zoom;
  zoom = ClampZoom(zoom);
  const double centreX = (left + right) / 2;
  const double centreY = (top + bottom) / 2;
  if (!std::isfinite(centreX) || !std::isfinite(centreY)) return current;
  return {zoom, w / 2.0 - zoom * centreX, h / 2.0 - zoom * centreY};
}
