// skein-renderbench FILE.obj [--repeat N]
// Times the main window's full RenderView at 1000 x 1000 on one thread, on
// two and on every core (best and median wall time, median CPU time), a
// zoom and a pan step, a whole-map flip with its undo and redo, and one
// drag step of a single piece, each against a plain loop that converts
// corners to pixels.
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/objfile.h"
#include "document/parallel.h"
#include "mainwindow/tmform.h"
#include "mainwindow/viewplacement.h"
#include "platform/scriptedprompts.h"
#include "timing.h"

namespace {

using bench::Best;
using bench::Clock;
using bench::Seconds;

// CPU time of every thread of the process so far.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The least any renderer must do: every corner of the group to a pixel.
long long ConvertCorners(const OBJGroup& g, const PixelRect& r) {
  long long sum = 0;
  for (size_t f = 0; f < g.FaceCount(); ++f) {
    const OBJFace face = g.Face(f);
    for (size_t c = 0; c < face.UVCount(); ++c) {
      double x, y;
      face.CornerToPixel(c, r, x, y);
      sum += static_cast<int>(x) + static_cast<int>(y);
    }
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeat = bench::RepeatOption(argc, argv, 1, 5);
  if (repeat == 0) {
    std::fputs("usage: skein-renderbench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];

  // The window writes its file association and recent files at start; keep
  // them away from the user's own.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  ScriptedPrompts prompts;
  TSkeinview window(prompts);
  window.DisplayArea->setFixedSize(1000, 1000);
  window.show();
  QApplication::processEvents();
  window.OpenDialog1.FileName = QString::fromLocal8Bit(path.c_str());
  window.LoadDocument();
  QApplication::processEvents();
  if (!window.Document || window.Document->GroupCount() == 0) {
    std::fprintf(stderr, "skein-renderbench: %s did not open as a document with groups\n", path.c_str());
    return 2;
  }
  OBJFile& doc = *window.Document;
  const PixelRect rect = window.DisplayRect();

  size_t corners = 0;
  for (size_t g = 0; g < doc.GroupCount(); ++g) corners += doc.Group(g).CornerCount();

  long long sink = 0;
  const double plainAll = Best(repeat, [&] {
    for (size_t g = 0; g < doc.GroupCount(); ++g) sink += ConvertCorners(doc.Group(g), rect);
  });
  // The full render on one thread, on two, and on every core, in rounds,
  // so that a busy moment of the machine falls on every count alike. The
  // process's CPU time beside the wall time shows the cost of the threads.
  const unsigned cores = WorkerThreads();
  struct Renders {
    unsigned threads;
    std::vector<double> wall, cpu;
  };
  std::vector<Renders> renders;
  for (unsigned threads : {1u, 2u, cores}) {
    if (threads > cores || (!renders.empty() && renders.back().threads == threads)) continue;
    renders.push_back({threads, {}, {}});
  }
  for (int r = 0; r < repeat; ++r) {
    for (Renders& each : renders) {
      LimitWorkerThreads(each.threads);
      const double cpu0 = ProcessSeconds();
      each.wall.push_back(bench::Time([&] { window.RenderView(); }));
      each.cpu.push_back(ProcessSeconds() - cpu0);
    }
  }
  LimitWorkerThreads(0);
  for (Renders& each : renders) {
    std::sort(each.wall.begin(), each.wall.end());
    std::sort(each.cpu.begin(), each.cpu.end());
  }
  const double render = renders.front().wall.front();
  const double renderAll = renders.back().wall.front();

  // A view step on every core: a wheel notch in and out about the middle,
  // a pixel of pan there and back. Each should cost one render.
  bool in = true;
  const double zoomStep = Best(repeat, [&] {
    window.ZoomView(in ? kZoomStep : 1 / kZoomStep, 500, 500);
    in = !in;
  });
  int panDir = 1;
  const double panStep = Best(repeat, [&] {
    window.PanView(panDir, 0);
    panDir = -panDir;
  });
  window.ResetView1Click();
  // A whole-map flip from the Edit menu, its undo and its redo: the values
  // kept or exchanged, then one render. Each round ends undone, so the
  // history holds one step.
  double flipClick = 1e300, undoClick = 1e300, redoClick = 1e300;
  for (int r = 0; r < repeat; ++r) {
    const auto t0 = Clock::now();
    window.Flip1Click();
    const auto t1 = Clock::now();
    window.Undo1Click();
    const auto t2 = Clock::now();
    window.Redo1Click();
    const auto t3 = Clock::now();
    window.Undo1Click();
    flipClick = std::min(flipClick, Seconds(t1 - t0));
    undoClick = std::min(undoClick, Seconds(t2 - t1));
    redoClick = std::min(redoClick, Seconds(t3 - t2));
  }

  // The piece of median size, dragged by its middle a pixel at a time.
  std::vector<size_t> order(doc.GroupCount());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return doc.Group(a).CornerCount() < doc.Group(b).CornerCount(); });
  OBJGroup& piece = doc.Group(order[order.size() / 2]);
  const double plainPiece = Best(repeat * 20, [&] { sink += ConvertCorners(piece, rect); });

  window.SelectGroup(piece.Name);
  const PixelRect pr = window.GroupRect(piece);
  const int cx = (pr.Left + pr.Right) / 2, cy = (pr.Top + pr.Bottom) / 2;
  window.Image1MouseMove(Qt::NoModifier, cx, cy);
  window.FormMouseDown(Qt::LeftButton, Qt::NoModifier, cx, cy);
  if (!window.Dragging) {
    std::fprintf(stderr, "skein-renderbench: pressing the middle of %s did not start a drag\n", piece.Name.c_str());
    return 2;
  }
  const int steps = 200;
  std::vector<double> stepTimes;
  for (int i = 1; i <= steps; ++i) {
    const int dx = (i % 40) < 20 ? (i % 20) + 1 : 20 - (i % 20);
    const auto t0 = Clock::now();
    window.Image1MouseMove(Qt::NoModifier, cx + dx, cy + dx / 2);
    stepTimes.push_back(Seconds(Clock::now() - t0));
  }
  const bool feedback = window.ShowsDragFeedback();
  window.FormMouseUp(Qt::LeftButton, Qt::NoModifier, cx + 5, cy + 2);
  std::sort(stepTimes.begin(), stepTimes.end());
  const double dragBest = stepTimes.front(), dragMedian = stepTimes[stepTimes.size() / 2];

  std::printf("%s: %zu groups, %zu corners; view %d x %d; best of %d (checksum %lld)\n", path.c_str(),
              doc.GroupCount(), corners, rect.Right - rect.Left, rect.Bottom - rect.Top, repeat, sink & 0xff);
  std::printf("%-34s %10s %10s\n", "step", "ms", "x plain");
  std::printf("%-34s %10.3f %10.2f\n", "plain loop, every corner", plainAll * 1e3, 1.0);
  for (const Renders& each : renders) {
    char label[64];
    std::snprintf(label, sizeof label, "RenderView (full), %u thread%s", each.threads, each.threads == 1 ? "" : "s");
    const double best = each.wall.front();
    const double median = each.wall[each.wall.size() / 2];
    std::printf("%-34s %10.3f %10.2f   (%.2f x as fast as 1 thread; median %.3f ms, CPU %.3f ms)\n", label,
                best * 1e3, best / plainAll, render / best, median * 1e3, each.cpu[each.cpu.size() / 2] * 1e3);
  }
  std::printf("%-34s %10.3f %10.2f   (%.2f x the full render)\n", "zoom step (wheel notch)", zoomStep * 1e3,
              zoomStep / plainAll, zoomStep / renderAll);
  std::printf("%-34s %10.3f %10.2f   (%.2f x the full render)\n", "pan step (one pixel)", panStep * 1e3,
              panStep / plainAll, panStep / renderAll);
  std::printf("%-34s %10.3f %10.2f   (%.2f x the full render)\n", "Flip1Click (whole map)", flipClick * 1e3,
              flipClick / plainAll, flipClick / renderAll);
  std::printf("%-34s %10.3f %10.2f   (%.2f x Flip1Click)\n", "Undo1Click", undoClick * 1e3, undoClick / plainAll,
              undoClick / flipClick);
  std::printf("%-34s %10.3f %10.2f   (%.2f x Flip1Click)\n", "Redo1Click", redoClick * 1e3, redoClick / plainAll,
              redoClick / flipClick);
  std::printf("piece %s: %zu corners; %d drag steps%s\n", piece.Name.c_str(), piece.CornerCount(), steps,
              feedback ? "" : " (no drag feedback shown!)");
  std::printf("%-34s %10.4f %10.2f\n", "plain loop, the piece's corners", plainPiece * 1e3, plainPiece / plainAll);
  std::printf("%-34s %10.4f %10.4f   (%.1f x the piece's loop)\n", "drag step, best", dragBest * 1e3,
              dragBest / plainAll, dragBest / plainPiece);
  std::printf("%-34s %10.4f %10.4f   (%.1f x the piece's loop)\n", "drag step, median", dragMedian * 1e3,
              dragMedian / plainAll, dragMedian / plainPiece);
  return 0;
}
