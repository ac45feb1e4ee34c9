/*
 * Checks how one OBJ document takes over the texture coordinates of another: each target face
 * looks for a source face whose vertex lines have the same text, and that partner's corner values
 * become its own. The Infusion tests run the whole transfer through InfuseFrom and read the result
 * from the corners or from the saved text. The PartnerSearch tests drive the lookup itself, with
 * StartPartnerSearch before the first FindPartner and EndPartnerSearch after the last. That search
 * has state: a face given out is gone from AllFaces, and SearchStart moves on, so the order of the
 * questions decides the answers. CircularSearch keeps the same state in the simplest form and
 * serves as the reference.
 */
#include "document/objfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Flattens the corners in group, face and corner order. With triangles, corner k of the n-th face,
// both from 0, is at 3n + k, so the tests read c[3] as the first corner of the second face.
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

// The partner search written out plainly: from SearchStart round the whole
// list, the first face not yet given whose vertex lines are equal.
class CircularSearch {
 public:
  explicit CircularSearch(OBJFile& source) {
    for (size_t g = 0; g < source.GroupCount(); ++g) {
      for (size_t f = 0; f < source.Group(g).FaceCount(); ++f) all_.push_back(source.Group(g).Face(f));
    }
  }
  // A hit empties its entry, so a face is given out once, and the next search starts just behind
  // it. A miss leaves start_ where it was.
  std::optional<uint32_t> Find(const OBJFace& f) {
    const size_t n = all_.size();
    const std::vector<std::string_view> lines = f.VertexLines();
    // step bounds the walk to one full round while k wraps from the last entry to the first. With
    // no faces the body never runs, so the modulo by n is not reached with zero.
    for (size_t step = 0, k = start_; step < n; ++step, k = (k + 1) % n) {
      // Compares the text of the lines in corner order, not vertex numbers or coordinates: a face
      // that starts at another corner is a different face here.
      if (all_[k] && all_[k]->VertexLines() == lines) {
        const uint32_t found = all_[k]->Index();
        all_[k].reset();
        start_ = (k + 1) % n;
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  std::vector<std::optional<OBJFace>> all_;
  size_t start_ = 0;
};

std::vector<OBJFace> FacesOf(OBJFile& doc) {
  std::vector<OBJFace> out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) out.push_back(doc.Group(g).Face(f));
  }
  return out;
}

// Asks both searches for a partner of every target face, in the given
// order, and expects the same answer every time, misses included.
void ExpectSamePartners(OBJFile& source, const std::vector<OBJFace>& asked, const std::string& what) {
  // The reference collects its own list of faces before the search on the source starts, so what
  // FindPartner takes out of AllFaces does not change it.
  CircularSearch reference(source);
  source.StartPartnerSearch();
  size_t found = 0;
  for (size_t i = 0; i < asked.size(); ++i) {
    const std::optional<uint32_t> expected = reference.Find(asked[i]);
    const std::optional<OBJFace> got = FindPartner(asked[i], source);
    // Stops at the first difference. Each hit changes what both searches still hold, so the
    // answers after a mismatch would differ merely as a consequence.
    ASSERT_EQ(got.has_value(), expected.has_value()) << what << ", face " << i;
    if (!got) continue;
    ++found;
    ASSERT_EQ(got->Index(), *expected) << what << ", face " << i;
  }
  source.EndPartnerSearch();
  EXPECT_FALSE(source.AllFaces.has_value());
  // Guards against an empty success: two searches that never find anything would also agree on
  // every face.
  if (!asked.empty()) {
    EXPECT_GT(found, 0u) << what;
  }
}

}  // namespace

TEST(Infusion, AnOwnCopyTakesTheCurrentMappingIncludingUnsavedEdits) {
  const std::string text = kVertices + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\ng a\nf 1/1 2/2 3/3\ng b\nf 1/1 3/3 4/4\n";
  OBJFile source;
  source.LoadFromBytes(text);
  // Only b moves, by (0.5, 0.25): its corners (0,0), (1,1), (0,1) become (0.5,0.25), (1.5,1.25),
  // (0.5,1.25). The edit is not stored into the source's lines, so the target has to get it from
  // the corners.
  source.Group(1).Move(0.5, 0.25);
  OBJFile target;
  target.LoadFromBytes(text);
  ASSERT_TRUE(target.InfuseFrom(source));
  EXPECT_FALSE(source.AllFaces.has_value());
  // Infusion changes corner values only; the vt lines and face indexes in the saved text follow
  // with this call. vt 4 belongs to b alone and is rewritten in place.
  target.StoreTexCoords();
  // vt 1 and vt 3 are shared by both faces: a's corners keep them as read,
  // b's corners get new lines behind the last one.
  EXPECT_EQ(target.SaveToString().substr(target.SaveToString().find("vt ")),
            "vt 0.000000 0.000000\nvt 1.000000 0.000000\nvt 1.000000 1.000000\nvt 0.500000 1.250000\n"
            "vt 0.500000 0.250000\nvt 1.500000 1.250000\n"
            "g a\nf 1/1 2/2 3/3\ng b\nf 1/5 3/6 4/4\n");
  // The source is untouched.
  EXPECT_EQ(source.Group(0).Face(0).UV(2).U, 1.0);
}

