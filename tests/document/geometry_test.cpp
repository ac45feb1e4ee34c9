/*
 * Checks the geometry of texture maps: bounds and their cache, flips, turns, scaling, fitting to a
 * box, tiling, and finding groups by point or in order. Each test loads a small OBJ text from
 * memory, edits one group or the whole document, and reads the corners or bounds back. The edits
 * change the loaded document in place, so later expectations in a test build on the earlier steps.
 * Edits whose result would not be finite must be refused as a whole, and each group must move only
 * its own copy of a shared coordinate.
 */
#include "document/objfile.h"

#include "document/editcommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A document with one group per box: each group is one quad with the box's
// corners, plus a group without corners when asked.
std::string Boxes(const std::vector<UVBounds>& boxes, bool cornerless = false) {
  // A single vertex is enough, because only the texture half of each corner matters here; every
  // face corner names vertex 1.
  std::string text = "v 0 0 0\n";
  for (const auto& b : boxes) {
    // The order is fixed: corner 0 is the least U and V, corner 2 the greatest. Tests that index
    // the result of Corners rely on it.
    for (auto [u, v] : {std::pair{b.MinU, b.MinV}, {b.MaxU, b.MinV}, {b.MaxU, b.MaxV}, {b.MinU, b.MaxV}}) {
      // to_string prints six decimals, so box values need to fit in six decimals to be read back
      // unchanged.
      text += "vt " + std::to_string(u) + " " + std::to_string(v) + "\n";
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    // OBJ numbers count from 1 over the whole file, and each box wrote four vt lines: box 0 uses 1
    // to 4, box 1 uses 5 to 8.
    size_t k = 4 * i + 1;
    text += "g p" + std::to_string(i) + "\nf 1/" + std::to_string(k) + " 1/" + std::to_string(k + 1) + " 1/" +
            std::to_string(k + 2) + " 1/" + std::to_string(k + 3) + "\n";
  }
  // These corners name only a vertex, so the group has a face but no texture coordinates.
  if (cornerless) text += "g empty\nf 1 1 1\n";
  return text;
}

// Gives copies in face order, with a coordinate repeated for each corner that uses it. An edit
// does not reach a list taken before it, so tests call this again afterwards.
std::vector<OBJVertex> Corners(OBJGroup& g) {
  std::vector<OBJVertex> out;
  for (size_t f = 0; f < g.FaceCount(); ++f) {
    for (size_t i = 0; i < g.Face(f).UVCount(); ++i) out.push_back(g.Face(f).UV(i));
  }
  return out;
}

// With the default tolerance of 0 the bounds must match exactly. A failed validity check ends only
// this helper, and the calling test goes on.
void ExpectBounds(OBJGroup& g, double minU, double minV, double maxU, double maxV, double tolerance = 0) {
  UVBounds b = g.GetBounds();
  ASSERT_TRUE(b.Valid);
  EXPECT_NEAR(b.MinU, minU, tolerance) << g.Name;
  EXPECT_NEAR(b.MinV, minV, tolerance) << g.Name;
  EXPECT_NEAR(b.MaxU, maxU, tolerance) << g.Name;
  EXPECT_NEAR(b.MaxV, maxV, tolerance) << g.Name;
}

}  // namespace

