// Saving by pieces on several threads against saving in one pass: the bytes
// must be the same, whatever the pieces' size, the line ends and the edits.
#include "document/objfile.h"
#include "objgen.h"
#include "support/readfile.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Pieces of every size from a few bytes up, so that cuts fall inside lines,
// between CR and LF, right before and after rewritten vt lines.
void ExpectSameBytes(const OBJFile& doc, const std::string& what) {
  const std::string expected = doc.SaveToString(1, 0);
  for (const size_t piece : {size_t{7}, size_t{64}, size_t{4093}, size_t{1} << 20}) {
    for (const unsigned threads : {2u, 5u}) {
      const std::string bytes = doc.SaveToString(threads, piece);
      ASSERT_EQ(bytes.size(), expected.size()) << what << ", pieces of " << piece << ", " << threads << " threads";
      ASSERT_TRUE(bytes == expected) << what << ", pieces of " << piece << ", " << threads << " threads";
    }
  }
}

TEST(ParallelSave, GeneratedModelsSaveTheSameBytesByPieces) {
  struct Case {
    const char* name;
    uint32_t crlfEvery;  // 0: LF only
    bool cutShort;       // the last line without its line end
  };
  const Case cases[] = {{"LF", 0, false}, {"some CR LF", 3, false}, {"CR LF, last line unended", 1, true}};
  for (const Case& c : cases) {
    ObjGenOptions options;
    options.targetBytes = 100'000;
    options.seed = 7;  // with a seam: two groups share vt lines
    options.crlfEvery = c.crlfEvery;
    std::string text;
    GenerateObj(options, [&](std::string_view chunk) { text.append(chunk); });
    if (c.cutShort) {
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      text += "\nvt 0.25 0.5\r";  // a last vt line ended by a lone CR
    }
    OBJFile doc;
    ASSERT_TRUE(doc.LoadFromBytes(text));
    ASSERT_GT(doc.GroupCount(), 3u);
    doc.StoreTexCoords();
    ExpectSameBytes(doc, std::string(c.name) + ", unedited");
    doc.Group(1).Move(0.25, 0.0);  // some vt lines rewritten
    doc.StoreTexCoords();
    ExpectSameBytes(doc, std::string(c.name) + ", one group moved");
    doc.Flip();  // every vt line rewritten
    doc.StoreTexCoords();
    ExpectSameBytes(doc, std::string(c.name) + ", whole map flipped");
    // Pieces moved away from the seams they share: new vt lines, and face
    // lines after them renumbered.
    for (size_t g = 0; g < doc.GroupCount(); g += 2) doc.Group(g).Move(0.0, 0.125);
    doc.StoreTexCoords();
    const std::string split = doc.SaveToString(1, 0);
    ASSERT_GT(static_cast<size_t>(std::count(split.begin(), split.end(), '\n')), doc.LineCount() + 2) << c.name;
    ExpectSameBytes(doc, std::string(c.name) + ", every other group moved");
  }
}

// All `vt` lines first, then groups of quads over a strip of them:
// neighbouring groups share a column of lines, and the last group also
// comes back to the first group's first column.
std::string SharedStrip(int groups, int quadsPerGroup) {
  std::string text;
  const int columns = groups * quadsPerGroup + 1;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < 2; ++r) {
      text += "v " + std::to_string(c) + " " + std::to_string(r) + " 0\n";
      text += "vt " + std::to_string(c * 0.001) + " " + std::to_string(r) + "\n";
    }
  }
  auto quad = [&](int c) {
    const std::string a = std::to_string(2 * c + 1), b = std::to_string(2 * c + 2);
    const std::string d = std::to_string(2 * c + 3), e = std::to_string(2 * c + 4);
    text += "f " + a + "/" + a + " " + d + "/" + d + " " + e + "/" + e + " " + b + "/" + b + "\n";
  };
  for (int g = 0; g < groups; ++g) {
    text += "g part" + std::to_string(g) + "\n";
    for (int q = 0; q < quadsPerGroup; ++q) quad(g * quadsPerGroup + q);
  }
  quad(0);
  return text;
}

