// Templates drawn by their options: pixels of small fixtures worked out by
// hand, read back from real files through the codecs where alpha matters.
#include "platform/templateimage.h"

#include "document/objfile.h"
#include "document/parallel.h"
#include "platform/canvas.h"
#include "platform/imagefile.h"
#include "platform/imagelimits.h"
#include "platform/templatevector.h"
#include "support/templatepixels.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// On 16 x 16: "frame" is the whole unit square; "tri" a triangle with its
// corners on pixels (4, 12), (12, 12), (4, 4), its long side on y = x; "beyond" lies right of the
// square, U 1.5 .. 2; "apart" a short line at row 8, hidden by the tests
// that need it.
constexpr std::string_view kFixture =
    "v 0 0 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vt 0.25 0.25\nvt 0.75 0.25\nvt 0.25 0.75\n"
    "vt 1.5 0.5\nvt 2 0.5\nvt 2 0.75\n"
    "vt 0.5 0.5\nvt 0.625 0.5\n"
    "g frame\nf 1/1 1/2 1/3 1/4\n"
    "g tri\nf 1/5 1/6 1/7\n"
    "g beyond\nf 1/8 1/9 1/10\n"
    "g apart\nf 1/11 1/12\n";

constexpr int kSide = 16;

class TemplateOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc_.LoadFromBytes(kFixture));
    ASSERT_EQ(doc_.GroupCount(), 4u);
    options_.Width = kSide;
    options_.Height = kSide;
  }
  OBJGroup& Group(const char* name) { return *doc_.FindGroup(name); }
  QImage Render() const { return RenderTemplate(doc_, options_); }
  QString PathOf(const QString& name) const { return dir_.filePath(name); }
  // The PDF's page as poppler draws it at dpi dots per inch; skips the test
  // where pdftoppm is not installed.
  static void DrawPdf(const QString& pdf, int dpi, QImage& page) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed (scripts/install-deps lists it)";
    const QString base = pdf + QStringLiteral("-page");
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), pdf, base});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    page = QImage(base + QStringLiteral(".png"));
  }

  OBJFile doc_;
  TemplateOptions options_;
  QTemporaryDir dir_;
};

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(const QImage& image, QRgb colour) {
  PixelSet out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) out.insert({x, y});
  return out;
}