TEST(Geometry, BoundsCacheFollowsTheRules) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0.2, 0.1, 0.4, 0.3, true}, {-0.5, 0.0, 0.5, 1.0, true}}, true));
  OBJGroup& a = doc.Group(0);
  OBJGroup& negative = doc.Group(1);
  OBJGroup& empty = doc.Group(2);
  ExpectBounds(a, 0.2, 0.1, 0.4, 0.3);
  EXPECT_EQ(a.MinU, 0.2);  // cached
  // A negative least U is stored but never trusted.
  ExpectBounds(negative, -0.5, 0.0, 0.5, 1.0);
  EXPECT_EQ(negative.MinU, -0.5);
  // The true greatest U is 0.5, so a result of 0.5 shows that the bounds were computed from the
  // corners again.
  negative.MaxU = 99;  // a stale value would show if the cache were used
  ExpectBounds(negative, -0.5, 0.0, 0.5, 1.0);
  // A group without corners has no bounds, again and again, and leaves the cache empty.
  EXPECT_FALSE(empty.GetBounds().Valid);
  EXPECT_FALSE(empty.GetBounds().Valid);
  // A least U of -1 marks the cache as empty.
  EXPECT_EQ(empty.MinU, -1.0);
  UVBounds all = doc.GetBounds();
  EXPECT_EQ(all.MinU, -0.5);
  EXPECT_EQ(all.MaxV, 1.0);
  // Move and a positive Scale keep a valid cache in step; a negative factor empties it.
  a.Move(0.1, 0.1);
  EXPECT_DOUBLE_EQ(a.MinU, 0.30000000000000004);
  a.Scale(2, 2);
  // The greatest V went from 0.3 to 0.4 by the move, then to 0.8 by the scale.
  EXPECT_DOUBLE_EQ(a.MaxV, 0.8);
  a.Scale(-1, 1);
  EXPECT_EQ(a.MinU, -1.0);
  // Before the mirroring U ran from 0.6 to 1.0, so it now runs from -1.0 to -0.6; V is untouched.
  ExpectBounds(a, -1.0, 0.4, -0.6, 0.8, 1e-15);
}

TEST(Geometry, FlipInvertAndTurnsOfOnePiece) {
  OBJFile doc;
  doc.LoadFromBytes(
      "v 0 0 0\nvt 0.2 0\nvt 0.25 0.5\nvt 0.4 1\nvt 0 0\nvt 0.2 0.1\n"
      "g a\nf 1/1 1/2 1/3\ng r\nf 1/4 1/5\n");
  OBJGroup& a = doc.Group(0);
  // Flip mirrors U between the two given edges: 0.25 becomes 0.2 + 0.4 - 0.25 = 0.35. V stays, and
  // the cache is emptied.
  a.Flip(0.2, 0.4);
  EXPECT_DOUBLE_EQ(Corners(a)[1].U, 0.35);
  EXPECT_EQ(Corners(a)[1].V, 0.5);
  EXPECT_EQ(a.MinU, -1.0);
  a.Invert(0.0, 1.0);
  EXPECT_DOUBLE_EQ(Corners(a)[0].V, 1.0);
  EXPECT_DOUBLE_EQ(Corners(a)[1].V, 0.5);

  OBJGroup& r = doc.Group(1);
  // A right turn takes an offset (du, dv) from the centre to (dv, -du). Corner (0.2, 0.1) lies
  // (0.1, 0.05) from the centre, so it goes to (0.1 + 0.05, 0.05 - 0.1) = (0.15, -0.05).
  r.RotateRight(0.1, 0.05);
  std::vector<OBJVertex> c = Corners(r);
  EXPECT_NEAR(c[1].U, 0.15, 1e-16);
  EXPECT_NEAR(c[1].V, -0.05, 1e-16);
  ExpectBounds(r, 0.05, -0.05, 0.15, 0.15, 1e-16);
  r.RotateLeft(0.1, 0.05);
  c = Corners(r);
  EXPECT_NEAR(c[1].U, 0.2, 1e-16);
  EXPECT_NEAR(c[1].V, 0.1, 1e-16);
  EXPECT_NEAR(c[0].U, 0.0, 1e-16);
}

TEST(Geometry, TheQuarterTurnUsesTheLibraryCosineOfMinusHalfPi) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 1 0\ng a\nf 1/1\n");
  doc.Group(0).RotateRight(0, 0);
  // The cosine of this double is about 6e-17, not 0. The exact comparisons below therefore fail if
  // a turn simply swaps the coordinates.
  const double a = -3.14159265358979323846 / 2;
  EXPECT_EQ(doc.Group(0).Face(0).UV(0).U, std::cos(a));
  EXPECT_EQ(doc.Group(0).Face(0).UV(0).V, std::sin(a));
}

