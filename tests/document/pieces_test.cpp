// Cutting a file's faces into pieces: by `g` groups, by `o` objects, or by UV
// islands, and the rule that picks one when the file is opened.
#include "document/objfile.h"
#include "document/objreader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every piece as "name: l1 l2 ...", the 1-based line numbers of its faces.
Strings Pieces(const OBJFile& doc) {
  // A piece without faces still gives an entry, its name and a bare colon such as "A:", so
  // comparing two lists also checks empty groups and the order of the pieces.
  Strings out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    const OBJGroup& group = doc.Group(g);
    std::string text = group.Name + ":";
    for (size_t f = 0; f < group.FaceCount(); ++f) text += " " + std::to_string(group.Face(f).LineIndex() + 1);
    out.push_back(text);
  }
  return out;
}

// Four corners of a unit quad, as `v` and `vt` lines 1 to 4, then more
// `vt` lines 5 to 8 at other places.
const std::string kQuad =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vt 2 0\nvt 3 0\nvt 3 1\nvt 2 1\n";  // lines 1-12

struct Case {
  const char* name;
  std::string bytes;  // after kQuad
  // With Auto the loader picks the mode, and used holds the one it must pick. With another mode
  // asked for, used repeats it.
  PieceMode asked;
  PieceMode used;
  Strings pieces;
};

}  // namespace

