#include "mainwindow/pixelmapping.h"

#include <cmath>

int TruncToPixel(double value) {
  // Far beyond any display, and far enough from INT_MAX that +1 and the
  // line rasterizer's arithmetic stay in range.
  constexpr double kLimit = 1 << 30;
  if (std::isnan(value)) return 0;
  if (value > kLimit) return static_cast<int>(kLimit);
  if (value < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(value);
}

PixelRect UVBoxToRect(int w, int h, double minU, double minV, double maxU, double maxV) {
  const double W = w;
  const double H = h;
  return {TruncToPixel(W * minU), TruncToPixel(H - H * maxV), TruncToPixel(W * maxU + 1),
          TruncToPixel((H + 1) - H * minV)};
}
