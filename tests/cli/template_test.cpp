// --template, --size, --hide and --show: real images written by the real
// binary, read back through the image codecs.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include "platform/imagefile.h"
#include "platform/imagelimits.h"
#include "support/templatepixels.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <Magick++.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// kThreePieces on 32 x 16, x = trunc(32 U), y = trunc(16 - 16 V):
// "a" has its corners at (8, 14), (16, 14), (16, 10); "Bee" at (16, 8),
// (24, 8), (24, 4); "c" has no texture corners and draws nothing.
const std::vector<QPoint> kPiecesA = {{8, 14}, {15, 14}, {16, 14}, {16, 11}, {16, 10}};
// (0.5, 0.5) gives x = 32 * 0.5 = 16 and y = 16 - 16 * 0.5 = 8. Besides the three corners, the
// list has a pixel next to a corner on the horizontal and on the vertical edge. The outlines of a
// and Bee share no pixel at this size, so each can be checked for its own colour.
const std::vector<QPoint> kPiecesBee = {{16, 8}, {23, 8}, {24, 8}, {24, 5}, {24, 4}};
// Beside the outlines and inside them.
const std::vector<QPoint> kBlank = {{7, 14}, {17, 14}, {14, 13}, {25, 8}, {22, 7}, {0, 0}, {31, 15}};

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and a fresh in.obj, and files written by one test cannot affect another.
class CliTemplate : public ::testing::Test {
 protected:
  // The tool must work without any display.
  void SetUp() override {
    // QT_QPA_PLATFORM goes too: a value such as offscreen, set by whoever runs the tests, could
    // otherwise hide that the tool needs a display. This has to happen before the first RunCli
    // call of the test.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    in_ = dir_.Write("in.obj", kThreePieces);
  }

  // Decoding through the program's own reader lets PNG, TIFF and BMP files be compared by pixel,
  // independent of how the encoder packed them.
  QImage Read(const std::string& path) const {
    return ImageFile().LoadFromFile(QString::fromStdString(path));
  }

  const TempDir dir_;
  std::string in_;
};

// A QRgb holds alpha in its top byte, so the pixel must match in opacity as well as in colour. The
// points must lie inside the image, since QImage::pixel has no usable answer outside it. EXPECT
// rather than ASSERT lets one run list every wrong point.
void ExpectColour(const QImage& image, const std::vector<QPoint>& points, QRgb colour) {
  for (const QPoint p : points)
    EXPECT_EQ(image.pixel(p), colour) << "at " << p.x() << ", " << p.y();
}

TEST_F(CliTemplate, WritesTheWireframeAtTheGivenSize) {
  struct Case {
    std::vector<std::string> operations;  // before --template
    QRgb a, bee;                          // kWhitePixel: left out
  };
  // A later --select replaces the earlier one: after Bee and then a, only a is red. An empty name
  // ends the selection, so both pieces are black again. Hiding wins over selecting, and --show
  // takes back a single --hide. Names match without regard to case.
  const std::vector<Case> cases = {
      {{}, kBlackPixel, kBlackPixel},
      {{"--select", "bee"}, kBlackPixel, kRedPixel},
      {{"--select", "Bee", "--select", "a"}, kRedPixel, kBlackPixel},
      {{"--select", "Bee", "--select", ""}, kBlackPixel, kBlackPixel},
      {{"--hide", "a"}, kWhitePixel, kBlackPixel},
      {{"--hide", "BEE", "--select", "Bee"}, kBlackPixel, kWhitePixel},
      {{"--hide", "a", "--hide", "Bee", "--show", "A"}, kBlackPixel, kWhitePixel},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.operations) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    const std::string out = dir_.Path("t.png");
    std::vector<std::string> args{in_};
    args.insert(args.end(), c.operations.begin(), c.operations.end());
    // --size comes after --template here and still sets the size of that image, so it holds for
    // the run and not from its place in the sequence, unlike the drawing options.
    args.insert(args.end(), {"--template", out, "--size", "32x16"});
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const QImage image = Read(out);
    // Must be an ASSERT: with a smaller image the pixel reads below would fall outside it.
    ASSERT_EQ(image.size(), QSize(32, 16));
    ExpectColour(image, kPiecesA, c.a);
    ExpectColour(image, kPiecesBee, c.bee);
    // (14, 13) lies inside a and (22, 7) inside Bee, so this also shows that faces are not filled
    // unless --fill asks for it.
    ExpectColour(image, kBlank, kWhitePixel);
    EXPECT_EQ(ReadFile(in_), kThreePieces);
  }
}

