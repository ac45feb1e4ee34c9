// skein-infusebench [--repeat N]
// Times the mapping infusion on models built to stress its partner search,
// at sizes doubling from row to row: many faces of the same vertex text, and
// one face of many corners on one very long `v` line. Linear growth shows as
// a ratio near 2 from one size to the next; each time is also given against
// reading the same model, measured in the same run.
#include "document/objfile.h"
#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using bench::Best;

// Infuses a model into a copy of itself; prints one row per size.
void Series(const char* title, int repeat, const std::function<std::string(int)>& model, int rows) {
  std::printf("%s\n%-12s %10s %10s %10s %14s\n", title, "size", "read ms", "infuse ms", "x read", "x previous size");
  double previous = 0;
  for (int row = 0; row < rows; ++row) {
    const std::string text = model(row);
    OBJFile source;
    source.LoadFromBytes(text);
    OBJFile target;
    const double read = Best(repeat, [] {}, [&] { target.LoadFromBytes(text); });
    bool similar = false;
    const double infuse = Best(repeat, [&] { target.LoadFromBytes(text); }, [&] { similar = target.InfuseFrom(source); });
    char size[32];
    std::snprintf(size, sizeof size, "%zu kB", text.size() / 1000);
    std::printf("%-12s %10.2f %10.2f %10.2f ", size, read * 1e3, infuse * 1e3, infuse / read);
    if (row == 0) {
      std::printf("%14s", "");
    } else {
      std::printf("%14.2f", infuse / previous);
    }
    std::printf("%s\n", similar ? "" : "   (not similar!)");
    previous = infuse;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 0, 3);
  if (repeat == 0) {
    std::fputs("usage: skein-infusebench [--repeat N]\n", stderr);
    return 1;
  }

  Series("faces of one vertex text (100 k faces, doubling)", repeat, [](int row) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\ng a\n";
    const size_t faces = size_t{100000} << row;
    for (size_t f = 0; f < faces; ++f) text += (f % 2 == 0) ? "f 1/1 2/1 3/2\n" : "f 1/2 2/2 3/1\n";
    return text;
  }, 4);

  std::printf("\n");
  Series("one face on one long v line (12.5 kB line x 2.5 k corners, both doubling)", repeat, [](int row) {
    const size_t length = size_t{12500} << row;
    const size_t corners = size_t{2500} << row;
    std::string text = "v 1 " + std::string(length, '5') + " 0\nvt 0 0\ng a\nf";
    for (size_t c = 0; c < corners; ++c) text += " 1/1";
    text += "\n";
    return text;
  }, 4);
  return 0;
}