TEST(Geometry, ScaleIsAboutTheOrigin) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0.6, 0.6, 0.8, 0.8, true}}));
  doc.Group(0).Scale(0.5, 0.5);
  // 0.6 and 0.8 are halved to 0.3 and 0.4; scaling about the piece's own centre would give 0.65
  // and 0.75.
  ExpectBounds(doc.Group(0), 0.3, 0.3, 0.4, 0.4, 1e-16);
}

TEST(Geometry, SetBoundsFitsEachAxis) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0.2, 0.1, 0.6, 0.3, true}}));
  doc.SetBounds(0, 0, 1, 1);
  std::vector<OBJVertex> c = Corners(doc.Group(0));
  EXPECT_EQ(c[0].U, 0.0);
  EXPECT_DOUBLE_EQ(c[2].U, 1.0);
  EXPECT_EQ(c[0].V, 0.0);
  EXPECT_DOUBLE_EQ(c[2].V, 1.0);
  // A box upside down mirrors the map, and the piece is still found at its new place.
  doc.SetBounds(0, 1, 1, 0);
  c = Corners(doc.Group(0));
  EXPECT_DOUBLE_EQ(c[0].V, 1.0);
  EXPECT_DOUBLE_EQ(c[2].V, 0.0);
  // The box was given with MinV 1 above MaxV 0. The bounds used for the search must still run from
  // low to high, or no point would lie inside.
  EXPECT_TRUE(doc.Group(0).Contains(0.5, 0.5));
  EXPECT_FALSE(doc.Group(0).Contains(0.5, 1.0000001));
}

TEST(Geometry, ExpandOfAMapSpanningPartOfTheSquare) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.2 0.1\nvt 0.4 0.2\nvt 0.6 0.3\ng a\nf 1/1 1/2 1/3\n");
  doc.SetBounds(0, 0, 1, 1);
  // The middle corner is halfway along each axis: (0.4 - 0.2) / (0.6 - 0.2) = 0.5 in U, and (0.2 -
  // 0.1) / (0.3 - 0.1) = 0.5 in V.
  EXPECT_DOUBLE_EQ(doc.Group(0).Face(0).UV(1).U, 0.5);
  EXPECT_DOUBLE_EQ(doc.Group(0).Face(0).UV(1).V, 0.5);
}

TEST(Geometry, SetBoundsOfAnAxisWithoutExtentMovesIt) {
  // A vertical line of corners: U has no extent, so U is moved, not scaled.
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.3 0.2\nvt 0.3 0.6\ng a\nf 1/1 1/2\ng b\nf 1/1 1/1\n");
  OBJGroup& a = doc.Group(0);
  // U goes to the box's least value, 0.5, and the greatest, 0.9, plays no part. V has extent and
  // is stretched from 0.2..0.6 to 0..1.
  a.SetBounds(0.5, 0.0, 0.9, 1.0);
  std::vector<OBJVertex> c = Corners(a);
  EXPECT_EQ(c[0].U, 0.5);
  EXPECT_EQ(c[1].U, 0.5);
  EXPECT_EQ(c[0].V, 0.0);
  EXPECT_DOUBLE_EQ(c[1].V, 1.0);
  // A single point: both axes move.
  doc.Group(1).SetBounds(0.7, 0.8, 1.0, 1.0);
  EXPECT_EQ(Corners(doc.Group(1))[0].U, 0.7);
  EXPECT_EQ(Corners(doc.Group(1))[0].V, 0.8);
  // The whole map with one axis flat.
  OBJFile flat;
  flat.LoadFromBytes("v 0 0 0\nvt 0.1 0.5\nvt 0.9 0.5\ng a\nf 1/1 1/2\n");
  // V is 0.5 at both corners, so a scale factor would divide by zero; moving the axis to 0 keeps
  // the values finite.
  flat.SetBounds(0, 0, 1, 1);
  for (const auto& v : Corners(flat.Group(0))) {
    EXPECT_TRUE(std::isfinite(v.U) && std::isfinite(v.V));
    EXPECT_EQ(v.V, 0.0);
  }
}