TEST(Pieces, EachModeCutsTheFacesAsItSays) {
  const Case cases[] = {
      {"no g: one island", "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n", PieceMode::Auto, PieceMode::Islands,
       {"island 1: 13 14"}},
      {"islands touching at one vt corner are one", "f 1/1 2/2 3/3\nf 3/3 2/5 4/6\n", PieceMode::Auto,
       PieceMode::Islands, {"island 1: 13 14"}},
      {"sharing a v line but not a vt line: two", "f 1/1 2/2 3/3\nf 1/5 3/6 4/7\n", PieceMode::Auto,
       PieceMode::Islands, {"island 1: 13", "island 2: 14"}},
      {"two islands joined later by a third face", "f 1/1 2/2 3/3\nf 1/5 2/6 3/7\nf 1/3 2/7 3/8\n",
       PieceMode::Islands, PieceMode::Islands, {"island 1: 13 14 15"}},
      {"negative indices name the lines read so far",
       "f -4/-8 -3/-7 -2/-6\nvt 5 5\nf 1/-1 2/-2 3/-3\nf 1/-9 2/-8 3/5\n", PieceMode::Islands,
       PieceMode::Islands, {"island 1: 13 16", "island 2: 15"}},
      {"groups split islands", "g A\nf 1/1 2/2 3/3\ng B\nf 1/3 3/4 4/1\n", PieceMode::Islands,
       PieceMode::Islands, {"A 1: 14", "B 1: 16"}},
      {"a group that comes back goes on joining its islands",
       "g A\nf 1/1 2/2 3/3\ng B\nf 1/1 3/3 4/4\ng A\nf 1/3 3/4 4/1\nf 1/5 2/6 3/7\n", PieceMode::Islands,
       PieceMode::Islands, {"A 1: 14 18", "B 1: 16", "A 2: 19"}},
      {"g lines win over o lines", "o Left\nf 1/1 2/2 3/3\no Right\nf 1/5 2/6 3/7\ng G\nf 1/1 2/2 4/4\no left\nf 2/2 3/3 4/4\n",
       PieceMode::Auto, PieceMode::Groups, {"G: 18 20"}},
      {"two o lines and no g line: by objects",
       "o Left\nf 1/1 2/2 3/3\no Right\nf 1/5 2/6 3/7\no left\nf 2/2 3/3 4/4\n", PieceMode::Auto,
       PieceMode::Objects, {"Left: 14 18", "Right: 16"}},
      {"by objects, g lines are only stored",
       "g A\nf 1/1 2/2 3/3\no Left\ng B\nf 1/5 2/6 3/7\ng A\no Right\nf 2/2 3/3 4/4\n", PieceMode::Objects,
       PieceMode::Objects, {"Left: 17", "Right: 20"}},
      {"by groups, o lines are only stored", "o Left\nf 1/1 2/2 3/3\ng A\nf 1/5 2/6 3/7\no Right\nf 2/2 3/3 4/4\n",
       PieceMode::Groups, PieceMode::Groups, {"A: 16 18"}},
      {"one o line: islands inside the object", "o Body\nf 1/1 2/2 3/3\nf 1/5 2/6 3/7\n", PieceMode::Auto,
       PieceMode::Islands, {"Body 1: 14", "Body 2: 15"}},
      {"faces before the first g: no piece by groups", "f 1/1 2/2 3/3\ng A\nf 1/5 2/6 3/7\n", PieceMode::Auto,
       PieceMode::Groups, {"A: 15"}},
      {"faces before the first g: a container of their own", "f 1/1 2/2 3/3\ng A\nf 1/3 2/4 3/1\n",
       PieceMode::Islands, PieceMode::Islands, {"island 1: 13", "A 1: 15"}},
      {"faces before the first o: a container of their own", "f 1/1 2/2 3/3\no A\nf 1/3 2/4 3/1\n",
       PieceMode::Islands, PieceMode::Islands, {"island 1: 13", "A 1: 15"}},
      {"faces without texture corners are in no island", "f 1 2 3\nf 1//1 2//1 3//1\nf 1/1 2/2 3/3\n",
       PieceMode::Islands, PieceMode::Islands, {"island 1: 15"}},
      {"a group named like the faces outside: names the same but for case pass over each other",
       "f 1/1 2/2 3/3\ng ISLAND\nf 1/5 2/6 3/7\nf 1/4 2/8 3/4\ng Island\nf 1/1 2/2 3/3\n", PieceMode::Islands,
       PieceMode::Islands, {"island 1: 13", "ISLAND 2: 15", "ISLAND 3: 16", "ISLAND 4: 18"}},
      {"groups keep empty groups and their order", "g A\ng B\nf 1/1 2/2 3/3\ng a\nf 1/5 2/6 3/7\n", PieceMode::Auto,
       PieceMode::Groups, {"A: 17", "B: 15"}},
      {"no textured face and no g: still by groups, no pieces", "f 1 2 3\n", PieceMode::Auto, PieceMode::Groups, {}},
      {"two o lines but no textured face: by groups", "o Left\nf 1 2 3\no Right\nf 2 3 4\n", PieceMode::Auto,
       PieceMode::Groups, {}},
  };
  for (const Case& c : cases) {
    OBJFile doc;
    const LoadReport r = doc.LoadFromBytes(kQuad + c.bytes, c.asked);
    // A failed read ends the whole test here, since the checks below need a loaded document. Those
    // are EXPECTs, so a wrong mode or list in one case still lets the later cases run.
    ASSERT_EQ(r.Result, LoadResult::Read) << c.name;
    EXPECT_EQ(doc.Pieces(), c.used) << c.name;
    EXPECT_EQ(Pieces(doc), c.pieces) << c.name;
  }
}

namespace {

// A file of many faces under `g` and `o` lines that come back in other
// letter cases, or each with a name of its own, with faces before the
// first naming line where asked.
std::string ManyNamedFaces(bool facesBeforeNames, bool namesComeBack) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += "v " + std::to_string(i) + " 0 0\nvt 0." + std::to_string(i) + " 0.5\n";
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator that wraps at a power of two repeat after short periods, so they
    // are shifted out before the remainder is taken. The result lies in 0 to n - 1.
    return (seed >> 8) % n;
  };
  const char* groups[] = {"Hull", "hull", "HULL", "Deck", "mast", "Mast", "sail_1", "Sail_2", "keel"};
  const char* objects[] = {"Ship", "ship", "Boat", "Raft"};
  // The five leading faces count towards the 40000 below.
  int faces = facesBeforeNames ? 5 : 0;
  for (int i = 0; i < faces; ++i) bytes += "f 1/1 2/2 3/3\n";
  // Without leading faces, both an o and a g line come first, so that no face is left outside a
  // name whether the file is cut by objects or by groups.
  if (!facesBeforeNames) bytes += "o Ship\ng Hull\n";
  int names = 0;
  while (faces < 40000) {
    const bool object = next(3) == 0;
    // The keyword and the name are drawn apart, so "g Ship" and "o hull" both occur, and a name
    // may stand for a group and an object at once. The nine spellings in groups fold to six names,
    // the four in objects to three.
    const std::string name = !namesComeBack ? "part" + std::to_string(++names)
                             : next(3) == 0 ? objects[next(4)]
                                            : groups[next(9)];
    bytes += (object ? "o " : "g ") + name + "\n";
    // The draw is 0 to 39. Zero leaves a naming line with no faces after it, which yields empty
    // pieces when the names do not come back. The last run may carry the total past 40000, to
    // 40038 at most.
    for (uint32_t n = next(40); n > 0; --n, ++faces) {
      // With a from 1 to 60 the highest number used is a + 3 = 63, within the 64 lines of each
      // kind. The texture numbers run a, a + 2, a + 1 against a, a + 1, a + 3 for the vertices, so
      // mixing up the two kinds would show.
      const uint32_t a = next(60) + 1;
      bytes += "f " + std::to_string(a) + "/" + std::to_string(a) + " " + std::to_string(a + 1) + "/" +
               std::to_string(a + 2) + " " + std::to_string(a + 3) + "/" + std::to_string(a + 1) + "\n";
    }
  }
  return bytes;
}

