// The wireframe drawn on many threads against the same drawing on one: the
// pictures must be identical, pixel for pixel, in copy and in XOR mode.
#include "document/objfile.h"
#include "objgen.h"
#include "platform/canvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

QImage NoiseImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  std::mt19937 random(3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  return image;
}

// How groups are marked: none; a selected group (red) and a hidden one,
// when there are enough groups; every third group selected, so that the
// colour changes more often than a drawing in colour passes takes.
enum class Marks { None, OneSelected, EveryThirdSelected };

void MarkGroups(OBJFile& doc, Marks marks) {
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    doc.Group(g).Selected =
        (marks == Marks::OneSelected && g == 1) || (marks == Marks::EveryThirdSelected && g % 3 == 1);
    doc.Group(g).Visible = !(marks == Marks::OneSelected && g == 2);
  }
}

// Draws doc on one thread and on several, onto white in copy mode and onto
// noise in XOR mode, over rectangles that fit the image and that reach
// beyond it, and expects the same picture every time, also after a line
// from where the drawing left the pen.
void ExpectSamePicturesAsMarked(const OBJFile& doc, const std::string& what) {
  const int w = 420, h = 300;
  const PixelRect rects[] = {{0, 0, w, h}, {-130, 40, w + 90, h - 20}, {50, -700, w - 60, h + 900}};
  for (Canvas::PenMode mode : {Canvas::PenMode::Copy, Canvas::PenMode::Xor}) {
    QImage background = NoiseImage(w, h);
    if (mode == Canvas::PenMode::Copy) background.fill(0xFFFFFFFFu);
    for (const PixelRect& r : rects) {
      QImage expected = background;
      Canvas one(expected);
      one.SetPenMode(mode);
      doc.Draw(one, r, 1);
      one.LineTo(w / 2, h / 2);
      for (unsigned threads : {2u, 5u, 15u}) {
        QImage image = background;
        Canvas canvas(image);
        canvas.SetPenMode(mode);
        canvas.SetPenColor(kRed);
        doc.Draw(canvas, r, threads);
        EXPECT_EQ(canvas.PenColor(), kBlack);
        canvas.LineTo(w / 2, h / 2);
        ASSERT_EQ(image, expected) << what << ", " << threads << " threads, rect " << r.Left << "," << r.Top
                                   << ", " << (mode == Canvas::PenMode::Xor ? "xor" : "copy");
      }
    }
  }
}

void ExpectSamePictures(OBJFile& doc, const std::string& what) {
  const std::pair<Marks, const char*> markings[] = {{Marks::None, "no group marked"},
                                                    {Marks::OneSelected, "one selected"},
                                                    {Marks::EveryThirdSelected, "many selected"}};
  for (const auto& [marks, name] : markings) {
    MarkGroups(doc, marks);
    ExpectSamePicturesAsMarked(doc, what + ", " + name);
  }
}

}  // namespace

TEST(ParallelDraw, CorpusFilesLookTheSameOnAnyNumberOfThreads) {
  const std::filesystem::path dir = SKEIN_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  size_t drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".obj") continue;
    OBJFile doc;
    if (!doc.Load(entry.path().string()) || doc.GroupCount() == 0) continue;
    ExpectSamePictures(doc, entry.path().filename().string());
    ++drawn;
  }
  EXPECT_GT(drawn, 10u);
}

std::string GeneratedModel(size_t bytes, uint64_t seed) {
  ObjGenOptions options;
  options.targetBytes = bytes;
  options.seed = seed;
  std::string text;
  GenerateObj(options, [&](std::string_view chunk) { text.append(chunk); });
  return text;
}

TEST(ParallelDraw, TheGeneratedModelLooksTheSameOnAnyNumberOfThreads) {
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(GeneratedModel(4'000'000, 3)));
  ASSERT_GT(doc.GroupCount(), 30u);
  // Moved partly off the unit square, so that faces cross the edges too.
  doc.Group(0).Move(-0.4, 0.3);
  ExpectSamePictures(doc, "generated model");
}

// Drawing on many threads keeps what it learnt of the faces' shared edges,
// and drawing in order keeps its arrays; a document read anew, of other
// faces or cut into other pieces, must not be drawn by what was kept of the
// old one.
TEST(ParallelDraw, ADocumentReadAnewIsDrawnByItsOwnFaces) {
  OBJFile doc;
  const std::string first = GeneratedModel(1'000'000, 5);
  ASSERT_TRUE(doc.LoadFromBytes(first));
  QImage image(420, 300, QImage::Format_RGB32);
  Canvas canvas(image);
  doc.Draw(canvas, PixelRect{0, 0, 420, 300}, 15);
  canvas.SetPenMode(Canvas::PenMode::Xor);
  doc.Draw(canvas, PixelRect{0, 0, 420, 300}, 15);
  ASSERT_TRUE(doc.LoadFromBytes(GeneratedModel(1'000'000, 6)));
  ExpectSamePictures(doc, "read anew");
  ASSERT_TRUE(doc.LoadFromBytes(first, PieceMode::Islands));
  ExpectSamePictures(doc, "read anew as islands");
}
