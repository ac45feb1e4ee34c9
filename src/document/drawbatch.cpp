// Drawing a large document on several threads. Where the order of drawing
// does not change the picture (an opaque pen), the faces of each colour are
// handed to the canvas in parts that are mapped and drawn at once on any
// thread, one colour after the other; an edge two faces share is drawn
// whole once. Otherwise the corners of every
// visible face are mapped to pixels in parallel into one array, in drawing
// order, and the canvas draws that batch (in parallel where it can); the
// arrays are kept for the next such drawing.
#include "document/objfile.h"

#include "document/cornerpixels.h"
#include "document/parallel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Faces are mapped in runs of about this many, so that the threads share the
// work evenly also when a single group holds most faces.
constexpr size_t kFacesPerRun = 8192;

// Colours drawn one after the other, each in any order; with more changes
// of colour than this the faces are drawn in order, by bands.
constexpr size_t kMaxPasses = 8;
// A group of more corners is drawn whole, so that pairing its segments
// never needs much memory (12 bytes a corner while it runs).
constexpr size_t kMostCornersPaired = size_t{1} << 22;
// Parts per thread in a pass: enough to even out the threads, few enough
// that each thread draws runs of neighbouring groups.
constexpr size_t kPartsPerThread = 16;
// Up to this many threads, each draws one part: the faces of a zone of
// rows, so that the image's lines are mostly written by one core. Lines
// written by several cores cost more than two threads' uneven shares;
// more threads need the even shares.
constexpr unsigned kMostThreadsByZones = 2;

struct FaceRun {
  const FaceNumbers* faces;  // the group's face numbers
  size_t begin, end;                 // a range of them
  size_t firstOutline;
  size_t firstPoint = 0;
};

// Groups in a row drawn in one colour: runs [firstRun, endRun).
struct Pass {
  uint32_t color;
  size_t firstRun, endRun;
};

// The runs of a pass, cut into about `parts` parts of whole runs of as many
// faces; emitFace(f, sink) maps face f and hands it to the sink.
template <typename EmitFace>
class RunParts final : public OutlineParts {
 public:
  RunParts(const FaceRun* runs, size_t count, size_t faces, size_t parts, const EmitFace& emitFace)
      : runs_(runs), emitFace_(emitFace) {
    const size_t target = std::max<size_t>(1, (faces + parts - 1) / parts);
    size_t inPart = 0;
    for (size_t r = 0; r < count; ++r) {
      inPart += runs[r].end - runs[r].begin;
      if (inPart >= target || r + 1 == count) {
        ends_.push_back(r + 1);
        inPart = 0;
      }
    }
  }
  size_t Count() const override { return ends_.size(); }
  void Emit(size_t part, Sink& sink) const override {
    for (size_t r = part == 0 ? 0 : ends_[part - 1]; r < ends_[part]; ++r) {
      for (size_t i = runs_[r].begin; i < runs_[r].end; ++i) emitFace_((*runs_[r].faces)[i], sink);
    }
  }

 private:
  const FaceRun* runs_;
  const EmitFace& emitFace_;
  std::vector<size_t> ends_;  // one past each part's last run
};

// Bits [first, first + n) of words, n <= 64.
uint64_t BitsAt(const uint64_t* words, size_t first, size_t n) {
  const size_t word = first / 64;
  const size_t shift = first % 64;
  uint64_t bits = words[word] >> shift;
  if (shift + n > 64) bits |= words[word + 1] << (64 - shift);
  return n == 64 ? bits : bits & ((uint64_t{1} << n) - 1);
}

}  // namespace

