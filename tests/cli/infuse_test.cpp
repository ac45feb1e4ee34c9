// --infuse: the target gets the document's current mapping, or stays untouched.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include "document/objfile.h"

#include <gtest/gtest.h>

namespace {

// Compared for equality, newline included, so one extra line on standard error fails the tests
// that expect a refusal. Where SplitLines has taken the newline off, it has to be added back
// before comparing.
constexpr std::string_view kNotSimilar =
    "Could not infuse UV map, these do not seem to be similar OBJ files\n";

// kThreePieces' model as another program wrote it: other group names, the
// groups in the other order, other `vt` lines, CR LF line ends.
constexpr std::string_view kSameModelElsewhere =
    "# same model, other order\r\n"
    "v 0 0 0\r\n"
    "v 1 0 0\r\n"
    "v 1 1 0\r\n"
    "v 2 0 0\r\n"
    "v 3 0 0\r\n"
    "v 3 1 0\r\n"
    "vt 0 0\r\n"
    "vt 0 0\r\n"
    "vt 0 0\r\n"
    "vt 0 0 0.5\r\n"
    "vt 0 0\r\n"
    "vt 0 0\r\n"
    "g second\r\n"
    "f 4/1 5/2 6/3\r\n"
    "g first\r\n"
    "f 1/4 2/5 3/6\r\n";

// A rewritten target begins with these two lines, directly followed by the lines it already had.
// The tests compare the whole file with this text in front, so even a blank line in between would
// fail them.
std::string HeaderPair() {
  return std::string(kHeaderFirstLine) + "\n#Check " + std::string(kProjectWebAddress) +
         " for latest updates.\n";
}

TEST(CliInfuse, TargetIsRewrittenWithTheCurrentMapping) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  const std::string target = dir.Write("target.obj", kSameModelElsewhere);

  // The flip is not saved to the source, yet the target receives it.
  const CliResult r = RunCli({source, "--flip", "--infuse", target});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Only U and V are replaced: the fourth `vt` line keeps its third number, 0.5, now written with
  // six decimals. The other lines keep their text and order, but CR LF becomes LF.
  EXPECT_EQ(ReadFile(target), HeaderPair() +
                                  "# same model, other order\n"
                                  "v 0 0 0\n"
                                  "v 1 0 0\n"
                                  "v 1 1 0\n"
                                  "v 2 0 0\n"
                                  "v 3 0 0\n"
                                  "v 3 1 0\n"
                                  // Bee's flipped corners, then a's.
                                  "vt 0.500000 0.500000\n"
                                  "vt 0.250000 0.500000\n"
                                  "vt 0.250000 0.750000\n"
                                  "vt 0.750000 0.125000 0.500000\n"
                                  "vt 0.500000 0.125000\n"
                                  "vt 0.500000 0.375000\n"
                                  "g second\n"
                                  "f 4/1 5/2 6/3\n"
                                  "g first\n"
                                  "f 1/4 2/5 3/6\n");
  EXPECT_EQ(ReadFile(source), kThreePieces);
}

TEST(CliInfuse, RunGoesOnAfterASuccessfulInfusion) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  const std::string target = dir.Write("target.obj", kSameModelElsewhere);
  const std::string out = dir.Path("out.obj");
  const CliResult r = RunCli({source, "--infuse", target, "--double", "--info", "-o", out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // These are the lowest U and V and then the highest U and V of piece a after doubling; before
  // it, a spans 0.25 to 0.5 in U and 0.125 to 0.375 in V.
  EXPECT_NE(r.Out.find("\"bounds\": [0.5, 0.25, 1, 0.75]"), std::string::npos) << r.Out;
  EXPECT_EQ(VtLines(ReadFile(out)).at(0), "vt 0.500000 0.250000");
  // The target's first `vt` line belongs to Bee's face, hence (0.5, 0.5) and not a's corner as in
  // the output file. Doubled, it would read (1, 1).
  EXPECT_EQ(VtLines(ReadFile(target)).at(0), "vt 0.500000 0.500000") << "infused before --double";
}

TEST(CliInfuse, DissimilarTargetExitsThreeAndStaysByteIdentical) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  const std::string out = dir.Path("out.obj");
  std::string sameNumbersOtherText(kSameModelElsewhere);
  // 1.0 and 1 are the same number, but vertices are matched as written, so this one difference in
  // spelling is enough for a refusal.
  sameNumbersOtherText.replace(sameNumbersOtherText.find("v 1 0 0"), 7, "v 1.0 0 0");
  std::string extraFace(kSameModelElsewhere);
  extraFace += "f 1/1 3/2 2/3\r\n";  // corners in another order: a face the source lacks
  for (const std::string& bytes : {sameNumbersOtherText, extraFace}) {
    const std::string target = dir.Write("target.obj", bytes);
    // The flip stands before the infusion and must not reach the target; --info and -o stand after
    // it and must not run at all. That is why the output stays empty and no file appears.
    const CliResult r = RunCli({source, "--flip", "--infuse", target, "--info", "-o", out});
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Err, kNotSimilar);
    EXPECT_EQ(r.Out, "") << "the run stops at the failed infusion";
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_FALSE(FileExists(out));
  }
}