PixelSet Box(int x0, int y0, int x1, int y1) {  // inclusive
  PixelSet out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

PixelSet Border(int x0, int y0, int x1, int y1) {
  PixelSet out;
  for (const PixelSet& side : {Box(x0, y0, x1, y0), Box(x0, y1, x1, y1), Box(x0, y0, x0, y1), Box(x1, y0, x1, y1)})
    out.insert(side.begin(), side.end());
  return out;
}

// The first frame of a file as RGBA bytes, as the codec reads it: alpha kept.
struct Rgba {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Bytes;
  unsigned char Alpha(int x, int y) const { return Bytes[4 * (static_cast<size_t>(y) * Width + x) + 3]; }
  QRgb Colour(int x, int y) const {
    const unsigned char* p = &Bytes[4 * (static_cast<size_t>(y) * Width + x)];
    return qRgba(p[0], p[1], p[2], p[3]);
  }
};

Rgba ReadWithAlpha(const QString& path) {
  EnsureImageCodecs();
  Magick::Image picture;
  picture.read(QFile::encodeName(path).toStdString());
  Rgba out;
  out.Width = static_cast<int>(picture.columns());
  out.Height = static_cast<int>(picture.rows());
  out.Bytes.resize(4 * static_cast<size_t>(out.Width) * out.Height);
  picture.write(0, 0, picture.columns(), picture.rows(), "RGBA", Magick::CharPixel, out.Bytes.data());
  return out;
}

TEST_F(TemplateOptionsTest, APieceOnTheBorderOfTheUnitSquareIsDrawnWhole) {
  Group("tri").Visible = false;
  Group("apart").Visible = false;
  const QImage image = Render();
  // U = 1 and V = 0 land on column and row 15; the piece beyond U = 1 stays
  // outside instead of being pressed onto the border.
  EXPECT_EQ(PixelsOf(image, kBlackPixel), Border(0, 0, 15, 15));
  // The view keeps its own mapping: there U = 1 is x = 16, outside.
  QImage view(kSide, kSide, QImage::Format_RGB32);
  view.fill(kWhitePixel);
  Canvas canvas(view);
  doc_.Draw(canvas, {0, 0, kSide, kSide});
  PixelSet inView = Box(0, 0, 15, 0);
  inView.merge(Box(0, 0, 0, 15));
  EXPECT_EQ(PixelsOf(view, kBlackPixel), inView) << "only the edges at V = 1 and U = 0 are inside the view";
}

TEST_F(TemplateOptionsTest, WideAliasedLinesCoverExactlyTheirSquares) {
  Group("frame").Visible = false;
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  // The triangle's one-pixel outline: its two legs and the diagonal.
  PixelSet thin = Render().isNull() ? PixelSet{} : PixelsOf(Render(), kBlackPixel);
  ASSERT_TRUE(thin.count({4, 12}) && thin.count({12, 12}) && thin.count({4, 4}) && thin.count({8, 8}));
  struct Case {
    int width, before, after;
  };
  for (const Case c : {Case{2, 0, 1}, Case{3, 1, 1}, Case{4, 1, 2}, Case{16, 7, 8}}) {
    SCOPED_TRACE(c.width);
    options_.LineWidth = c.width;
    PixelSet expected;
    for (const auto& [x, y] : thin) {
      for (const auto& p : Box(x - c.before, y - c.before, x + c.after, y + c.after))
        if (p.first >= 0 && p.first < kSide && p.second >= 0 && p.second < kSide) expected.insert(p);
    }
    const QImage image = Render();
    EXPECT_EQ(PixelsOf(image, kBlackPixel), expected);
    EXPECT_EQ(PixelsOf(image, kBlackPixel).size() + PixelsOf(image, kWhitePixel).size(), size_t{kSide * kSide});
  }
  // Width 3 by hand along the bottom leg, row 12 from column 4 to 12.
  options_.LineWidth = 3;
  const PixelSet wide = PixelsOf(Render(), kBlackPixel);
  for (int x = 3; x <= 13; ++x)
    for (int y = 11; y <= 13; ++y) EXPECT_TRUE(wide.count({x, y})) << x << ", " << y;
  EXPECT_FALSE(wide.count({14, 12}));
  EXPECT_FALSE(wide.count({8, 14}));
}

TEST_F(TemplateOptionsTest, TransparentBackgroundHasRealAlphaInPngTiffAndTga) {
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  Group("tri").Selected = true;
  options_.Background = TemplateBackground::Transparent;
  const QImage image = Render();
  ASSERT_EQ(image.format(), QImage::Format_ARGB32);
  const PixelSet black = PixelsOf(image, kBlackPixel);
  const PixelSet red = PixelsOf(image, kRedPixel);
  ASSERT_EQ(black, Border(0, 0, 15, 15));
  ASSERT_FALSE(red.empty());
  for (const char* name : {"t.png", "t.tif", "t.tga"}) {
    SCOPED_TRACE(name);
    SaveTemplate(doc_, options_, PathOf(name));
    const Rgba saved = ReadWithAlpha(PathOf(name));
    ASSERT_EQ(saved.Width, kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const bool line = black.count({x, y}) || red.count({x, y});
        ASSERT_EQ(saved.Alpha(x, y), line ? 255 : 0) << x << ", " << y;
        if (line) {
          ASSERT_EQ(saved.Colour(x, y), red.count({x, y}) ? kRedPixel : kBlackPixel);
        }
      }
    }
  }
}