TEST(Infusion, GroupsInAnotherOrderStillPair) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\ng a\nf 1/1 2/1 3/1\ng b\nf 1/2 3/2 4/2\ng c\nf 2/3 3/3 4/3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng z\nf 2/1 3/1 4/1\nf 1/1 2/1 3/1\ng y\nf 1/1 3/1 4/1\n");
  // The source's faces are 1-2-3 (0.1), 1-3-4 (0.2) and 2-3-4 (0.3). The target asks for 2-3-4,
  // 1-2-3, 1-3-4 and so gets entries 2, 0 and 1; group names and group borders play no part.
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
  // Equality is strict: the same corners rotated or reversed do not pair, and neither does 0.0
  // with 0. In the last case the first target face uses up the only partner and the second finds
  // none.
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
    // The same source serves all cases, so a failed infusion must also end its search; faces left
    // over from one case would otherwise be in the way of the next.
    EXPECT_FALSE(source.AllFaces.has_value()) << c.why;
  }
}

TEST(Infusion, ExtraSourceFacesAndATargetWithoutGroups) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.5 0.5\ng a\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng a\nf 1/1 3/1 4/1\n");
  // The target's only face pairs with the second source face. A source face nobody asks for does
  // not count against similarity.
  EXPECT_TRUE(target.InfuseFrom(source));
  OBJFile ungrouped;
  ungrouped.LoadFromBytes(kVertices + "vt 0 0\nf 7/7 8/8 9/9\n");
  // A face line ahead of any g line belongs to no group, so there is no face to find a partner for
  // and the infusion succeeds, even though 7, 8 and 9 name no vertex.
  EXPECT_TRUE(ungrouped.InfuseFrom(source));
  ungrouped.StoreTexCoords();
  // Lines count from 0 and the four v lines are 0 to 3. The vt line keeps its text as read, not
  // even reprinted with six decimals.
  EXPECT_EQ(ungrouped.LineText(4), "vt 0 0");
}

TEST(Infusion, DuplicateFacesAreGivenOutInSearchOrder) {
  // The two sides of a double-sided polygon: same vertex lines, different UVs.
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0\nvt 0.2 0\nvt 0.3 0\ng a\nf 1/1 2/1 3/1\nf 1/2 2/2 3/2\ng b\nf 1/3 2/3 3/3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\ng a\nf 1/1 2/1 3/1\ng b\nf 1/1 2/1 3/1\nf 1/1 2/1 3/1\n");
  // All three source faces are equal, so only the search order tells them apart. The source holds
  // two in a and one in b, the target one and two, which makes no difference.
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  EXPECT_EQ(c[0].U, 0.1);
  EXPECT_EQ(c[3].U, 0.2);
  EXPECT_EQ(c[6].U, 0.3);
}

TEST(Infusion, CornersOfOneTargetLineGivenDifferentValuesGetLinesOfTheirOwn) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\nvt 0.4 0.4\ng a\nf 1/1 2/2 3/3\nf 1/4 3/4 4/4\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 9 9\ng a\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n");
  ASSERT_TRUE(target.InfuseFrom(source));
  std::vector<OBJVertex> c = AllCorners(target);
  EXPECT_EQ(c[1].U, 0.2);  // corners that shared a vt line hold their own values
  EXPECT_EQ(c[2].U, 0.3);
  target.StoreTexCoords();
  // No corner holds the line's own value: the first corner's value keeps it.
  EXPECT_EQ(target.SaveToString().substr(target.SaveToString().find("vt ")),
            "vt 0.100000 0.100000\nvt 0.200000 0.200000\nvt 0.300000 0.300000\nvt 0.400000 0.400000\n"
            "g a\nf 1/1 2/2 3/3\nf 1/4 3/4 4/4\n");
}

TEST(Infusion, APartnerWithFewerTextureCornersGivesWhatItHas) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "vt 0.5 0.5\ng a\nf 1/1 2 3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "vt 0 0\nvt 1 1\ng a\nf 1/1 2/2 3/2\n");
  // Pairing looks at vertex lines alone, so 1/1 2 3 matches 1/1 2/2 3/2. Only the first corner has
  // a value to take; the other two keep 1.0 from the target's second vt line.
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
  // Success depends on the faces alone. Infusion adds no texture corners to a target without them
  // and leaves the target's values alone when the source has none to give.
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

