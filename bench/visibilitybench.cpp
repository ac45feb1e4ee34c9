// skein-visibilitybench FILE.obj [--repeat N]
// The Visibility tool with a document's islands: filling its rows, showing
// it, and scrolling from the first row to the last, one page at a time, each
// step painted. Then the same with a file of 50 000 islands.
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/objfile.h"
#include "tools/lpform.h"
#include "timing.h"
#include "tools/toolhost.h"

namespace {

using bench::Best;

// Stands in for the host the form must be given. Its empty overrides do nothing, so the host adds
// no work of its own to the measured times.
class QuietHost final : public ToolHost {
 public:
  void SelectGroup(const std::string&) override {}
  void SetGroupsVisible(int) override {}
  void SetGroupVisible(const std::string&, bool) override {}
  void ApplyPositionTool() override {}
};

// Each face counts back to the three vt lines just before it (-3, -2, -1), so no two faces share
// one and each is an island. The three vertices are common to all.
std::string ManyIslands(int islands) {
  std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int i = 0; i < islands; ++i) {
    out += "vt 0 0\nvt 1 0\nvt 0 1\nf 1/-3 2/-2 3/-1\n";
  }
  return out;
}

void Measure(const char* what, OBJFile& doc, int repeat) {
  std::vector<std::string> names;
  for (size_t g = 0; g < doc.GroupCount(); ++g) names.push_back(doc.Group(g).Name);
  QuietHost host;
  TVisibilityForm form(host);
  int pages = 0;
  // The first function leaves the form hidden and empty, which is the state the second one fills
  // and shows.
  const double open = Best(
      repeat, [&] { form.hide(); form.ClearRows(); },
      [&] {
        form.AddRows(names, true);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::fputs("window not exposed\n", stderr);
        form.list->viewport()->grab();
      });
  QScrollBar* bar = form.list->verticalScrollBar();
  const double scroll = Best(
      repeat, [&] { bar->setValue(0); },
      [&] {
        // Reset on each pass, so the count printed is that of one pass, not a sum over the
        // repeats.
        pages = 0;
        // QScrollBar clamps setValue to its maximum, so the last, shorter step ends the loop: with
        // maximum 95 and page step 10, nine full steps reach 90 and a tenth stops at 95.
        while (bar->value() < bar->maximum()) {
          bar->setValue(bar->value() + bar->pageStep());
          // Painted into an image: the offscreen platform may skip a repaint.
          form.list->viewport()->grab();
          ++pages;
        }
      });
  const double jump = Best(
      repeat, [&] { bar->setValue(0); },
      [&] {
        bar->setValue(bar->maximum());
        form.list->viewport()->grab();
      });
  // Calling back() on an empty vector is undefined, so a document without groups looks for an
  // empty name.
  const double find = Best(
      repeat, [] {}, [&] { form.SelectRow(names.empty() ? std::string() : names.back()); });
  std::printf("%-16s %6zu rows  fill+show %.4f s  scroll %d pages %.4f s (%.5f s a page)  to the end %.4f s"
              "  find last %.6f s\n",
              what, names.size(), open, pages, scroll, pages > 0 ? scroll / pages : 0.0, jump, find);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 3);
  if (repeat == 0) {
    std::fputs("usage: skein-visibilitybench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  // Must come before the QApplication, whose constructor chooses the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  OBJFile doc;
  if (!doc.Load(argv[1], PieceMode::Islands)) {
    std::fprintf(stderr, "skein-visibilitybench: cannot read %s\n", argv[1]);
    return 2;
  }
  Measure("file by islands", doc, repeat);
  OBJFile many;
  many.LoadFromBytes(ManyIslands(50000));
  Measure("50 000 islands", many, repeat);
  return 0;
}