TEST_F(TemplateOptionsTest, TransparentBackgroundIsRefusedWhereTheFormatHasNoAlpha) {
  options_.Background = TemplateBackground::Transparent;
  for (const char* name : {"t.jpg", "t.BMP", "t.gif", "t.pcx", "t.pattern"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(name);
    const QString expected =
        QStringLiteral("Cannot save \"%1\": a transparent background needs a PNG, TIFF, TGA, SVG or PDF file.")
            .arg(path);
    EXPECT_EQ(TemplateRefusal(options_, path), expected);
    try {
      SaveTemplate(doc_, options_, path);
      ADD_FAILURE() << "saved";
    } catch (const ImageFileError& error) {
      EXPECT_EQ(QString::fromStdString(error.what()), expected);
    }
    EXPECT_FALSE(QFile::exists(path));
  }
  for (const char* name : {"t.png", "t.TIFF", "t.tga", "t.svg", "t.pdf"})
    EXPECT_EQ(TemplateRefusal(options_, PathOf(name)), QString()) << name;
  options_.Background = TemplateBackground::White;
  EXPECT_EQ(TemplateRefusal(options_, PathOf("t.jpg")), QString());
}

TEST_F(TemplateOptionsTest, FillCoversTheTrianglesInteriorAtTheGivenAlpha) {
  Group("frame").Visible = false;
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  options_.Background = TemplateBackground::Transparent;
  options_.Fill = true;
  options_.LineColour = 0x2040A0;
  // Pixel centres inside the triangle (4, 12), (12, 12), (4, 4): below the
  // diagonal y = x, right of x = 4 and above y = 12, not on the lines.
  PixelSet interior;
  for (int y = 5; y < 12; ++y)
    for (int x = 5; x < y; ++x) interior.insert({x, y});
  for (const int opacity : {0, 25, 60, 100}) {
    SCOPED_TRACE(opacity);
    options_.FillOpacity = opacity;
    const QImage image = Render();
    const int alpha = (opacity * 255 + 50) / 100;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const QRgb p = image.pixel(x, y);
        if (interior.count({x, y})) {
          EXPECT_EQ(qAlpha(p), alpha) << x << ", " << y;
          if (alpha > 0) {
            EXPECT_EQ(p & 0xFFFFFF, 0x2040A0u) << x << ", " << y;
          }
        } else {
          EXPECT_TRUE(qAlpha(p) == 0 || p == 0xFF2040A0u) << x << ", " << y << ": " << std::hex << p;
        }
      }
    }
  }
  // On white at 25 %: a quarter of the way from white to the colour.
  options_.Background = TemplateBackground::White;
  options_.FillOpacity = 25;
  const QRgb mixed = Render().pixel(6, 10);
  EXPECT_EQ(qRed(mixed), (0x20 * 64 + 255 * 191 + 127) / 255);
  EXPECT_EQ(qBlue(mixed), (0xA0 * 64 + 255 * 191 + 127) / 255);
}

TEST_F(TemplateOptionsTest, PerPieceColoursFollowThePaletteByTheGroupsPlace) {
  // Two triangles apart, as groups 0, 1 and 2; the middle one hidden: the
  // third keeps its own colour.
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(
      "v 0 0 0\nvt 0.125 0.125\nvt 0.375 0.125\nvt 0.125 0.375\nvt 0.625 0.625\nvt 0.875 0.625\nvt 0.625 0.875\n"
      "g one\nf 1/1 1/2 1/3\ng two\nf 1/1 1/2 1/3\ng three\nf 1/4 1/5 1/6\n"));
  doc.FindGroup("two")->Visible = false;
  options_.Width = options_.Height = 32;
  options_.Fill = true;
  options_.FillOpacity = 100;
  options_.FillColours = TemplateFillColours::PerPiece;
  const QImage image = RenderTemplate(doc, options_);
  EXPECT_EQ(image.pixel(6, 26) & 0xFFFFFF, kPiecePalette[0]);
  EXPECT_EQ(image.pixel(22, 10) & 0xFFFFFF, kPiecePalette[2]);
  EXPECT_EQ(PieceColour(12), kPiecePalette[0]);
  EXPECT_EQ(PieceColour(13), kPiecePalette[1]);
  // All pieces: the hidden one is drawn too, over the first.
  options_.AllPieces = true;
  EXPECT_EQ(RenderTemplate(doc, options_).pixel(6, 26) & 0xFFFFFF, kPiecePalette[1]);
  // The palette's twelve colours are distinct.
  EXPECT_EQ(std::set<uint32_t>(kPiecePalette.begin(), kPiecePalette.end()).size(), kPiecePalette.size());
}

