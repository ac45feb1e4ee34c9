/*
 * Tests a pointer position against a pixel frame to pick an edge, a corner or the interior, then
 * shifts just the bounds that zone owns; neither function keeps state, so the caller holds the
 * zone between them.
 */
#include "mainwindow/grabzone.h"

GrabZone GrabZoneOfRect(const PixelRect& r, int x, int y) {
  // 64-bit differences: a frame far outside the view may sit near INT_MIN/MAX.
  const int64_t dx0 = int64_t{x} - r.Left;
  const int64_t dx1 = int64_t{r.Right} - x;
  const int64_t dy0 = int64_t{y} - r.Top;
  const int64_t dy1 = int64_t{r.Bottom} - y;
  const bool inX = dx0 >= 0 && dx1 >= 0;
  const bool inY = dy0 >= 0 && dy1 >= 0;
  const bool top = inX && dy0 >= 0 && dy0 < 3;
  const bool bottom = inX && dy1 >= 0 && dy1 < 3;
  const bool left = inY && dx0 >= 0 && dx0 < 3;
  const bool right = inY && dx1 >= 0 && dx1 < 3;
  // Corners come before edges, since a corner lies in two bands. In a frame too narrow to keep
  // opposite bands apart the order decides: Left 10, Right 12 and x 11 set both left and right,
  // and left wins.
  if (top && left) return gzTopLeft;
  if (bottom && right) return gzBottomRight;
  if (top && right) return gzTopRight;
  if (bottom && left) return gzBottomLeft;
  if (top) return gzTop;
  if (bottom) return gzBottom;
  if (left) return gzLeft;
  if (right) return gzRight;
  if (inX && inY) return gzMove;
  return gzNone;
}

// Nothing is clamped or swapped: MinU 0.2 and MaxU 0.5 dragged by du 0.4 on gzLeft give MinU 0.6.
DragBounds DragZone(GrabZone zone, DragBounds b, double du, double dv) {
  switch (zone) {
    case gzNone:
      break;
    case gzMove:
      return {b.MinU + du, b.MinV + dv, b.MaxU + du, b.MaxV + dv};
    case gzLeft:
      return {b.MinU + du, b.MinV, b.MaxU, b.MaxV};
    case gzRight:
      return {b.MinU, b.MinV, b.MaxU + du, b.MaxV};
    // V grows upward while pixel rows grow downward, so the top edge is MaxV.
    case gzTop:
      return {b.MinU, b.MinV, b.MaxU, b.MaxV + dv};
    case gzBottom:
      return {b.MinU, b.MinV + dv, b.MaxU, b.MaxV};
    case gzTopLeft:
      return {b.MinU + du, b.MinV, b.MaxU, b.MaxV + dv};
    case gzTopRight:
      return {b.MinU, b.MinV, b.MaxU + du, b.MaxV + dv};
    case gzBottomLeft:
      return {b.MinU + du, b.MinV + dv, b.MaxU, b.MaxV};
    case gzBottomRight:
      return {b.MinU, b.MinV + dv, b.MaxU + du, b.MaxV};
  }
  return b;
}