TEST(Geometry, EditsThatWouldNotStayFiniteChangeNothing) {
  // Static constants can be named by lambdas without a capture, and only such lambdas convert to
  // the plain function pointer in Case.
  static constexpr double inf = std::numeric_limits<double>::infinity();
  static constexpr double big = std::numeric_limits<double>::max() / 2;
  struct Case {
    const char* name;
    bool (*edit)(OBJFile&);
  };
  // The inputs fail in different ways. The huge box has finite edges, but its width overflows; big
  // * 3 is already infinite. Scaling the whole map by 1e308 keeps group a finite (0.1 becomes
  // 1e307) but overflows the 100 in group b, so a must stay as it was too.
  const Case cases[] = {
      {"box to infinity", [](OBJFile& d) { return d.Group(0).SetBounds(0, 0, inf, 1); }},
      {"box with NaN", [](OBJFile& d) { return d.SetBounds(std::nan(""), 0, 1, 1); }},
      {"huge box", [](OBJFile& d) { return d.SetBounds(-std::numeric_limits<double>::max(), 0, std::numeric_limits<double>::max(), 1); }},
      {"move far", [](OBJFile& d) { return d.Move(big * 3, 0); }},
      {"scale far", [](OBJFile& d) { return d.Group(1).Scale(big, big); }},
      {"scale whole map far", [](OBJFile& d) { return d.Scale(1e308, 1); }},
  };
  for (const auto& c : cases) {
    OBJFile doc;
    doc.LoadFromBytes("v 0 0 0\nvt 0.1 0.2\nvt 0.3 0.4\nvt 100 100\ng a\nf 1/1 1/2\ng b\nf 1/3\n");
    EXPECT_FALSE(c.edit(doc)) << c.name;
    EXPECT_EQ(Corners(doc.Group(0))[0].U, 0.1) << c.name;
    EXPECT_EQ(Corners(doc.Group(0))[1].V, 0.4) << c.name;
    EXPECT_EQ(Corners(doc.Group(1))[0].U, 100.0) << c.name;
    EXPECT_EQ(doc.FirstNonFiniteLine(nullptr), -1) << c.name;
  }
}