TEST_F(TemplateOptionsTest, PiecesColoursAndTheSelection) {
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  Group("tri").Selected = true;
  options_.LineColour = 0x112233;
  options_.SelectionColour = 0x00C000;
  const QImage coloured = Render();
  EXPECT_EQ(coloured.pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(coloured.pixel(8, 12), 0xFF00C000u);
  options_.HighlightSelection = false;
  const QImage alike = Render();
  EXPECT_EQ(alike.pixel(8, 12), 0xFF112233u);
  EXPECT_TRUE(PixelsOf(alike, 0xFF00C000u).empty());
  // Hidden pieces are left out unless all are asked for.
  EXPECT_EQ(alike.pixel(8, 8), 0xFF112233u);  // the diagonal
  EXPECT_EQ(alike.pixel(9, 8), kWhitePixel);
  options_.AllPieces = true;
  EXPECT_EQ(Render().pixel(9, 8), 0xFF112233u) << "the hidden line at row 8";
}

TEST_F(TemplateOptionsTest, AntialiasedLinesAreOpaqueOnTheLineAndFadeBeside) {
  Group("tri").Visible = false;
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  options_.Background = TemplateBackground::Transparent;
  options_.Antialias = true;
  options_.LineWidth = 2;
  const QImage image = Render();
  // The frame's lines lie on the first and last columns and rows, whole.
  for (int i = 0; i < kSide; ++i) {
    for (const QPoint p : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)}) {
      EXPECT_EQ(image.pixel(p), kBlackPixel) << p.x() << ", " << p.y();
    }
  }
  // Half covered one pixel in, nothing in the middle.
  EXPECT_EQ(qAlpha(image.pixel(8, 1)), 128);
  EXPECT_EQ(qAlpha(image.pixel(1, 8)), 128);
  EXPECT_EQ(qAlpha(image.pixel(8, 2)), 0);
  EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);
  // A diagonal has partly covered pixels beside it.
  Group("tri").Visible = true;
  options_.LineWidth = 1;
  const QImage diagonal = Render();
  int partial = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) partial += qAlpha(diagonal.pixel(x, y)) > 0 && qAlpha(diagonal.pixel(x, y)) < 255;
  EXPECT_GT(partial, 8);
}

TEST_F(TemplateOptionsTest, APartIsTheSameAsTheCropOfTheWhole) {
  Group("tri").Selected = true;
  TemplateOptions plain = options_;
  TemplateOptions wide = options_;
  wide.LineWidth = 3;
  wide.Fill = true;
  wide.FillColours = TemplateFillColours::PerPiece;
  TemplateOptions smooth = wide;
  smooth.Antialias = true;
  smooth.Background = TemplateBackground::Transparent;
  for (const TemplateOptions& o : {plain, wide, smooth}) {
    const QImage whole = RenderTemplate(doc_, o);
    for (const QRect part : {QRect(0, 0, 6, 6), QRect(5, 3, 9, 12), QRect(10, 10, 20, 20)}) {
      const QImage piece = RenderTemplatePart(doc_, o, part);
      const QRect inside = part.intersected(whole.rect());
      ASSERT_EQ(piece.size(), inside.size());
      EXPECT_EQ(piece, whole.copy(inside)) << part.x() << ", " << part.y();
    }
  }
}

TEST_F(TemplateOptionsTest, OptionsOutOfRangeGiveNoPictureAndAReason) {
  for (auto change : std::vector<void (*)(TemplateOptions&)>{
           [](TemplateOptions& o) { o.Width = 16385; },
           [](TemplateOptions& o) { o.Height = 0; },
           [](TemplateOptions& o) { o.LineWidth = 17; },
           [](TemplateOptions& o) { o.LineWidth = 0; },
           [](TemplateOptions& o) { o.FillOpacity = 101; },
           [](TemplateOptions& o) { o.LineColour = 0x1000000; },
       }) {
    TemplateOptions o = options_;
    change(o);
    EXPECT_TRUE(RenderTemplate(doc_, o).isNull());
    EXPECT_FALSE(TemplateRefusal(o, PathOf("t.png")).isEmpty());
  }
}

