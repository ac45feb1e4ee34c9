#include "platform/templateimage.h"

#include "document/objfile.h"
#include "platform/canvas.h"
#include "platform/imagefile.h"
#include "support/templatepixels.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Drawn on 16 x 16, every corner lands on an exact pixel:
// "square" spans pixels 4..12 both ways and has a lone corner at its centre;
// "wire" runs along row 2 from column 8 to U = 1, just outside the picture;
// "hidden" runs along row 8 across the whole width;
// "edge" starts half a pixel left of and above the picture, which truncation
// (not flooring) puts on column 0, row 0.
constexpr std::string_view kFixture =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vt 0.25 0.25\n"
    "vt 0.75 0.25\n"
    "vt 0.75 0.75\n"
    "vt 0.25 0.75\n"
    "vt 0.5 0.5\n"
    "vt 0.5 0.875\n"
    "vt 1 0.875\n"
    "vt 0 0.5\n"
    "vt 1 0.5\n"
    "vt -0.03125 1.03125\n"
    "vt 0.25 1.03125\n"
    "g square\n"
    "f 1/1 2/2 3/3 4/4\n"
    "f 1/5\n"
    "g wire\n"
    "f 1/6 2/7\n"
    "g hidden\n"
    "f 1/8 2/9\n"
    "g edge\n"
    "f 1/10 2/11\n";

constexpr int kSide = 16;

struct PixelRun {
  int x0, y0, x1, y1;  // inclusive, one row or one column
};

// The pixels each group covers, worked out by hand from the corners.
std::vector<PixelRun> Covered(std::string_view group) {
  if (group == "square") return {{4, 4, 12, 4}, {4, 12, 12, 12}, {4, 4, 4, 12}, {12, 4, 12, 12}};
  if (group == "wire") return {{8, 2, 15, 2}};
  if (group == "hidden") return {{0, 8, 15, 8}};
  return {{0, 0, 4, 0}};  // edge
}

class TemplateImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc_.LoadFromBytes(kFixture));
    ASSERT_EQ(doc_.GroupCount(), 4u);
    doc_.FindGroup("hidden")->Visible = false;
    doc_.FindGroup("wire")->Selected = true;
  }

  // White, then every visible group in document order, red when selected.
  QImage Expected() const {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(kWhitePixel);
    for (size_t g = 0; g < doc_.GroupCount(); ++g) {
      const OBJGroup& group = doc_.Group(g);
      if (!group.Visible) continue;
      for (const PixelRun& run : Covered(group.Name))
        for (int y = run.y0; y <= run.y1; ++y)
          for (int x = run.x0; x <= run.x1; ++x)
            image.setPixel(x, y, group.Selected ? kRedPixel : kBlackPixel);
    }
    return image;
  }

  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  static TemplateOptions Sized(int w, int h) {
    TemplateOptions o;
    o.Width = w;
    o.Height = h;
    return o;
  }
  QImage Render(int w, int h) const { return RenderTemplate(doc_, Sized(w, h)); }
  void Save(int w, int h, const QString& path) const { SaveTemplate(doc_, Sized(w, h), path); }

  OBJFile doc_;
  QTemporaryDir dir_;
};

void ExpectSamePixels(const QImage& expected, const QImage& actual) {
  ASSERT_EQ(actual.size(), expected.size());
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ImageFileError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no ImageFileError";
  return {};
}

TEST_F(TemplateImageTest, HasTheSizeOfTheDisplayArea) {
  for (const QSize size : {QSize(500, 500), QSize(640, 480), QSize(1, 3)}) {
    const QImage image = Render(size.width(), size.height());
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
  }
  EXPECT_TRUE(Render(0, 500).isNull());
  EXPECT_TRUE(Render(500, -1).isNull());
}

TEST_F(TemplateImageTest, DrawsVisibleGroupsOnlyTheSelectedOneRed) {
  struct Case {
    const char* name;
    const char* selected;  // nullptr: none
    bool hiddenShown;
  };
  const Case cases[] = {
      {"as set up", "wire", false},
      {"nothing selected", nullptr, false},
      {"other group selected, all shown", "square", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t g = 0; g < doc_.GroupCount(); ++g)
      doc_.Group(g).Selected = c.selected != nullptr && doc_.Group(g).Name == c.selected;
    doc_.FindGroup("hidden")->Visible = c.hiddenShown;
    ExpectSamePixels(Expected(), Render(kSide, kSide));
  }
}

