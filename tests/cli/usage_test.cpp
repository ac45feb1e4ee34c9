// Arguments: help, version and every kind of usage error.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

namespace {

TEST(CliUsage, HelpGoesToStdoutAndSucceeds) {
  const CliResult r = RunCli({"--help"});
  EXPECT_EQ(r.Status, 0);
  // Searching backwards from position 0 can match at index 0 alone, so a result of 0 means the
  // output starts with exactly this line.
  EXPECT_EQ(r.Out.rfind("Usage: skeinwright-cli INPUT.obj [--pieces MODE] [OPERATION...] [-o OUTPUT.obj]\n", 0), 0u)
      << r.Out;
  // Options that take an argument are listed with the placeholder the help prints, so renaming one
  // there means changing it here. EXPECT lets one run report each missing entry.
  for (const char* option : {"--set-bounds MINU,MINV,MAXU,MAXV", "--template FILE", "--size WxH",
                             "--hide NAME", "--show NAME", "--line-width N", "--antialias", "--transparent",
                             "--fill OPACITY", "--fill-colours piece|single", "--line-colour RRGGBB",
                             "--selection-colour RRGGBB", "--all-pieces", "--pieces MODE"})
    EXPECT_NE(r.Out.find(option), std::string::npos) << option;
  EXPECT_NE(r.Out.find("5 an edit was refused"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err, "");
}

TEST(CliUsage, VersionNamesTheTool) {
  const CliResult r = RunCli({"--version"});
  EXPECT_EQ(r.Status, 0);
  // The whole output is compared, newline included, so a new version number has to be changed here
  // too.
  EXPECT_EQ(r.Out, "skeinwright-cli 1.2\n");
  EXPECT_EQ(r.Err, "");
}

// Each row of the table goes through the same checks: exit status 1, nothing on stdout, message
// and usage on stderr, no output file and an unchanged input. Another usage error of this kind
// needs only a new row.
TEST(CliUsage, BadArgumentsExitOneWithMessageAndUsageAndTouchNothing) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  // The test itself never creates this file, so finding it after a run means the tool wrote it
  // before refusing.
  const std::string out = dir.Path("out.obj");
  struct Case {
    std::vector<std::string> args;
    // A fragment looked for anywhere in stderr, not the full text. The row for a bare --template
    // asks for the option name alone, since a build without image support refuses that option for
    // a reason of its own.
    std::string message;
  };
  // Many rows sit on the edges of parsing. For --set-bounds, "1,2,3,4," has a fifth, empty field,
  // "1,2,3,4 " has a character left after the last number, and 1e999 is too large for a double.
  // For --size, +5x5 and 1e2x5 fail although a lenient number parser would take them, and a zero
  // side fails too. A second -o, --size or --pieces is refused even when both values are equal,
  // and --info clashes with '-o -' in either order.
  const std::vector<Case> cases = {
      {{}, "no input file given"},
      {{"--flip"}, "no input file given"},
      {{""}, "the input file name is empty"},
      {{in, "--bogus"}, "unknown option '--bogus'"},
      {{in, "-x"}, "unknown option '-x'"},
      {{in, "--flip=1"}, "unknown option '--flip=1'"},
      {{in, in}, "more than one input file given"},
      {{in, "--select"}, "option '--select' needs an argument"},
      {{in, "--infuse"}, "option '--infuse' needs an argument"},
      {{in, "--infuse", ""}, "option '--infuse' needs a file name"},
      {{in, "-o"}, "option '-o' needs an argument"},
      {{in, "-o", ""}, "option '-o' needs a file name"},
      {{in, "-o", out, "-o", out}, "option '-o' given more than once"},
      {{in, "--info", "-o", "-"}, "'-o -' and --info would both write to standard output"},
      {{in, "-o", "-", "--flip", "--info"}, "'-o -' and --info would both write to standard output"},
      {{in, "--set-bounds"}, "option '--set-bounds' needs an argument"},
      {{in, "--set-bounds", "1,2,3"}, "needs four numbers"},
      {{in, "--set-bounds", "1,2,3,4,5"}, "needs four numbers"},
      {{in, "--set-bounds", "1,2,3,4,"}, "needs four numbers"},
      {{in, "--set-bounds", ",2,3,4"}, "needs four numbers"},
      {{in, "--set-bounds", "1,2,3,x"}, "needs four numbers"},
      {{in, "--set-bounds", "1, 2,3,4"}, "needs four numbers"},
      {{in, "--set-bounds", "1,2,3,4 "}, "needs four numbers"},
      {{in, "--set-bounds", "1,2,3,4abc"}, "needs four numbers"},
      {{in, "--set-bounds", "0x1,0,1,1"}, "needs four numbers"},
      {{in, "--set-bounds", "+-1,0,1,1"}, "needs four numbers"},
      {{in, "--set-bounds", "0,0,inf,1"}, "needs four numbers"},
      {{in, "--set-bounds", "0,nan,1,1"}, "needs four numbers"},
      {{in, "--set-bounds", "0,0,1e999,1"}, "needs four numbers"},
      // Sizes are checked before --template, so these read the same in builds
      // without image support.
      {{in, "--size"}, "option '--size' needs an argument"},
      {{in, "--size", "500"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", ""}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "x500"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "500x"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "0x10"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "10x0"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "16385x10"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "10x99999999999"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "-5x5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "+5x5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "5X5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "5x5x5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", " 5x5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "5x5 "}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "1e2x5"}, "needs WIDTHxHEIGHT"},
      {{in, "--size", "5x5", "--size", "5x5"}, "option '--size' given more than once"},
      {{in, "--size", "5x5"}, "option '--size' needs a --template to apply to"},
      {{in, "--hide"}, "option '--hide' needs an argument"},
      {{in, "--show"}, "option '--show' needs an argument"},
      {{in, "--template"}, "--template"},
      {{in, "--pieces"}, "option '--pieces' needs an argument"},
      {{in, "--pieces", "island"}, "option '--pieces' needs groups, objects, islands or auto, not 'island'"},
      {{in, "--pieces", "Groups"}, "needs groups, objects, islands or auto"},
      {{in, "--pieces", ""}, "needs groups, objects, islands or auto"},
      {{in, "--pieces", "groups", "--pieces", "groups"}, "option '--pieces' given more than once"},
      {{in, "--info", "--pieces", "islands"}, "option '--pieces' must come before the operations"},
      // Arguments are checked before anything runs: the earlier -o is not written.
      {{in, "--flip", "-o", out, "--bogus"}, "unknown option '--bogus'"},
      // ...and the input is not opened, so a missing input is still a usage error.
      {{dir.Path("missing.obj"), "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep empty arguments and stray spaces visible in a failure: an empty size shows as
    // "[--size] [] ".
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.Status, 1);
    // This matters most for the rows with '-o -', where a model or report would otherwise land on
    // stdout.
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.rfind("skeinwright-cli: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Usage: skeinwright-cli INPUT.obj"), std::string::npos) << r.Err;
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(ReadFile(in), kThreePieces);
  }
}

}  // namespace
