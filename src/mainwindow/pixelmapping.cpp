#include "mainwindow/pixelmapping.h"

PixelRect UVBoxToRect(int w, int h, double minU, double minV, double maxU, double maxV) {
  const double W = w;
  const double H = h;
  return {TruncToPixel(W * minU), TruncToPixel(H - H * maxV), TruncToPixel(W * maxU + 1),
          TruncToPixel((H + 1) - H * minV)};
}
