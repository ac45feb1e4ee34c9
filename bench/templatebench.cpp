// skein-templatebench FILE.obj [--size N] [--repeat N] [--threads N]
// Times a template of N x N pixels (default 4096) of the model: aliased
// one-pixel lines, the baseline, against antialiased two-pixel lines, faces
// filled at 25 % and both together, each as a ratio to the baseline of the
// same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "document/objfile.h"
#include "document/parallel.h"
#include "platform/templateimage.h"
#include "timing.h"

namespace {

using bench::Best;

}  // namespace

int main(int argc, char** argv) {
  // An even argc means the program name, the file and whole flag-value pairs: "FILE.obj --size
  // 1024" gives 4, while a flag without its value gives 3 and ends here.
  if (argc < 2 || argc % 2 != 0) {
    std::fputs("usage: skein-templatebench FILE.obj [--size N] [--repeat N] [--threads N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];
  int side = 4096;
  int repeat = 3;
  for (int i = 2; i + 1 < argc; i += 2) {
    // atoi yields 0 for text that is no number, which the clamp lifts to 1, so the side stays
    // within 1 to kMaxSide.
    if (std::strcmp(argv[i], "--size") == 0) side = std::clamp(std::atoi(argv[i + 1]), 1, TemplateOptions::kMaxSide);
    else if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--threads") == 0) LimitWorkerThreads(static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1]))));
  }

  OBJFile doc;
  if (!doc.Load(path) || doc.GroupCount() == 0) {
    std::fprintf(stderr, "skein-templatebench: %s did not open as a document with groups\n", path.c_str());
    return 2;
  }
  size_t corners = 0;
  for (size_t g = 0; g < doc.GroupCount(); ++g) corners += doc.Group(g).CornerCount();

  TemplateOptions aliased;
  aliased.Width = aliased.Height = side;
  // Copied only after the size is set, so every variant draws the same square; `both` in turn
  // inherits the antialiasing and line width from `smooth`.
  TemplateOptions smooth = aliased;
  smooth.Antialias = true;
  smooth.LineWidth = 2;
  TemplateOptions filled = aliased;
  filled.Fill = true;
  filled.FillOpacity = 25;
  TemplateOptions both = smooth;
  both.Fill = true;
  both.FillOpacity = 25;

  long long sink = 0;
  const auto render = [&](const TemplateOptions& o) {
    // The timed step covers the drawing, one pixel read and the release of the image. Best has no
    // way to report failure, so a null image ends the process from inside the step.
    return Best(repeat, [&] {
      const QImage image = RenderTemplate(doc, o);
      if (image.isNull()) {
        std::fprintf(stderr, "skein-templatebench: no memory for %d x %d\n", side, side);
        std::exit(2);
      }
      // The middle pixel exists even at side 1, where the index is 0. Summing it into the printed
      // checksum makes the output depend on the drawing.
      sink += image.pixel(side / 2, side / 2);
    });
  };
  const double base = render(aliased);
  const double aa = render(smooth);
  const double fill = render(filled);
  const double smoothFill = render(both);

  std::printf("%s: %zu groups, %zu faces, %zu corners; template %d x %d; best of %d (checksum %lld)\n",
              path.c_str(), doc.GroupCount(), doc.FaceCount(), corners, side, side, repeat, sink & 0xff);
  std::printf("%-34s %10s %10s\n", "template", "ms", "x aliased");
  std::printf("%-34s %10.1f %10.2f\n", "aliased, 1 px", base * 1e3, 1.0);
  // Above 1 is slower than the baseline: 30 ms against 20 ms prints 1.50.
  std::printf("%-34s %10.1f %10.2f\n", "antialiased, 2 px", aa * 1e3, aa / base);
  std::printf("%-34s %10.1f %10.2f\n", "aliased, 1 px, filled at 25 %", fill * 1e3, fill / base);
  std::printf("%-34s %10.1f %10.2f\n", "antialiased, 2 px, filled at 25 %", smoothFill * 1e3, smoothFill / base);
  return 0;
}
