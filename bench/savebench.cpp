// skein-savebench FILE.obj [--repeat N]
//
// What saving costs when pieces that shared `vt` lines were edited apart:
// the store step and the writer (into memory, so the disk's noise stays out)
// after a whole-map flip, which splits nothing, and after moving every n-th
// group, which splits the lines those groups share with their neighbours.
// The flip is also timed on one thread (formatting, then writing) and into
// a synced file, the save with new vt lines on one thread, and the store
// step alone on every core and on one thread. Each row is the best of N runs, with its ratio to saving
// the unedited document in the same run.
#include "document/objfile.h"
#include "document/parallel.h"
#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "skein-savebench: %s\n", what.c_str());
  std::exit(2);
}

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Row {
  double seconds = 0;
  size_t newLines = 0;
};

// toFile: SaveToFile (synced) to that path instead of SaveToString.
Row Measure(const std::string& path, int repeat, const std::function<void(OBJFile&)>& edit,
            const std::string& toFile = {}) {
  OBJFile doc;
  if (!doc.Load(path)) Fail("cannot load " + path);
  edit(doc);
  Row row;
  std::string saved;
  row.seconds = bench::Best(repeat, [&] {
    doc.StoreTexCoords();
    if (toFile.empty()) {
      saved = doc.SaveToString();
    } else if (!doc.SaveToFile(toFile)) {
      Fail("cannot save " + toFile);
    }
  });
  if (!toFile.empty()) {
    saved = doc.SaveToString();
    std::remove(toFile.c_str());
  }
  // The saved file's lines beyond the document's: its new `vt` lines (and a header pair).
  const size_t header = saved.rfind("#The UV map", 0) == 0 ? 2 : 0;
  row.newLines = CountLines(saved) - doc.LineCount() - header;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 3);
  if (repeat == 0) {
    std::fputs("usage: skein-savebench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];

  const Row base = Measure(path, repeat, [](OBJFile&) {});
  std::printf("%s: Store+SaveToString, best of %d\n", path.c_str(), repeat);
  std::printf("%-30s %10s %10s %9s\n", "edit before the save", "seconds", "new vt", "x unedited");
  auto print = [&](const char* name, const Row& row) {
    std::printf("%-30s %10.4f %10zu %9.2f\n", name, row.seconds, row.newLines, row.seconds / base.seconds);
  };
  print("none", base);
  print("whole-map flip (no split)", Measure(path, repeat, [](OBJFile& d) { d.Flip(); }));
  // The same on one thread: formatting and writing one after the other.
  LimitWorkerThreads(1);
  print("  the same on one thread", Measure(path, repeat, [](OBJFile& d) { d.Flip(); }));
  LimitWorkerThreads(0);
  // Into a file beside the model, synced, as the window and the CLI save.
  const std::string file = path + ".savebench.tmp";
  print("  the same into a file", Measure(path, repeat, [](OBJFile& d) { d.Flip(); }, file));
  LimitWorkerThreads(1);
  print("  into a file on one thread", Measure(path, repeat, [](OBJFile& d) { d.Flip(); }, file));
  LimitWorkerThreads(0);
  for (size_t every : {200, 50, 20, 5}) {
    const Row row = Measure(path, repeat, [every](OBJFile& d) {
      for (size_t g = 0; g < d.GroupCount(); g += every) d.Group(g).Move(0.001, 0.0);
    });
    const std::string name = "every " + std::to_string(every) + "th group moved";
    print(name.c_str(), row);
  }
  // New vt lines on one thread, as against by pieces above.
  LimitWorkerThreads(1);
  print("  every 20th, one thread", Measure(path, repeat, [](OBJFile& d) {
          for (size_t g = 0; g < d.GroupCount(); g += 20) d.Group(g).Move(0.001, 0.0);
        }));
  LimitWorkerThreads(0);
  // The store step alone after a flip, on every core and on one thread.
  OBJFile doc;
  if (!doc.Load(path)) Fail("cannot load " + path);
  doc.StoreTexCoords();
  for (const unsigned threads : {WorkerThreads(), 1u}) {
    const double seconds = bench::Best(repeat, [&] { doc.Flip(); }, [&] { doc.StoreTexCoords(threads); });
    const std::string name = "store alone, " + std::to_string(threads) + " thread(s)";
    print(name.c_str(), {seconds, 0});
  }
  return 0;
}
