// Hostile input and faults: closed pipes, devices, signals, input larger
// than memory. Each case shows the fault with the smallest fixture.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"
#include "support/fiforelease.h"
#include "support/savefaults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The summary fails before -o has its turn, so the failure must also stop the rest of the
// sequence: out.obj may not appear.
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
    // A tool killed by SIGPIPE would show Signal 13 and Status -1 here; 0 and 4 mean that it saw
    // the failed write and reported it itself.
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Err, "Error writing to standard output: Broken pipe\n");
    EXPECT_FALSE(FileExists(dir.Path("out.obj")));
  }
}

TEST(CliHostile, AClosedPipeForTheModelOnStandardOutputFailsTheRunWithExitFour) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const CliResult r = RunCliWithStdoutFd(fds[1], {in, "--flip", "-o", "-"});
  ::close(fds[1]);
  EXPECT_EQ(r.Signal, 0);
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "Error writing to standard output: Broken pipe\n");
  EXPECT_TRUE(ReadFile(in) == kThreePieces);
}

// A shell command that limits the address space to this many MB and then
// runs the tool with these arguments.
[[maybe_unused]] std::string Limited(int megabytes) { return "ulimit -v " + std::to_string(megabytes * 1024); }

TEST(CliHostile, InputLargerThanMemoryOrEndlessIsRefusedWithExitTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot start under a limited address space";
#else
  const TempDir dir;
  const std::string sparse = dir.Write("sparse.obj", "v 0 0 0\n");
  // The file is 100 * 2^30 bytes long, which the expected message calls 100 GB, so a GB there is
  // 2^30 bytes. The limit of 4096 MB becomes 4194304 KB for ulimit and is shown as 4.0 GB in the
  // same way.
  std::filesystem::resize_file(sparse, uintmax_t{100} << 30);  // takes no disk space
  struct Case {
    const char* what;
    std::string input;
    std::string feed;  // a shell command whose output is the input, or none
    std::string err;
  };
  // The three endless inputs have no end to reach, so the tool must decide from what it has read
  // so far: the zeros and random bytes by their content, the text by its growing size.
  const Case cases[] = {
      {"100 GB sparse file", sparse, "",
       "Error opening file: " + sparse + ": the file is too large to be opened (100 GB; 4.0 GB of memory)\n"},
      {"endless zeros", "/dev/zero", "", "This appears to be a binary file.\n"},
      {"endless random bytes", "/dev/urandom", "", "This appears to be a binary file.\n"},
      // The copy grows until it no longer fits: 2 GB, doubled, would not.
      {"endless text", "/dev/stdin", "yes 'v 0 0 0' | ",
       "Error opening file: /dev/stdin: the file is too large to be opened (more than 2.0 GB; 4.0 GB of memory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.Path("out.obj");
    // The parentheses put the limit on a subshell, which the tool then replaces, so the command
    // feeding the pipe runs without it. The pipeline's status is that of its last part, the tool,
    // and not that of yes, which ends once nobody reads its output.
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
  // The length 8 is given because the literal holds a NUL, where a plain C string would end. The
  // literal is split after \x7f because the E of ELF is a hex digit and would be read as part of
  // the escape. The second case puts the NUL after 20 bytes, inside the third "v" line.
  const std::string cases[] = {
      std::string("\x7f" "ELF\x02\x01\x01\0", 8) + text,  // an executable renamed .obj
      text.substr(0, 20) + std::string(1, '\0') + text.substr(20),
  };
  for (const std::string& bytes : cases) {
    const std::string in = dir.Write("in.obj", bytes);
    // The output is the input itself, so a refusal that came only after writing had begun would
    // show as changed bytes below.
    const CliResult r = RunCli({in, "--flip", "-o", in});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "This appears to be a binary file.\n");
    EXPECT_EQ(ReadFile(in), bytes);
  }
}

TEST(CliHostile, AnOutputOrInfusionTargetThatIsNotARegularFileIsRefusedAndStays) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = dir.Path("null");
  // Making a device node usually needs root. Without that right the device is left out and the
  // fifo cases still run.
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!haveDevice) std::printf("no character device case: %s\n", std::strerror(errno));
  for (const std::string& target : {fifo, device}) {
    if (target == device && !haveDevice) continue;
    SCOPED_TRACE(target);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    struct Run {
      std::vector<std::string> args;
      std::string err;
    };
    const Run runs[] = {
        {{in, "--flip", "-o", target}, "Error writing file: " + target + ": not a regular file\n"},
        {{in, "--template", target}, "Cannot save \"" + target + "\": not a regular file.\n"},
        // Refused before it is read, as its rewrite would be refused.
        {{in, "--flip", "--infuse", target, "-o", dir.Path("out.obj")},
         "Error writing file: " + target + ": not a regular file\n"},
    };
    for (const Run& run : runs) {
      SCOPED_TRACE(run.args[1] + " " + run.args[2]);
      // Made anew for each run, so that Released() speaks of this run alone, and only for the
      // fifo.
      std::optional<FifoRelease> release;
      if (target == fifo) release.emplace(target);
      const CliResult r = RunCli(run.args);
      if (release) {
        EXPECT_FALSE(release->Released()) << "it was opened to be read";
      }
      EXPECT_EQ(r.Status, 4);
      EXPECT_EQ(r.Err, run.err);
      EXPECT_FALSE(FileExists(dir.Path("out.obj"))) << "nothing after the refusal is done";
      struct stat after {};
      ASSERT_EQ(::stat(target.c_str(), &after), 0);
      // A save that put a new file in the target's place would change the inode, and one that
      // turned it into a regular file would change the mode, so both must be as before.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
  }
  // Standard output through its name, when it is a pipe, is refused in words.
  int fds[2];
  // Both ends stay open during the run, so the refusal comes from the kind of file and not from a
  // broken pipe.
  ASSERT_EQ(::pipe(fds), 0);
  const CliResult r = RunCliWithStdoutFd(fds[1], {in, "-o", "/dev/stdout"});
  ::close(fds[1]);
  ::close(fds[0]);
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "Error writing file: /dev/stdout: not a regular file\n");
}

