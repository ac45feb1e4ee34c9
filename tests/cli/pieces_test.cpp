// --pieces: the faces cut by groups, objects or islands, seen by --info,
// --select and --infuse; saving changes only `vt` lines whatever the mode.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

namespace {

// No g line, one o line: two islands of object Body (lines 1-14).
constexpr std::string_view kTwoIslands =
    "o Body\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 0.25 0\nvt 0.25 0.25\n"
    "vt 0.5 0.5\nvt 0.75 0.5\nvt 0.75 0.75\n"
    "f 1/1 2/2 3/3\n"
    "f 1/4 3/5 4/6\n";

// The names of the pieces --info lists, and the mode it names.
std::string Summary(const CliResult& r) {
  std::string out;
  const std::string mode = "\"pieces\": \"";
  const size_t at = r.Out.find(mode);
  if (at != std::string::npos) out = r.Out.substr(at + mode.size(), r.Out.find('"', at + mode.size()) - at - mode.size());
  for (size_t p = r.Out.find("\"name\": \""); p != std::string::npos; p = r.Out.find("\"name\": \"", p + 1)) {
    const size_t begin = p + 9;
    out += "|" + r.Out.substr(begin, r.Out.find('"', begin) - begin);
  }
  return out;
}

TEST(CliPieces, EachModeListsItsPieces) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kTwoIslands);
  const std::string grouped = dir.Write("grouped.obj", std::string(kThreePieces));
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  } const cases[] = {
      {{in, "--info"}, "islands|Body 1|Body 2"},
      {{in, "--pieces", "auto", "--info"}, "islands|Body 1|Body 2"},
      {{in, "--pieces", "objects", "--info"}, "objects|Body"},
      {{in, "--pieces", "groups", "--info"}, "groups"},
      {{grouped, "--info"}, "groups|a|Bee|c"},
      {{grouped, "--pieces", "islands", "--info"}, "islands|a 1|Bee 1"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (size_t i = 1; i < c.args.size(); ++i) shown += " " + c.args[i];
    SCOPED_TRACE(shown);
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Summary(r), c.summary) << r.Out;
  }
}

TEST(CliPieces, SelectingAnIslandEditsItAloneAndSavesOnlyVtLines) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kTwoIslands);
  const std::string out = dir.Path("out.obj");
  // Names are found without regard to case, as group names are.
  const CliResult r = RunCli({in, "--select", "body 2", "--flip", "-o", out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> saved = SplitLines(ReadFile(out));
  const std::vector<std::string> read = SplitLines(kTwoIslands);
  ASSERT_EQ(saved.size(), read.size() + 2) << "two header lines and the lines as read";
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i].rfind("vt ", 0) != 0) {
      EXPECT_EQ(saved[i + 2], read[i]);
    }
  }
  // Body 2 is mirrored about its own centre (U 0.625); Body 1 stays.
  EXPECT_EQ(VtLines(ReadFile(out)),
            (std::vector<std::string>{"vt 0.000000 0.000000", "vt 0.250000 0.000000", "vt 0.250000 0.250000",
                                      "vt 0.750000 0.500000", "vt 0.500000 0.500000", "vt 0.500000 0.750000"}));
}

TEST(CliPieces, ObjectAndIslandNamesAreSelectedLikeGroupNames) {
  // No g line, two o lines: by objects unless asked otherwise.
  constexpr std::string_view kTwoObjects =
      "o Left\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 0.25 0\nvt 0.25 0.25\nf 1/1 2/2 3/3\n"
      "o Right\nvt 0.5 0.5\nvt 0.75 0.5\nvt 0.75 0.75\nf 1/4 2/5 3/6\n";
  const std::vector<std::string> rightFlipped = {"vt 0.000000 0.000000", "vt 0.250000 0.000000",
                                                 "vt 0.250000 0.250000", "vt 0.750000 0.500000",
                                                 "vt 0.500000 0.500000", "vt 0.500000 0.750000"};
  struct Case {
    std::vector<std::string> args;
    int status;
  } const cases[] = {
      {{"--select", "right", "--flip"}, 0},
      {{"--pieces", "islands", "--select", "RIGHT 1", "--flip"}, 0},
      // By islands the object's own name is no piece.
      {{"--pieces", "islands", "--select", "Right", "--flip"}, 1},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string in = dir.Write("in.obj", kTwoObjects);
    const std::string out = dir.Path("out.obj");
    std::vector<std::string> args = {in};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.Status, c.status) << r.Err;
    if (c.status == 0) {
      EXPECT_EQ(VtLines(ReadFile(out)), rightFlipped);
    }
  }
}

TEST(CliPieces, TheInfusionReadsItsTargetAsTheSourceWasRead) {
  const TempDir dir;
  // The source, by islands: its faces are its two islands' faces.
  const std::string source = dir.Write("source.obj", kTwoIslands);
  // The target has the same faces under a g line, and one face without
  // texture corners the source lacks: by islands that face is in no piece.
  const std::string targetText = std::string(kTwoIslands.substr(7)) + "g extra\nf 2 3 4\n";
  const std::string target = dir.Write("target.obj", targetText);
  const CliResult r = RunCli({source, "--select", "Body 1", "--double", "--infuse", target});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(VtLines(ReadFile(target)),
            (std::vector<std::string>{"vt 0.000000 0.000000", "vt 0.500000 0.000000", "vt 0.500000 0.500000",
                                      "vt 0.500000 0.500000", "vt 0.750000 0.500000", "vt 0.750000 0.750000"}));
  // By groups the same target's faces outside every group do not count and
  // its face of "extra" has no partner.
  const std::string again = dir.Write("again.obj", targetText);
  const CliResult groups = RunCli({source, "--pieces", "groups", "--infuse", again});
  EXPECT_EQ(groups.Status, 3) << groups.Err;
  EXPECT_EQ(ReadFile(again), targetText);
}

}  // namespace
