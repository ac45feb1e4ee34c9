#include "platform/templateraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  const double inverse = length2 > 0 ? 1.0 / length2 : 0.0;
  const double reach2 = reach * reach;
  // Within this distance a pixel is wholly covered.
  const double core = reach - 1.0;
  const double core2 = core >= 0 ? core * core : -1.0;
  const bool slanted = std::abs(dy) > 1e-9 * length;
  const double runPerRow = slanted ? dx / dy : 0.0;
  const double halfRun = slanted ? reach * length / std::abs(dy) : 0.0;
  for (int y = static_cast<int>(std::ceil(top)); y <= static_cast<int>(bottom); ++y) {
    const double ry = y - y0;
    double from = left;
    double to = right;
    // On a row, the band of the line's width is one run of x; only the
    // pixels of that run are measured.
    if (slanted) {
      const double at = x0 + ry * runPerRow;
      from = std::max(from, at - halfRun);
      to = std::min(to, at + halfRun);
    }
    from = std::max(from, 0.0);
    to = std::min(to, mask.Width - 1.0);
    if (from > to) continue;
    uint8_t* row = mask.Row(y);
    const double alongRow = ry * dy;
    for (int x = static_cast<int>(std::ceil(from)); x <= static_cast<int>(to); ++x) {
      // Nothing raises a full pixel; on dense maps most are full already.
      if (row[x] == 255) continue;
      const double rx = x - x0;
      const double t = std::clamp((rx * dx + alongRow) * inverse, 0.0, 1.0);
      const double ex = rx - t * dx;
      const double ey = ry - t * dy;
      const double d2 = ex * ex + ey * ey;
      if (d2 >= reach2) continue;
      const auto value =
          static_cast<uint8_t>(d2 <= core2 ? 255 : std::min(255.0, (reach - std::sqrt(d2)) * 255 + 0.5));
      if (value > row[x]) row[x] = value;
    }
  }
}

void FillPolygon(ByteMask& mask, const double* xy, size_t points, uint8_t value) {
  if (points < 3) return;
  // Each edge as its rows' range, the x at its start and the run per row.
  struct Edge {
    double ya, yb, xa, run;
  };
  constexpr size_t kOnStack = 64;  // faces are small; a large one gets the heap
  Edge stackEdges[kOnStack];
  double stackCrossings[kOnStack];
  std::vector<Edge> heapEdges;
  std::vector<double> heapCrossings;
  Edge* edges = stackEdges;
  double* crossings = stackCrossings;
  if (points > kOnStack) {
    heapEdges.resize(points);
    heapCrossings.resize(points);
    edges = heapEdges.data();
    crossings = heapCrossings.data();
  }
  size_t edgeCount = 0;
  double top = kFar;
  double bottom = -kFar;
  for (size_t i = 0; i < points; ++i) {
    const size_t j = i + 1 == points ? 0 : i + 1;
    const double ya = Held(xy[2 * i + 1]);
    const double yb = Held(xy[2 * j + 1]);
    top = std::min(top, ya);
    bottom = std::max(bottom, ya);
    if (ya == yb) continue;  // a level edge crosses no row's centre line
    const double xa = Held(xy[2 * i]);
    const double xb = Held(xy[2 * j]);
    edges[edgeCount++] = {ya, yb, xa, (xb - xa) / (yb - ya)};
  }
  const int firstRow = std::max(0, static_cast<int>(std::ceil(top)));
  const int lastRow = std::min(mask.Height - 1, static_cast<int>(std::ceil(bottom)) - 1);
  for (int y = firstRow; y <= lastRow; ++y) {
    size_t count = 0;
    for (size_t e = 0; e < edgeCount; ++e) {
      const Edge& edge = edges[e];
      // Half-open in y, so a vertex on the row counts once.
      if ((edge.ya <= y && y < edge.yb) || (edge.yb <= y && y < edge.ya)) {
        crossings[count++] = edge.xa + (y - edge.ya) * edge.run;
      }
    }
    std::sort(crossings, crossings + count);
    uint8_t* row = mask.Row(y);
    for (size_t k = 0; k + 1 < count; k += 2) {
      // Centres from the left crossing up to, not including, the right one.
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[k])));
      const int to = std::min(mask.Width, static_cast<int>(std::ceil(crossings[k + 1])));
      if (from < to) std::memset(row + from, value, static_cast<size_t>(to - from));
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

void CompositeMarks(const ArgbSurface& surface, const ByteMask& marks, const uint32_t* colours, uint8_t alpha) {
  if (alpha == 0) return;
  for (int y = 0; y < marks.Height && y < surface.Height; ++y) {
    const uint8_t* m = marks.Row(y);
    uint32_t* row = surface.Bits + static_cast<ptrdiff_t>(y) * surface.Stride;
    for (int x = 0; x < marks.Width && x < surface.Width; ++x) {
      if (m[x] != 0) row[x] = Over(row[x], colours[m[x]], alpha);
    }
  }
}
