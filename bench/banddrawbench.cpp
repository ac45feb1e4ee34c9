// skein-banddrawbench FILE.obj [--repeat N]
// Times drawing the whole document in XOR at 1000 x 1000, the drawing that
// keeps the order of the faces (bands of rows, one thread a band), on two
// threads and on every core: the first draw and the best and median of the
// draws after it, in rounds. Compared with another build of it, run by
// turns.
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/objfile.h"
#include "document/parallel.h"
#include "platform/canvas.h"
#include "timing.h"

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 10);
  if (repeat == 0) {
    std::fputs("usage: skein-banddrawbench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  OBJFile doc;
  if (!doc.Load(argv[1]) || doc.GroupCount() == 0) {
    std::fprintf(stderr, "skein-banddrawbench: %s did not open as a document with groups\n", argv[1]);
    return 2;
  }
  const PixelRect rect{0, 0, 1000, 1000};
  QImage image(rect.Right, rect.Bottom, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  Canvas canvas(image);
  canvas.SetPenMode(Canvas::PenMode::Xor);

  struct Draws {
    unsigned threads;
    double first = 0;
    std::vector<double> after;
  };
  const unsigned cores = WorkerThreads();
  std::vector<Draws> draws;
  for (unsigned threads : {2u, cores}) {
    if (threads <= cores && (draws.empty() || draws.back().threads != threads)) draws.push_back({threads, 0, {}});
  }
  for (Draws& each : draws) each.first = bench::Time([&] { doc.Draw(canvas, rect, each.threads); });
  for (int r = 0; r < repeat; ++r) {
    for (Draws& each : draws) each.after.push_back(bench::Time([&] { doc.Draw(canvas, rect, each.threads); }));
  }

  std::printf("%s: %d draws after the first (pixel %08x)\n", argv[1], repeat, image.pixel(500, 500));
  for (Draws& each : draws) {
    std::sort(each.after.begin(), each.after.end());
    const double best = each.after.front();
    std::printf("XOR draw, %2u threads: best %8.3f ms, median %8.3f ms, first %8.3f ms\n", each.threads, best * 1e3,
                each.after[each.after.size() / 2] * 1e3, each.first * 1e3);
  }
  return 0;
}
