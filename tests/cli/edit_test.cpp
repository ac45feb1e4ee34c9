// Each edit operation's effect on the saved `vt` lines, selection and order.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include "document/objfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace {

using UV = std::pair<double, double>;

// The expected `vt` lines, formatted by the C library itself.
std::vector<std::string> Vt(const std::vector<UV>& corners) {
  std::vector<std::string> lines;
  for (const auto& [u, v] : corners) {
    char text[128];
    std::snprintf(text, sizeof text, "vt %f %f", u, v);
    lines.emplace_back(text);
  }
  return lines;
}

// kThreePieces' corners in `vt` line order: a's three, then Bee's three.
const std::vector<UV> kStart = {{0.25, 0.125}, {0.5, 0.125}, {0.5, 0.375},
                                {0.5, 0.5},    {0.75, 0.5},  {0.75, 0.75}};
const std::vector<UV> kWholeFlip = {{0.75, 0.125}, {0.5, 0.125},  {0.5, 0.375},
                                    {0.5, 0.5},    {0.25, 0.5},   {0.25, 0.75}};
const std::vector<UV> kExpanded = {{0, 0},     {0.5, 0}, {0.5, 0.4},
                                   {0.5, 0.6}, {1, 0.6}, {1, 1}};
const std::vector<UV> kTiled = {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0.5, 0}, {1, 0}, {1, 0.5}};

struct EditCase {
  std::vector<std::string> operations;
  std::vector<UV> expected;
};

// Runs the tool on in: the operations, then the words after them.
CliResult RunOperations(const std::string& in, const std::vector<std::string>& operations,
                        const std::vector<std::string>& after) {
  std::vector<std::string> args{in};
  args.insert(args.end(), operations.begin(), operations.end());
  args.insert(args.end(), after.begin(), after.end());
  return RunCli(args);
}

std::vector<std::string> SavedVtLines(const std::vector<std::string>& operations) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const std::string out = dir.Path("out.obj");
  const CliResult r = RunOperations(in, operations, {"-o", out});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadFile(in), kThreePieces) << "the input must not change when -o names another file";
  return VtLines(ReadFile(out));
}

void RunTable(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.operations) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(SavedVtLines(c.operations), Vt(c.expected));
  }
}

TEST(CliEdit, WholeMapOperations) {
  RunTable({
      {{}, kStart},
      // About the whole map's U centre 0.5.
      {{"--flip"}, kWholeFlip},
      // About the whole map's V centre 0.4375.
      {{"--invert"},
       {{0.25, 0.75}, {0.5, 0.75}, {0.5, 0.5}, {0.5, 0.375}, {0.75, 0.375}, {0.75, 0.125}}},
      // About the whole map's centre (0.5, 0.4375), clockwise.
      {{"--rotate-right"},
       {{0.1875, 0.6875}, {0.1875, 0.4375}, {0.4375, 0.4375},
        {0.5625, 0.4375}, {0.5625, 0.1875}, {0.8125, 0.1875}}},
      {{"--rotate-left"},
       {{0.8125, 0.1875}, {0.8125, 0.4375}, {0.5625, 0.4375},
        {0.4375, 0.4375}, {0.4375, 0.6875}, {0.1875, 0.6875}}},
      // About U, V = 0, 0.
      {{"--shrink"},
       {{0.125, 0.0625}, {0.25, 0.0625}, {0.25, 0.1875},
        {0.25, 0.25},    {0.375, 0.25},  {0.375, 0.375}}},
      {{"--double"}, {{0.5, 0.25}, {1, 0.25}, {1, 0.75}, {1, 1}, {1.5, 1}, {1.5, 1.5}}},
      {{"--expand"}, kExpanded},
      // Three groups: a 2 x 2 grid of half cells; c keeps its cell empty.
      {{"--tile"}, kTiled},
      {{"--set-bounds", "0,0,1,2"},
       {{0, 0}, {0.5, 0}, {0.5, 0.8}, {0.5, 1.2}, {1, 1.2}, {1, 2}}},
      // A number too small for a double is read as 0, as the tool's edits read it.
      {{"--set-bounds", "1e-400,-1e-999,1,2"},
       {{0, 0}, {0.5, 0}, {0.5, 0.8}, {0.5, 1.2}, {1, 1.2}, {1, 2}}},
  });
}