// The SVG's paths, by piece: the stroke colour of their group and their d.
struct SvgPath {
  QString stroke;
  QString fill;
  QString d;
};

std::vector<SvgPath> ParseSvg(const QByteArray& text, QSize& size) {
  QXmlStreamReader xml(text);
  std::vector<SvgPath> paths;
  QString stroke;
  QString fill;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("svg")) {
      size = QSize(a.value("width").toInt(), a.value("height").toInt());
      EXPECT_EQ(a.value("viewBox"), QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    } else if (xml.name() == QLatin1String("g")) {
      stroke = a.value("stroke").toString();
      fill = a.value("fill").toString();
    } else if (xml.name() == QLatin1String("path")) {
      paths.push_back({stroke, fill, a.value("d").toString()});
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return paths;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(TemplateOptionsTest, SvgHasOnePathPerFaceInUnitSquareCoordinatesScaledToTheSize) {
  Group("apart").Visible = false;
  Group("frame").Selected = true;
  options_.Width = 200;
  options_.Height = 100;
  options_.Fill = true;
  options_.FillOpacity = 25;
  options_.FillColours = TemplateFillColours::PerPiece;
  const QString path = PathOf("t.SVG");
  SaveTemplate(doc_, options_, path);
  QSize size;
  const std::vector<SvgPath> paths = ParseSvg(ReadAll(path), size);
  EXPECT_EQ(size, QSize(200, 100));
  ASSERT_EQ(paths.size(), 3u);
  // The selection last, so that its lines lie on top.
  EXPECT_EQ(paths[0].d, QStringLiteral("M50 75L150 75L50 25Z"));
  EXPECT_EQ(paths[0].stroke, QStringLiteral("#000000"));
  EXPECT_EQ(paths[0].fill, QStringLiteral("#FF7F0E"));
  EXPECT_EQ(paths[1].d, QStringLiteral("M300 50L400 50L400 25Z"));
  EXPECT_EQ(paths[2].d, QStringLiteral("M0 100L200 100L200 0L0 0Z"));
  EXPECT_EQ(paths[2].stroke, QStringLiteral("#FF0000"));
  EXPECT_EQ(paths[2].fill, QStringLiteral("#1F77B4"));
  // A transparent one has no background; all pieces brings the hidden one.
  options_.Background = TemplateBackground::Transparent;
  options_.AllPieces = true;
  const std::string text = TemplateSvgText(doc_, options_, {});
  EXPECT_EQ(text.find("<rect"), std::string::npos);
  EXPECT_EQ(ParseSvg(QByteArray::fromStdString(text), size).size(), 4u);
}

TEST_F(TemplateOptionsTest, PdfIsOnePageOfTheSizeThatPopplerDraws) {
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  Group("tri").Selected = true;
  options_.Width = 64;
  options_.Height = 64;
  options_.LineWidth = 4;
  options_.Fill = true;
  options_.FillOpacity = 100;
  options_.FillColours = TemplateFillColours::PerPiece;
  const QString path = PathOf("t.pdf");
  SaveTemplate(doc_, options_, path);
  EXPECT_TRUE(ReadAll(path).startsWith("%PDF-"));
  QImage page;
  ASSERT_NO_FATAL_FAILURE(DrawPdf(path, 72, page));
  if (IsSkipped()) return;
  ASSERT_EQ(page.size(), QSize(64, 64));
  const auto near = [](QRgb a, uint32_t b) {
    return std::abs(qRed(a) - int(b >> 16)) < 24 && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) < 24 &&
           std::abs(qBlue(a) - int(b & 0xFF)) < 24;
  };
  // The frame's lines run on the page's edges, half of their width inside;
  // the triangle (16, 48), (48, 48), (16, 16) is red around its fill.
  EXPECT_TRUE(near(page.pixel(32, 0), 0x000000));
  EXPECT_TRUE(near(page.pixel(0, 32), 0x000000));
  EXPECT_TRUE(near(page.pixel(32, 48), 0xFF0000));
  EXPECT_TRUE(near(page.pixel(22, 40), kPiecePalette[1]));
  EXPECT_TRUE(near(page.pixel(40, 10), kPiecePalette[0])) << "the frame's own fill";
}

// The largest size is a size of every format, the vector ones too: the
// drawing keeps the unit square's coordinates scaled to it.
TEST_F(TemplateOptionsTest, VectorDrawingsTakeTheLargestSize) {
  Group("tri").Visible = false;
  Group("beyond").Visible = false;
  Group("apart").Visible = false;
  options_.Width = options_.Height = TemplateOptions::kMaxSide;
  options_.Fill = true;
  options_.FillOpacity = 100;
  options_.LineColour = 0x0000FF;
  const QString svg = PathOf("big.svg");
  SaveTemplate(doc_, options_, svg);
  QSize size;
  const std::vector<SvgPath> paths = ParseSvg(ReadAll(svg), size);
  EXPECT_EQ(size, QSize(16384, 16384));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].d, QStringLiteral("M0 16384L16384 16384L16384 0L0 0Z"));

  const QString pdf = PathOf("big.pdf");
  SaveTemplate(doc_, options_, pdf);
  EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
  // At one dot per inch the 16384-point page is 228 pixels on a side, blue
  // all over: the frame's fill.
  QImage page;
  ASSERT_NO_FATAL_FAILURE(DrawPdf(pdf, 1, page));
  if (IsSkipped()) return;
  ASSERT_EQ(page.size(), QSize(228, 228));
  EXPECT_EQ(page.pixel(114, 114) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(page.pixel(220, 220) & 0xFFFFFF, 0x0000FFu);
}