// The pieces by `g` or `o` lines as the lines themselves give them: names in
// order of first appearance regardless of case, faces outside every name
// in none.
Strings PiecesByNamingLines(const std::string& bytes, char keyword) {
  std::vector<std::string> names;
  std::map<std::string, size_t> byFolded;
  std::vector<std::string> lists;
  // SIZE_MAX stands for no name yet. Faces met in that state go into no list, but their lines are
  // still counted.
  size_t current = SIZE_MAX;
  std::istringstream in(bytes);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line[0] == 'f') {
      if (current != SIZE_MAX) lists[current] += " " + std::to_string(number);
      continue;
    }
    // Lines of the other naming keyword are skipped and leave current alone, so a g line does not
    // end an object, nor an o line a group.
    if (line[0] != keyword) continue;
    const std::string name = line.substr(2);
    std::string folded = name;
    for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // names.size() is the index the name will get if it is new. For a name seen before, the entry
    // keeps its old index: after "Hull" at 0, "hull" finds 0 again, and the piece keeps the first
    // spelling.
    const auto [at, added] = byFolded.try_emplace(folded, names.size());
    if (added) {
      names.push_back(name);
      lists.emplace_back();
    }
    current = at->second;
  }
  Strings out;
  // The same form as Pieces gives, with a bare "name:" for a name that has no faces, so the two
  // lists can be compared as they are.
  for (size_t i = 0; i < names.size(); ++i) out.push_back(names[i] + ":" + lists[i]);
  return out;
}

}  // namespace