TEST(Geometry, EditsOfValuesThatAreNotFiniteAreRefusedNamingTheFirstSuchLine) {
  // "far" names line 9 (U = 1e999) and line 7 (V = -1e999), in that order;
  // "near" names line 7 too, through a copy of its own. "a" is finite.
  const std::string text =
      "v 0 0 0\nvt 0.25 0.25\nvt 0.5 0.25\nvt 0.5 0.5\ng a\nf 1/1 1/2 1/3\n"
      "vt 0.5 -1e999\nvt 0.75 0.75\nvt 1e999 0.75\n"
      "g far\nf 1/6 1/5 1/4\ng near\nf 1/2 1/4\n";
  using Edit = EditResult (*)(OBJFile&, OBJGroup*);
  // Expand and tile ignore the group they are handed and work on the whole map, so they are
  // refused whichever name is selected.
  const std::pair<const char*, Edit> edits[] = {
      {"flip", FlipSelection},
      {"invert", InvertSelection},
      {"rotate right", RotateSelectionRight},
      {"rotate left", RotateSelectionLeft},
      {"shrink", ShrinkSelection},
      {"double", DoubleSelection},
      {"set bounds", [](OBJFile& d, OBJGroup* g) { return SetSelectionBounds(d, g, 0, 0, 1, 1); }},
      {"expand", [](OBJFile& d, OBJGroup*) { return ExpandMap(d); }},
      {"tile", [](OBJFile& d, OBJGroup*) { return TileMap(d); }},
  };
  for (const auto& [name, edit] : edits) {
    // None of the three groups has the empty name; that round stands for the whole map.
    for (const char* selected : {"", "far", "near"}) {
      SCOPED_TRACE(std::string(name) + " of [" + selected + "]");
      OBJFile doc;
      doc.LoadFromBytes(text);
      std::vector<std::vector<OBJVertex>> before;
      for (size_t g = 0; g < doc.GroupCount(); ++g) before.push_back(Corners(doc.Group(g)));
      const EditResult result = edit(doc, doc.FindGroup(selected));
      EXPECT_FALSE(result);
      // Line 7 (index 6) comes first in the file, though "far" names it last.
      EXPECT_EQ(result.OffendingLine, 6);
      EXPECT_EQ(RefusalReason(result),
                "the result would not be finite (line 7 holds a texture coordinate out of the double range)");
      // Nothing moved, "a" included: Tile fits every group or none.
      for (size_t g = 0; g < doc.GroupCount(); ++g) {
        const std::vector<OBJVertex> after = Corners(doc.Group(g));
        ASSERT_EQ(after.size(), before[g].size());
        for (size_t i = 0; i < after.size(); ++i) {
          // Exact comparison also works for the coordinates read as infinity, since equal
          // infinities compare equal. A coordinate turned into NaN would fail.
          EXPECT_EQ(after[i].U, before[g][i].U) << doc.Group(g).Name << " " << i;
          EXPECT_EQ(after[i].V, before[g][i].V) << doc.Group(g).Name << " " << i;
        }
      }
    }
  }
  // The finite group alone is edited; overflows of finite values name no line.
  OBJFile doc;
  doc.LoadFromBytes(text);
  OBJGroup* a = doc.FindGroup("a");
  EXPECT_TRUE(FlipSelection(doc, a));
  // The group spans U 0.25 to 0.5, so its first corner is mirrored from 0.25 to 0.5.
  EXPECT_EQ(Corners(*a)[0].U, 0.5);
  EXPECT_TRUE(ScaleSelection(doc, a, 1e300, 1));
  // The first scale leaves values near 5e299, still finite. The second would need about 5e599,
  // beyond the double range, though no coordinate held is itself at fault.
  const EditResult overflow = ScaleSelection(doc, a, 1e300, 1);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(overflow.OffendingLine, -1);
  EXPECT_EQ(RefusalReason(overflow), "the result would not be finite");
  EXPECT_EQ(doc.FirstNonFiniteLine(a), -1);
  EXPECT_EQ(doc.FirstNonFiniteLine(doc.FindGroup("far")), 6);
}

TEST(Geometry, WholeMapOperationsIncludeHiddenAndCornerlessGroups) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0.0, 0.0, 0.2, 0.2, true}, {0.6, 0.5, 0.8, 0.9, true}}, true));
  doc.Group(1).Visible = false;
  std::vector<OBJVertex> before = Corners(doc.Group(1));
  doc.Flip();
  // The whole map spans U 0 to 0.8, hidden group included, so u becomes 0.8 - u and 0.6..0.8 lands
  // on 0..0.2. Without the hidden group the mirror would lie elsewhere.
  ExpectBounds(doc.Group(1), 0.0, 0.5, 0.2, 0.9, 1e-15);
  ExpectBounds(doc.Group(0), 0.6, 0.0, 0.8, 0.2, 1e-15);
  doc.Flip();
  std::vector<OBJVertex> after = Corners(doc.Group(1));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i].U, before[i].U, 1e-15);
  // The map turns as a whole about its own centre (0.4, 0.45).
  doc.RotateRight();
  // Corner (0, 0) lies (-0.4, -0.45) from the centre and turns to (-0.45, 0.4), which is (-0.05,
  // 0.85). The left turn undoes this because the turned map keeps the same centre.
  ExpectBounds(doc.Group(0), -0.05, 0.65, 0.15, 0.85, 1e-15);
  doc.RotateLeft();
  ExpectBounds(doc.Group(0), 0.0, 0.0, 0.2, 0.2, 1e-15);
}

