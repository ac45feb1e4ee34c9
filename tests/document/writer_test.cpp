/*
 * Checks the text that edited corner values turn into, first in memory and then on disk. A
 * document is read, edited through its groups or as a whole, and StoreTexCoords prints the values
 * into the `vt` lines; the tests that expect edited values call it before they read lines or save.
 * Expected texts are written out, printed with snprintf, or made by ReferenceStore, which repeats
 * the store on plain strings. The SaveToFile tests use temporary folders, and several look at what
 * is left there after a success or a failure.
 */
#include "document/objfile.h"
#include "support/readfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kHeader =
    "#The UV map for this object was created by Skeinwright V1.1\n"
    "#Check https://skeinwright.org for latest updates.\n";

std::string Printf(const char* format, double a, double b) {
  char text[1024];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// 1024 bytes hold the longest case: a double printed with "%f" takes at most 317 characters, so
// "vt " with three of them and two spaces takes 956.
std::string Printf(const char* format, double a, double b, double c) {
  char text[1024];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The store step done the plain way, on text lines, as the reference.
void ReferenceStore(OBJFile& doc, std::vector<std::string>& lines) {
  // A line named by several corners is printed again for each, and each time its third number is
  // read from the text just printed. So the number of corners on a line can decide whether a third
  // number near -1 stays.
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      OBJFace face = doc.Group(g).Face(f);
      for (size_t i = 0; i < face.UVCount(); ++i) {
        std::string& line = lines[static_cast<size_t>(face.UVLineIndex(i))];
        // -1 stands for no third number, so a third number that is -1 itself is dropped.
        double n[3] = {-1.0, -1.0, -1.0};
        std::string rest = line.size() > 3 ? line.substr(3) : "";
        int found = 0;
        // strtok writes into the string it splits; rest is a copy, so the line itself stays whole
        // until it is replaced.
        for (char* piece = std::strtok(rest.data(), " \t"); piece != nullptr && found < 3;
             piece = std::strtok(nullptr, " \t")) {
          n[found++] = std::strtod(piece, nullptr);
        }
        const OBJVertex& c = face.UV(i);
        line = n[2] != -1.0 ? Printf("vt %f %f %f", c.U, c.V, n[2]) : Printf("vt %f %f", c.U, c.V);
      }
    }
  }
}