// Enough faces for parts on several threads, each part starting inside a
// run of faces under one name.
TEST(Pieces, ManyFacesGoToTheirGroupsOrObjectsInFileOrderOnEveryThreadCount) {
  struct Layout {
    bool facesBeforeNames;
    bool namesComeBack;
  };
  // Four layouts, two modes and four thread counts make 32 loads. The expected list is worked out
  // once per mode from the bytes alone, so each thread count is held to the same answer.
  for (const auto [facesBeforeNames, namesComeBack] :
       {Layout{false, true}, Layout{true, true}, Layout{false, false}, Layout{true, false}}) {
    const std::string bytes = ManyNamedFaces(facesBeforeNames, namesComeBack);
    for (const PieceMode mode : {PieceMode::Groups, PieceMode::Objects}) {
      const Strings expected = PiecesByNamingLines(bytes, mode == PieceMode::Groups ? 'g' : 'o');
      for (const unsigned threads : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(std::string(PieceModeName(mode)) + " on " + std::to_string(threads) + " threads" +
                     (facesBeforeNames ? ", faces before the first name" : "") +
                     (namesComeBack ? ", names coming back" : ", a name for every naming line"));
        SetChunkedLoad(threads == 1 ? SIZE_MAX : 1, 65536, threads);
        OBJFile doc;
        const LoadReport r = doc.LoadFromBytes(bytes, mode);
        // The settings live outside the document, so they are put back straight after the load.
        // The ASSERT below leaves the test when it fails and would otherwise pass them on to later
        // loads.
        SetChunkedLoad(0, 0, 0);
        ASSERT_EQ(r.Result, LoadResult::Read);
        EXPECT_EQ(Pieces(doc), expected);
        // Every corner shows the `vt` line it names; the group counts them all.
        for (size_t g = 0; g < doc.GroupCount(); ++g) {
          const OBJGroup& group = doc.Group(g);
          size_t corners = 0;
          for (size_t f = 0; f < group.FaceCount(); ++f) corners += group.Face(f).UVCount();
          // CornerCount is compared with a sum over the faces, which catches corners lost or
          // counted twice where the parts of a group are put together.
          EXPECT_EQ(group.CornerCount(), corners) << group.Name;
          for (size_t f = 0; f < group.FaceCount(); ++f) {
            const OBJFace face = group.Face(f);
            // The texture numbers the face line gives ("f a/t b/t c/t").
            std::istringstream line(doc.LineText(static_cast<size_t>(face.LineIndex())).substr(2));
            std::vector<int> named;
            // For a corner "12/14" the text after the slash gives 14.
            for (std::string corner; line >> corner;) named.push_back(std::stoi(corner.substr(corner.find('/') + 1)));
            // The sizes must agree before the loop below uses one index for both the face and
            // named.
            ASSERT_EQ(face.UVCount(), named.size()) << group.Name;
            for (size_t c = 0; c < face.UVCount(); ++c) {
              ASSERT_EQ(face.UVLineIndex(c), 2 * named[c] - 1) << group.Name;  // line 2t - 1: `vt` number t
              const int vt = (face.UVLineIndex(c) - 1) / 2;  // 0-based, after its `v` line
              ASSERT_DOUBLE_EQ(face.UV(c).U, std::stod("0." + std::to_string(vt))) << group.Name;
              ASSERT_DOUBLE_EQ(face.UV(c).V, 0.5);
            }
          }
        }
      }
    }
  }
}

TEST(Pieces, ProblemsAreToldForTheFacesOfPiecesOnly) {
  // A face outside every group, with a vertex that does not exist.
  const std::string bytes = kQuad + "f 1/1 2/2 9/3\ng A\nf 1/5 2/6 3/7\nf 1/5 2/6 8/7\n";
  struct {
    PieceMode mode;
    std::vector<int32_t> lines;  // 0-based, as LoadProblem holds them
  } const cases[] = {
      {PieceMode::Groups, {15, 15}},
      {PieceMode::Islands, {12, 12, 15, 15}},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    const LoadReport r = doc.LoadFromBytes(bytes, c.mode);
    std::vector<int32_t> lines;
    for (const LoadProblem& p : r.Problems) lines.push_back(p.LineIndex);
    EXPECT_EQ(lines, c.lines) << PieceModeName(c.mode);
  }
}

TEST(Pieces, AnEditMovesOneIslandOnly) {
  // Two islands of one group; a third island in another group shares a `vt`
  // line with the first.
  const std::string bytes = kQuad + "g A\nf 1/1 2/2 3/3\nf 1/5 2/6 3/7\ng B\nf 1/3 2/4 3/8\n";
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(bytes, PieceMode::Islands));
  ASSERT_EQ(doc.GroupCount(), 3u);
  // The piece is named "A 1"; asking for "a 1" shows that the lookup ignores letter case.
  OBJGroup* first = doc.FindGroup("a 1");
  ASSERT_NE(first, nullptr);
  first->Move(10.0, 20.0);
  // Corner 2 is on vt 3, which holds 1 1, so moving by 10 and 20 gives 11 and 21.
  EXPECT_DOUBLE_EQ(first->Face(0).UV(2).U, 11.0);
  EXPECT_DOUBLE_EQ(first->Face(0).UV(2).V, 21.0);
  const OBJGroup& second = *doc.FindGroup("A 2");
  // The other island of the same group starts at vt 5, which holds 2 0. Its U stays 2 because the
  // move reaches one island and not the whole group.
  EXPECT_DOUBLE_EQ(second.Face(0).UV(0).U, 2.0);
  // B's corner on the same `vt` line as A 1's third corner keeps its value.
  const OBJGroup& other = *doc.FindGroup("B 1");
  EXPECT_DOUBLE_EQ(other.Face(0).UV(0).U, 1.0);
  EXPECT_DOUBLE_EQ(other.Face(0).UV(0).V, 1.0);
  // Nothing has been stored yet, so both corners still name the same vt line although their values
  // now differ. The move changed the piece's own values, not the shared line.
  EXPECT_EQ(other.Face(0).UVLineIndex(0), first->Face(0).UVLineIndex(2));
}