TEST_F(TemplateImageTest, FollowsTheRulesOfTheCanvasAtTheCorners) {
  const QImage image = Render(kSide, kSide);
  // The wire runs to U = 1, which lands on the last column, 15; the lone
  // corner draws nothing.
  EXPECT_EQ(image.pixel(15, 2), kRedPixel);
  EXPECT_EQ(image.pixel(7, 2), kWhitePixel);
  EXPECT_EQ(image.pixel(8, 8), kWhitePixel);
  // U = 0.75 gives x = 12 and V = 0.75 gives y = 16 - 12 = 4.
  EXPECT_EQ(image.pixel(12, 4), kBlackPixel);
  EXPECT_EQ(image.pixel(13, 4), kWhitePixel);
  // -0.5 truncates to 0.
  EXPECT_EQ(image.pixel(0, 0), kBlackPixel);
  // The hidden group's row, away from the square.
  EXPECT_EQ(image.pixel(2, 8), kWhitePixel);
}

TEST_F(TemplateImageTest, SavedAsPngReadsBackPixelExact) {
  const QString path = PathOf("template.png");
  Save(kSide, kSide, path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "\x89PNG");
  ExpectSamePixels(Expected(), ImageFile().LoadFromFile(path));
}

TEST_F(TemplateImageTest, UnknownExtensionGivesWindowsBitmap) {
  const QString path = PathOf("template.pattern");
  Save(kSide, kSide, path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(2) == "BM");
  const QString asBmp = PathOf("copy.bmp");
  ASSERT_TRUE(QFile::copy(path, asBmp));
  ExpectSamePixels(Expected(), ImageFile().LoadFromFile(asBmp));
}

TEST_F(TemplateImageTest, FailureThrowsAndLeavesTheOldFile) {
  const QString existing = PathOf("old.png");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old contents");
  }
  // Zero area: nothing to write, and saying so beats an empty file.
  const std::string empty = ErrorOf([&] { Save(0, 10, existing); });
  EXPECT_NE(empty.find(existing.toStdString()), std::string::npos) << empty;
  const QString missingFolder = PathOf("no-such-folder/template.png");
  const std::string unwritable = ErrorOf([&] { Save(kSide, kSide, missingFolder); });
  EXPECT_NE(unwritable.find(missingFolder.toStdString()), std::string::npos) << unwritable;
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old contents"));
}

// With the default options a template is the view's own wireframe, pixel for
// pixel and, written to a file, byte for byte: on real models whose corners
// all lie inside the unit square, so that no line reaches U = 1 or V = 0.
TEST(TemplateDefaults, AreTheViewsWireframeByteForByte) {
  QTemporaryDir dir;
  for (const char* name : {"MennoNij__DrivePy__cars_mustang.obj", "NVIDIAGameWorks__kaolin__meshes_armchair.obj"}) {
    SCOPED_TRACE(name);
    OBJFile doc;
    const std::string model = std::string(SKEIN_CORPUS_DIR "/") + name;
    if (!doc.Load(model)) GTEST_SKIP() << "the corpus is not there: " << model;
    ASSERT_GE(doc.GroupCount(), 3u);
    doc.Group(1).Selected = true;
    doc.Group(2).Visible = false;
    for (const QSize size : {QSize(500, 500), QSize(733, 419)}) {
      TemplateOptions options;
      options.Width = size.width();
      options.Height = size.height();
      // No corner may land on the far column or row, where the two differ.
      for (size_t g = 0; g < doc.GroupCount(); ++g) {
        const OBJGroup& group = doc.Group(g);
        for (size_t f = 0; f < group.FaceCount(); ++f) {
          const OBJFace face = group.Face(f);
          for (size_t i = 0; i < face.UVCount(); ++i) {
            ASSERT_LT(static_cast<int>(size.width() * face.UV(i).U), size.width());
            ASSERT_LT(static_cast<int>(size.height() - size.height() * face.UV(i).V), size.height());
          }
        }
      }
      QImage view(size, QImage::Format_RGB32);
      view.fill(kWhitePixel);
      Canvas canvas(view);
      doc.Draw(canvas, {0, 0, size.width(), size.height()});
      const QImage templ = RenderTemplate(doc, options);
      ASSERT_EQ(templ.format(), QImage::Format_RGB32);
      EXPECT_EQ(templ, view);
      int red = 0;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) red += templ.pixel(x, y) == kRedPixel ? 1 : 0;
      EXPECT_GT(red, 100) << "the selection is drawn red";

      const QString saved = dir.filePath(QStringLiteral("template.bmp"));
      const QString drawn = dir.filePath(QStringLiteral("view.bmp"));
      SaveTemplate(doc, options, saved);
      ImageFile().SaveToFile(drawn, view);
      QFile a(saved);
      QFile b(drawn);
      ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
      EXPECT_TRUE(a.readAll() == b.readAll()) << "the files differ";
    }
  }
}

}  // namespace
