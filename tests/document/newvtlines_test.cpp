// Saving corners that were edited apart: the `vt` lines they shared are
// split, and the file reads back as the document shows it.
#include "document/objfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Saved text begins with these two lines. Cases leave them out of the expected text, and the
// comparison puts them in front.
const std::string kHeader =
    "#The UV map for this object was created by Skeinwright V1.1\n"
    "#Check https://skeinwright.org for latest updates.\n";

std::string Printed(double u, double v) {
  // Room for the longest finite values: %f prints at most 317 characters for a double (sign, 309
  // digits, point, 6 decimals), so two with a blank and the terminator take 636.
  char text[700];
  std::snprintf(text, sizeof text, "%f %f", u, v);
  return text;
}

// Every texture corner of the document, as a `vt` line would print it, in
// Groups, face and corner order.
std::vector<std::string> PrintedCorners(const OBJFile& doc) {
  // Corners are compared as text because saving keeps six decimals; the doubles themselves need
  // not survive a save and a read.
  std::vector<std::string> out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      OBJFace face = doc.Group(g).Face(f);
      for (size_t i = 0; i < face.UVCount(); ++i) out.push_back(Printed(face.UV(i).U, face.UV(i).V));
    }
  }
  return out;
}

// The order matters: StoreTexCoords brings the corner values into the vt lines, adds lines where
// sharers differ and renumbers the faces, and SaveToString then writes those lines out.
std::string Saved(OBJFile& doc) {
  doc.StoreTexCoords();
  return doc.SaveToString();
}

}  // namespace