// The store on several threads leaves the same lines to write as the store
// in one pass, edits apart included, whether the pieces have lines of their
// own (cut into runs stored side by side) or share them across the file.
TEST(ParallelSave, TheStoreOnSeveralThreadsWritesTheSameBytes) {
  std::string generated;
  ObjGenOptions options;
  options.targetBytes = 300'000;
  options.seed = 7;
  GenerateObj(options, [&](std::string_view chunk) { generated.append(chunk); });
  const std::pair<const char*, std::string> files[] = {
      {"pieces with lines of their own, some seams", generated},
      {"lines shared across the file", SharedStrip(40, 50)},
  };
  const std::pair<const char*, std::function<void(OBJFile&)>> edits[] = {
      {"unedited", [](OBJFile&) {}},
      {"whole map flipped", [](OBJFile& d) { d.Flip(); }},
      {"first group moved", [](OBJFile& d) { d.Group(0).Move(0.25, 0.0); }},
      {"every other group moved",
       [](OBJFile& d) {
         for (size_t g = 0; g < d.GroupCount(); g += 2) d.Group(g).Move(0.0, 0.125);
       }},
  };
  for (const auto& [fileName, text] : files) {
    for (const auto& [editName, edit] : edits) {
      SCOPED_TRACE(std::string(fileName) + ", " + editName);
      OBJFile one;
      ASSERT_TRUE(one.LoadFromBytes(text));
      ASSERT_GT(one.GroupCount(), 10u);
      edit(one);
      one.StoreTexCoords(1);
      const std::string expected = one.SaveToString(1, 0);
      // A second store after another edit, over the records of the first.
      one.Flip();
      one.StoreTexCoords(1);
      const std::string expectedAgain = one.SaveToString(1, 0);
      for (const unsigned threads : {2u, 7u}) {
        OBJFile many;
        ASSERT_TRUE(many.LoadFromBytes(text));
        edit(many);
        many.StoreTexCoords(threads);
        ASSERT_TRUE(many.SaveToString(1, 0) == expected) << threads << " threads";
        ASSERT_TRUE(many.SaveToString(threads, 4093) == expected) << threads << " threads, by pieces";
        many.Flip();
        many.StoreTexCoords(threads);
        ASSERT_TRUE(many.SaveToString(1, 0) == expectedAgain) << threads << " threads, stored again";
      }
    }
  }
}

TEST(ParallelSave, CorpusFilesSaveTheSameBytesByPieces) {
  const std::filesystem::path dir = SKEIN_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  size_t saved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".obj" || entry.file_size() > 4'000'000) continue;
    OBJFile doc;
    if (!doc.Load(entry.path().string())) continue;
    doc.Flip();
    doc.StoreTexCoords();
    std::string expected = doc.SaveToString(1, 0);
    for (const size_t piece : {size_t{61}, size_t{1} << 16}) {
      ASSERT_TRUE(doc.SaveToString(4, piece) == expected) << entry.path().filename() << ", pieces of " << piece;
    }
    // Every other piece moved: where pieces share lines, new ones.
    for (size_t g = 0; g < doc.GroupCount(); g += 2) doc.Group(g).Move(0.5, 0.0);
    doc.StoreTexCoords();
    expected = doc.SaveToString(1, 0);
    for (const size_t piece : {size_t{61}, size_t{1} << 16}) {
      ASSERT_TRUE(doc.SaveToString(4, piece) == expected)
          << entry.path().filename() << ", every other group moved, pieces of " << piece;
    }
    ++saved;
  }
  EXPECT_GT(saved, 10u);
}

TEST(ParallelSave, LargeFilesAreSavedByPiecesOnTheirOwn) {
  // Above the size from which SaveToString itself goes by pieces.
  ObjGenOptions options;
  options.targetBytes = 20'000'000;
  options.seed = 2;
  std::string text;
  GenerateObj(options, [&](std::string_view chunk) { text.append(chunk); });
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(text));
  char folder[] = "/tmp/skein_parallelsave_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/out.obj";
  auto saved = [&] {
    EXPECT_TRUE(doc.SaveToFile(path).Ok);
    return ReadFile(path);
  };
  doc.Flip();
  doc.StoreTexCoords();
  const std::string flipped = doc.SaveToString(1, 0);
  EXPECT_TRUE(doc.SaveToString() == flipped);
  EXPECT_TRUE(saved() == flipped);
  // Pieces moved apart: the store on every core, new vt lines by pieces.
  for (size_t g = 0; g < doc.GroupCount(); g += 3) doc.Group(g).Move(0.0, 0.25);
  doc.StoreTexCoords();
  const std::string split = doc.SaveToString(1, 0);
  EXPECT_GT(split.size(), flipped.size());
  EXPECT_TRUE(doc.SaveToString() == split);
  EXPECT_TRUE(saved() == split);
  std::filesystem::remove_all(folder);
}

}  // namespace