TEST(CliInfuse, UnreadableTargetExitsTwo) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  const std::string missing = dir.Path("missing.obj");
  CliResult r = RunCli({source, "--infuse", missing});
  EXPECT_EQ(r.Status, 2);
  // rfind with position 0 is a starts-with test. The system's reason follows the path and is left
  // open, as its wording depends on the platform.
  EXPECT_EQ(r.Err.rfind("Error opening file: " + missing, 0), 0u) << r.Err;
  EXPECT_FALSE(FileExists(missing));

  // A UTF-8 byte-order mark is enough to count as binary. A hex escape takes in as many hex digits
  // as follow it, so the text after \xbf must not start with one; `v` ends the escape.
  const std::string binary = dir.Write("binary.obj", "\xef\xbb\xbfv 0 0 0\n");
  r = RunCli({source, "--infuse", binary});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "This appears to be a binary file.\n");
  EXPECT_EQ(ReadFile(binary), "\xef\xbb\xbfv 0 0 0\n");
}

TEST(CliInfuse, TargetProblemsAreReportedUnderItsName) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  // Its face names a vertex that does not exist: reported, and it finds no partner.
  const std::string target = dir.Write("target.obj", "v 0 0 0\ng a\nf 1 2\n");
  const CliResult r = RunCli({source, "--infuse", target});
  EXPECT_EQ(r.Status, 3);
  const std::vector<std::string> lines = SplitLines(r.Err);
  // The first line names the problem in the target and the last one the refusal, so there must be
  // at least two. Further problem lines for the same face may stand between them and are not
  // pinned.
  ASSERT_GE(lines.size(), 2u) << r.Err;
  EXPECT_EQ(lines[0], target + ":3: a corner names a vertex that does not exist");
  EXPECT_EQ(lines.back() + "\n", kNotSimilar);
}

TEST(CliInfuse, FailedRewriteExitsFourAndKeepsTheTarget) {
  const TempDir dir;
  const std::string source = dir.Write("source.obj", kThreePieces);
  std::string bytes(kSameModelElsewhere);
  for (int i = 0; i < 100; ++i) bytes += "# padding to pass the file-size limit\r\n";
  const std::string target = dir.Write("target.obj", bytes);
  // The padding alone comes to more than 3700 bytes, well over the limit of 1024 that the argument
  // 2 stands for, so the rewrite is bound to fail. Passing such a limit raises a signal that ends
  // a process by default; Signal must be 0, because the tool has to report the failure itself.
  const CliResult r = RunCliWithFileSizeLimit(2, {source, "--infuse", target});
  EXPECT_EQ(r.Signal, 0);
  EXPECT_EQ(r.Status, 4) << r.Err;
  EXPECT_EQ(r.Err.rfind("Error writing file: " + target + ": ", 0), 0u) << r.Err;
  EXPECT_EQ(ReadFile(target), bytes);
}

}  // namespace

// With no `vt` lines and no texture corners there is nothing to transfer, yet the faces still
// match and the run succeeds. The target is rewritten all the same and gains just the two header
// lines.
TEST(CliInfuse, ModelsWithoutTextureCornersInfuseAsTheyAre) {
  const TempDir dir;
  const std::string model = "v 0 0 0\ng a\nf 1 1 1\n";
  const std::string source = dir.Write("a.obj", model);
  const std::string target = dir.Write("b.obj", model);
  const CliResult r = RunCli({source, "--infuse", target});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadFile(target), HeaderPair() + model);
}