TEST(NewVtLines, CornersEditedApartGetLinesOfTheirOwn) {
  struct Case {
    const char* name;
    std::string in;
    std::function<void(OBJFile&)> edit;
    std::string out;  // after the header
  };
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  // Each case reads a text, edits whole groups and gives the full expected file. When corners
  // sharing a line come to print differently, one value keeps the line, preferably the one still
  // as read, and each other value gets a new line behind the last vt line before the face that
  // needs it. Indexes behind the insertion shift, relative ones included.
  const Case cases[] = {
      {"the copy still as read keeps the line; blanks, tabs and normals stay",
       square + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1 0.5\nvn 0 0 1\ng a\nf 1/1/1 2/2/1 3/3/1\ng b\nf\t1/1/1\t3/3/1  4/4/1\n",
       [](OBJFile& d) { d.FindGroup("b")->Move(0.5, 0.0); },
       square +
           "vt 0.000000 0.000000\nvt 1.000000 0.000000\nvt 1.000000 1.000000\nvt 0.500000 1.000000 0.500000\n"
           "vt 0.500000 0.000000\nvt 1.500000 1.000000\n"
           "vn 0 0 1\ng a\nf 1/1/1 2/2/1 3/3/1\ng b\nf\t1/5/1\t3/6/1  4/4/1\n"},
      {"the new line keeps the third number",
       square + "vt 0.25 0.25 0.75\nvt 1 1 -1\ng a\nf 1/1 2/2 3/2\ng b\nf 1/1 3/2 4/2\n",
       [](OBJFile& d) { d.FindGroup("a")->Move(0.0, 0.5); },
       square + "vt 0.250000 0.250000 0.750000\nvt 1.000000 1.000000\nvt 0.250000 0.750000 0.750000\n"
                "vt 1.000000 1.500000\ng a\nf 1/3 2/4 3/4\ng b\nf 1/1 3/2 4/2\n"},
      {"no copy as read: the first group's copy keeps the line",
       "v 0 0 0\nvt 0.1 0.1\nvt 0.9 0.9\ng a\nf 1/1 1/2\ng b\nf 1/1\ng a\nf 1/1\n",
       [](OBJFile& d) {
         d.FindGroup("b")->Move(0.25, 0.0);
         d.FindGroup("a")->Move(0.5, 0.0);
       },
       "v 0 0 0\nvt 0.600000 0.100000\nvt 1.400000 0.900000\nvt 0.350000 0.100000\n"
       "g a\nf 1/1 1/2\ng b\nf 1/3\ng a\nf 1/1\n"},
      {"vt lines between faces: later and relative indexes renumbered in their own form",
       // b shares line 1 with a and c, and line 2 with c; b's new lines go
       // after line 2, the last before b's face.
       "v 0 0 0\nvt 0.1 0.1\ng a\nf 1/1 1/1 1/1\nvt 0.2 0.2\ng b\nf 1/1.9/7 1/-1.0 1/+2\n"
       "vt 0.3 0.3\ng c\nf 1/3 1/-1 1/-3 1/2\n",
       [](OBJFile& d) { d.FindGroup("b")->Move(0.5, 0.0); },
       "v 0 0 0\nvt 0.100000 0.100000\ng a\nf 1/1 1/1 1/1\nvt 0.200000 0.200000\n"
       "vt 0.600000 0.100000\nvt 0.700000 0.200000\n"
       "g b\nf 1/3/7 1/-1.0 1/4\nvt 0.300000 0.300000\ng c\nf 1/5 1/-1 1/-5 1/2\n"},
      {"lines of no group and line elements keep naming their lines",
       "v 0 0 0\nvt 0.1 0.1\nf 1/2 1/2 1/2\nl 1/1 1/2\ng a\nf 1/1 1/1 1/1\ng b\nf 1/1 1/1 1/1\n"
       "vt 0.2 0.2\nf 1/-1 1/2 1/1\nl 1/-1 1/-2\n",
       [](OBJFile& d) { d.FindGroup("b")->Move(0.5, 0.0); },
       "v 0 0 0\nvt 0.100000 0.100000\nvt 0.600000 0.100000\nf 1/3 1/3 1/3\nl 1/1 1/3\ng a\nf 1/1 1/1 1/1\n"
       "g b\nf 1/2 1/2 1/2\nvt 0.700000 0.200000\nf 1/-1 1/3 1/2\nl 1/-1 1/-3\n"},
      {"indexes that name no line go on naming none",
       "v 0 0 0\nvt 0.1 0.1\ng a\nf 1/1 1/1 1/5\ng b\nf 1/1 1/-3 1/9 1/0\n",
       [](OBJFile& d) { d.FindGroup("b")->Move(0.5, 0.0); },
       "v 0 0 0\nvt 0.100000 0.100000\nvt 0.600000 0.100000\ng a\nf 1/1 1/1 1/6\ng b\nf 1/2 1/-4 1/10 1/0\n"},
      {"a copy turned to -0.0 prints otherwise and gets its own line",
       "v 0 0 0\nvt 0 0.5\ng a\nf 1/1 1/1\ng b\nf 1/1\n",
       [](OBJFile& d) { d.FindGroup("a")->Scale(-1.0, 1.0); },
       "v 0 0 0\nvt 0.000000 0.500000\nvt -0.000000 0.500000\ng a\nf 1/2 1/2\ng b\nf 1/1\n"},
      {"one line, four values: three new lines in the order of the corners",
       "v 0 0 0\nv 1 0 0\nvt 9 9\ng a\nf 1/1 2/1 1/1\ng b\nf 2/1 1/1 2/1\ng c\nf 1/1 1/1 1/1\ng d\nf 2/1 2/1 2/1\n",
       [](OBJFile& d) {
         d.FindGroup("c")->Move(-1.0, 0.0);
         d.FindGroup("b")->Move(1.0, 0.0);
         d.FindGroup("d")->Move(1.0, 0.0);
       },
       "v 0 0 0\nv 1 0 0\nvt 9.000000 9.000000\nvt 10.000000 9.000000\nvt 8.000000 9.000000\n"
       "g a\nf 1/1 2/1 1/1\ng b\nf 2/2 1/2 2/2\ng c\nf 1/3 1/3 1/3\ng d\nf 2/2 2/2 2/2\n"},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    ASSERT_EQ(doc.LoadFromBytes(c.in).Result, LoadResult::Read) << c.name;
    c.edit(doc);
    // Taken before storing, so that the file read back is held against the corners as edited and
    // not against anything the store may have done to them.
    const std::vector<std::string> shown = PrintedCorners(doc);
    const std::string out = Saved(doc);
    EXPECT_EQ(out, kHeader + c.out) << c.name;
    OBJFile back;
    back.LoadFromBytes(out);
    EXPECT_EQ(PrintedCorners(back), shown) << c.name;
    // Saving what was just saved must change nothing: no further split, no renumbering and no
    // second header.
    EXPECT_EQ(Saved(back), out) << "saved again: " << c.name;
  }
}

