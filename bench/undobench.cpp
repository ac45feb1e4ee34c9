// skein-undobench FILE.obj [--repeat N]
// Times undo and redo of a whole-map flip against the flip itself, and sets
// what one piece's step keeps and costs against a whole-map step.
#include "document/editcommands.h"
#include "document/objfile.h"
#include "document/uvhistory.h"
#include "timing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using bench::Time;

// A flip of target (null: the whole map) as the window makes it: the values
// kept, the flip, the step recorded.
void FlipStep(UVHistory& history, OBJFile& doc, OBJGroup* target) {
  UVSnapshot before = UVSnapshot::Take(doc, target);
  FlipSelection(doc, target);
  history.Record("Flip Left/Right", std::move(before));
}

struct Figures {
  double flip = 1e300;  // the flip alone, nothing kept
  double step = 1e300;  // kept, flipped, recorded
  double undo = 1e300;
  double redo = 1e300;
  size_t bytes = 0;  // what the step keeps
};

// Best of repeat rounds; each round flips alone and puts the values back,
// then makes the step, undoes and redoes it, and undoes it again so the
// history holds one step at a time and the round ends on the values read.
Figures Measure(OBJFile& doc, OBJGroup* target, int repeat) {
  Figures f;
  UVHistory history;
  for (int r = 0; r < repeat; ++r) {
    // A second flip would not give back the exact doubles; the kept values do.
    UVSnapshot read = UVSnapshot::Take(doc, target);
    f.flip = std::min(f.flip, Time([&] { FlipSelection(doc, target); }));
    read.Exchange(doc);
    f.step = std::min(f.step, Time([&] { FlipStep(history, doc, target); }));
    f.bytes = history.Bytes();
    f.undo = std::min(f.undo, Time([&] { history.Undo(doc); }));
    f.redo = std::min(f.redo, Time([&] { history.Redo(doc); }));
    history.Undo(doc);
    history.Clear();
  }
  return f;
}

// Every corner's bits folded into one number: a round ends where it began.
uint64_t Fingerprint(const OBJFile& doc) {
  uint64_t h = 1469598103934665603ull;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    const OBJGroup& group = doc.Group(g);
    for (size_t f = 0; f < group.FaceCount(); ++f) {
      const OBJFace face = group.Face(f);
      for (size_t c = 0; c < face.UVCount(); ++c) {
        h = (h ^ std::bit_cast<uint64_t>(face.UV(c).U)) * 1099511628211ull;
        h = (h ^ std::bit_cast<uint64_t>(face.UV(c).V)) * 1099511628211ull;
      }
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 5);
  if (repeat == 0) {
    std::fputs("usage: skein-undobench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];
  OBJFile doc;
  if (!doc.Load(path) || doc.GroupCount() == 0) {
    std::fprintf(stderr, "skein-undobench: %s did not open as a document with pieces\n", path.c_str());
    return 2;
  }
  // The piece of median size, as a drag or a command on a selection would take.
  std::vector<size_t> order(doc.GroupCount());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return doc.Group(a).CornerCount() < doc.Group(b).CornerCount(); });
  OBJGroup& piece = doc.Group(order[order.size() / 2]);

  const uint64_t read = Fingerprint(doc);
  const Figures all = Measure(doc, nullptr, repeat);
  const Figures one = Measure(doc, &piece, repeat * 20);
  if (Fingerprint(doc) != read) {
    std::fprintf(stderr, "skein-undobench: undoing did not give back the values read\n");
    return 2;
  }

  std::printf("%s: %zu pieces; best of %d (the piece: %d)\n", path.c_str(), doc.GroupCount(), repeat, repeat * 20);
  std::printf("%-36s %10s %10s %12s\n", "whole map", "ms", "x flip", "kept MB");
  std::printf("%-36s %10.3f %10.2f\n", "Flip (nothing kept)", all.flip * 1e3, 1.0);
  std::printf("%-36s %10.3f %10.2f %12.1f\n", "Flip as a step (kept, recorded)", all.step * 1e3, all.step / all.flip,
              static_cast<double>(all.bytes) / 1048576.0);
  std::printf("%-36s %10.3f %10.2f\n", "Undo", all.undo * 1e3, all.undo / all.flip);
  std::printf("%-36s %10.3f %10.2f\n", "Redo", all.redo * 1e3, all.redo / all.flip);
  std::printf("piece %s: %zu corners\n", piece.Name.c_str(), piece.CornerCount());
  std::printf("%-36s %10s %10s %12s\n", "one piece", "ms", "% whole", "kept bytes");
  std::printf("%-36s %10.4f %10.4f %12zu\n", "Flip as a step", one.step * 1e3, 100 * one.step / all.step, one.bytes);
  std::printf("%-36s %10.4f %10.4f\n", "Undo", one.undo * 1e3, 100 * one.undo / all.undo);
  std::printf("%-36s %10.4f %10.4f\n", "Redo", one.redo * 1e3, 100 * one.redo / all.redo);
  std::printf("%-36s %10s %10.4f\n", "memory of the step", "", 100.0 * static_cast<double>(one.bytes) / static_cast<double>(all.bytes));
  return 0;
}
