// Hostile input and faults: closed pipes, devices, signals, input larger
// than memory. Each case shows the fault with the smallest fixture.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

TEST(CliHostile, AClosedPipeForTheSummaryFailsTheRunAndNothingIsSaved) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"summary then save", {in, "--info", "-o", dir.Path("out.obj")}},
      {"edit, summary, save", {in, "--flip", "--info", "--flip", "-o", dir.Path("out.obj")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody reads: a write gets EPIPE, or SIGPIPE if not ignored
    const CliResult r = RunCliWithStdoutFd(fds[1], c.args);
    ::close(fds[1]);
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Err, "Error writing to standard output: Broken pipe\n");
    EXPECT_FALSE(FileExists(dir.Path("out.obj")));
  }
}

}  // namespace