TEST(NewVtLines, StoredLinesShowTheRenumberedFaces) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.1 0.1\ng a\nf 1/1 1/1 1/1\nvt 0.2 0.2\ng b\nf 1/1 1/-1 1/2\n");
  doc.FindGroup("b")->Move(0.5, 0.0);
  doc.StoreTexCoords();
  EXPECT_EQ(doc.LineText(3), "f 1/1 1/1 1/1");
  EXPECT_EQ(doc.LineText(6), "f 1/3 1/-2 1/2");
  // A later store that finds the copies equal again writes the file as read.
  doc.FindGroup("b")->Move(-0.5, 0.0);
  // The second store has to work from the indexes as read. Starting from the 1/3 and 1/-2 of the
  // first one, it would leave faces naming a line that is no longer written.
  doc.StoreTexCoords();
  EXPECT_EQ(doc.LineText(6), "f 1/1 1/-1 1/2");
  EXPECT_EQ(doc.SaveToString(), kHeader +
                                    "v 0 0 0\nvt 0.100000 0.100000\ng a\nf 1/1 1/1 1/1\nvt 0.200000 0.200000\n"
                                    "g b\nf 1/1 1/-1 1/2\n");
}

TEST(NewVtLines, CopiesThatPrintAlikeNeedNoLineOfTheirOwn) {
  OBJFile doc;
  const std::string in = "v 0 0 0\nvt 0.25 0.5\ng a\nf 1/1 1/1\ng b\nf 1/1\n";
  doc.LoadFromBytes(in);
  // 0.250000001 prints as 0.250000, so a's copy and b's copy are the same text. Splitting goes by
  // what would be printed, not by the doubles.
  doc.FindGroup("a")->Move(1e-9, 0.0);
  EXPECT_EQ(Saved(doc), kHeader + "v 0 0 0\nvt 0.250000 0.500000\ng a\nf 1/1 1/1\ng b\nf 1/1\n");
}

TEST(NewVtLines, RealFilesReadBackAsTheDocumentShowsThem) {
  // Pieces that touch (the spider's head and legs share `vt` lines), moved
  // one by one, then saved, read back and saved again.
  const char* files[] = {"assimp__assimp__OBJ_spider.obj", "MennoNij__DrivePy__cars_mustang.obj",
                         "NVIDIAGameWorks__kaolin__meshes_pizza.obj", "kaisalmen__WWOBJLoader__verify.obj",
                         "kaisalmen__WWOBJLoader__female02.obj", "CesiumGS__obj2gltf__box-with-tabs.obj",
                         "pywavefront__PyWavefront__simple_negative_indices.obj"};
  // The generator's output is fixed by the C++ standard and used without a distribution, so seed
  // 11 picks the same edits on every platform.
  std::mt19937 rng(11);
  for (const char* name : files) {
    const std::string path = std::string(SKEIN_CORPUS_DIR) + "/" + name;
    // One absent file skips the rest of the test, including the files after it in the list.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
    OBJFile doc;
    ASSERT_EQ(doc.Load(path).Result, LoadResult::Read) << name;
    // The second round edits a document that was stored once already, so the store must also cope
    // with the splits of an earlier one.
    for (int round = 0; round < 2; ++round) {
      for (size_t g = 0; g < doc.GroupCount(); ++g) {
        // One draw in four leaves the group alone, so that moved and unmoved pieces meet at shared
        // lines. The factors have up to seven decimals, which brings the rounding to six into
        // play.
        switch (rng() % 4) {
          case 0: doc.Group(g).Move(0.1234567, -0.7654321); break;
          case 1: doc.Group(g).Scale(1.5, -0.3333333); break;
          case 2: doc.Group(g).RotateRight(0.3, 0.7); break;
          default: break;
        }
      }
      const std::vector<std::string> shown = PrintedCorners(doc);
      const std::string out = Saved(doc);
      OBJFile back;
      ASSERT_EQ(back.LoadFromBytes(out).Result, LoadResult::Read) << name;
      // The corner lists run in group order, so a group lost or split on reading would make the
      // comparison below misleading.
      ASSERT_EQ(back.GroupCount(), doc.GroupCount()) << name;
      EXPECT_EQ(PrintedCorners(back), shown) << name << " round " << round;
      EXPECT_EQ(Saved(back), out) << name << " round " << round;
      if (std::string(name) == files[0]) {
        // Shows that the spider really exercises the splitting. The edited document still counts
        // its lines as read, so the file read back must have more.
        EXPECT_GT(back.TexCoordCount(), doc.TexCoordCount()) << "no line was split";
      }
    }
  }
}
