// Exit statuses for unreadable input, unwritable output, and read problems.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"
#include "support/savefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// A model whose saved form is far larger than a 1024-byte file-size limit.
std::string LargeModel() {
  std::string model(kThreePieces);
  for (int i = 0; i < 200; ++i) model += "# padding line to make the saved file large\n";
  return model;
}

TEST(CliStatus, MissingInputExitsTwo) {
  const TempDir dir;
  const std::string missing = dir.Path("missing.obj");
  const CliResult r = RunCli({missing, "--info", "-o", dir.Path("out.obj")});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err.rfind("Error opening file: " + missing, 0), 0u) << r.Err;
  EXPECT_EQ(SplitLines(r.Err).size(), 1u) << r.Err;
  EXPECT_FALSE(FileExists(dir.Path("out.obj")));
}

TEST(CliStatus, BinaryInputIsRefusedWithExitTwo) {
  const TempDir dir;
  const std::vector<std::string> contents = {
      std::string("\x80g a\n"),
      std::string("\xef\xbb\xbfg a\nv 0 0 0\n"),  // a UTF-8 byte-order mark counts as binary
      std::string("\xff"),
  };
  for (const std::string& bytes : contents) {
    const std::string in = dir.Write("in.obj", bytes);
    const CliResult r = RunCli({in, "--info", "-o", dir.Path("out.obj")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "This appears to be a binary file.\n");
    EXPECT_FALSE(FileExists(dir.Path("out.obj")));
  }
}

TEST(CliStatus, RealUtf16FileIsRefusedAsBinary) {
  const std::string path = std::string(SKEIN_CORPUS_DIR) + "/assimp__assimp__OBJ_box_UTF16BE.obj";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present: " << path;
  const CliResult r = RunCli({path, "--info"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "This appears to be a binary file.\n");
}

TEST(CliStatus, UnwritableOutputExitsFourWithTheReason) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  // Paths that fail for every user, root included.
  const std::vector<std::string> outputs = {
      dir.Path("no-such-folder/out.obj"),
      in + "/out.obj",  // a folder path through a regular file
      dir.Path(""),     // the folder itself
  };
  for (const std::string& out : outputs) {
    SCOPED_TRACE(out);
    const CliResult r = RunCli({in, "--flip", "-o", out});
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Err.rfind("Error writing file: " + out + ": ", 0), 0u) << r.Err;
    EXPECT_GT(r.Err.size(), ("Error writing file: " + out + ": \n").size()) << "no reason given";
    EXPECT_EQ(ReadFile(in), kThreePieces);
  }
}

TEST(CliStatus, FullDiskExitsFourAndKeepsTheOldFile) {
  const TempDir dir;
  const std::string model = LargeModel();
  const std::string in = dir.Write("in.obj", model);
  const std::string old = dir.Write("out.obj", "old contents\n");
  for (const std::string& out : {old, in}) {
    SCOPED_TRACE(out);
    const std::string before = ReadFile(out);
    const CliResult r = RunCliWithFileSizeLimit(2, {in, "--flip", "-o", out});
    EXPECT_EQ(r.Signal, 0) << "the tool must not die of the file-size limit";
    EXPECT_EQ(r.Status, 4) << r.Err;
    EXPECT_EQ(r.Err.rfind("Error writing file: " + out + ": ", 0), 0u) << r.Err;
    EXPECT_EQ(ReadFile(out), before);
    EXPECT_EQ(FolderEntries(dir.Path("")), (std::vector<std::string>{"in.obj", "out.obj"}))
        << "no temporary file may be left behind";
  }
  // The same run without the limit succeeds, so the limit was the cause.
  const CliResult r = RunCli({in, "--flip", "-o", old});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_GT(ReadFile(old).size(), 1024u);
}

TEST(CliStatus, FullStandardOutputExitsFour) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const std::string out = dir.Path("out.obj");
  CliResult r = RunCliWithStdoutTo("/dev/full", {in, "--info", "-o", out});
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err.rfind("Error writing to standard output: ", 0), 0u) << r.Err;
  EXPECT_FALSE(FileExists(out)) << "the run stops at the failed summary";
  r = RunCliWithStdoutTo("/dev/full", {"--help"});
  EXPECT_EQ(r.Status, 4);
  r = RunCliWithStdoutTo("/dev/full", {in, "--flip", "-o", "-"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "Error writing to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
}

TEST(CliStatus, ReadProblemsGoToStderrOneLineEachAndStillSucceed) {
  const TempDir dir;
  const std::string model =
      "v 0 0 0\n"
      "vt 0.5 0.5\n"
      "g a\n"
      "f 0/0\n"       // line 4: vertex 0 and texture 0 do not resolve, then the face lacks vertices
      "f 1/1 2/1\n"   // line 5: vertex 2 does not resolve, then the face lacks vertices
      "f 1/1 1\n"     // line 6: only some corners have a texture entry
      "f 1/7 1/99 1/-50\n"  // line 7: no texture index resolves
      "vt 1e999 0\n"  // line 8: out of range, reported when a face first names it
      "f 1/2 1/2 1/2\n";
  const std::string in = dir.Write("damaged.obj", model);
  const std::string out = dir.Path("out.obj");
  const CliResult r = RunCli({in, "-o", out});
  EXPECT_EQ(r.Status, 0);
  const std::string noVertex = ": a corner names a vertex that does not exist\n";
  const std::string noTexture = ": texture index does not resolve\n";
  const std::string notEvery = ": not every corner of the face has a vertex\n";
  const std::string partial = ": only some corners of the face have texture coordinates\n";
  const std::string range = ": texture coordinate is out of the double range\n";
  EXPECT_EQ(r.Err, in + ":4" + noVertex + in + ":4" + noTexture + in + ":4" + notEvery + in + ":5" + noVertex +
                       in + ":5" + notEvery + in + ":6" + partial + in + ":7" + noTexture + in + ":7" + noTexture +
                       in + ":7" + noTexture + in + ":8" + range);
  EXPECT_TRUE(FileExists(out));
}

}  // namespace