TEST(CliHostile, AFolderThatTakesNoNewFileIsNamedInTheMessage) {
  const TempDir dir;
  const std::string folder = dir.Path("locked");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string in = folder + "/in.obj";
  std::ofstream(in) << kThreePieces;
  if (!LockFolder(folder, true)) GTEST_SKIP() << "cannot lock a folder here: " << std::strerror(errno);
  const CliResult r = RunCli({in, "--flip", "-o", in});
  // Unlocked before any check that could end the test, since TempDir could not empty a locked
  // folder when it is destroyed.
  ASSERT_TRUE(LockFolder(folder, false));
  EXPECT_EQ(r.Status, 4);
  // Permission bits do not hold root back, so the error expected for root is EPERM, while other
  // users get EACCES.
  EXPECT_EQ(r.Err, "Error writing file: " + in + ": cannot create a temporary file in " + folder + ": " +
                       std::strerror(::geteuid() == 0 ? EPERM : EACCES) + "\n");
  EXPECT_EQ(ReadFile(in), kThreePieces);
}

TEST(CliHostile, ASignalDuringASaveLeavesNoTemporaryFileAndTheOldFileWhole) {
  const TempDir dir;
  // About 300 MB: long enough to save that the signal lands in the middle.
  const std::string in = dir.Path("in.obj");
  {
    // A block is 4 + 4096 * (21 + 14) = 143364 bytes, and 2100 of them make about 301 MB. The
    // faces all name the first "vt" line, so one block can be repeated without renumbering.
    std::string block = "g a\n";
    for (int i = 0; i < 4096; ++i) block += "vt 0.250000 0.500000\nf 1/1 1/1 1/1\n";
    std::ofstream file(in, std::ios::binary);
    file << "v 0 0 0\n";
    for (int i = 0; i < 2100; ++i) file << block;
  }
  const std::string out = dir.Write("out.obj", kThreePieces);
  const std::string folder = std::filesystem::path(in).parent_path().string();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::vector<std::string> args{SKEIN_CLI_PATH, in, "--flip", "-o", out};
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Started directly and not through RunCli, which returns only after the tool has ended: here
    // the pid is needed while it is still saving.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The signal goes once the temporary file is open, during the write.
    ASSERT_NO_FATAL_FAILURE(SignalDuringSave(pid, folder, {in, out}, signal, 20000));
    // A temporary file left behind would be a third entry. out.obj must still hold the small
    // model, which also makes it a known start for the next signal.
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"in.obj", "out.obj"}));
    EXPECT_EQ(ReadFile(out), kThreePieces);
  }
}

}  // namespace