TEST(CliEdit, SelectedGroupOperationsWorkAboutItsOwnBounds) {
  RunTable({
      {{"--select", "a", "--flip"},
       {{0.5, 0.125}, {0.25, 0.125}, {0.25, 0.375}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      {{"--select", "Bee", "--invert"},
       {{0.25, 0.125}, {0.5, 0.125}, {0.5, 0.375}, {0.5, 0.75}, {0.75, 0.75}, {0.75, 0.5}}},
      {{"--select", "Bee", "--rotate-right"},
       {{0.25, 0.125}, {0.5, 0.125}, {0.5, 0.375}, {0.5, 0.75}, {0.5, 0.5}, {0.75, 0.5}}},
      {{"--select", "a", "--rotate-left"},
       {{0.5, 0.125}, {0.5, 0.375}, {0.25, 0.375}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      {{"--select", "a", "--shrink"},
       {{0.125, 0.0625}, {0.25, 0.0625}, {0.25, 0.1875}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      {{"--select", "a", "--double"},
       {{0.5, 0.25}, {1, 0.25}, {1, 0.75}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      // A box whose right lies left of its left mirrors the piece.
      {{"--select", "a", "--set-bounds", "0.5,0.5,0,0"},
       {{0.5, 0.5}, {0, 0.5}, {0, 0}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      // Negative values are taken as the option's argument; '+' is allowed.
      {{"--select", "a", "--set-bounds", "-0.5,+0,0,1e0"},
       {{-0.5, 0}, {0, 0}, {0, 1}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      // Tile and Expand act on the whole map whatever is selected.
      {{"--select", "a", "--expand"}, kExpanded},
      {{"--select", "Bee", "--tile"}, kTiled},
  });
}

TEST(CliEdit, SelectionByNameIgnoresCaseAndEmptyMeansWholeMap) {
  RunTable({
      {{"--select", "A", "--flip"},
       {{0.5, 0.125}, {0.25, 0.125}, {0.25, 0.375}, {0.5, 0.5}, {0.75, 0.5}, {0.75, 0.75}}},
      {{"--select", "bEE", "--rotate-right"},
       {{0.25, 0.125}, {0.5, 0.125}, {0.5, 0.375}, {0.5, 0.75}, {0.5, 0.5}, {0.75, 0.5}}},
      {{"--select", "", "--flip"}, kWholeFlip},
      {{"--select", "a", "--select", "", "--flip"}, kWholeFlip},
  });
}

TEST(CliEdit, SelectingANameNoGroupHasExitsOneBeforeAnythingRuns) {
  // A typing error must not turn into an edit of the whole map.
  for (const std::vector<std::string>& operations : {
           std::vector<std::string>{"--select", "nosuch", "--flip"},
           {"--info", "--flip", "--select", "a", "--select", "Be", "--flip"},
       }) {
    const TempDir dir;
    const std::string in = dir.Write("in.obj", kThreePieces);
    const std::string out = dir.Path("out.obj");
    const CliResult r = RunOperations(in, operations, {"-o", out});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "--select: no group is named '" + operations[operations.size() - 2] + "'\n");
    EXPECT_EQ(r.Out, "") << "no operation runs, --info included";
    EXPECT_FALSE(FileExists(out));
  }
}

// Line 9 holds a U that overflows a double; only group "far" names it.
constexpr std::string_view kOverflowing =
    "v 0 0 0\n"
    "vt 0.25 0.25\n"
    "vt 0.5 0.25\n"
    "vt 0.5 0.5\n"
    "g a\n"
    "f 1/1 1/2 1/3\n"
    "g far\n"
    "vt 0.75 0.75\n"
    "vt 1e999 0.75\n"
    "f 1/4 1/5 1/1\n";

TEST(CliEdit, AnEditThatWouldNotBeFiniteIsRefusedWithExitFiveAndNothingAfterIt) {
  const std::string overflowReason =
      "the result would not be finite (line 9 holds a texture coordinate out of the double range)";
  struct Case {
    std::vector<std::string> operations;
    std::string refused;  // the option named on stderr
    std::string reason;
  };
  const Case cases[] = {
      {{"--flip"}, "--flip", overflowReason},
      {{"--invert"}, "--invert", overflowReason},
      {{"--rotate-right"}, "--rotate-right", overflowReason},
      {{"--rotate-left"}, "--rotate-left", overflowReason},
      {{"--shrink"}, "--shrink", overflowReason},
      {{"--double"}, "--double", overflowReason},
      {{"--expand"}, "--expand", overflowReason},
      {{"--set-bounds", "0,0,1,1"}, "--set-bounds", overflowReason},
      {{"--select", "far", "--flip"}, "--flip", overflowReason},
      // Tile moves every group or none, and "a" is finite.
      {{"--select", "a", "--tile"}, "--tile", overflowReason},
      // Finite values whose edit would overflow: no line to name.
      {{"--select", "a", "--set-bounds", "0,0,1e307,1", "--double", "--double", "--double", "--double", "--double"},
       "--double",
       "the result would not be finite"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.operations) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    const TempDir dir;
    const std::string in = dir.Write("in.obj", kOverflowing);
    const std::string out = dir.Path("out.obj");
    const std::string target = dir.Write("target.obj", kThreePieces);
    const CliResult r = RunOperations(in, c.operations, {"--info", "--infuse", target, "-o", out});
    EXPECT_EQ(r.Status, 5);
    EXPECT_EQ(r.Err, in + ":9: texture coordinate is out of the double range\n" + c.refused +
                         " was refused: " + c.reason + "\n");
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(ReadFile(target), kThreePieces);
  }
  // An edit of a group that holds only finite values goes ahead.
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kOverflowing);
  const std::string out = dir.Path("out.obj");
  const CliResult r = RunCli({in, "--select", "a", "--flip", "-o", out});
  EXPECT_EQ(r.Status, 0) << r.Err;
  OBJFile back;
  ASSERT_TRUE(back.Load(out));
  EXPECT_EQ(back.FindGroup("a")->Face(0).UV(0).U, 0.5);
  EXPECT_EQ(back.FindGroup("far")->Face(0).UV(2).U, 0.25);
}

TEST(CliEdit, GroupWithoutCornersIsLeftAsItWas) {
  RunTable({
      {{"--select", "c", "--flip"}, kStart},
      {{"--select", "c", "--invert"}, kStart},
      {{"--select", "c", "--rotate-right"}, kStart},
      {{"--select", "c", "--rotate-left"}, kStart},
      {{"--select", "c", "--shrink"}, kStart},
      {{"--select", "c", "--set-bounds", "0,0,1,1"}, kStart},
  });
}

TEST(CliEdit, OperationsRunLeftToRight) {
  RunTable({
      // Expanding last always ends at 0..1; shrinking last ends at 0..0.5.
      {{"--shrink", "--expand"}, kExpanded},
      {{"--expand", "--shrink"},
       {{0, 0}, {0.25, 0}, {0.25, 0.2}, {0.25, 0.3}, {0.5, 0.3}, {0.5, 0.5}}},
      // Flipping a twice undoes it; flipping the map and then a alone does not.
      {{"--select", "a", "--flip", "--flip"}, kStart},
      {{"--flip", "--select", "a", "--flip"},
       {{0.5, 0.125}, {0.75, 0.125}, {0.75, 0.375}, {0.5, 0.5}, {0.25, 0.5}, {0.25, 0.75}}},
  });
}

TEST(CliEdit, OutputOntoTheInputRewritesItWithOneHeaderPair) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);

  CliResult r = RunCli({in, "--flip", "-o", in});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> lines = SplitLines(ReadFile(in));
  ASSERT_EQ(lines.size(), kThreePiecesLineCount + 2u);
  EXPECT_EQ(lines[0], kHeaderFirstLine);
  EXPECT_EQ(lines[1], "#Check " + std::string(kProjectWebAddress) + " for latest updates.");
  const std::vector<std::string> original = SplitLines(kThreePieces);
  for (size_t i = 0; i < original.size(); ++i) {
    if (original[i].rfind("vt ", 0) != 0) {
      EXPECT_EQ(lines[i + 2], original[i]) << "line " << i;
    }
  }
  EXPECT_EQ(VtLines(ReadFile(in)), Vt(kWholeFlip));

  // Reading its own output again: the flip is undone and no second header is added.
  r = RunCli({in, "--flip", "-o", in});
  ASSERT_EQ(r.Status, 0) << r.Err;
  lines = SplitLines(ReadFile(in));
  EXPECT_EQ(lines.size(), kThreePiecesLineCount + 2u);
  EXPECT_EQ(lines[0], kHeaderFirstLine);
  EXPECT_NE(lines[2], kHeaderFirstLine);
  EXPECT_EQ(VtLines(ReadFile(in)), Vt(kStart));
}

TEST(CliEdit, OutputDashWritesTheSavedBytesToStandardOutput) {
  const TempDir dir;
  // A large model is written by pieces on several threads.
  std::string large = "v 0 0 0\nv 1 0 0\nv 1 1 0\ng big\n";
  for (int i = 0; i < (1 << 19); ++i) {
    large += "vt 0.25 0.125\nvt 0.5 0.125\nvt 0.5 0.375\nf 1/";
    large += std::to_string(3 * i + 1) + " 2/" + std::to_string(3 * i + 2) + " 3/" + std::to_string(3 * i + 3) + "\n";
  }
  ASSERT_GT(large.size(), size_t{16} << 20);
  const std::pair<const char*, std::string_view> models[] = {{"small", kThreePieces}, {"large", large}};
  for (const auto& [what, model] : models) {
    SCOPED_TRACE(what);
    const std::string in = dir.Write("in.obj", model);
    const CliResult saved = RunCli({in, "--flip", "-o", dir.Path("out.obj")});
    ASSERT_EQ(saved.Status, 0) << saved.Err;
    // Run in the folder, where a file named "-" would show.
    const std::string inFolder = "cd '" + dir.Path("") + "'";
    CliResult r = RunCliAfter(inFolder, {in, "--flip", "-o", "-"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(r.Out == ReadFile(dir.Path("out.obj"))) << "standard output differs from the saved file";
    EXPECT_FALSE(FileExists(dir.Path("-")));
    EXPECT_TRUE(ReadFile(in) == model);
    // A file of that name is written as a path that says so.
    r = RunCliAfter(inFolder, {in, "--flip", "-o", "./-"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(ReadFile(dir.Path("-")) == ReadFile(dir.Path("out.obj")));
    std::remove(dir.Path("-").c_str());
  }
}

TEST(CliEdit, WithoutOutputNothingIsWritten) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const CliResult r = RunCli({in, "--flip", "--tile"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadFile(in), kThreePieces);
}

}  // namespace