TEST_F(CliTemplate, DefaultSizeIs500By500) {
  const std::string out = dir_.Path("t.png");
  const CliResult r = RunCli({in_, "--template", out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const QImage image = Read(out);
  ASSERT_EQ(image.size(), QSize(500, 500));
  // U = 0.25, V = 0.125: x = 125, y = trunc(437.5) = 437.
  EXPECT_EQ(image.pixel(125, 437), kBlackPixel);
  // This corner is the lowest and leftmost point of a, so the pixels to its left and below it must
  // stay white. Rounding 437.5 up to 438 instead of cutting it off would fail here.
  EXPECT_EQ(image.pixel(124, 437), kWhitePixel);
  EXPECT_EQ(image.pixel(125, 438), kWhitePixel);
}

TEST_F(CliTemplate, SidesUpToTheReadersLimitAreAccepted) {
  const std::string out = dir_.Path("wide.png");
  const CliResult r = RunCli({in_, "--template", out, "--size", "16384x1"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Reading the image back matters as much as the exit status: a side that the writer takes but
  // the reader refuses would fail here. The height of 1 keeps the image small while the width is
  // at the limit.
  EXPECT_EQ(Read(out).size(), QSize(16384, 1));
}

TEST_F(CliTemplate, EmptyTemplateNameIsAUsageError) {
  const CliResult r = RunCli({in_, "--template", ""});
  EXPECT_EQ(r.Status, 1);
  // An empty name is valid for --select, where it ends the selection, but not here. The message is
  // searched for within the output, so other text may surround it.
  EXPECT_NE(r.Err.find("option '--template' needs a file name"), std::string::npos) << r.Err;
}

TEST_F(CliTemplate, EachTemplateShowsTheDocumentAtThatPointOfTheSequence) {
  const std::string before = dir_.Path("before.tif");
  const std::string after = dir_.Path("after.bmp");
  const std::string saved = dir_.Path("out.obj");
  // The selection has to end before --flip, because a flip with a selection mirrors just that
  // piece about its own centre. With a still selected the axis would be U = 0.375, and a's corners
  // would land at x = 16, 8, 8 instead of 24, 16, 16.
  const CliResult r = RunCli({in_, "--select", "a", "--template", before, "--select", "", "--flip",
                              "--hide", "bee", "--template", after, "--size", "32x16", "-o", saved});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const QImage first = Read(before);
  ExpectColour(first, kPiecesA, kRedPixel);
  ExpectColour(first, kPiecesBee, kBlackPixel);
  // The whole map mirrored about U = 0.5: a's corners now at x = 24, 16, 16.
  const QImage second = Read(after);
  ExpectColour(second, {{24, 14}, {16, 14}, {16, 10}}, kBlackPixel);
  ExpectColour(second, {{8, 14}}, kWhitePixel);
  // (16, 8) is the pixel that tells: Bee's corner at U = 0.5 stays there under the flip and would
  // be black if Bee were drawn. Its other two corners have moved to (8, 8) and (8, 4).
  ExpectColour(second, kPiecesBee, kWhitePixel);
  // Hiding changes nothing in the saved model, and the hidden group was edited too.
  EXPECT_EQ(VtLines(ReadFile(saved)).front(), "vt 0.750000 0.125000");
  EXPECT_EQ(VtLines(ReadFile(saved))[3], "vt 0.500000 0.500000");
}

TEST_F(CliTemplate, UnknownGroupForHideOrShowExitsOneBeforeAnythingRuns) {
  const std::string target = dir_.Write("target.obj", kThreePieces);
  for (const char* option : {"--hide", "--show"}) {
    SCOPED_TRACE(option);
    const std::string image = dir_.Path("t.png");
    const std::string out = dir_.Path("out.obj");
    // The unknown name comes after --infuse and --template, which would already have written their
    // files if names were looked up only when their turn came. The untouched target and the absent
    // image show that the lookup comes first.
    const CliResult r = RunCli({in_, "--flip", "--infuse", target, "--template", image, option,
                                "nobody", "-o", out});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, std::string(option) + ": no group is named 'nobody'\n");
    EXPECT_FALSE(FileExists(image));
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(ReadFile(target), kThreePieces);
  }
}

TEST_F(CliTemplate, UnwritableTemplateExitsFourWithTheReason) {
  const std::vector<std::string> paths = {
      dir_.Path("no-such-folder/t.png"),
      in_ + "/t.png",  // through a regular file
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string out = dir_.Path("out.obj");
    const CliResult r = RunCli({in_, "--template", path, "-o", out});
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Err.rfind("Cannot save \"" + path + "\": ", 0), 0u) << r.Err;
    // The prefix and a newline alone would be exactly the length compared with, so anything longer
    // means that a reason stands between them.
    EXPECT_GT(r.Err.size(), ("Cannot save \"" + path + "\": \n").size()) << "no reason given";
    EXPECT_FALSE(FileExists(out)) << "the run stops at the failed template";
  }
}

TEST_F(CliTemplate, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string old = dir_.Write("t.bmp", "old contents\n");
  // A 500 x 500 bitmap is far over a limit of 1024 bytes.
  const CliResult r = RunCliWithFileSizeLimit(2, {in_, "--template", old});
  EXPECT_EQ(r.Signal, 0) << "the tool must not die of the file-size limit";
  EXPECT_EQ(r.Status, 4) << r.Err;
  EXPECT_EQ(r.Err.rfind("Cannot save \"" + old + "\": ", 0), 0u) << r.Err;
  EXPECT_EQ(ReadFile(old), "old contents\n");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
    entries.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before the comparison. A
  // leftover temporary file would show up as a third entry.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"in.obj", "t.bmp"}));
  // Without the limit the same run replaces it.
  ASSERT_EQ(RunCli({in_, "--template", old}).Status, 0);
  EXPECT_EQ(Read(old).size(), QSize(500, 500));
}

TEST_F(CliTemplate, DrawingOptionsWithBadValuesAreUsageErrorsThatTouchNothing) {
  const std::string out = dir_.Path("t.png");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--line-width", "0"}, "option '--line-width' needs a whole number of pixels from 1 to 16, not '0'"},
      {{"--line-width", "17"}, "from 1 to 16, not '17'"},
      {{"--line-width", "2.5"}, "from 1 to 16, not '2.5'"},
      {{"--line-width", ""}, "from 1 to 16, not ''"},
      {{"--fill", "101"}, "option '--fill' needs an opacity in percent, a whole number from 0 to 100, not '101'"},
      {{"--fill", "25%"}, "not '25%'"},
      {{"--fill", "-1"}, "not '-1'"},
      {{"--fill-colours", "group"}, "option '--fill-colours' needs 'piece' or 'single', not 'group'"},
      {{"--line-colour", "FF00"}, "option '--line-colour' needs a colour RRGGBB of six hexadecimal digits"},
      {{"--line-colour", "#FF0000"}, "not '#FF0000'"},
      {{"--selection-colour", "GG0000"}, "option '--selection-colour' needs a colour RRGGBB"},
      {{"--selection-colour"}, "option '--selection-colour' needs an argument"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    // --flip and -o onto the input itself make the last check meaningful: if the run got past its
    // arguments, in.obj would be rewritten.
    std::vector<std::string> args{in_, "--flip", "-o", in_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The single-argument case is --selection-colour without its value and must stay last on the
    // command line; an appended --template would be taken as that value. The other cases do get a
    // template, so that the complaint is about the bad value and not about a missing --template.
    if (c.args.size() == 2) args.insert(args.end(), {"--template", out});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(ReadFile(in_), kThreePieces);
  }
  // An option after the last template would apply to nothing.
  for (const char* option : {"--antialias", "--transparent", "--all-pieces"}) {
    const CliResult r = RunCli({in_, "--template", out, option});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(std::string("option '") + option + "' needs a --template after it to apply to"),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(FileExists(out));
  }
  // --line-width has a template after it and is fine; --fill has none, although one came earlier.
  // The message must name the late option.
  const CliResult late = RunCli({in_, "--line-width", "2", "--template", out, "--fill", "20"});
  EXPECT_EQ(late.Status, 1);
  EXPECT_NE(late.Err.find("option '--fill' needs a --template after it"), std::string::npos) << late.Err;
}

TEST_F(CliTemplate, DrawingOptionsApplyToEveryLaterTemplateOnly) {
  const std::string thin = dir_.Path("thin.png");
  const std::string wide = dir_.Path("wide.png");
  const std::string green = dir_.Path("green.png");
  const CliResult r =
      RunCli({in_, "--select", "a", "--template", thin, "--line-width", "3", "--line-colour", "0000ff",
              "--template", wide, "--selection-colour", "00FF00", "--hide", "bee", "--all-pieces", "--template",
              green, "--size", "32x16"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Nothing given after the first --template may show here: the lines are one pixel wide, so the
  // pixels above and below a's corner at (8, 14) stay white.
  const QImage first = Read(thin);
  ExpectColour(first, kPiecesA, kRedPixel);
  ExpectColour(first, {{8, 13}, {8, 15}}, kWhitePixel);
  const QImage second = Read(wide);
  // Three pixels wide round every one-pixel line; the selection keeps red.
  ExpectColour(second, {{8, 13}, {8, 15}, {7, 14}}, kRedPixel);
  // QRgb is laid out as AARRGGBB, so the option's 0000ff becomes 0xFF0000FF, opaque blue. (20, 7)
  // and (20, 9) lie one pixel either side of Bee's lower edge at y = 8 and are coloured only
  // because of the width of 3.
  ExpectColour(second, {{20, 7}, {20, 9}, {25, 4}, {24, 3}}, 0xFF0000FFu);
  ExpectColour(second, {{12, 4}, {20, 12}, {27, 8}}, kWhitePixel);
  // The hidden group is drawn, being all pieces; the selection green.
  const QImage third = Read(green);
  // (8, 13) and (20, 7) are coloured only by lines wider than one pixel, so the width and line
  // colour set before the second template still hold for the third.
  ExpectColour(third, {{8, 13}}, 0xFF00FF00u);
  ExpectColour(third, {{20, 7}}, 0xFF0000FFu);
}

TEST_F(CliTemplate, TransparentTemplatesHaveAlphaAndFormatsWithoutItAreRefusedFirst) {
  const std::string png = dir_.Path("t.png");
  const CliResult r = RunCli({in_, "--antialias", "--transparent", "--line-width", "2", "--template", png,
                              "--size", "32x16"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The codecs are set up before the first Magick::Image is used. The picture is read with
  // Magick++ directly and exported as RGBA to get at the alpha values.
  EnsureImageCodecs();
  Magick::Image picture;
  picture.read(png);
  ASSERT_EQ(picture.columns(), 32u);
  std::vector<unsigned char> rgba(32 * 16 * 4);
  picture.write(0, 0, 32, 16, "RGBA", Magick::CharPixel, rgba.data());
  // Rows follow one another with four bytes to a pixel, alpha last: (8, 13) is at 4 * (13 * 32 +
  // 8) + 3 = 1699 of the 2048 bytes.
  const auto alpha = [&](int x, int y) { return rgba[4 * static_cast<size_t>(y * 32 + x) + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(20, 12), 0);
  // a's corner (0.25, 0.125) lies at 0.25 * 31, 0.875 * 15 = 7.75, 13.125.
  EXPECT_EQ(alpha(8, 13), 255);
  // A line two pixels wide round y = 13.125 reaches from 12.125 to 14.125, so row 13 is covered in
  // full but row 12 only in part. A value strictly between 0 and 255 shows that antialiasing went
  // into the alpha channel.
  EXPECT_GT(alpha(8, 12), 0);
  EXPECT_LT(alpha(8, 12), 255);

  const std::string infused = dir_.Write("target.obj", kThreePieces);
  const std::string saved = dir_.Path("out.obj");
  const std::string jpeg = dir_.Path("t.jpg");
  // --transparent stands between the two templates and so applies to the JPEG alone. The run is
  // refused although the flip, the infusion and the PNG template come before the JPEG in the
  // sequence.
  const CliResult refused = RunCli({in_, "--flip", "--infuse", infused, "--template", png, "--transparent",
                                    "--template", jpeg, "-o", saved});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err,
            "Cannot save \"" + jpeg + "\": a transparent background needs a PNG, TIFF, TGA, SVG or PDF file.\n");
  EXPECT_FALSE(FileExists(jpeg));
  EXPECT_FALSE(FileExists(saved));
  EXPECT_EQ(ReadFile(infused), kThreePieces) << "checked before any operation runs";
}

TEST_F(CliTemplate, SvgAndPdfAreVectorDrawingsOfTheSameMap) {
  const std::string svg = dir_.Path("t.svg");
  const std::string pdf = dir_.Path("t.PDF");
  // The ending .PDF in capitals must choose the format just as .pdf would.
  const CliResult r = RunCli({in_, "--fill", "25", "--template", svg, "--template", pdf, "--size", "32x16"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  QXmlStreamReader xml(QByteArray::fromStdString(ReadFile(svg)));
  std::vector<QString> paths;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("path"))
      paths.push_back(xml.attributes().value("d").toString());
  }
  // atEnd() is also true once the parser has met an error, so the loop can stop early on malformed
  // XML. Without this check a broken file might pass with the paths read so far.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // One path per face with texture corners: a's and Bee's; c has none.
  EXPECT_EQ(paths, (std::vector<QString>{QStringLiteral("M8 14L16 14L16 10Z"), QStringLiteral("M16 8L24 8L24 4Z")}));
  // Only the signature that opens a PDF file is checked; the drawn coordinates are checked in the
  // SVG.
  EXPECT_EQ(ReadFile(pdf).rfind("%PDF-", 0), 0u);
}

}  // namespace
