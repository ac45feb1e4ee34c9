/*
 * Loads OBJ text made in memory, and in one test from a temporary folder, and checks the lines,
 * groups, faces and texture coordinates the document then holds, along with the result and
 * problems in the report. Most tests follow one path: build the bytes, pass them to LoadFromBytes,
 * then read back through the document's accessors, often over a table of cases. Line indexes are
 * counted from 0 throughout, while the text made by DescribeProblem counts from 1. Each test has
 * its own OBJFile; the one setting made outside a document is SetChunkedLoad, which must be put
 * back after use.
 */
#include "document/cnumbers.h"
#include "document/objfile.h"
#include "document/objreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Goes by LineCount, so comparing the result checks the number of lines as well as their text: a
// surplus empty line at the end shows up as a difference.
std::vector<std::string> Lines(const OBJFile& doc) {
  std::vector<std::string> out;
  for (size_t i = 0; i < doc.LineCount(); ++i) out.push_back(doc.LineText(i));
  return out;
}

// Keeps the order of the report, so a comparison also fixes the order in which problems are
// listed. The line indexes are dropped and need a check of their own.
std::vector<ProblemKind> Kinds(const LoadReport& r) {
  std::vector<ProblemKind> out;
  for (const auto& p : r.Problems) out.push_back(p.Kind);
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(Reader, LineEndsOfEveryKindReadAsTheSameLines) {
  struct Case {
    const char* name;
    std::string bytes;
    Strings lines;
  };
  // A line end closes a line and does not open another: "\n" alone is one empty line, and an empty
  // file has none. In "a\r\r\nb" the first CR ends "a" and the CR LF after it ends an empty line.
  // The strings holding a NUL are given their length, since they would otherwise stop at it.
  const Case cases[] = {
      {"CR LF", "g a\r\n# c\r\n", {"g a", "# c"}},
      {"LF", "g a\n# c\n", {"g a", "# c"}},
      {"CR", "g a\r# c\r", {"g a", "# c"}},
      {"no final line end", "g a\n# c", {"g a", "# c"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"blank line CR LF", "a\r\n\r\nb", {"a", "", "b"}},
      {"blank line LF", "a\n\nb", {"a", "", "b"}},
      {"blank line CR", "a\r\rb", {"a", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"only a line end", "\n", {""}},
      {"empty file", "", {}},
      // Past the first 8000 bytes, where a NUL no longer marks a binary file.
      {"NUL bytes kept", std::string(8000, '#') + std::string("a\0b\nc", 5),
       {std::string(8000, '#') + std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    LoadReport r = doc.LoadFromBytes(c.bytes);
    EXPECT_EQ(r.Result, LoadResult::Read) << c.name;
    EXPECT_EQ(Lines(doc), c.lines) << c.name;
  }
}

// The CR stands at offset pad and the LF right after it, so pad 15 parts them across a 16-byte
// edge, and 63 and 127 across 64-byte edges. Going up to 139 passes two whole blocks of 64.
TEST(Reader, LineEndOnTheBoundaryOfTheScanBlocks) {
  // A CR LF split across the reader's blocks of 16 and 64 bytes must still
  // be one line end, and the file may end anywhere in a block.
  for (size_t pad = 0; pad < 140; ++pad) {
    const std::string first(pad, 'x');
    // The tails put a further line end at the end of the file, directly after the first one, and
    // as a lone CR after 70 more bytes. The first pair names its type so that the braced ones
    // after it can take the same.
    for (const auto& [tail, lines] : {std::pair<std::string, Strings>{"y\r\n", {first, "y"}},
                                      {"\r\ny", {first, "", "y"}},
                                      {std::string(70, 'y') + "\r", {first, std::string(70, 'y')}}}) {
      OBJFile doc;
      doc.LoadFromBytes(first + "\r\n" + tail);
      EXPECT_EQ(Lines(doc), lines) << pad << " " << tail.size();
    }
  }
}

// The group line and the comment line count too, which puts the face at index 2. Counting records
// alone would give a lower number.
TEST(Reader, FaceLineIndexCountsEveryLine) {
  OBJFile doc;
  doc.LoadFromBytes("g a\r\n# c\r\nf 1 2 3\r\n");
  ASSERT_EQ(doc.GroupCount(), 1u);
  ASSERT_EQ(doc.Group(0).FaceCount(), 1u);
  EXPECT_EQ(doc.Group(0).Face(0).LineIndex(), 2);
}

// Each line is long in its own way: 5000 blanks inside a vt line, a name of 300 bytes, a face of
// 600 corners and a comment of 100002 bytes. The last corner is checked because a face cut short
// would lose it first.
TEST(Reader, LongLinesAreReadWhole) {
  std::string name(300, 'n');
  std::string vt = "vt 0.25 0.75" + std::string(5000, ' ') + "0.5";
  std::string face = "f";
  for (int i = 0; i < 600; ++i) face += " 1/1";
  OBJFile doc;
  LoadReport r = doc.LoadFromBytes("v 0 0 0\n" + vt + "\ng " + name + "\n" + face + "\n# " + std::string(100000, 'c'));
  ASSERT_EQ(r.Result, LoadResult::Read);
  EXPECT_EQ(doc.LineText(1), vt);
  EXPECT_EQ(doc.LineText(4).size(), 100002u);
  ASSERT_EQ(doc.GroupCount(), 1u);
  EXPECT_EQ(doc.Group(0).Name, std::string(255, 'n'));  // names are cut to 255
  OBJFace f = doc.Group(0).Face(0);
  EXPECT_EQ(f.UVCount(), 600u);
  EXPECT_EQ(f.VertexLines().size(), 600u);
  EXPECT_EQ(f.UV(599).U, 0.25);
  EXPECT_EQ(f.UV(599).V, 0.75);
  EXPECT_TRUE(r.Problems.empty());
}

// The three lines before each case give one vt, one v and one group, so a count of 2 means the
// case's line was taken as that kind. The group "base" has to be there, since a face ahead of any
// group is not counted.
TEST(Reader, KeywordsNeedWhiteSpaceAfterThem) {
  // Which kind of record each line becomes.
  struct Case {
    std::string line;
    bool vt, v, face, group;
  };
  // Vertical tab and form feed end a keyword just as blank and tab do, but the byte A0 does not.
  // "fo" is read as a face, and "o" starts no group. The literal after \xA0 is split because the
  // digit 1 would otherwise be taken into the hex escape.
  const Case cases[] = {
      {"vt 0 0", true, false, false, false},   {"vt\t0 0", true, false, false, false},
      {"vt", false, false, false, false},      {"vtx 0 0", false, false, false, false},
      {"VT 0 0", false, false, false, false},  {" vt 0 0", false, false, false, false},
      {"v 0 0 0", false, true, false, false},  {"vn 0 0 1", false, false, false, false},
      {"vp 0 0", false, false, false, false},  {"v\v1 2 3", false, true, false, false},
      {"v\f1 2 3", false, true, false, false}, {"v\xA0" "1 2 3", false, false, false, false},
      {"f 1 1 1", false, false, true, false},  {"fo 1 1 1", false, false, true, false},
      {"f", false, false, false, false},       {"fx 1", false, false, false, false},
      {"g x", false, false, false, true},      {"gx", false, false, false, false},
      {"o x", false, false, false, false},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    doc.LoadFromBytes("v 0 0 0\nvt 0 0\ng base\n" + c.line + "\n");
    EXPECT_EQ(doc.TexCoordCount(), c.vt ? 2u : 1u) << c.line;
    EXPECT_EQ(doc.VertexCount(), c.v ? 2u : 1u) << c.line;
    EXPECT_EQ(doc.FaceCount(), c.face ? 1u : 0u) << c.line;
    EXPECT_EQ(doc.GroupCount(), c.group ? 2u : 1u) << c.line;
  }
}

// The double blank and the tab must survive, which shows that the text comes from the line itself
// and is not written anew from the parsed numbers.
TEST(Reader, RecordsKeepTheirLineAsRead) {
  OBJFile doc;
  doc.LoadFromBytes("# x\nv  1 2 3\nvt 0.5\t0.25\n");
  ASSERT_EQ(doc.VertexCount(), 1u);
  EXPECT_EQ(doc.VertexText(0), "v  1 2 3");
  EXPECT_EQ(doc.Vertex(0).LineIndex, 1);
  EXPECT_EQ(doc.TexCoordText(0), "vt 0.5\t0.25");
  EXPECT_EQ(doc.TexCoord(0).LineIndex, 2);
}

TEST(Reader, GroupsAreFoundWithoutRegardToCase) {
  OBJFile doc;
  LoadReport r = doc.LoadFromBytes(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
      "g Head\nf 1/1 2/1 3/1\n"
      "g Body other names\nf 1/1 2/1 3/1\n"
      "g\nf 1/1 2/1 3/1\n"
      "g   \nf 1/1 2/1 3/1\n"
      "g HEAD\nf 1/1 2/1 3/1\n");
  ASSERT_EQ(r.Result, LoadResult::Read);
  // Five g lines make two groups: "HEAD" goes back to "Head", whose first spelling stays as the
  // name, and the two lines without a name make none. Body therefore gets the faces at indexes 7,
  // 9 and 11, and Head those at 5 and 13.
  ASSERT_EQ(doc.GroupCount(), 2u);
  EXPECT_EQ(doc.Group(0).Name, "Head");
  EXPECT_EQ(doc.Group(1).Name, "Body");
  EXPECT_EQ(doc.FindGroup("hEaD"), &doc.Group(0));
  EXPECT_EQ(doc.FindGroup("missing"), nullptr);
  // A bare "g" leaves the current group as it was.
  EXPECT_EQ(doc.Group(0).FaceCount(), 2u);
  EXPECT_EQ(doc.Group(1).FaceCount(), 3u);
  EXPECT_EQ(doc.Group(0).Face(1).LineIndex(), 13);
}

// Enough groups to be made on several threads; the names are looked up after
// the load, from two threads at once, and a reload forgets the old ones.
TEST(Reader, ManyGroupsAreFoundByNameFromSeveralThreadsAndForgottenOnReload) {
  // One face of three corners per group, so a group that lost its face or took a neighbour's shows
  // in CornerCount.
  auto file = [](const char* prefix, int groups) {
    std::string bytes = "v 0 0 0\nvt 0 0\n";
    for (int g = 0; g < groups; ++g) bytes += std::string("g ") + prefix + std::to_string(g) + "\nf 1/1 1/1 1/1\n";
    return bytes;
  };
  constexpr int kGroups = 5000;
  OBJFile doc;
  // With chunks of 4096 bytes, the file of about 124 kB is split some thirty times, so groups
  // start in many different chunks. The setting is undone right after the load and ahead of the
  // first ASSERT, because a failing ASSERT leaves the test at once and would carry the setting
  // into the tests that follow.
  SetChunkedLoad(1, 4096, 2);
  const LoadReport first = doc.LoadFromBytes(file("Part", kGroups));
  SetChunkedLoad(0, 0, 0);
  ASSERT_EQ(first.Result, LoadResult::Read);
  ASSERT_EQ(doc.GroupCount(), size_t{kGroups});
  // One vector for each thread, so that the two can append without a lock.
  std::vector<const OBJGroup*> found[2];
  // Half 0 takes the even numbers and half 1 the odd ones, so group g ends up at found[g % 2][g /
  // 2]: group 7 is found[1][3]. No name is looked up between the load and this point, so the first
  // lookups come from both threads together.
  auto search = [&](int half) {
    for (int g = half; g < kGroups; g += 2) found[half].push_back(doc.FindGroup("pART" + std::to_string(g)));
  };
  std::thread other(search, 1);
  search(0);
  // Both vectors are read below, which is only allowed once the other thread has finished.
  other.join();
  for (int g = 0; g < kGroups; ++g) {
    ASSERT_EQ(found[g % 2][g / 2], &doc.Group(static_cast<size_t>(g))) << g;
    ASSERT_EQ(doc.Group(static_cast<size_t>(g)).CornerCount(), 3u) << g;
  }
  EXPECT_EQ(doc.FindGroup("part" + std::to_string(kGroups)), nullptr);

  // The new file has just three groups, so an entry left from the first load would still answer to
  // "part1".
  ASSERT_EQ(doc.LoadFromBytes(file("Other", 3)).Result, LoadResult::Read);
  EXPECT_EQ(doc.FindGroup("part1"), nullptr);
  EXPECT_EQ(doc.FindGroup("other2"), &doc.Group(2));
}

// Enough names for their lookup to grow many times; each comes back later
// under another case, and names that differ in one byte stay apart.
TEST(Reader, ManyGroupsComeBackUnderAnyCase) {
  constexpr int kNames = 3000;
  auto name = [](int i, bool upper) {
    std::string n = (upper ? "PART_" : "Part_") + std::to_string(i);
    if (i % 7 == 0) n += std::string(40, upper ? 'X' : 'x');  // longer than a short string holds
    return n;
  };
  std::string bytes = "v 0 0 0\nvt 0 0\n";
  for (int i = 0; i < kNames; ++i) bytes += "g " + name(i, false) + "\nf 1/1 1/1 1/1\n";
  // Runs from 2999 down to 0, so names return in the opposite order to the one they were added in.
  // These two faces and the one from the first pass make the 3 expected below; a name not
  // recognised would raise the group count above 3000 instead.
  for (int i = kNames; i-- > 0;) bytes += "g " + name(i, true) + "\nf 1/1 1/1 1/1\nf 1/1 1/1 1/1\n";
  OBJFile doc;
  ASSERT_EQ(doc.LoadFromBytes(bytes, PieceMode::Groups).Result, LoadResult::Read);
  ASSERT_EQ(doc.GroupCount(), static_cast<size_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(doc.Group(static_cast<size_t>(i)).Name, name(i, false));
    EXPECT_EQ(doc.Group(static_cast<size_t>(i)).FaceCount(), 3u) << name(i, false);
  }
}

// Blank and tab end the name, while bytes of 128 and more belong to it. The literal is split
// before "b" because b is a hex digit and would be read as part of \xA9.
TEST(Reader, GroupNameIsTheFirstWordOnly) {
  OBJFile doc;
  doc.LoadFromBytes("g\tleft\tright\ng a\xC3\xA9" "b c\n");
  ASSERT_EQ(doc.GroupCount(), 2u);
  EXPECT_EQ(doc.Group(0).Name, "left");
  EXPECT_EQ(doc.Group(1).Name, "a\xC3\xA9" "b");
}

TEST(Reader, FacesBeforeTheFirstGroupBelongToNoGroup) {
  OBJFile doc;
  // The indexes 9 would be reported as unresolved if this face were read, so the empty problem
  // list shows that it was passed over. Its line still counts among the document's lines.
  LoadReport r = doc.LoadFromBytes("v 0 0 0\nf 9 9 9\nf 1 1 1\n");
  EXPECT_EQ(r.Result, LoadResult::Read);
  EXPECT_EQ(doc.GroupCount(), 0u);
  EXPECT_EQ(doc.FaceCount(), 0u);
  EXPECT_EQ(doc.LineCount(), 3u);
  EXPECT_TRUE(r.Problems.empty());  // not read, so not reported
}

TEST(Reader, FaceCornersAndTheirProblems) {
  // Puts the vt lines at indexes 3, 4 and 5 and the face at 7, the numbers the cases and the last
  // check rely on. With three v and three vt lines, -3 names the first of each and 4 is already
  // out of reach.
  const std::string head =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "vt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6 0.9\n"
      "g a\n";
  using K = ProblemKind;
  struct Case {
    std::string face;
    std::vector<int32_t> uvLines;  // UVs entries: line indexes of the `vt` lines
    size_t vertexLines;
    std::vector<ProblemKind> problems;
  };
  // Unresolved indexes are listed first, then PartialTexture, then MissingVertex. PartialTexture
  // needs some corners with a texture and some without: "f 1/7 2/99 3/-50" resolves none and does
  // not get it. A corner without a texture leaves no gap, so in "f 1/1 2 3/3" the second UV
  // belongs to the third corner. Fractions are cut towards zero: 2.7 names vt 2, and 0.5 becomes
  // 0, which names nothing.
  const Case cases[] = {
      {"f 1/1/1 2/2/2 3/3/3", {3, 4, 5}, 3, {}},
      {"f -3/-3 -2/-2 -1/-1", {3, 4, 5}, 3, {}},
      {"f 1/1 2/2 3/3   ", {3, 4, 5}, 3, {}},
      {"f  1/1  2/2", {3, 4}, 2, {}},
      {"f 7//3 1//1 2//2", {}, 2, {K::UnresolvedVertex, K::MissingVertex}},
      {"f 1//1 2//2 3//3", {}, 3, {}},
      {"f 1 2 3", {}, 3, {}},
      {"f 0/0", {}, 0, {K::UnresolvedVertex, K::UnresolvedTexture, K::MissingVertex}},
      {"f   ", {}, 0, {K::MissingVertex}},
      {"f 1/1 2 3/3", {3, 5}, 3, {K::PartialTexture}},
      {"f 1/1 2/ 3/3", {3, 5}, 3, {K::PartialTexture}},  // an empty field asks for no vt line
      {"f 1/4 2/2 3/3", {4, 5}, 3, {K::UnresolvedTexture, K::PartialTexture}},  // 4 is past the last vt
      {"f 1/-4 2/2 3/3", {4, 5}, 3, {K::UnresolvedTexture, K::PartialTexture}},
      {"f 1/7 2/99 3/-50", {}, 3, {K::UnresolvedTexture, K::UnresolvedTexture, K::UnresolvedTexture}},
      {"f 1/0/1 2/0.5 3/x", {}, 3, {K::UnresolvedTexture, K::UnresolvedTexture, K::UnresolvedTexture}},
      {"f 1/99999999999999999999 2/2 3/3", {4, 5}, 3, {K::UnresolvedTexture, K::PartialTexture}},
      {"f 4/1 2/2 3/3", {3, 4, 5}, 2, {K::UnresolvedVertex, K::MissingVertex}},
      {"f 4/4 2/2 3/3", {4, 5}, 2,
       {K::UnresolvedVertex, K::UnresolvedTexture, K::PartialTexture, K::MissingVertex}},
      // Blanks and tabs alike separate the words, in runs and at either end.
      {"f\t1/1 2/2 3/3", {3, 4, 5}, 3, {}},
      {"f\t1/1\t2/2\t3/3", {3, 4, 5}, 3, {}},
      {"f 1/1\t2/2 3/3", {3, 4, 5}, 3, {}},
      {"f \t1/1/1\t \t2/2/2 3//3\t", {3, 4}, 3, {K::PartialTexture}},
      {"f\t1.5/1.5\t2e0/+2\t3/3/x", {3, 4, 5}, 3, {}},  // the general reading stops at tabs too
      {"f 1.9/2.7 2e0/+3 3/1/2/3", {4, 5, 3}, 3, {}},  // fields read like atof, then truncated
      {"f -0/1 1/-0.5", {3}, 1, {K::UnresolvedVertex, K::UnresolvedTexture, K::PartialTexture, K::MissingVertex}},
      {"f 99999999999999999999/1 1/1", {3, 3}, 1, {K::UnresolvedVertex, K::MissingVertex}},
      {"fo 1/3 2/2 3/1", {5, 4, 3}, 3, {}},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    LoadReport r = doc.LoadFromBytes(head + c.face + "\n");
    // Even a face with no usable corner is kept as a face, and Face(0) below depends on it.
    ASSERT_EQ(doc.FaceCount(), 1u) << c.face;
    OBJFace f = doc.Group(0).Face(0);
    std::vector<int32_t> uvLines;
    for (size_t i = 0; i < f.UVCount(); ++i) uvLines.push_back(f.UVLineIndex(i));
    EXPECT_EQ(uvLines, c.uvLines) << c.face;
    EXPECT_EQ(f.VertexLines().size(), c.vertexLines) << c.face;
    EXPECT_EQ(Kinds(r), c.problems) << c.face;
    for (const auto& p : r.Problems) EXPECT_EQ(p.LineIndex, 7) << c.face;
  }
}

// A number that is absent reads as 0: "vt 7" gives V 0, and "vt " gives 0 for both. That last line
// must still count as a vt, or the index 5 in the third face would not resolve. Third numbers do
// not affect U or V.
TEST(Reader, CornersHoldTheirVtNumbers) {
  OBJFile doc;
  doc.LoadFromBytes(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "vt 0.25 0.75 0.5\nvt\t0.5\t0.125\t9\nvt 7\nvt  -1e-3   2.5e1   \nvt \n"
      "g a\nf 1/1 2/1 3/1\nf 1/2 2/3 3/4\nf 1/5 2/5 3/5\n");
  struct Expect {
    size_t face, corner;
    double u, v;
  };
  const Expect expects[] = {
      {0, 0, 0.25, 0.75}, {0, 2, 0.25, 0.75}, {1, 0, 0.5, 0.125},   // tabs separate too
      {1, 1, 7.0, 0.0},   {1, 2, -1e-3, 25.0}, {2, 0, 0.0, 0.0},
  };
  for (const auto& e : expects) {
    const OBJVertex& c = doc.Group(0).Face(e.face).UV(e.corner);
    EXPECT_EQ(c.U, e.u) << e.face << "/" << e.corner;
    EXPECT_EQ(c.V, e.v) << e.face << "/" << e.corner;
  }
}

// At the first face only one v and one vt have been read, so 2/2 fails on both sides, and the
// lines that follow do not mend it. At the second face 2 and -1 name the same, newest lines, which
// gives three corners.
TEST(Reader, IndexesResolveAgainstLinesReadSoFar) {
  OBJFile doc;
  LoadReport r = doc.LoadFromBytes("v 0 0 0\nvt 0 0\ng a\nf 1/1 2/2\nv 1 1 1\nvt 1 1\nf 1/1 2/2 -1/-1\n");
  ASSERT_EQ(doc.FaceCount(), 2u);
  EXPECT_EQ(doc.Group(0).Face(0).UVCount(), 1u);
  EXPECT_EQ(doc.Group(0).Face(1).UVCount(), 3u);
  EXPECT_EQ(doc.Group(0).Face(1).VertexLines()[2], "v 1 1 1");
  EXPECT_EQ(Kinds(r), (std::vector<ProblemKind>{ProblemKind::UnresolvedVertex, ProblemKind::UnresolvedTexture,
                                                ProblemKind::PartialTexture, ProblemKind::MissingVertex}));
}

TEST(Reader, TexCoordsOutOfTheDoubleRangeAreReportedOncePerLine) {
  OBJFile doc;
  // Too large in either direction is out of range, and 1.8e308 is just past the largest double,
  // about 1.797e308. Too small is not: -1e-999 goes to zero. The first vt is named by three
  // corners in two groups and still has to be reported once.
  LoadReport r = doc.LoadFromBytes(
      "v 0 0 0\n"
      "vt 0.5 1e999\nvt -1e400 0\nvt\t-2e308\t0\nvt 0 1.8e308\nvt 1.7e308 -1e-999 1e999\nvt 1e999 1e999\n"
      "g a\nf 1/1 1/2 1/3\nf 1/4 1/5 1/1\ng b\nf 1/1 1/2 1/5\n");
  ASSERT_EQ(r.Result, LoadResult::Read);
  std::vector<int32_t> lines;
  for (const auto& p : r.Problems) {
    EXPECT_EQ(p.Kind, ProblemKind::TexCoordOutOfRange);
    lines.push_back(p.LineIndex);
  }
  // Line 5 is in range in U and V (the third number is never moved); line 6
  // is named by no face.
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(DescribeProblem(r.Problems[0]), "line 2: texture coordinate is out of the double range");
}

TEST(Reader, BinaryFilesAreRefusedAndLeaveTheDocumentEmpty) {
  OBJFile doc;
  doc.LoadFromBytes("g a\nv 0 0 0\n");
  ASSERT_EQ(doc.GroupCount(), 1u);
  // A first byte of 128 or more is enough for a refusal, be it a UTF-8 mark, a UTF-16 mark or a
  // lone 80. The document held a group before the loop, so the zero counts show that a refused
  // load also drops what was there.
  for (std::string bytes : {std::string("\xEF\xBB\xBFg a\n"), std::string("\x80"), std::string("\xFE\xFF\x00g", 4)}) {
    LoadReport r = doc.LoadFromBytes(bytes);
    EXPECT_EQ(r.Result, LoadResult::Binary);
    EXPECT_FALSE(r);
    EXPECT_EQ(doc.LineCount(), 0u);
    EXPECT_EQ(doc.GroupCount(), 0u);
  }
  // Bytes of 128 and more after the first are text like any other.
  EXPECT_EQ(doc.LoadFromBytes("g \xE9t\xE9\n").Result, LoadResult::Read);
}

TEST(Reader, ANulByteAmongTheFirst8000BytesMakesAFileBinary) {
  const std::string text = "v 0 0 0\nvt 0 0\ng a\nf 1/1 1/1 1/1\n";
  // Overwrites a byte without changing the length. Offsets count from 0, so 7999 is the 8000th
  // byte and the last one that matters. Offset 8000 falls in the trailing run of #, which leaves
  // the group line whole and the group count at 1.
  const auto withNulAt = [&](size_t at) {
    std::string bytes = text + std::string(9000, '#');
    bytes[at] = '\0';
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    LoadResult result;
  };
  const Case cases[] = {
      {"an executable's header", std::string("\x7f" "ELF\x02\x01\x01\x00", 8) + text, LoadResult::Binary},
      {"NUL first", withNulAt(0), LoadResult::Binary},
      {"NUL in the first line", withNulAt(3), LoadResult::Binary},
      {"NUL at byte 8000", withNulAt(7999), LoadResult::Binary},
      {"NUL at byte 8001", withNulAt(8000), LoadResult::Read},
      {"only a NUL", std::string(1, '\0'), LoadResult::Binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJFile doc;
    EXPECT_EQ(doc.LoadFromBytes(c.bytes).Result, c.result);
    EXPECT_EQ(doc.GroupCount(), c.result == LoadResult::Read ? 1u : 0u);
  }
}

TEST(Reader, LoadFromFileAndItsFailures) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("skein_reader_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "a.obj").string();
  {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file. Binary mode keeps the CR LF pairs as written on any platform.
    std::ofstream(path, std::ios::binary) << "v 0 0 0\r\nvt 0.5 0.5\r\ng a\r\nf 1/1 1/1 1/1";
  }
  OBJFile doc;
  LoadReport r = doc.Load(path);
  EXPECT_EQ(r.Result, LoadResult::Read);
  EXPECT_EQ(doc.LineCount(), 4u);
  EXPECT_EQ(doc.LineText(3), "f 1/1 1/1 1/1");

  // A file that cannot be opened still empties the document, here of the four lines just read, and
  // leaves a text in Error.
  r = doc.Load((dir / "missing.obj").string());
  EXPECT_EQ(r.Result, LoadResult::CannotOpen);
  EXPECT_FALSE(r.Error.empty());
  EXPECT_EQ(doc.LineCount(), 0u);

  r = doc.Load(dir.string());  // a folder is not a file
  EXPECT_EQ(r.Result, LoadResult::CannotOpen);
  fs::remove_all(dir);
}

// Clearing a document that was never loaded must work as well. After the second Clear, FindGroup
// is asked too, because a name left behind would lead to a group that is gone.
TEST(Reader, ClearEmptiesEverything) {
  OBJFile doc;
  doc.Clear();
  EXPECT_EQ(doc.LineCount(), 0u);
  doc.LoadFromBytes("v 0 0 0\nvt 0 0\ng a\nf 1/1\n");
  doc.Clear();
  EXPECT_EQ(doc.LineCount(), 0u);
  EXPECT_EQ(doc.GroupCount(), 0u);
  EXPECT_EQ(doc.TexCoordCount(), 0u);
  EXPECT_EQ(doc.VertexCount(), 0u);
  EXPECT_EQ(doc.FaceCount(), 0u);
  EXPECT_EQ(doc.FindGroup("a"), nullptr);
}

TEST(Reader, AfterALoadEveryGroupIsVisibleUnselectedAndUncached) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.5 0.5\ng a\nf 1/1\ng b\nf 1/1\n");
  for (size_t i = 0; i < doc.GroupCount(); ++i) {
    EXPECT_TRUE(doc.Group(i).Visible);
    EXPECT_FALSE(doc.Group(i).Selected);
    // The group's one corner lies at 0.5, so -1 cannot have been worked out from its coordinates:
    // the load leaves the bounds unset.
    EXPECT_EQ(doc.Group(i).MinU, -1.0);
    EXPECT_EQ(doc.Group(i).MaxV, -1.0);
  }
}

TEST(Reader, ProblemsAreDescribedWithLineNumbers) {
  // Searching with rfind from position 0 can match only at the start, so 0 means that the text
  // begins with this prefix.
  EXPECT_EQ(DescribeProblem({0, ProblemKind::UnresolvedVertex}).rfind("line 1: ", 0), 0u);
  EXPECT_EQ(DescribeProblem({41, ProblemKind::MissingVertex}).rfind("line 42: ", 0), 0u);
  EXPECT_EQ(DescribeProblem({6, ProblemKind::UnresolvedTexture}), "line 7: texture index does not resolve");
}

// Texture values come out as the C library reads the numbers of their line,
// whichever way the reader takes them: eight digits at a time, one by one,
// or through the general reading.
TEST(Reader, VtNumbersReadAsAtofReadsThem) {
  // Among these are numbers of more than eight digits, one too large for 64 bits, and
  // 9007199254740993, which is 2^53 + 1 and has no exact double. In "0.5.3" and "7x" the reading
  // stops at the first character that does not fit, giving 0.5 and 7.
  const char* const texts[] = {
      "0.710020 0.213798",        "  0.5\t0.25  ",          "1234567.1234567 7654321.7654321",
      "12345678.5 0.12345678",     "123456789.987654321 1",  "5. .5",
      "-0.0 +1",                   "-7 -0.0000001",          "0.5.3 1",
      "1.5e3 2",                   "00000000000001.1 9",     "0.1234567890123456789 0.3",
      "99999999999999999999 1",    "9007199254740993 1",     "0.00000000000000000000001 1",
      "1 2 3 4",                   "7x 1",                   "1",
  };
  for (const char* text : texts) {
    OBJFile doc;
    ASSERT_TRUE(doc.LoadFromBytes(std::string("v 0 0 0\nvt ") + text + "\ng a\nf 1/1 1/1 1/1\n"));
    ASSERT_EQ(doc.GroupCount(), 1u) << text;
    double expected[2] = {0.0, 0.0};
    std::string rest = text;
    size_t found = 0;
    // Splits the text at blanks and tabs and stops after two words, so a third number is ignored.
    // When no separator follows, find_first_of gives npos and the min turns it into the end of the
    // text. A missing second word leaves its expected value at 0.
    for (size_t at = rest.find_first_not_of(" \t"); at != std::string::npos && found < 2;
         at = rest.find_first_not_of(" \t", at)) {
      const size_t end = std::min(rest.size(), rest.find_first_of(" \t", at));
      expected[found++] = AtofView(std::string_view(rest).substr(at, end - at));
      at = end;
    }
    const OBJVertex uv = doc.Group(0).Face(0).UV(0);
    EXPECT_EQ(uv.U, expected[0]) << text;
    EXPECT_EQ(uv.V, expected[1]) << text;
    // -0.0 and 0.0 compare equal, so the check of U above would not notice a lost minus sign.
    EXPECT_EQ(std::signbit(uv.U), std::signbit(expected[0])) << text;
  }
}
