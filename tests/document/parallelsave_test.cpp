// Saving by pieces on several threads against saving in one pass: the bytes
// must be the same, whatever the pieces' size, the line ends and the edits.
#include "document/objfile.h"
#include "objgen.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    options.seed = 5;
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
    const std::string expected = doc.SaveToString(1, 0);
    for (const size_t piece : {size_t{61}, size_t{1} << 16}) {
      ASSERT_TRUE(doc.SaveToString(4, piece) == expected) << entry.path().filename() << ", pieces of " << piece;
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
  doc.Flip();
  doc.StoreTexCoords();
  EXPECT_TRUE(doc.SaveToString() == doc.SaveToString(1, 0));
}

}  // namespace
