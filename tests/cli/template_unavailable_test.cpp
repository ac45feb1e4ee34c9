// A build without the image library: the tool still works, --template is
// refused as a usage error that says why.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

namespace {

TEST(CliWithoutImages, TemplateIsAUsageErrorNamingTheReason) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const std::string out = dir.Path("t.png");
  const CliResult r = RunCli({in, "--template", out});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("built without image support"), std::string::npos) << r.Err;
  EXPECT_FALSE(FileExists(out));

  const CliResult help = RunCli({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("not available: built without image support"), std::string::npos);
}

TEST(CliWithoutImages, HideAndShowStillWork) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  EXPECT_EQ(RunCli({in, "--hide", "a", "--show", "A", "--info"}).Status, 0);
  EXPECT_EQ(RunCli({in, "--hide", "nobody"}).Status, 1);
}

}  // namespace