// Large templates are drawn in bands of rows on several threads; the bands
// must give the very pixels of one pass.
TEST(TemplateBands, GiveThePixelsOfOnePass) {
  OBJFile doc;
  const std::string model = SKEIN_CORPUS_DIR "/kaisalmen__WWOBJLoader__female02.obj";
  if (!doc.Load(model)) GTEST_SKIP() << "the corpus is not there: " << model;
  ASSERT_GT(doc.GroupCount(), 2u);
  doc.Group(1).Selected = true;
  doc.Group(2).Visible = false;
  TemplateOptions plain;
  plain.Width = 700;
  plain.Height = 1100;
  TemplateOptions wide = plain;
  wide.LineWidth = 4;
  wide.Fill = true;
  wide.FillColours = TemplateFillColours::PerPiece;
  TemplateOptions smooth = wide;
  smooth.Antialias = true;
  smooth.LineWidth = 3;
  smooth.Background = TemplateBackground::Transparent;
  TemplateOptions pictured = plain;
  pictured.Background = TemplateBackground::Image;
  TemplateOptions picturedWide = wide;
  picturedWide.Background = TemplateBackground::Image;
  // A picture whose stretch gives every row its own colours.
  QImage background(37, 53, QImage::Format_RGB32);
  for (int y = 0; y < background.height(); ++y)
    for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb(x * 7, y * 4, (x + y) * 3));
  // Bands of 256 rows, and thinner ones where the rows are few for the
  // threads.
  TemplateOptions small = smooth;
  small.Height = 300;
  TemplateOptions smallPlain = plain;
  smallPlain.Height = 300;
  for (const TemplateOptions& o : {plain, wide, smooth, pictured, picturedWide, small, smallPlain}) {
    LimitWorkerThreads(1);
    const QImage alone = RenderTemplate(doc, o, background);
    ASSERT_FALSE(alone.isNull());
    for (const unsigned threads : {4u, 13u}) {
      LimitWorkerThreads(threads);
      const QImage banded = RenderTemplate(doc, o, background);
      EXPECT_EQ(banded, alone) << "line width " << o.LineWidth << ", height " << o.Height << ", " << threads
                               << " threads";
    }
    LimitWorkerThreads(0);
  }
}

}  // namespace