TEST(Geometry, TileLaysOutRowsOfKCells) {
  struct Case {
    size_t groups;
    size_t k;
  };
  // In these cases k is the least whole number whose square exceeds the group count, so even
  // perfect squares get a larger grid: 4 groups use 3 by 3 cells, 25 use 6 by 6.
  for (Case c : {Case{1, 2}, Case{4, 3}, Case{25, 6}}) {
    std::vector<UVBounds> boxes(c.groups, UVBounds{0.1, 0.1, 0.3, 0.2, true});
    OBJFile doc;
    doc.LoadFromBytes(Boxes(boxes));
    doc.Group(0).Visible = false;  // hidden groups are tiled too
    doc.Tile();
    const double cell = 1.0 / static_cast<double>(c.k);
    for (size_t i = 0; i < c.groups; ++i) {
      double u = 0, v = 0;
      // Walks the cells in group order, adding one cell width per step and starting a new row
      // after every k groups.
      for (size_t j = 0; j < i; ++j) {
        u += cell;
        if ((j + 1) % c.k == 0) {
          u = 0;
          v += cell;
        }
      }
      ExpectBounds(doc.Group(i), u, v, u + cell, v + cell, 1e-15);
    }
  }
  // The last of 25 pieces starts the fifth row.
  OBJFile doc;
  doc.LoadFromBytes(Boxes(std::vector<UVBounds>(25, UVBounds{0, 0, 1, 1, true})));
  doc.Tile();
  // Index 24 is 4 * 6 + 0, hence column 0 of row 4 counted from 0.
  ExpectBounds(doc.Group(24), 0.0, 4.0 / 6.0, 1.0 / 6.0, 5.0 / 6.0, 1e-15);
  // No groups: nothing to do.
  OBJFile none;
  none.LoadFromBytes("v 0 0 0\n");
  none.Tile();
  EXPECT_EQ(none.GroupCount(), 0u);
}

TEST(Geometry, TileKeepsACellForACornerlessGroup) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0, 0, 1, 1, true}}, true) + "g last\nf 1/1 1/3\n");
  doc.Tile();  // three groups: k = 2
  ExpectBounds(doc.Group(0), 0.0, 0.0, 0.5, 0.5, 1e-15);
  EXPECT_FALSE(doc.Group(1).GetBounds().Valid);
  // The group without corners used up the cell at (0.5, 0), so the third group opens the second
  // row at (0, 0.5).
  ExpectBounds(doc.Group(2), 0.0, 0.5, 0.5, 1.0, 1e-15);
}

TEST(Geometry, ContainsIncludesTheEdges) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0.2, 0.2, 0.4, 0.6, true}}, true));
  OBJGroup& g = doc.Group(0);
  EXPECT_TRUE(g.Contains(0.2, 0.2));
  EXPECT_TRUE(g.Contains(0.4, 0.6));
  EXPECT_FALSE(g.Contains(0.4000001, 0.5));
  EXPECT_FALSE(g.Contains(0.3, 0.1999999));
  // Comparisons with NaN are false, so the test for being inside must be one that fails on NaN.
  EXPECT_FALSE(g.Contains(std::nan(""), 0.3));
  EXPECT_FALSE(doc.Group(1).Contains(0, 0));
}

