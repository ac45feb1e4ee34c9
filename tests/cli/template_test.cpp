// --template, --size, --hide and --show: real images written by the real
// binary, read back through the image codecs.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include "platform/imagefile.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFFu;
constexpr QRgb kBlackPixel = 0xFF000000u;
constexpr QRgb kRedPixel = 0xFFFF0000u;

// kThreePieces on 32 x 16, x = trunc(32 U), y = trunc(16 - 16 V):
// "a" has its corners at (8, 14), (16, 14), (16, 10); "Bee" at (16, 8),
// (24, 8), (24, 4); "c" has no texture corners and draws nothing.
const std::vector<QPoint> kPiecesA = {{8, 14}, {15, 14}, {16, 14}, {16, 11}, {16, 10}};
const std::vector<QPoint> kPiecesBee = {{16, 8}, {23, 8}, {24, 8}, {24, 5}, {24, 4}};
// Beside the outlines and inside them.
const std::vector<QPoint> kBlank = {{7, 14}, {17, 14}, {14, 13}, {25, 8}, {22, 7}, {0, 0}, {31, 15}};

class CliTemplate : public ::testing::Test {
 protected:
  // The tool must work without any display.
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    in_ = dir_.Write("in.obj", kThreePieces);
  }

  QImage Read(const std::string& path) const {
    return ImageFile().LoadFromFile(QString::fromStdString(path));
  }

  const TempDir dir_;
  std::string in_;
};

void ExpectColour(const QImage& image, const std::vector<QPoint>& points, QRgb colour) {
  for (const QPoint p : points)
    EXPECT_EQ(image.pixel(p), colour) << "at " << p.x() << ", " << p.y();
}

TEST_F(CliTemplate, WritesTheWireframeAtTheGivenSize) {
  struct Case {
    std::vector<std::string> operations;  // before --template
    QRgb a, bee;                          // kWhitePixel: left out
  };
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
    args.insert(args.end(), {"--template", out, "--size", "32x16"});
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const QImage image = Read(out);
    ASSERT_EQ(image.size(), QSize(32, 16));
    ExpectColour(image, kPiecesA, c.a);
    ExpectColour(image, kPiecesBee, c.bee);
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
  EXPECT_EQ(image.pixel(124, 437), kWhitePixel);
  EXPECT_EQ(image.pixel(125, 438), kWhitePixel);
}

TEST_F(CliTemplate, SidesUpToTheReadersLimitAreAccepted) {
  const std::string out = dir_.Path("wide.png");
  const CliResult r = RunCli({in_, "--template", out, "--size", "16384x1"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Read(out).size(), QSize(16384, 1));
}

TEST_F(CliTemplate, EmptyTemplateNameIsAUsageError) {
  const CliResult r = RunCli({in_, "--template", ""});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("option '--template' needs a file name"), std::string::npos) << r.Err;
}

TEST_F(CliTemplate, EachTemplateShowsTheDocumentAtThatPointOfTheSequence) {
  const std::string before = dir_.Path("before.tif");
  const std::string after = dir_.Path("after.bmp");
  const std::string saved = dir_.Path("out.obj");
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
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"in.obj", "t.bmp"}));
  // Without the limit the same run replaces it.
  ASSERT_EQ(RunCli({in_, "--template", old}).Status, 0);
  EXPECT_EQ(Read(old).size(), QSize(500, 500));
}

}  // namespace
