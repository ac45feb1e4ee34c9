// Every real file of the shared corpus: loading, storing and saving with no
// edit gives back every line byte for byte (with LF ends) except the `vt`
// lines that faces use, which become the "%f" print of their own numbers.
#include "document/objfile.h"
#include "support/readfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lines cut the plain way: CR LF, LF and CR each end one line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // The LF of a CR LF pair is skipped, so "a\r\nb" gives two lines; otherwise an empty one
      // would appear between them.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // A last line without a line end still counts, while a file that ends in one adds no empty line.
  // The document's LineCount must agree.
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// Expects at least three characters, since substr throws beyond the end. Missing numbers become 0,
// and a third number of -1 is dropped: "vt 0.5 0.25 -1" gives "vt 0.500000 0.250000".
std::string Reprinted(const std::string& line) {
  std::vector<double> numbers;
  std::string rest = line.substr(3);
  // strtok writes NULs into the text it cuts, hence the copy in rest.
  for (char* p = std::strtok(rest.data(), " \t"); p != nullptr; p = std::strtok(nullptr, " \t")) {
    numbers.push_back(std::strtod(p, nullptr));
  }
  while (numbers.size() < 2) numbers.push_back(0.0);
  // A double printed with %f takes at most 317 characters, so three of them fit.
  char text[2048];
  if (numbers.size() >= 3 && numbers[2] != -1.0) {
    std::snprintf(text, sizeof text, "vt %f %f %f", numbers[0], numbers[1], numbers[2]);
  } else {
    std::snprintf(text, sizeof text, "vt %f %f", numbers[0], numbers[1]);
  }
  return text;
}

}  // namespace

TEST(Corpus, EveryFileRoundTripsLineForLine) {
  const fs::path dir = SKEIN_CORPUS_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".obj") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string bytes = ReadFile(entry.path());
    OBJFile doc;
    LoadReport r = doc.Load(entry.path().string());
    // The cast matters where char is signed: a byte of 128 or more would otherwise compare as
    // negative.
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 128) {
      EXPECT_EQ(r.Result, LoadResult::Binary) << name;
      continue;
    }
    ASSERT_EQ(r.Result, LoadResult::Read) << name;
    std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_EQ(doc.LineCount(), lines.size()) << name;

    // Lines that faces refer to, each held once however many corners share it. Only these are
    // expected in reprinted form.
    std::set<int32_t> used;
    for (size_t g = 0; g < doc.GroupCount(); ++g) {
      for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
        OBJFace face = doc.Group(g).Face(f);
        for (size_t i = 0; i < face.UVCount(); ++i) {
          int32_t line = face.UVLineIndex(i);
          ASSERT_EQ(lines[line].rfind("vt", 0), 0u) << name << " line " << line;
          used.insert(line);
        }
      }
    }
    std::string expected;
    for (size_t i = 0; i < lines.size(); ++i) {
      expected += (used.count(static_cast<int32_t>(i)) ? Reprinted(lines[i]) : lines[i]) + "\n";
    }
    // The header is expected only before a file that has lines and whose first one lacks the name.
    if (!lines.empty() && lines[0].find("Skeinwright") == std::string::npos) {
      expected = "#The UV map for this object was created by Skeinwright V1.1\n#Check https://skeinwright.org for "
                 "latest updates.\n" +
                 expected;
    }
    // This must come before saving, as it puts the coordinates' printed form into their lines.
    doc.StoreTexCoords();
    EXPECT_EQ(doc.SaveToString(), expected) << name;
  }
  // A corpus directory without .obj files fails here instead of passing with nothing checked.
  EXPECT_GT(files, 0u);
}
