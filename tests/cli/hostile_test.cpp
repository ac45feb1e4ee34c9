// Hostile input and faults: closed pipes, devices, signals, input larger
// than memory. Each case shows the fault with the smallest fixture.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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

// A shell command that limits the address space to this many MB and then
// runs the tool with these arguments.
std::string Limited(int megabytes) { return "ulimit -v " + std::to_string(megabytes * 1024); }

TEST(CliHostile, InputLargerThanMemoryOrEndlessIsRefusedWithExitTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot start under a limited address space";
#else
  const TempDir dir;
  const std::string sparse = dir.Write("sparse.obj", "v 0 0 0\n");
  std::filesystem::resize_file(sparse, uintmax_t{100} << 30);  // takes no disk space
  struct Case {
    const char* what;
    std::string input;
    std::string feed;  // a shell command whose output is the input, or none
    std::string err;
  };
  const Case cases[] = {
      {"100 GB sparse file", sparse, "",
       "Error opening file: " + sparse + ": the file is too large to be opened (100 GB; 4.0 GB of memory)\n"},
      {"endless zeros", "/dev/zero", "", "This appears to be a binary file.\n"},
      {"endless random bytes", "/dev/urandom", "", "This appears to be a binary file.\n"},
      // The copy grows until it no longer fits.
      {"endless text", "/dev/stdin", "yes 'v 0 0 0' | ", "not enough memory to read /dev/stdin\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.Path("out.obj");
    const CliResult r = RunProgram({"/bin/sh", "-c", c.feed + "(" + Limited(4096) + " && exec \"$0\" \"$@\")",
                                    SKEIN_CLI_PATH, c.input, "--info", "-o", out});
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, c.err);
    EXPECT_FALSE(FileExists(out));
  }
#endif
}

TEST(CliHostile, AFileWithANulByteEarlyIsBinary) {
  const TempDir dir;
  const std::string text(kThreePieces);
  const std::string cases[] = {
      std::string("\x7f" "ELF\x02\x01\x01\0", 8) + text,  // an executable renamed .obj
      text.substr(0, 20) + std::string(1, '\0') + text.substr(20),
  };
  for (const std::string& bytes : cases) {
    const std::string in = dir.Write("in.obj", bytes);
    const CliResult r = RunCli({in, "--flip", "-o", in});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "This appears to be a binary file.\n");
    EXPECT_EQ(ReadFile(in), bytes);
  }
}

}  // namespace
