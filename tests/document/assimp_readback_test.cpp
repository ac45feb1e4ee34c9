// Saved files read by a reader nobody here wrote: assimp must find, corner
// by corner, the texture coordinates the edit gave, also where pieces that
// shared `vt` lines were edited apart.
#include "document/editcommands.h"
#include "document/objfile.h"
#include "support/readfile.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct UV {
  double u, v;
};

// The faces of each group, in file order, with their corners' texture
// coordinates. assimp makes one mesh per group section, named by the group.
using Corners = std::vector<UV>;
using Faces = std::map<std::string, std::vector<Corners>>;

Faces AssimpFaces(const std::string& bytes) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "obj");
  Faces out;
  EXPECT_NE(scene, nullptr) << importer.GetErrorString();
  if (scene == nullptr) return out;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    std::vector<Corners>& faces = out[mesh->mName.C_Str()];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      Corners uvs;
      for (unsigned i = 0; mesh->HasTextureCoords(0) && i < face.mNumIndices; ++i) {
        const aiVector3D& t = mesh->mTextureCoords[0][face.mIndices[i]];
        uvs.push_back({t.x, t.y});
      }
      faces.push_back(uvs);
    }
  }
  return out;
}

// The same of the document, with the corner values it shows.
Faces DocumentFaces(const OBJFile& doc) {
  Faces out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    std::vector<Corners>& faces = out[doc.Group(g).Name];
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      const OBJFace face = doc.Group(g).Face(f);
      Corners uvs;
      for (size_t i = 0; i < face.UVCount(); ++i) uvs.push_back({face.UV(i).U, face.UV(i).V});
      faces.push_back(uvs);
    }
  }
  return out;
}

bool Near(const Corners& a, const Corners& b) {
  if (a.size() != b.size()) return false;
  // "%f" keeps six decimals, assimp a float.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i].u - b[i].u) > 2e-6 || std::abs(a[i].v - b[i].v) > 2e-6) return false;
  }
  return true;
}

void ExpectSameFaces(const Faces& expected, const Faces& found, const std::string& what) {
  ASSERT_EQ(found.size(), expected.size()) << what;
  for (const auto& [group, faces] : expected) {
    auto in = found.find(group);
    ASSERT_NE(in, found.end()) << what << ": " << group;
    ASSERT_EQ(in->second.size(), faces.size()) << what << ": " << group;
    size_t differ = 0;
    for (size_t f = 0; f < faces.size(); ++f) differ += Near(faces[f], in->second[f]) ? 0 : 1;
    EXPECT_EQ(differ, 0u) << what << ": faces of " << group << " whose corners assimp reads otherwise";
  }
}

std::string Saved(OBJFile& doc) {
  doc.StoreTexCoords();
  return doc.SaveToString();
}

const std::string kSample = std::string(SKEIN_SOURCE_DIR) + "/data/sample.obj";

// The faces of one group mapped by fn, the others as they were read.
Faces Mapped(Faces faces, const std::string& group, const std::function<UV(UV)>& fn) {
  for (auto& [name, list] : faces) {
    if (!group.empty() && name != group) continue;
    for (Corners& corners : list) {
      for (UV& c : corners) c = fn(c);
    }
  }
  return faces;
}

struct Box {
  double minU = 1e300, minV = 1e300, maxU = -1e300, maxV = -1e300;
};

Box BoundsOf(const Faces& faces, const std::string& group) {
  Box b;
  for (const auto& [name, list] : faces) {
    if (!group.empty() && name != group) continue;
    for (const Corners& corners : list) {
      for (const UV& c : corners) {
        b.minU = std::min(b.minU, c.u);
        b.maxU = std::max(b.maxU, c.u);
        b.minV = std::min(b.minV, c.v);
        b.maxV = std::max(b.maxV, c.v);
      }
    }
  }
  return b;
}

}  // namespace