TEST(Pieces, ClearForgetsTheMode) {
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(kQuad + "f 1/1 2/2 3/3\n"));
  // A textured face with no naming line opens by islands, so the return to Groups after Clear is a
  // real change of mode.
  EXPECT_EQ(doc.Pieces(), PieceMode::Islands);
  doc.Clear();
  EXPECT_EQ(doc.Pieces(), PieceMode::Groups);
  EXPECT_EQ(doc.GroupCount(), 0u);
}

namespace {

// What the file's own lines say, read without the reader: whether a `g`
// line names a group, how many `o` lines name an object, and the group names.
struct Naming {
  bool namedGroups = false;
  // Counts lines, not different names: the same object named twice gives 2.
  size_t objectLines = 0;
  std::set<std::string> groups;  // folded
};

Naming ScanNaming(const std::string& bytes) {
  Naming n;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line, '\n')) {
    // getline cuts at LF, so a line ended by CR LF still carries its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The keyword must be the first character and be followed by a space or tab, so words that
    // merely start with g or o are passed over.
    if (line.size() < 2 || (line[0] != 'g' && line[0] != 'o') || (line[1] != ' ' && line[1] != '\t')) continue;
    std::istringstream words(line.substr(1));
    std::string name;
    // Only the first word is taken as the name, and a line with nothing but blanks after the
    // keyword names nothing.
    if (!(words >> name)) continue;
    if (line[0] == 'o') {
      ++n.objectLines;
      continue;
    }
    n.namedGroups = true;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Names are cut to 255 characters, so two that differ only after that count as one group.
    n.groups.insert(name.substr(0, 255));
  }
  return n;
}

size_t TexturedPieces(const OBJFile& doc) {
  size_t n = 0;
  // Groups whose faces have no texture corners, or that have no faces, add nothing, so the result
  // can be lower than GroupCount.
  for (size_t g = 0; g < doc.GroupCount(); ++g) n += doc.Group(g).CornerCount() > 0 ? 1 : 0;
  return n;
}

