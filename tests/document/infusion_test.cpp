#include "document/objfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

std::vector<OBJVertex> AllCorners(const OBJFile& doc) {
  std::vector<OBJVertex> out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      OBJFace face = doc.Group(g).Face(f);
      for (size_t i = 0; i < face.UVCount(); ++i) out.push_back(face.UV(i));
    }
  }
  return out;
}

}  // namespace

TEST(Infusion, AnOwnCopyTakesTheCurrentMappingIncludingUnsavedEdits) {
  const std::string text = kVertices + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\ng a\nf 1/1 2/2 3/3\ng b\nf 1/1 3/3 4/4\n";
  OBJFile source;
  source.LoadFromBytes(text);
  source.Group(1).Move(0.5, 0.25);
  OBJFile target;
  target.LoadFromBytes(text);
  ASSERT_TRUE(target.InfuseFrom(source));
  EXPECT_FALSE(source.AllFaces.has_value());
  target.StoreTexCoords();
  // vt 1 and vt 3 are shared by both faces: the corner stored last (group b) wins.
  EXPECT_EQ(target.LineText(4), "vt 0.500000 0.250000");
  EXPECT_EQ(target.LineText(5), "vt 1.000000 0.000000");
  EXPECT_EQ(target.LineText(6), "vt 1.500000 1.250000");
  EXPECT_EQ(target.LineText(7), "vt 0.500000 1.250000");
  // The source is untouched.
  EXPECT_EQ(source.Group(0).Face(0).UV(2).U, 1.0);
}

TEST(Infusion, GroupsInAnotherOrderStillPair) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\ng a\nf 1/1 2/1 3/1\ng b\nf 1/2 3/2 4/2\ng c\nf 2/3 3/3 4/3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng z\nf 2/1 3/1 4/1\nf 1/1 2/1 3/1\ng y\nf 1/1 3/1 4/1\n");
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0].U, 0.3);  // found at the last entry of the source's faces
  EXPECT_EQ(c[3].U, 0.1);  // the next search starts again at the first entry
  EXPECT_EQ(c[6].U, 0.2);
}

TEST(Infusion, AFaceTheSourceLacksMeansNotSimilar) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0 0\ng a\nf 1/1 2/1 3/1\n");
  struct Case {
    const char* why;
    std::string target;
  };
  const Case cases[] = {
      {"another face", kVertices + "vt 0 0\ng a\nf 1/1 2/1 4/1\n"},
      {"another first corner", kVertices + "vt 0 0\ng a\nf 2/1 3/1 1/1\n"},
      {"other direction", kVertices + "vt 0 0\ng a\nf 3/1 2/1 1/1\n"},
      {"same numbers written otherwise", "v 0.0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\ng a\nf 1/1 2/1 3/1\n"},
      {"the one face twice", kVertices + "vt 0 0\ng a\nf 1/1 2/1 3/1\nf 1/1 2/1 3/1\n"},
  };
  for (const auto& c : cases) {
    OBJFile target;
    target.LoadFromBytes(c.target);
    EXPECT_FALSE(target.InfuseFrom(source)) << c.why;
    EXPECT_FALSE(source.AllFaces.has_value()) << c.why;
  }
}

TEST(Infusion, ExtraSourceFacesAndATargetWithoutGroups) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.5 0.5\ng a\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng a\nf 1/1 3/1 4/1\n");
  EXPECT_TRUE(target.InfuseFrom(source));
  OBJFile ungrouped;
  ungrouped.LoadFromBytes(kVertices + "vt 0 0\nf 7/7 8/8 9/9\n");
  EXPECT_TRUE(ungrouped.InfuseFrom(source));
  ungrouped.StoreTexCoords();
  EXPECT_EQ(ungrouped.LineText(4), "vt 0 0");
}

TEST(Infusion, DuplicateFacesAreGivenOutInSearchOrder) {
  // The two sides of a double-sided polygon: same vertex lines, different UVs.
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0\nvt 0.2 0\nvt 0.3 0\ng a\nf 1/1 2/1 3/1\nf 1/2 2/2 3/2\ng b\nf 1/3 2/3 3/3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng a\nf 1/1 2/1 3/1\ng b\nf 1/1 2/1 3/1\nf 1/1 2/1 3/1\n");
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  EXPECT_EQ(c[0].U, 0.1);
  EXPECT_EQ(c[3].U, 0.2);
  EXPECT_EQ(c[6].U, 0.3);
}

TEST(Infusion, SharedTargetLinesEndWithTheCornerStoredLast) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\nvt 0.4 0.4\ng a\nf 1/1 2/2 3/3\nf 1/4 3/4 4/4\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 9 9\ng a\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n");
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  EXPECT_EQ(c[1].U, 0.2);  // corners that shared a vt line hold their own values
  EXPECT_EQ(c[2].U, 0.3);
  target.StoreTexCoords();
  EXPECT_EQ(target.LineText(4), "vt 0.400000 0.400000");
}

TEST(Infusion, APartnerWithFewerTextureCornersGivesWhatItHas) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.5 0.5\ng a\nf 1/1 2 3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\nvt 1 1\ng a\nf 1/1 2/2 3/2\n");
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  EXPECT_EQ(c[0].U, 0.5);
  EXPECT_EQ(c[1].U, 1.0);
  EXPECT_EQ(c[2].U, 1.0);
}

TEST(Infusion, FacesWithoutTextureCornersOnEitherSide) {
  // Documents without a single texture corner have no corner storage at all.
  const std::string bare = "v 0 0 0\ng a\nf 1 1 1\n";
  const std::string mapped = "v 0 0 0\nvt 0.5 0.25\ng a\nf 1/1 1/1 1/1\n";
  struct Case {
    const char* why;
    std::string source, target;
    std::vector<double> targetU;
  };
  const Case cases[] = {
      {"neither has texture corners", bare, bare, {}},
      {"only the source has them", mapped, bare, {}},
      {"only the target has them", bare, mapped, {0.5, 0.5, 0.5}},
  };
  for (const auto& c : cases) {
    OBJFile source;
    source.LoadFromBytes(c.source);
    OBJFile target;
    target.LoadFromBytes(c.target);
    EXPECT_TRUE(target.InfuseFrom(source)) << c.why;
    std::vector<double> u;
    for (const OBJVertex& v : AllCorners(target)) u.push_back(v.U);
    EXPECT_EQ(u, c.targetU) << c.why;
  }
}