TEST(PartnerSearch, ChoosesWhatTheCircularSearchChoosesAmongManyEqualFaces) {
  // A few vertex texts, some written twice, some alike but for a blank or a
  // digit; corners that resolve to no line; faces drawn from them at random
  // so that equal faces abound and some have no partner.
  const std::vector<std::string> pool = {"v 0 0 0", "v 1 0 0", "v 0 0 0", "v 1 0 0 ", "v 1.0 0 0", "v 0 1 0"};
  std::mt19937 random(5);
  const auto model = [&](std::vector<std::string> lines, size_t faces) {
    std::shuffle(lines.begin(), lines.end(), random);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    // The upper bound is one past the last vertex, which yields the corners that resolve to no
    // line. Zero corners are drawn too and give a bare f.
    std::uniform_int_distribution<int> corners(0, 4), vertex(1, static_cast<int>(lines.size()) + 1);
    for (size_t f = 0; f < faces; ++f) {
      if (f % 50 == 0) text += "g part" + std::to_string(f / 50) + "\n";
      text += "f";
      for (int c = corners(random); c > 0; --c) text += " " + std::to_string(vertex(random));
      text += "\n";
    }
    return text;
  };
  for (int round = 0; round < 4; ++round) {
    OBJFile source;
    source.LoadFromBytes(model(pool, 400));
    OBJFile target;
    // The target lacks the 1.0 spelling, so source faces using it stay unasked, and it has 500
    // face lines against 400, so that misses occur as well.
    target.LoadFromBytes(model({pool[0], pool[1], pool[3], pool[5]}, 500));
    std::vector<OBJFace> asked = FacesOf(target);
    ExpectSamePartners(source, asked, "in file order");
    std::shuffle(asked.begin(), asked.end(), random);
    // Runs on the same source again: a new StartPartnerSearch must bring back every face that the
    // first run took out.
    ExpectSamePartners(source, asked, "shuffled");
  }
}

TEST(PartnerSearch, LongLinesPairOnlyWhenEveryByteIsEqual) {
  const std::string tail(100000, '7');
  // Vertices 1 and 2 share their first 100004 bytes, so they differ only far into the line.
  const std::string source = "v 1 " + tail + " 0\nv 1 " + tail + "8 0\nv 2 0 0\ng a\nf 1 3 1 1\nf 2 3 2 2\n";
  struct Case {
    const char* why;
    std::string target;
    std::optional<uint32_t> partner;  // face number in the source
  };
  // The target numbers its vertices differently: its f 2 1 2 2 reads long, short, long, long,
  // which is the source's f 1 3 1 1 or f 2 3 2 2, depending on the long line's text.
  const Case cases[] = {
      {"same text", "v 2 0 0\nv 1 " + tail + " 0\ng a\nf 2 1 2 2\n", 0},
      {"one byte more", "v 2 0 0\nv 1 " + tail + "8 0\ng a\nf 2 1 2 2\n", 1},
      {"differs in the last byte", "v 2 0 0\nv 1 " + tail + "9 0\ng a\nf 2 1 2 2\n", std::nullopt},
      {"one corner less", "v 2 0 0\nv 1 " + tail + " 0\ng a\nf 2 1 2\n", std::nullopt},
  };
  for (const auto& c : cases) {
    OBJFile s;
    s.LoadFromBytes(source);
    OBJFile t;
    t.LoadFromBytes(c.target);
    s.StartPartnerSearch();
    const std::optional<OBJFace> p = FindPartner(t.Group(0).Face(0), s);
    ASSERT_EQ(p.has_value(), c.partner.has_value()) << c.why;
    if (p) {
      EXPECT_EQ(p->Index(), *c.partner) << c.why;
    }
    s.EndPartnerSearch();
  }
}

TEST(PartnerSearch, SkipsFacesAlreadyTakenOutOfAllFaces) {
  OBJFile source;
  source.LoadFromBytes(kVertices + "g a\nf 1 2 3\nf 1 2 3\nf 1 2 3\n");
  OBJFile target;
  target.LoadFromBytes(kVertices + "g a\nf 1 2 3\n");
  source.StartPartnerSearch();
  (*source.AllFaces)[0].reset();
  // The search is made to begin at entry 2, which is emptied next. It must pass 2, wrap to 0, pass
  // that too and give out entry 1, leaving SearchStart at 2.
  source.SearchStart = 2;
  (*source.AllFaces)[2].reset();
  const std::optional<OBJFace> p = FindPartner(target.Group(0).Face(0), source);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->Index(), 1u);
  EXPECT_EQ(source.SearchStart, 2);
  // All three entries are empty now, so a full round ends without a partner.
  EXPECT_FALSE(FindPartner(target.Group(0).Face(0), source).has_value());
  source.EndPartnerSearch();
}

TEST(PartnerSearch, CorpusFilesPairWithThemselvesAsTheCircularSearchDoes) {
  const std::filesystem::path dir = SKEIN_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::mt19937 random(9);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".obj") continue;
    OBJFile source;
    OBJFile target;
    if (!source.Load(entry.path().string()) || !target.Load(entry.path().string())) continue;
    // The file is loaded twice so that the faces asked about belong to another document than the
    // one searched.
    std::vector<OBJFace> asked = FacesOf(target);
    if (asked.empty()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    ExpectSamePartners(source, asked, name + " in file order");
    // Out of order every search goes round the list: the plain search is
    // quadratic, so only the smaller files.
    if (asked.size() > 1500) continue;
    std::shuffle(asked.begin(), asked.end(), random);
    ExpectSamePartners(source, asked, name + " shuffled");
  }
  // Files that fail to load or have no faces in groups are passed over, so this makes sure that
  // enough were really compared.
  EXPECT_GT(files, 5u);
}