// Every corpus file with texture corners: the mode it opens in, its pieces
// then, and its islands. The counts were checked against a separate count
// over the files' lines.
struct CorpusCase {
  const char* file;
  PieceMode mode;
  // Counts empty groups too, so it can exceed islands, as in the row with 55 and 45. In rows that
  // open by islands the two numbers are equal.
  size_t pieces;
  size_t islands;
};
const CorpusCase kTexturedCorpus[] = {
      {"Buka3D__adasd__male02.obj", PieceMode::Islands, 11, 11},
      {"CesiumGS__obj2gltf__box-groups.obj", PieceMode::Groups, 3, 9},
      {"CesiumGS__obj2gltf__box-uncleaned.obj", PieceMode::Groups, 1, 3},
      {"CesiumGS__obj2gltf__box-with-tabs.obj", PieceMode::Islands, 3, 3},
      {"K-3D__k3d__OBJMeshReader_polyhedron.obj", PieceMode::Groups, 2, 11},
      {"K-3D__k3d__geometry_knot.obj", PieceMode::Groups, 1, 2},
      {"MennoNij__DrivePy__cars_mustang.obj", PieceMode::Groups, 5, 185},
      {"NVIDIAGameWorks__kaolin__meshes_armchair.obj", PieceMode::Groups, 3, 48},
      {"NVIDIAGameWorks__kaolin__meshes_pizza.obj", PieceMode::Groups, 2, 2},
      {"NVIDIAGameWorks__kaolin__simple_muscle.obj", PieceMode::Islands, 3, 3},
      {"assimp__assimp__OBJ_regr01.obj", PieceMode::Groups, 55, 45},
      {"assimp__assimp__OBJ_spider.obj", PieceMode::Groups, 19, 19},
      {"bulletphysics__bullet3__a1_trunk.obj", PieceMode::Islands, 555, 555},
      {"bulletphysics__bullet3__franka_link6.obj", PieceMode::Objects, 17, 357},
      {"guybrush77__rapidobj__teapot.obj", PieceMode::Groups, 1, 1},
      {"kaisalmen__WWOBJLoader__Cerberus.obj", PieceMode::Islands, 176, 176},
      {"kaisalmen__WWOBJLoader__female02.obj", PieceMode::Groups, 15, 428},
      {"kaisalmen__WWOBJLoader__female02_vertex_colors.obj", PieceMode::Groups, 15, 428},
      {"kaisalmen__WWOBJLoader__verify.obj", PieceMode::Groups, 7, 1},
      {"mikedh__trimesh__quadknot.obj", PieceMode::Islands, 1, 1},
      {"mikedh__trimesh__wallhole.obj", PieceMode::Islands, 13, 13},
      {"pywavefront__PyWavefront__simple_negative_indices.obj", PieceMode::Objects, 2, 2},
      {"sczerwinski__wavefront-obj-intellij-plugin__FormatterTestDataBefore.obj", PieceMode::Islands, 1, 1},
      {"ssloy__tinyrenderer__diablo3_pose.obj", PieceMode::Groups, 1, 53},
      {"tinyobjloader__tinyobjloader__catmark_torus_creases0.obj", PieceMode::Islands, 1, 1},
      {"tinyobjloader__tinyobjloader__issue-140-zero-face-idx.obj", PieceMode::Islands, 1, 1},
};

}  // namespace

// Works in two passes: the first finds which corpus files have texture corners and compares that
// set with the table, the second opens each listed file and checks its mode and counts.
TEST(Pieces, EveryTexturedCorpusFileOpensWithPieces) {
  const std::filesystem::path dir = SKEIN_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::set<std::string> textured;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".obj") continue;
    // Loading by islands finds textured faces wherever they stand. By groups, those before the
    // first g line would be in no piece and the file could pass for untextured.
    OBJFile islands;
    if (!islands.Load(entry.path().string(), PieceMode::Islands)) continue;  // binary
    if (TexturedPieces(islands) > 0) textured.insert(entry.path().filename().string());
  }
  std::set<std::string> listed;
  for (const CorpusCase& c : kTexturedCorpus) listed.insert(c.file);
  // The sets must match both ways: a textured file without a row fails, and so does a row whose
  // file is gone or has no textured faces. A new textured file in the corpus therefore needs a
  // row.
  EXPECT_EQ(textured, listed) << "the textured files of the corpus and the table differ";

  for (const CorpusCase& c : kTexturedCorpus) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path path = dir / c.file;
    // Read as binary so that ScanNaming sees the line ends as they are in the file.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OBJFile doc;
    ASSERT_TRUE(doc.Load(path.string()));
    // The rule, from what the file's own lines say.
    const Naming naming = ScanNaming(bytes);
    // A named g line decides first, then two or more o lines, then islands. This holds because the
    // listed files have textured faces; a file without any opens by groups whatever its o lines
    // say.
    const PieceMode expected = naming.namedGroups      ? PieceMode::Groups
                               : naming.objectLines >= 2 ? PieceMode::Objects
                                                         : PieceMode::Islands;
    EXPECT_EQ(doc.Pieces(), expected);
    EXPECT_EQ(doc.Pieces(), c.mode);
    EXPECT_EQ(doc.GroupCount(), c.pieces);
    EXPECT_GT(TexturedPieces(doc), 0u) << "opens empty";
    if (doc.Pieces() == PieceMode::Groups) {
      // One piece for each group name regardless of case, empty groups included.
      EXPECT_EQ(doc.GroupCount(), naming.groups.size());
    }
    OBJFile islands;
    ASSERT_TRUE(islands.Load(path.string(), PieceMode::Islands));
    // The island count is checked for files that open by groups or objects as well, which the
    // first load does not cover.
    EXPECT_EQ(islands.GroupCount(), c.islands);
  }
}
