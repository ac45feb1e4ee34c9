// Drawing a large document on several threads: the corners of every visible
// face are mapped to pixels in parallel into one array, in drawing order,
// and the canvas draws that batch (in parallel where it can).
#include "document/objfile.h"

#include "document/cornerpixels.h"
#include "document/parallel.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Faces are mapped in runs of about this many, so that the threads share the
// work evenly also when a single group holds most faces.
constexpr size_t kFacesPerRun = 8192;

struct FaceRun {
  const FlatArray<uint32_t>* faces;  // the group's face numbers
  size_t begin, end;                 // a range of them
  size_t firstOutline;
  size_t firstPoint = 0;
};

}  // namespace

void OBJFile::DrawAsBatch(UVCanvas& canvas, const ViewTransform& view, unsigned threads) const {
  std::vector<FaceRun> runs;
  std::vector<OutlineBatch::Pen> pens;
  size_t outlines = 0;
  for (const auto& g : groups_) {
    if (!g->Visible || g->faces_.empty()) continue;
    pens.push_back({outlines, g->Selected ? kRed : kBlack});
    for (size_t begin = 0; begin < g->faces_.size(); begin += kFacesPerRun) {
      const size_t end = std::min(g->faces_.size(), begin + kFacesPerRun);
      runs.push_back({&g->faces_, begin, end, outlines + begin});
    }
    outlines += g->faces_.size();
  }
  if (outlines == 0) return;

  // Where each run's points begin: the corner counts, summed in order.
  std::vector<size_t> runPoints(runs.size());
  ForEachPart(runs.size(), threads, [&](size_t r) {
    size_t n = 0;
    for (size_t i = runs[r].begin; i < runs[r].end; ++i) {
      const uint32_t f = (*runs[r].faces)[i];
      n += faces_[f + 1].uvBegin - faces_[f].uvBegin;
    }
    runPoints[r] = n;
  });
  size_t points = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    runs[r].firstPoint = points;
    points += runPoints[r];
  }

  // Written whole at once: committed in large pages where the system can.
  FlatArray<uint32_t> starts;
  FlatArray<int> xy;
  FlatArray<int> yRange;
  starts.resize_uninitialized(outlines + 1, true);
  xy.resize_uninitialized(2 * points, true);
  yRange.resize_uninitialized(2 * outlines, true);
  const CornerPixels map(view);
  ForEachPart(runs.size(), threads, [&](size_t r) {
    const FaceRun& run = runs[r];
    size_t outline = run.firstOutline;
    auto point = static_cast<uint32_t>(run.firstPoint);
    for (size_t i = run.begin; i < run.end; ++i, ++outline) {
      const uint32_t f = (*run.faces)[i];
      starts[outline] = point;
      int minY = INT_MAX;
      int maxY = INT_MIN;
      for (uint32_t c = faces_[f].uvBegin; c < faces_[f + 1].uvBegin; ++c, ++point) {
        const OBJVertex& v = values_[cornerValue_[c]];
        const int y = map.Y(v.V);
        xy[2 * size_t{point}] = map.X(v.U);
        xy[2 * size_t{point} + 1] = y;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      yRange[2 * outline] = minY;
      yRange[2 * outline + 1] = maxY;
    }
  });
  starts[outlines] = static_cast<uint32_t>(points);

  OutlineBatch batch;
  batch.XY = xy.data();
  batch.Starts = starts.data();
  batch.Count = outlines;
  batch.Pens = pens.data();
  batch.PenCount = pens.size();
  batch.YRange = yRange.data();
  canvas.ClosedPolylines(batch, threads);
}