std::vector<std::string> DocLines(const OBJFile& doc) {
  std::vector<std::string> out;
  for (size_t i = 0; i < doc.LineCount(); ++i) out.push_back(doc.LineText(i));
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class TempDir {
 public:
  TempDir() {
    static int n = 0;
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one.
    path_ = fs::temp_directory_path() / ("skein_writer_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // A test may leave the folder read-only, and then its files could not be removed. Errors go to
    // ec, since a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

TEST(Writer, VtLinesAreRebuiltFromTheCornerValues) {
  struct Case {
    std::string stored, rewritten;
  };
  const Case cases[] = {
      {"vt 0.1 0.2", "vt 0.350000 0.800000"},
      {"vt 0.1 0.2 0", "vt 0.350000 0.800000 0.000000"},
      {"vt 0.1 0.2 -1", "vt 0.350000 0.800000"},
      {"vt 0.1 0.2 0.3 0.4", "vt 0.350000 0.800000 0.300000"},
      {"vt  0.1   0.2   0.7", "vt 0.350000 0.800000 0.700000"},
      {"vt\t0.1\t0.2\t0.7", "vt 0.350000 0.800000 0.700000"},  // tabs separate numbers too
      {"vt 0.1 0.2 -1.0000001", "vt 0.350000 0.800000 -1.000000"},
      {"vt 0.1 0.2 1e300", "vt 0.350000 0.800000 " + Printf("%f", 1e300, 0.0)},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    doc.LoadFromBytes("v 0 0 0\n" + c.stored + "\ng a\nf 1/1\n");
    doc.Group(0).SetBounds(0.35, 0.8, 0.35, 0.8);
    doc.StoreTexCoords();
    EXPECT_EQ(doc.LineText(1), c.rewritten) << c.stored;
    // TexCoords keeps the text as read.
    EXPECT_EQ(doc.TexCoordText(0), c.stored);
  }
}

TEST(Writer, PrintfRoundingOfCoordinates) {
  // Among them are values at the edge of six decimals: -4e-7 must print as -0.000000 with its
  // sign, and 0.0000005 and 2.5e-6 depend on which side of the half their doubles lie.
  const double values[] = {0.5, -0.25, 1.0 / 3.0, 1e-7, -4e-7, 0.0000005, 123456.7890125, 2.5e-6};
  for (double u : values) {
    OBJFile doc;
    doc.LoadFromBytes("v 0 0 0\nvt 0 0\ng a\nf 1/1\n");
    doc.Group(0).SetBounds(u, u, u, u);
    doc.StoreTexCoords();
    EXPECT_EQ(doc.LineText(1), Printf("vt %f %f", u, u)) << u;
  }
}

// The name is looked for in the first line alone and in its exact case, so capitals or a mention
// in line two still get the header; an empty document gets none. Saving twice shows that the
// header is not added to the document itself.
TEST(Writer, HeaderLinesUnlessTheFirstLineNamesTheProduct) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"g a", kHeader + "g a\n"},
      {"\n", kHeader + "\n"},
      {"#The UV map for this object was created by Skeinwright V1.1\ng a",
       "#The UV map for this object was created by Skeinwright V1.1\ng a\n"},
      {"# my own Skeinwright notes\n", "# my own Skeinwright notes\n"},
      {"# SKEINWRIGHT\n", kHeader + "# SKEINWRIGHT\n"},
      {"g a\n# Skeinwright\n", kHeader + "g a\n# Skeinwright\n"},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    doc.LoadFromBytes(c.in);
    EXPECT_EQ(doc.SaveToString(), c.out) << c.in;
    EXPECT_EQ(doc.SaveToString(), c.out) << "a second save writes the same: " << c.in;
  }
}

TEST(Writer, AFileWeWroteGetsNoSecondHeader) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.1 0.2\ng a\nf 1/1\n");
  doc.StoreTexCoords();
  std::string once = doc.SaveToString();
  OBJFile again;
  again.LoadFromBytes(once);
  again.StoreTexCoords();
  EXPECT_EQ(again.SaveToString(), once);
}

TEST(Writer, LineEndsBecomeSingleLineFeeds) {
  struct Case {
    std::string in, out;
  };
  // In "a\n\r\nb\r\r" the LF ends a, the CR LF an empty line, the first CR b and the last CR
  // another empty line: four lines.
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},     {"a\rb", "a\nb\n"},       {"a\n\r\nb\r\r", "a\n\nb\n\n"},
      {"a\r\n\r\n", "a\n\n"},      {std::string("a\0\r", 3), std::string("a\0\n", 3)},
  };
  // A NUL among the first 8000 bytes would make the file binary.
  const std::string head = "#Skeinwright" + std::string(8000, ' ') + "\n";
  for (const auto& c : cases) {
    OBJFile doc;
    doc.LoadFromBytes(head + c.in);
    EXPECT_EQ(doc.SaveToString(), head + c.out);
  }
}

TEST(Writer, RewrittenLinesKeepTheirNeighboursAndLineEnds) {
  // A rewritten vt line at the start, in the middle and at the end without a line end.
  const std::string in = "vt 1 2\r\nv 0 0 0\r\nvt 3 4 5\rg a\r\nf 1/1 1/2 1/3\r\n# end\r\nvt 6 7";
  OBJFile doc;
  doc.LoadFromBytes(in);
  // The last vt line comes after the face: no corner names it, and it stays as read.
  doc.Group(0).Move(0.5, 0.25);
  doc.StoreTexCoords();
  EXPECT_EQ(doc.SaveToString(), kHeader +
                                    "vt 1.500000 2.250000\nv 0 0 0\nvt 3.500000 4.250000 5.000000\ng a\n"
                                    "f 1/1 1/2 1/3\n# end\nvt 6 7\n");
}

