/*
 * Turns a box in UV units into its pixel frame, swapping the V edges because a larger V lies
 * higher on the display, at a smaller row.
 */
#include "mainwindow/pixelmapping.h"

PixelRect UVBoxToRect(const ViewTransform& view, double minU, double minV, double maxU, double maxV) {
  // The + 1 comes before the truncation.
  return {TruncToPixel(view.X(minU)), TruncToPixel(view.Y(maxV)), TruncToPixel(view.X(maxU) + 1),
          TruncToPixel((view.OriginY + 1) - view.ScaleY * minV)};
}

PixelRect UVBoxToRect(int w, int h, double minU, double minV, double maxU, double maxV) {
  return UVBoxToRect(ViewTransform::Fit({0, 0, w, h}), minU, minV, maxU, maxV);
}
