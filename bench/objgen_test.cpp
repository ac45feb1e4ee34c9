// The generated benchmark model: loads cleanly, has the sharing it promises,
// has the benchmark's density, and depends on nothing but its options.
#include "objgen.h"

#include "document/objfile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Joins the chunks into one string; each view is copied during the call, as the writer reuses its
// buffer.
std::string Generate(const ObjGenOptions& options, ObjGenStats* stats = nullptr) {
  std::string bytes;
  ObjGenStats s = GenerateObj(options, [&](std::string_view chunk) { bytes.append(chunk); });
  if (stats != nullptr) *stats = s;
  return bytes;
}

// A set, so a line used by several corners appears once.
std::set<int32_t> VtLinesOf(const OBJGroup& g) {
  std::set<int32_t> lines;
  for (size_t f = 0; f < g.FaceCount(); ++f) {
    const OBJFace face = g.Face(f);
    for (size_t c = 0; c < face.UVCount(); ++c) lines.insert(face.UVLineIndex(c));
  }
  return lines;
}

// The model is generated and loaded once for the whole suite, so its tests must leave the shared
// objects unchanged.
class GeneratedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ObjGenOptions options;
    options.targetBytes = 3'000'000;
    options.seed = 7;
    bytes_ = new std::string(Generate(options, &stats_));
    doc_ = new OBJFile;
    report_ = new LoadReport(doc_->LoadFromBytes(*bytes_));
  }
  static void TearDownTestSuite() {
    delete report_;
    delete doc_;
    delete bytes_;
  }
  static std::string* bytes_;
  static OBJFile* doc_;
  static LoadReport* report_;
  static ObjGenStats stats_;
};

std::string* GeneratedModel::bytes_ = nullptr;
OBJFile* GeneratedModel::doc_ = nullptr;
LoadReport* GeneratedModel::report_ = nullptr;
ObjGenStats GeneratedModel::stats_;

TEST_F(GeneratedModel, LoadsWithoutProblemsAndMatchesItsStatistics) {
  // Stops the test here on a failed load, since the counts below would then say nothing.
  ASSERT_EQ(report_->Result, LoadResult::Read);
  EXPECT_TRUE(report_->Problems.empty());
  EXPECT_EQ(bytes_->size(), stats_.bytes);
  EXPECT_EQ(doc_->LineCount(), stats_.lines);
  EXPECT_EQ(doc_->GroupCount(), stats_.groups);
  EXPECT_EQ(doc_->FaceCount(), stats_.faces);
  size_t corners = 0;
  for (size_t g = 0; g < doc_->GroupCount(); ++g) corners += doc_->Group(g).CornerCount();
  EXPECT_EQ(corners, stats_.corners);
}

TEST_F(GeneratedModel, StopsJustPastItsTargetWithTheBenchmarkDensity) {
  EXPECT_GE(stats_.bytes, 3'000'000u);
  // A patch has at most 16 by 16 cells, hence 289 points and 512 triangles, which stays well below
  // 100 kB of text.
  EXPECT_LT(stats_.bytes, 3'000'000u + 100'000u);  // one patch at most
  // About 2.8 million corners per 100 MB at that size; a small model's
  // indices have fewer digits, so it is a little denser.
  const double perHundredMb = static_cast<double>(stats_.corners) / static_cast<double>(stats_.bytes) * 1e8;
  // For scale, 90,000 corners in 3,000,000 bytes come to 3.0e6 per 100 MB.
  EXPECT_GT(perHundredMb, 2.9e6);
  EXPECT_LT(perHundredMb, 3.4e6);
  EXPECT_GT(stats_.groups, 50u);
}

TEST_F(GeneratedModel, SharesTexCoordsWithinGroupsAndAtSeamsOnly) {
  // Without a seam in the model the closing comparison could pass as 0 against 0.
  ASSERT_GT(stats_.seamGroups, 0u);
  size_t groupsSharingWithPrevious = 0;
  std::set<int32_t> previous;
  for (size_t g = 0; g < doc_->GroupCount(); ++g) {
    const OBJGroup& group = doc_->Group(g);
    size_t uses = 0;
    for (size_t f = 0; f < group.FaceCount(); ++f) uses += group.Face(f).UVCount();
    const std::set<int32_t> lines = VtLinesOf(group);
    // Holds even for the smallest patch: 3 by 3 cells have 16 points, and nine quads already use
    // them 36 times, against 32 on the left.
    EXPECT_LT(lines.size() * 2, uses) << group.Name;  // neighbouring faces share
    bool shares = false;
    for (int32_t line : lines) shares = shares || previous.count(line) != 0;
    // Adds 1 for a group however many lines it shares with its predecessor.
    groupsSharingWithPrevious += shares;
    previous = lines;
  }
  EXPECT_EQ(groupsSharingWithPrevious, stats_.seamGroups);
}

TEST(GenerateObj, DependsOnlyOnItsOptions) {
  ObjGenOptions options;
  options.targetBytes = 200'000;
  options.seed = 3;
  const std::string first = Generate(options);
  // A second call in the same process must give the same bytes, so no state may survive from one
  // call to the next.
  EXPECT_EQ(Generate(options), first);
  options.seed = 4;
  EXPECT_NE(Generate(options), first);
}

TEST(GenerateObj, CrLfEveryNthLineKeepsTheSameLines) {
  ObjGenOptions options;
  options.targetBytes = 200'000;
  ObjGenStats lf, mixed;
  const std::string plain = Generate(options, &lf);
  options.crlfEvery = 10;
  const std::string withCr = Generate(options, &mixed);
  // Every tenth line grows by one byte, and the division drops the remainder: 1234 lines gain 123.
  // The CR bytes count towards the target as well, so this also needs both runs to stop after the
  // same patch.
  EXPECT_EQ(withCr.size(), plain.size() + lf.lines / 10);
  OBJFile a, b;
  ASSERT_TRUE(a.LoadFromBytes(plain));
  ASSERT_TRUE(b.LoadFromBytes(withCr));
  ASSERT_EQ(a.LineCount(), b.LineCount());
  // The texts must match line by line, so the CR may not show up in LineText. The first difference
  // ends the test and prints its index.
  for (size_t i = 0; i < a.LineCount(); ++i) ASSERT_EQ(a.LineText(i), b.LineText(i)) << i;
}

}  // namespace
