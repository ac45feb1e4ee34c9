// The `v` lines are indexed only when a face's vertex lines are asked for:
// that late index must find exactly the lines the reader counted.
#include "document/objfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

Strings VertexTexts(const OBJFile& doc) {
  Strings out;
  for (size_t i = 0; i < doc.VertexCount(); ++i) out.emplace_back(doc.VertexText(i));
  return out;
}

TEST(VertexIndex, FindsTheLinesTheReaderCounted) {
  struct Case {
    const char* name;
    std::string bytes;
    Strings vertices;
    std::vector<int32_t> lines;
  };
  const Case cases[] = {
      {"LF", "v 1 0 0\nvt 0 0\nv 2 0 0\n", {"v 1 0 0", "v 2 0 0"}, {0, 2}},
      {"CR and CR LF", "v 1 0 0\rvn 0 0 1\r\nv\t2 0 0\r\n\rv 3", {"v 1 0 0", "v\t2 0 0", "v 3"}, {0, 2, 4}},
      {"not vertex lines", "vt 1 2\nvn 0 0 1\nv\nvp 1\n v 1 2 3\nV 1 2 3\nvx 1\n", {}, {}},
      {"last line without its end", "# c\nv 4 5 6", {"v 4 5 6"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJFile doc;
    ASSERT_EQ(doc.LoadFromBytes(c.bytes).Result, LoadResult::Read);
    ASSERT_EQ(doc.VertexCount(), c.vertices.size());
    EXPECT_EQ(VertexTexts(doc), c.vertices);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(doc.Vertex(i).LineIndex, c.lines[i]) << i;
  }
}

TEST(VertexIndex, FacesNameTheVertexLinesReadBeforeThem) {
  // Relative indices count back from the face's own place in the file.
  OBJFile doc;
  ASSERT_EQ(doc.LoadFromBytes("v 1\nv 2\nvt 0 0\ng a\nf -1/1 -2/1 1/1\nv 3\nf -1/1 -2/1 2/1\n").Result,
            LoadResult::Read);
  ASSERT_EQ(doc.GroupCount(), 1u);
  OBJGroup& a = doc.Group(0);
  ASSERT_EQ(a.FaceCount(), 2u);
  EXPECT_EQ(a.Face(0).VertexLines(), (std::vector<std::string_view>{"v 2", "v 1", "v 1"}));
  EXPECT_EQ(a.Face(1).VertexLines(), (std::vector<std::string_view>{"v 3", "v 2", "v 2"}));
  // A second document read into the same object is indexed afresh.
  ASSERT_EQ(doc.LoadFromBytes("v 9\nvt 0 0\ng b\nf 1/1 1/1 1/1\n").Result, LoadResult::Read);
  EXPECT_EQ(doc.Group(0).Face(0).VertexLines(), (std::vector<std::string_view>{"v 9", "v 9", "v 9"}));
  EXPECT_EQ(VertexTexts(doc), (Strings{"v 9"}));
}

}  // namespace
