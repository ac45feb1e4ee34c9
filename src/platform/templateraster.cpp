#include "platform/templateraster.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates this far outside any template are as good as infinite; holding
// them here keeps every conversion to int defined.
constexpr double kFar = 1e9;

double Held(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kFar, kFar); }

// Source over destination, both straight (not premultiplied) ARGB, the
// source opaque rgb at alpha 0 .. 255; exact to rounding, so that a colour
// laid on transparency keeps its value.
uint32_t Over(uint32_t dst, uint32_t rgb, unsigned alpha) {
  const unsigned da = dst >> 24;
  const unsigned keep = da * (255 - alpha);  // the destination's share, scaled by 255
  const unsigned total = alpha * 255 + keep;  // the result's alpha, scaled by 255
  if (total == 0) return 0;
  const auto mix = [&](unsigned src, unsigned d) { return (src * alpha * 255 + d * keep + total / 2) / total; };
  const unsigned r = mix((rgb >> 16) & 0xFF, (dst >> 16) & 0xFF);
  const unsigned g = mix((rgb >> 8) & 0xFF, (dst >> 8) & 0xFF);
  const unsigned b = mix(rgb & 0xFF, dst & 0xFF);
  return (total + 127) / 255 << 24 | r << 16 | g << 8 | b;
}

}  // namespace

ByteMask::ByteMask(int width, int height)
    : Width(std::max(width, 0)),
      Height(std::max(height, 0)),
      Bytes(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0) {}

ByteMask WidenMarks(const ByteMask& marks, int width) {
  if (width <= 1) return marks;
  const int before = (width - 1) / 2;
  const int after = width / 2;
  const int w = marks.Width;
  const int h = marks.Height;
  // Along the rows first: each mark spreads over its run of columns.
  ByteMask rows(w, h);
  std::vector<bool> rowMarked(static_cast<size_t>(h), false);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = marks.Row(y);
    uint8_t* out = rows.Row(y);
    for (int x = 0; x < w; ++x) {
      const uint8_t v = in[x];
      if (v == 0) continue;
      rowMarked[static_cast<size_t>(y)] = true;
      const int to = std::min(w - 1, x + after);
      for (int k = std::max(0, x - before); k <= to; ++k) out[k] = std::max(out[k], v);
    }
  }
  // Then every marked row over its run of rows, a whole row at a time.
  ByteMask out(w, h);
  for (int y = 0; y < h; ++y) {
    if (!rowMarked[static_cast<size_t>(y)]) continue;
    const uint8_t* in = rows.Row(y);
    const int to = std::min(h - 1, y + after);
    for (int k = std::max(0, y - before); k <= to; ++k) {
      uint8_t* o = out.Row(k);
      for (int x = 0; x < w; ++x) o[x] = std::max(o[x], in[x]);
    }
  }
  return out;
}

void CoverSegment(ByteMask& mask, double x0, double y0, double x1, double y1, double width) {
  x0 = Held(x0);
  y0 = Held(y0);
  x1 = Held(x1);
  y1 = Held(y1);
  const double reach = width / 2 + 0.5;  // no coverage at this distance or more
  const double top = std::max(std::min(y0, y1) - reach, 0.0);
  const double bottom = std::min(std::max(y0, y1) + reach, mask.Height - 1.0);
  const double left = std::min(x0, x1) - reach;
  const double right = std::max(x0, x1) + reach;
  if (top > bottom || right < 0 || left > mask.Width - 1.0) return;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  const double length = std::sqrt(length2);
  for (int y = static_cast<int>(std::ceil(top)); y <= static_cast<int>(bottom); ++y) {
    double from = left;
    double to = right;
    // On a row, the band of the line's width is one run of x; only the
    // pixels of that run are measured.
    if (std::abs(dy) > 1e-9 * length) {
      const double at = x0 + (y - y0) * dx / dy;
      const double half = reach * length / std::abs(dy);
      from = std::max(from, at - half);
      to = std::min(to, at + half);
    }
    from = std::max(from, 0.0);
    to = std::min(to, mask.Width - 1.0);
    if (from > to) continue;
    uint8_t* row = mask.Row(y);
    for (int x = static_cast<int>(std::ceil(from)); x <= static_cast<int>(to); ++x) {
      double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = x - (x0 + t * dx);
      const double ey = y - (y0 + t * dy);
      const double coverage = reach - std::sqrt(ex * ex + ey * ey);
      if (coverage <= 0) continue;
      const auto value = static_cast<uint8_t>(coverage >= 1 ? 255 : std::lround(coverage * 255));
      row[x] = std::max(row[x], value);
    }
  }
}

void FillPolygon(const ArgbSurface& surface, const double* xy, size_t points, uint32_t rgb,
                 uint8_t alpha) {
  if (points < 3 || alpha == 0) return;
  double top = kFar;
  double bottom = -kFar;
  for (size_t i = 0; i < points; ++i) {
    top = std::min(top, Held(xy[2 * i + 1]));
    bottom = std::max(bottom, Held(xy[2 * i + 1]));
  }
  const int firstRow = std::max(0, static_cast<int>(std::ceil(top)));
  const int lastRow = std::min(surface.Height - 1, static_cast<int>(std::ceil(bottom)) - 1);
  // Faces are small; a large one gets room on the heap.
  constexpr size_t kOnStack = 64;
  double stack[kOnStack];
  std::vector<double> heap;
  double* crossings = stack;
  if (points > kOnStack) {
    heap.resize(points);
    crossings = heap.data();
  }
  for (int y = firstRow; y <= lastRow; ++y) {
    size_t count = 0;
    for (size_t i = 0; i < points; ++i) {
      const size_t j = i + 1 == points ? 0 : i + 1;
      const double ya = Held(xy[2 * i + 1]);
      const double yb = Held(xy[2 * j + 1]);
      // Half-open in y, so a vertex on the row counts once.
      if ((ya <= y && y < yb) || (yb <= y && y < ya)) {
        const double xa = Held(xy[2 * i]);
        const double xb = Held(xy[2 * j]);
        crossings[count++] = xa + (y - ya) * (xb - xa) / (yb - ya);
      }
    }
    std::sort(crossings, crossings + count);
    uint32_t* row = surface.Bits + static_cast<ptrdiff_t>(y) * surface.Stride;
    for (size_t k = 0; k + 1 < count; k += 2) {
      // Centres from the left crossing up to, not including, the right one.
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[k])));
      const int to = std::min(surface.Width, static_cast<int>(std::ceil(crossings[k + 1])));
      for (int x = from; x < to; ++x) row[x] = Over(row[x], rgb, alpha);
    }
  }
}

void CompositeCoverage(const ArgbSurface& surface, const ByteMask& mask, uint32_t rgb) {
  const uint32_t opaque = 0xFF000000u | rgb;
  for (int y = 0; y < mask.Height && y < surface.Height; ++y) {
    const uint8_t* m = mask.Row(y);
    uint32_t* row = surface.Bits + static_cast<ptrdiff_t>(y) * surface.Stride;
    for (int x = 0; x < mask.Width && x < surface.Width; ++x) {
      if (m[x] == 0) continue;
      row[x] = m[x] == 255 ? opaque : Over(row[x], rgb, m[x]);
    }
  }
}