TEST(AssimpReadBack, EditsOfPiecesThatShareSeamsAndOfTheWholeMap) {
  // The expected corners come from assimp's own reading of the original
  // file, mapped by the edit: the selected piece moves, nothing else does.
  const std::string original = ReadFile(kSample);
  const Faces read = AssimpFaces(original);
  ASSERT_FALSE(read.empty());
  struct Case {
    const char* name;
    const char* group;  // none: the whole map
    std::function<void(OBJFile&, OBJGroup*)> edit;
    std::function<UV(UV, const Box&)> expect;
  };
  const Case cases[] = {
      {"flip of Caps, which shares seams with Front and Sides", "Caps",
       [](OBJFile& d, OBJGroup* g) { FlipSelection(d, g); },
       [](UV c, const Box& b) { return UV{b.minU + b.maxU - c.u, c.v}; }},
      {"set-bounds of Front", "Front",
       [](OBJFile& d, OBJGroup* g) { SetSelectionBounds(d, g, 0.1, 0.2, 0.6, 0.9); },
       [](UV c, const Box& b) {
         return UV{0.1 + (c.u - b.minU) * 0.5 / (b.maxU - b.minU), 0.2 + (c.v - b.minV) * 0.7 / (b.maxV - b.minV)};
       }},
      {"rotate-right of Sides", "Sides",
       [](OBJFile& d, OBJGroup* g) { RotateSelectionRight(d, g); },
       [](UV c, const Box& b) {
         const double cu = (b.minU + b.maxU) / 2, cv = (b.minV + b.maxV) / 2;
         return UV{cu + (c.v - cv), cv - (c.u - cu)};
       }},
      {"expand of the whole map", nullptr, [](OBJFile& d, OBJGroup*) { ExpandMap(d); },
       [](UV c, const Box& b) { return UV{(c.u - b.minU) / (b.maxU - b.minU), (c.v - b.minV) / (b.maxV - b.minV)}; }},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    ASSERT_EQ(doc.Load(kSample).Result, LoadResult::Read);
    OBJGroup* group = c.group != nullptr ? doc.FindGroup(c.group) : nullptr;
    const std::string name = c.group != nullptr ? c.group : "";
    const Box box = BoundsOf(read, name);
    c.edit(doc, group);
    const std::string saved = Saved(doc);
    ExpectSameFaces(Mapped(read, name, [&](UV uv) { return c.expect(uv, box); }), AssimpFaces(saved), c.name);
    if (group == nullptr) {
      // A whole-map edit splits nothing: the face lines stay as they were.
      EXPECT_EQ(OBJFile().LoadFromBytes(saved).Result, LoadResult::Read);
      EXPECT_NE(saved.find("f 1/4/1 2/5/1 3/10/1 4/9/1\n"), std::string::npos) << c.name;
    }
  }
}

TEST(AssimpReadBack, PiecesOfARealModelMovedApart) {
  // The spider's head shares `vt` lines with its legs.
  const std::string path = std::string(SKEIN_CORPUS_DIR) + "/assimp__assimp__OBJ_spider.obj";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
  OBJFile doc;
  ASSERT_EQ(doc.Load(path).Result, LoadResult::Read);
  ExpectSameFaces(DocumentFaces(doc), AssimpFaces(ReadFile(path)), "spider as read");
  OBJGroup* head = doc.FindGroup("kopf");
  ASSERT_NE(head, nullptr);
  RotateSelectionRight(doc, head);
  FlipSelection(doc, head);
  ScaleSelection(doc, doc.FindGroup("bein1li"), 0.5, 0.5);
  const std::string saved = Saved(doc);
  ExpectSameFaces(DocumentFaces(doc), AssimpFaces(saved), "spider");
}

TEST(AssimpReadBack, InfusionIntoATargetWithASeam) {
  // The source maps the sample with Caps moved off its seams; the target is
  // the sample as it was, whose Caps still share lines with Front and Sides.
  OBJFile source;
  ASSERT_EQ(source.Load(kSample).Result, LoadResult::Read);
  source.FindGroup("Caps")->Move(0.3, 0.05);
  OBJFile target;
  ASSERT_EQ(target.Load(kSample).Result, LoadResult::Read);
  ASSERT_TRUE(target.InfuseFrom(source));
  const std::string saved = Saved(target);
  ExpectSameFaces(DocumentFaces(source), AssimpFaces(saved), "infused target");
}