TEST(Geometry, GroupAtAndNextVisibleGroupSearchCyclically) {
  OBJFile doc;
  doc.LoadFromBytes(Boxes({{0, 0, 1, 1, true}, {0.5, 0.5, 1, 1, true}, {0, 0, 0.2, 0.2, true}}));
  OBJGroup* a = &doc.Group(0);
  OBJGroup* b = &doc.Group(1);
  OBJGroup* c = &doc.Group(2);
  // The search begins with the given group itself, or the first one for null, and wraps round.
  // From c the point lies outside its 0..0.2 box, so the search comes back to a.
  EXPECT_EQ(doc.GroupAt(nullptr, 0.7, 0.7), a);
  EXPECT_EQ(doc.GroupAt(b, 0.7, 0.7), b);
  EXPECT_EQ(doc.GroupAt(c, 0.7, 0.7), a);
  // Unlike GroupAt, this starts behind the given group and reaches that group last.
  EXPECT_EQ(doc.NextVisibleGroup(a), b);
  EXPECT_EQ(doc.NextVisibleGroup(c), a);
  EXPECT_EQ(doc.NextVisibleGroup(nullptr), a);
  b->Visible = false;
  EXPECT_EQ(doc.GroupAt(b, 0.7, 0.7), a);
  EXPECT_EQ(doc.NextVisibleGroup(a), c);
  a->Visible = c->Visible = false;
  EXPECT_EQ(doc.GroupAt(nullptr, 0.1, 0.1), nullptr);
  EXPECT_EQ(doc.NextVisibleGroup(a), nullptr);
  c->Visible = true;
  EXPECT_EQ(doc.NextVisibleGroup(c), c);  // the only visible one comes round to itself
  EXPECT_EQ(doc.IndexOfGroup(c), 2);
  EXPECT_EQ(doc.IndexOfGroup(nullptr), -1);
}

TEST(Geometry, EditsMoveEachGroupsOwnCopyOfASharedVtLine) {
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.5 0.5\nvt 0.1 0.1\ng a\nf 1/1 1/2\nf 1/1\ng b\nf 1/1\n");
  // Both faces of a use the same coordinate, which must move once: 0.5 becomes 0.75, not 1.0.
  // Group b still reads 0.5.
  doc.Group(0).Move(0.25, 0);
  EXPECT_EQ(doc.Group(0).Face(0).UV(0).U, 0.75);
  EXPECT_EQ(doc.Group(0).Face(1).UV(0).U, 0.75);
  EXPECT_EQ(doc.Group(1).Face(0).UV(0).U, 0.5);
}

TEST(Geometry, GroupsThatComeBackKeepOneCopyPerGroup) {
  // a, b, a again: a's two sections share their copies; b has its own.
  OBJFile doc;
  doc.LoadFromBytes("v 0 0 0\nvt 0.5 0.5\nvt 0.1 0.1\ng a\nf 1/1\ng b\nf 1/1 1/2\ng a\nf 1/2 1/1\ng b\nf 1/1\n");
  OBJGroup& a = *doc.FindGroup("a");
  OBJGroup& b = *doc.FindGroup("b");
  // Face 1 of a comes from its second section and names the coordinates in the other order, so its
  // corners become 0.35 and 0.75.
  a.Move(0.25, 0);
  EXPECT_EQ(a.Face(0).UV(0).U, 0.75);
  EXPECT_EQ(a.Face(1).UV(0).U, 0.35);
  EXPECT_EQ(a.Face(1).UV(1).U, 0.75);
  EXPECT_EQ(b.Face(0).UV(0).U, 0.5);
  EXPECT_EQ(b.Face(0).UV(1).U, 0.1);
  EXPECT_EQ(b.Face(1).UV(0).U, 0.5);
  // Mirroring between 0 and 1 leaves 0.5 in place and takes 0.1 to 0.9.
  b.Flip(0, 1);
  EXPECT_EQ(b.Face(1).UV(0).U, 0.5);
  EXPECT_EQ(b.Face(0).UV(1).U, 0.9);
  // The flip of b must not reach a, whose bounds still show only its own move.
  ExpectBounds(a, 0.35, 0.1, 0.75, 0.5);
}