TEST(Writer, StoreMatchesThePlainTextProcedureOnRealFiles) {
  // Edits and repeated stores on real files, against the store done on text
  // lines: whole-map edits keep the copies of every line equal, so nothing
  // is split and only the `vt` lines that faces use change.
  const char* files[] = {"MennoNij__DrivePy__cars_mustang.obj", "assimp__assimp__OBJ_spider.obj",
                         "NVIDIAGameWorks__kaolin__meshes_pizza.obj", "kaisalmen__WWOBJLoader__verify.obj",
                         "ssloy__tinyrenderer__diablo3_pose.obj", "CesiumGS__obj2gltf__box-with-tabs.obj"};
  std::mt19937 rng(7);
  for (const char* name : files) {
    std::string path = std::string(SKEIN_CORPUS_DIR) + "/" + name;
    // Skipping leaves the whole test, not just this file.
    if (!fs::exists(path)) GTEST_SKIP() << "corpus not present";
    OBJFile doc;
    ASSERT_EQ(doc.Load(path).Result, LoadResult::Read) << name;
    std::vector<std::string> lines = DocLines(doc);
    // Rounds build on each other: lines goes on from its own last output, so rounding or dropping
    // a third number must match in the next store as well.
    for (int round = 0; round < 3; ++round) {
      switch (rng() % 5) {
        case 0: doc.Move(0.1234567, -0.7654321); break;
        case 1: doc.Scale(1.5, -0.3333333); break;
        case 2: doc.RotateRight(); break;
        case 3: doc.Flip(); break;
        default: doc.SetBounds(0.1, 0.2, 0.7, 0.9); break;
      }
      doc.StoreTexCoords();
      ReferenceStore(doc, lines);
      ASSERT_EQ(DocLines(doc), lines) << name << " round " << round;
    }
    std::string expected = Joined(lines);
    if (lines.empty()) expected.clear();
    else if (lines[0].find("Skeinwright") == std::string::npos) expected = kHeader + expected;
    EXPECT_EQ(doc.SaveToString(), expected) << name;
  }
}

TEST(Writer, ThirdNumberReprintedAcrossStoresLikeText) {
  // A third number that prints as -1.000000 disappears at the next store of
  // the line, also when a second corner of the same face stores it.
  OBJFile doc;
  // The first `vt` line has one corner and the second two. The first store prints both third
  // numbers as -1.000000; the other corner of the second line then reads -1 and drops it, while
  // the first line loses its own at the next store.
  doc.LoadFromBytes("v 0 0 0\nvt 0.1 0.2 -0.99999999\nvt 0.1 0.2 -1.0000001\ng a\nf 1/1\nf 1/2 1/2\n");
  std::vector<std::string> lines = DocLines(doc);
  doc.StoreTexCoords();
  ReferenceStore(doc, lines);
  EXPECT_EQ(doc.LineText(1), "vt 0.100000 0.200000 -1.000000");
  EXPECT_EQ(doc.LineText(2), "vt 0.100000 0.200000");
  for (int i = 0; i < 3; ++i) {
    doc.StoreTexCoords();
    ReferenceStore(doc, lines);
    EXPECT_EQ(DocLines(doc), lines) << i;
  }
  EXPECT_EQ(doc.LineText(1), "vt 0.100000 0.200000");
}

TEST(Writer, ALineOutOfTheDoubleRangeKeepsTheTextItWasReadWith) {
  // Printed with "%f" it would say "inf", which reads back as no number:
  // the next load would show 0 there and report nothing.
  OBJFile doc;
  doc.LoadFromBytes(
      "v 0 0 0\nvt 1e999 0.5\nvt 0.25 -1e400 0.5\nvt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.5\n"
      "g a\nf 1/1 1/2 1/3\ng b\nf 1/3 1/4 1/5\n");
  // b shares line 3 with a and is moved apart from it, so every kind of
  // store runs.
  ASSERT_TRUE(doc.Group(1).SetBounds(0.6, 0.6, 0.8, 0.8));
  doc.StoreTexCoords();
  const std::string saved = doc.SaveToString();
  EXPECT_NE(saved.find("\nvt 1e999 0.5\nvt 0.25 -1e400 0.5\n"), std::string::npos) << saved;
  OBJFile back;
  const LoadReport r = back.LoadFromBytes(saved);
  ASSERT_EQ(r.Problems.size(), 2u) << saved;
  EXPECT_EQ(r.Problems[0].Kind, ProblemKind::TexCoordOutOfRange);
  EXPECT_EQ(back.Group(0).Face(0).UV(0).U, HUGE_VAL);
  EXPECT_EQ(back.Group(0).Face(0).UV(1).V, -HUGE_VAL);
  // b's first corner had the lowest U of its group, 0.1, and the new bounds put it at 0.6; it must
  // come back with that although a's corner on the same `vt` line stayed at 0.1.
  EXPECT_EQ(back.Group(1).Face(0).UV(0).U, 0.6);
}