// Two faces of a group that share an edge name the same two values at its
// ends, so its segment is found twice: drawn whole once, and only its first
// pixel the other time, which the whole one leaves out when it runs the
// other way. Values are the group's own, so both lie in one colour pass.
void OBJFile::FindRepeatedSegments(unsigned threads) const {
  if (repeatedLayout_ == valueLayout_) return;
  repeatedSegments_.resize_uninitialized((cornerValue_.size() + 63) / 64);
  std::fill(repeatedSegments_.begin(), repeatedSegments_.end(), 0);
  std::atomic<bool> foreign{false};  // a corner naming another group's value
  ForEachPart(groups_.size(), threads, [&](size_t gi) {
    const OBJGroup& g = *groups_[gi];
    if (g.CornerCount() > kMostCornersPaired) return;
    const uint32_t firstValue = g.valueBegin_;
    const uint32_t values = g.valueEnd_ - firstValue;
    // The segments by their lesser value (counting sort), each with its
    // greater value and its corner.
    std::vector<uint32_t> bucket(size_t{values} + 1, 0);
    const auto eachSegment = [&](auto take) {
      for (const uint32_t f : g.faces_) {
        const uint32_t first = faces_[f].uvBegin;
        const uint32_t end = faces_[f + 1].uvBegin;
        for (uint32_t c = first; c < end; ++c) {
          const uint32_t a = cornerValue_[c] - firstValue;
          const uint32_t b = cornerValue_[c + 1 == end ? first : c + 1] - firstValue;
          if (a >= values || b >= values) {
            foreign.store(true, std::memory_order_relaxed);
            return false;
          }
          if (a != b) take(std::min(a, b), std::max(a, b), c);
        }
      }
      return true;
    };
    if (!eachSegment([&](uint32_t lesser, uint32_t, uint32_t) { ++bucket[lesser + 1]; })) return;
    for (uint32_t v = 0; v < values; ++v) bucket[v + 1] += bucket[v];
    std::vector<std::pair<uint32_t, uint32_t>> segments(bucket[values]);
    std::vector<uint32_t> next(bucket.begin(), bucket.end() - 1);
    eachSegment([&](uint32_t lesser, uint32_t greater, uint32_t c) { segments[next[lesser]++] = {greater, c}; });
    for (uint32_t v = 0; v < values; ++v) {
      const auto begin = segments.begin() + bucket[v];
      const auto end = segments.begin() + bucket[v + 1];
      std::sort(begin, end);
      for (auto s = begin; s != end; ++s) {
        if (s == begin || s[-1].first != s->first) continue;
        std::atomic_ref<uint64_t>(repeatedSegments_[s->second / 64])
            .fetch_or(uint64_t{1} << (s->second % 64), std::memory_order_relaxed);
      }
    }
  });
  // Not the layout this relies on: every segment is drawn whole.
  if (foreign.load()) std::fill(repeatedSegments_.begin(), repeatedSegments_.end(), 0);
  repeatedLayout_ = valueLayout_;
}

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
  const CornerPixels map(view);

  if (canvas.DrawsInAnyOrder()) {
    std::vector<Pass> passes;
    size_t run = 0;
    for (size_t p = 0; p < pens.size(); ++p) {
      const size_t end = p + 1 < pens.size() ? pens[p + 1].FirstOutline : outlines;
      const size_t first = run;
      while (run < runs.size() && runs[run].firstOutline < end) ++run;
      if (!passes.empty() && passes.back().color == pens[p].Color) {
        passes.back().endRun = run;
      } else {
        passes.push_back({pens[p].Color, first, run});
      }
    }
    if (passes.size() <= kMaxPasses) {
      const std::lock_guard<std::mutex> hold(repeatedLock_);
      FindRepeatedSegments(threads);
      const uint64_t* repeated = repeatedSegments_.data();
      const auto emitFace = [&](uint32_t f, OutlineParts::Sink& sink) {
        const uint32_t first = faces_[f].uvBegin;
        const size_t n = faces_[f + 1].uvBegin - first;
        constexpr size_t kOnStack = 64;  // faces are small; a large one gets room on the heap
        int stack[2 * kOnStack];
        std::vector<int> heap;
        int* xy = stack;
        if (n > kOnStack) {
          heap.resize(2 * n);
          xy = heap.data();
        }
        const uint32_t* corner = cornerValue_.data() + first;
        for (size_t k = 0; k < n; ++k) {
          const OBJVertex& v = values_[corner[k]];
          xy[2 * k] = map.X(v.U);
          xy[2 * k + 1] = map.Y(v.V);
        }
        sink.Outline(xy, n, n <= 64 && n > 0 ? BitsAt(repeated, first, n) : 0);
      };
      const uint32_t pen = canvas.PenColor();
      const bool byZones = threads <= kMostThreadsByZones;
      std::vector<FaceRun> zoned;
      std::vector<std::pair<int, size_t>> rows;  // a run's first row, the run
      for (const Pass& pass : passes) {
        size_t faces = 0;
        for (size_t r = pass.firstRun; r < pass.endRun; ++r) faces += runs[r].end - runs[r].begin;
        const FaceRun* passRuns = runs.data() + pass.firstRun;
        const size_t count = pass.endRun - pass.firstRun;
        if (byZones) {
          // The runs by the row of their first corner: runs of a group lie
          // near each other, so the parts become zones of rows.
          rows.clear();
          for (size_t r = pass.firstRun; r < pass.endRun; ++r) {
            const uint32_t f = (*runs[r].faces)[runs[r].begin];
            const bool none = faces_[f + 1].uvBegin == faces_[f].uvBegin;
            rows.push_back({none ? 0 : map.Y(values_[cornerValue_[faces_[f].uvBegin]].V), r});
          }
          std::sort(rows.begin(), rows.end());
          zoned.clear();
          for (const auto& [row, r] : rows) zoned.push_back(runs[r]);
          passRuns = zoned.data();
        }
        canvas.SetPenColor(pass.color);
        canvas.ClosedPolylinesInAnyOrder(
            RunParts(passRuns, count, faces, byZones ? threads : size_t{threads} * kPartsPerThread, emitFace), threads);
      }
      canvas.SetPenColor(pen);
      // The pen ends where drawing one face after the other leaves it.
      for (size_t r = runs.size(); r-- > 0;) {
        for (size_t i = runs[r].end; i-- > runs[r].begin;) {
          const uint32_t f = (*runs[r].faces)[i];
          if (faces_[f + 1].uvBegin == faces_[f].uvBegin) continue;
          const OBJVertex& v = values_[cornerValue_[faces_[f].uvBegin]];
          canvas.MoveTo(map.X(v.U), map.Y(v.V));
          return;
        }
      }
      return;
    }
  }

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

  // Written whole at once: where they grow, committed in large pages where
  // the system can.
  const std::lock_guard<std::mutex> hold(batchLock_);
  FlatArray<uint32_t>& starts = batchStarts_;
  FlatArray<int>& xy = batchXY_;
  FlatArray<int>& yRange = batchYRange_;
  starts.resize_uninitialized(outlines + 1, true);
  xy.resize_uninitialized(2 * points, true);
  yRange.resize_uninitialized(2 * outlines, true);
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