TEST(AssimpReadBack, IndexesRenumberedAroundNewLines) {
  // `vt` lines between the faces, relative and positive indexes: the new
  // line stands before the first face that names it, and every index that
  // it moves names the same line as before.
  const std::string model =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
      "vt 0.1 0.1\nvt 0.2 0.1\nvt 0.2 0.2\n"
      "g a\nf 1/1 2/2 3/3\n"
      "vt 0.1 0.2\nvt 0.3 0.1\n"
      "g b\nf 1/-4 3/-2 4/-1\nf 2/2 5/5 3/3\n"
      "vt 0.3 0.2\n"
      "g c\nf 5/5 6/6 3/-4\n";
  OBJFile doc;
  ASSERT_EQ(doc.LoadFromBytes(model).Problems.size(), 0u);
  const Faces read = AssimpFaces(model);
  doc.FindGroup("b")->Move(0.5, 0.25);
  const std::string saved = Saved(doc);
  ExpectSameFaces(DocumentFaces(doc), AssimpFaces(saved), "renumbered");
  // a and c did not move: assimp reads them as it read the original.
  const Faces now = AssimpFaces(saved);
  for (const char* group : {"a", "c"}) {
    ASSERT_EQ(now.at(group).size(), read.at(group).size());
    for (size_t f = 0; f < read.at(group).size(); ++f) EXPECT_TRUE(Near(now.at(group)[f], read.at(group)[f])) << group;
  }
}

TEST(AssimpReadBack, AnIslandEditedAloneMovesOnlyItsOwnFaces) {
  // By islands the sample's Sides and Caps are two pieces each; the islands
  // chosen share `vt` lines with Front at their seams.
  const std::string original = ReadFile(kSample);
  const Faces read = AssimpFaces(original);
  OBJFile byGroups;
  ASSERT_EQ(byGroups.Load(kSample, PieceMode::Groups).Result, LoadResult::Read);
  for (const char* island : {"Sides 2", "Caps 1"}) {
    OBJFile doc;
    ASSERT_EQ(doc.Load(kSample, PieceMode::Islands).Result, LoadResult::Read);
    OBJGroup* piece = doc.FindGroup(island);
    ASSERT_NE(piece, nullptr) << island;
    std::set<int32_t> lines;
    for (size_t f = 0; f < piece->FaceCount(); ++f) lines.insert(piece->Face(f).LineIndex());
    FlipSelection(doc, piece);
    piece->Move(0.3, 0.05);
    const std::string saved = Saved(doc);
    // assimp lists each group's faces in file order, as the groups do.
    const Faces moved = DocumentFaces(doc);
    Faces expected = read;
    for (size_t g = 0; g < byGroups.GroupCount(); ++g) {
      const OBJGroup& group = byGroups.Group(g);
      for (size_t f = 0; f < group.FaceCount(); ++f) {
        if (lines.count(group.Face(f).LineIndex()) == 0) continue;
        // The island's face as the document now holds it, found by its line.
        for (size_t p = 0; p < piece->FaceCount(); ++p) {
          if (piece->Face(p).LineIndex() == group.Face(f).LineIndex()) expected[group.Name][f] = moved.at(island)[p];
        }
      }
    }
    ExpectSameFaces(expected, AssimpFaces(saved), island);
    // Nothing but the island moved, and it did move.
    const Faces now = AssimpFaces(saved);
    size_t changed = 0;
    for (const auto& [name, faces] : read) {
      for (size_t f = 0; f < faces.size(); ++f) changed += Near(faces[f], now.at(name)[f]) ? 0 : 1;
    }
    EXPECT_EQ(changed, lines.size()) << island;
  }
}
