// skein-piecesbench FILE.obj [--repeat N]
// The cost of cutting a file into pieces: a load by islands (and by
// objects) against a load by groups of the same file, in one run, as wall
// time and as the CPU time of all the process's threads (the work done,
// steadier on a busy machine);
// then files that list every group twice, whose load must grow in step with
// the groups.
#include "document/objfile.h"
#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <time.h>

namespace {

using bench::Best;

// One triangle per group and every group named twice: g 0 .. g n-1, then
// the same names again, each time with a face of its own.
std::string GroupsListedTwice(size_t groups) {
  std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t g = 0; g < groups; ++g) {
      out += "g group";
      out += std::to_string(g);
      out += "\nf 1/1 2/2 3/3\n";
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 5);
  if (repeat == 0) {
    std::fputs("usage: skein-piecesbench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];

  struct Row {
    PieceMode mode;
    double seconds = 0;
    double cpu = 0;
    size_t pieces = 0;
  };
  const auto processCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  Row rows[] = {{PieceMode::Groups}, {PieceMode::Islands}, {PieceMode::Objects}};
  // Interleaved, so that a slow moment of the machine touches every mode alike.
  for (int r = 0; r < repeat; ++r) {
    for (Row& row : rows) {
      auto doc = std::make_unique<OBJFile>();
      bool ok = false;
      const double cpu0 = processCpu();
      const double t = Best(1, [&] { ok = static_cast<bool>(doc->Load(path, row.mode)); });
      const double cpu = processCpu() - cpu0;
      if (!ok) {
        std::fprintf(stderr, "skein-piecesbench: cannot read %s\n", path.c_str());
        return 2;
      }
      row.seconds = r == 0 ? t : std::min(row.seconds, t);
      row.cpu = r == 0 ? cpu : std::min(row.cpu, cpu);
      row.pieces = doc->GroupCount();
    }
  }
  std::printf("%s, best of %d\n%-10s %10s %10s %9s %10s %10s\n", path.c_str(), repeat, "mode", "seconds",
              "cpu s", "pieces", "x groups", "x cpu");
  for (const Row& row : rows) {
    std::printf("%-10s %10.4f %10.4f %9zu %10.3f %10.3f\n", std::string(PieceModeName(row.mode)).c_str(),
                row.seconds, row.cpu, row.pieces, row.seconds / rows[0].seconds, row.cpu / rows[0].cpu);
  }

  std::printf("\ngroups listed twice  %10s %14s %12s\n", "seconds", "us per group", "x first row");
  double first = 0;
  for (size_t groups : {20000u, 40000u, 80000u, 160000u}) {
    const std::string bytes = GroupsListedTwice(groups);
    const double t = Best(repeat, [&] {
      OBJFile doc;
      doc.LoadFromBytes(bytes, PieceMode::Groups);
    });
    const double perGroup = t / static_cast<double>(groups);
    if (first == 0) first = perGroup;
    std::printf("%10zu groups    %10.4f %14.3f %12.2f\n", groups, t, perGroup * 1e6, perGroup / first);
  }
  return 0;
}