TEST(SaveToFile, WritesTheBytesAndKeepsPermissions) {
  TempDir dir;
  std::string path = dir / "model.obj";
  WriteFile(path, "old contents\n");
  ::chmod(path.c_str(), 0640);
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\r\nvt 0.5 0.5\r\ng a\r\nf 1/1\r\n");
  doc.StoreTexCoords();
  SaveReport r = doc.SaveToFile(path);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(ReadFile(path), doc.SaveToString());
  struct stat st {};
  ::stat(path.c_str(), &st);
  // A file newly made under a umask of 022 would be 0644, so 0640 shows that the old mode was
  // carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SaveToFile, WritesThroughASymbolicLink) {
  TempDir dir;
  std::string target = dir / "real.obj";
  std::string link = dir / "link.obj";
  WriteFile(target, "x\n");
  // The link's target is relative and so resolves against the link's folder, not the working
  // directory. Replacing the link with a new file would leave real.obj as it was.
  fs::create_symlink("real.obj", link);
  OBJFile doc;
  doc.LoadFromBytes("#Skeinwright\ng a\n");
  ASSERT_TRUE(doc.SaveToFile(link).Ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "#Skeinwright\ng a\n");
}

TEST(SaveToFile, FailuresReturnTheReasonAndLeaveTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  TempDir dir;
  std::string path = dir / "model.obj";
  WriteFile(path, "precious\n");
  OBJFile doc;
  doc.LoadFromBytes("g a\n");
  ::chmod(path.c_str(), 0444);
  // The folder is still writable here, so swapping in a new file by rename would work on a
  // read-only file; the save must refuse all the same.
  SaveReport r = doc.SaveToFile(path);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Error.empty());
  ::chmod(path.c_str(), 0644);
  ::chmod(dir.path().c_str(), 0555);
  EXPECT_FALSE(doc.SaveToFile(path).Ok);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadFile(path), "precious\n");
}

TEST(SaveToFile, BadPathsFail) {
  TempDir dir;
  OBJFile doc;
  doc.LoadFromBytes("g a\n");
  EXPECT_FALSE(doc.SaveToFile(dir / "no/such/folder.obj").Ok);
  EXPECT_FALSE(doc.SaveToFile(dir.path().string()).Ok);  // a folder
  EXPECT_FALSE(doc.SaveToFile("").Ok);
}

TEST(SaveToFile, AFullDiskLeavesTheOldFileIntact) {
  // The file size limit makes every write past 64 KiB fail as a full disk would.
  TempDir dir;
  std::string path = dir / "big.obj";
  std::string old(200000, 'o');
  WriteFile(path, old);
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "vt 0.5 0.5\n";
  // A child process takes the size limit, so the other tests run without it; the old file is
  // written before, as its 200000 bytes are over it.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The text to save, 20000 lines of 11 bytes, is over three times the limit.
    rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    OBJFile doc;
    doc.LoadFromBytes(lines);
    SaveReport r = doc.SaveToFile(path);
    // 0 means a failure with a reason, 1 a reported success, 2 a failure without one. _Exit runs
    // no destructors, so the child does not delete the folder that the parent still checks.
    std::_Exit(r.Ok ? 1 : (r.Error.empty() ? 2 : 0));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report the failure with a reason";
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
