// libFuzzer target: arbitrary bytes through the reader, one edit command, the
// store step and the writer, checking what must hold for every input.
//
// The last input byte chooses the edit and the byte before it the selection,
// so that the mutator can steer both.
#define FUZZ_TARGET "load"
#include "fuzzsupport.h"

#include "document/editcommands.h"
#include "document/objfile.h"
#include "document/objreader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Lines as the reader must cut them: at CR, LF or CR LF; bytes after the
// last line end form one more line.
std::vector<std::string_view> SplitLines(std::string_view b) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '\r' && b[i] != '\n') continue;
    lines.push_back(b.substr(start, i - start));
    if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < b.size()) lines.push_back(b.substr(start));
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool HasKeyword(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && line.substr(0, keyword.size()) == keyword &&
         IsBlank(line[keyword.size()]);
}

void Edit(OBJFile& doc, uint8_t command, uint8_t which) {
  OBJGroup* selection = nullptr;
  if (doc.GroupCount() > 0 && which % 2 == 1) selection = &doc.Group((which / 2) % doc.GroupCount());
  switch (command % 12) {
    case 0: break;
    case 1: FlipSelection(doc, selection); break;
    case 2: InvertSelection(doc, selection); break;
    case 3: RotateSelectionRight(doc, selection); break;
    case 4: RotateSelectionLeft(doc, selection); break;
    case 5: ShrinkSelection(doc, selection); break;
    case 6: DoubleSelection(doc, selection); break;
    case 7: TileMap(doc); break;
    case 8: ExpandMap(doc); break;
    case 9: SetSelectionBounds(doc, selection, 0.25, 0.125, 0.75, 0.5); break;
    case 10: SetSelectionBounds(doc, selection, 0.5, 0.5, 0.5, 0.5); break;
    case 11: doc.Move(0.5, -0.25); break;
  }
}

bool IsWordSpace(char c) { return c == ' ' || c == '\t'; }

// The words of a line, cut at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsWordSpace(line[i])) ++i;
    size_t end = i;
    while (end < line.size() && !IsWordSpace(line[end])) ++end;
    if (end > i) out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// A renumbered face line or line element: the same text outside the
// texture fields of its corners, and a plain integer in every field that changed.
bool OnlyTextureFieldsDiffer(std::string_view was, std::string_view now) {
  const std::vector<std::string_view> a = Words(was);
  const std::vector<std::string_view> b = Words(now);
  if (a.size() != b.size() || a.empty() || a[0] != b[0]) return false;
  for (size_t w = 1; w < a.size(); ++w) {
    if (a[w] == b[w]) continue;
    const size_t s1 = a[w].find('/');
    const size_t t1 = b[w].find('/');
    if (s1 == std::string_view::npos || a[w].substr(0, s1) != b[w].substr(0, t1)) return false;
    const size_t s2 = a[w].find('/', s1 + 1);
    const size_t t2 = b[w].find('/', t1 + 1);
    const std::string_view rest = s2 == std::string_view::npos ? std::string_view() : a[w].substr(s2);
    const std::string_view restNow = t2 == std::string_view::npos ? std::string_view() : b[w].substr(t2);
    if (rest != restNow) return false;
    const std::string_view field = b[w].substr(t1 + 1, (t2 == std::string_view::npos ? b[w].size() : t2) - t1 - 1);
    const size_t digits = field.size() > 0 && field[0] == '-' ? 1 : 0;
    if (field.size() == digits || field.find_first_not_of("0123456789", digits) != std::string_view::npos) return false;
  }
  // The spaces between the words stay as they were.
  return was.size() - now.size() == [&] {
    size_t n = 0;
    for (size_t w = 1; w < a.size(); ++w) n += a[w].size() - b[w].size();
    return n;
  }();
}

// Every texture corner as a `vt` line prints it, in Groups, face and corner order.
std::vector<std::string> PrintedCorners(const OBJFile& doc) {
  std::vector<std::string> out;
  char text[700];
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      const OBJFace face = doc.Group(g).Face(f);
      for (size_t c = 0; c < face.UVCount(); ++c) {
        std::snprintf(text, sizeof text, "%f %f", face.UV(c).U, face.UV(c).V);
        out.push_back(text);
      }
    }
  }
  return out;
}

// What a load gave, for comparing two readings of the same bytes.
std::vector<uint64_t> Facts(const OBJFile& doc, const LoadReport& report) {
  std::vector<uint64_t> out = {static_cast<uint64_t>(report.Result), doc.LineCount(), doc.TexCoordCount(),
                               doc.VertexCount(), doc.FaceCount(), doc.GroupCount(),
                               static_cast<uint64_t>(doc.Pieces())};
  for (const LoadProblem& p : report.Problems) {
    out.push_back(static_cast<uint64_t>(p.LineIndex));
    out.push_back(static_cast<uint64_t>(p.Kind));
  }
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    const OBJGroup& group = doc.Group(g);
    out.push_back(std::hash<std::string>()(group.Name));
    for (size_t f = 0; f < group.FaceCount(); ++f) {
      const OBJFace face = group.Face(f);
      out.push_back(static_cast<uint64_t>(face.LineIndex()));
      for (size_t c = 0; c < face.UVCount(); ++c) {
        uint64_t u = 0;
        uint64_t v = 0;
        std::memcpy(&u, &face.UV(c).U, sizeof u);
        std::memcpy(&v, &face.UV(c).V, sizeof v);
        out.push_back(u);
        out.push_back(v);
        out.push_back(static_cast<uint64_t>(face.UVLineIndex(c)));
      }
    }
  }
  return out;
}

std::string Header() {
  return "#The UV map for this object was created by Skeinwright V1.1\n#Check " +
         std::string(kProjectWebAddress) + " for latest updates.\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  OBJFile doc;
  const LoadReport report = doc.LoadFromBytes(bytes);

  // Binary: a first byte of 128 or more, or a NUL among the first 8000 bytes.
  const bool binary =
      size > 0 && (data[0] >= 128 || std::memchr(data, 0, std::min<size_t>(size, 8000)) != nullptr);
  if (binary) {
    CHECK(report.Result == LoadResult::Binary, static_cast<int>(report.Result));
    CHECK(doc.LineCount() == 0 && doc.GroupCount() == 0 && doc.FaceCount() == 0, doc.LineCount());
    return 0;
  }
  CHECK(report.Result == LoadResult::Read, static_cast<int>(report.Result));

  // Read in chunks on two threads, the first byte choosing their size, the
  // document is the same.
  {
    SetChunkedLoad(1, 1 + (size > 0 ? data[0] % 64 : 0), 2);
    OBJFile chunked;
    const LoadReport chunkedReport = chunked.LoadFromBytes(bytes);
    SetChunkedLoad(0, 0, 0);
    CHECK(Facts(chunked, chunkedReport) == Facts(doc, report), size);
  }

  // Every line is kept byte for byte.
  const std::vector<std::string_view> expected = SplitLines(bytes);
  CHECK(doc.LineCount() == expected.size(), doc.LineCount());
  std::vector<std::string> original(doc.LineCount());
  for (size_t i = 0; i < doc.LineCount(); ++i) {
    original[i] = doc.LineText(i);
    CHECK(original[i] == expected[i], i);
  }
  for (const LoadProblem& p : report.Problems) CHECK(p.LineIndex >= 0 && size_t(p.LineIndex) < doc.LineCount(), p.LineIndex);

  // Records point at lines of their kind, in file order.
  std::set<int32_t> texCoordLines;
  int32_t last = -1;
  for (size_t i = 0; i < doc.TexCoordCount(); ++i) {
    const int32_t line = doc.TexCoord(i).LineIndex;
    CHECK(line > last && size_t(line) < doc.LineCount(), line);
    CHECK(HasKeyword(original[size_t(line)], "vt"), line);
    texCoordLines.insert(line);
    last = line;
  }
  last = -1;
  for (size_t i = 0; i < doc.VertexCount(); ++i) {
    const int32_t line = doc.Vertex(i).LineIndex;
    CHECK(line > last && size_t(line) < doc.LineCount(), line);
    CHECK(HasKeyword(original[size_t(line)], "v"), line);
    last = line;
  }

  size_t groupedFaces = 0;
  std::set<int32_t> usedVt;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    OBJGroup& group = doc.Group(g);
    CHECK(group.Name.size() <= 255 && !group.Name.empty(), group.Name.size());
    CHECK(doc.FindGroup(group.Name) == &group, g);
    CHECK(group.Visible && !group.Selected && group.MinU < 0, g);
    groupedFaces += group.FaceCount();
    size_t corners = 0;
    for (size_t f = 0; f < group.FaceCount(); ++f) {
      const OBJFace face = group.Face(f);
      const std::string_view text = original[size_t(face.LineIndex())];
      CHECK(HasKeyword(text, "f") || HasKeyword(text, "fo"), face.LineIndex());
      for (size_t c = 0; c < face.UVCount(); ++c) {
        CHECK(texCoordLines.count(face.UVLineIndex(c)) == 1, face.UVLineIndex(c));
        usedVt.insert(face.UVLineIndex(c));
      }
      corners += face.UVCount();
    }
    CHECK(group.CornerCount() == corners, g);
  }
  CHECK(groupedFaces <= doc.FaceCount(), groupedFaces);

  const uint8_t command = size > 0 ? data[size - 1] : 0;
  const uint8_t which = size > 1 ? data[size - 2] : 0;
  Edit(doc, command, which);

  doc.StoreTexCoords();
  const std::string saved = doc.SaveToString();
  // By pieces on three threads, pieces of a size the input chooses, and
  // after a store on three threads: the same bytes.
  CHECK(doc.SaveToString(3, 1 + which % 61) == saved, saved.size());
  {
    OBJFile threaded;
    threaded.LoadFromBytes(bytes);
    Edit(threaded, command, which);
    threaded.StoreTexCoords(3);
    CHECK(threaded.SaveToString() == saved, saved.size());
  }

  // Only `vt` lines that faces use may have changed, and they stay `vt`
  // lines; face lines and line elements may name other `vt` lines where
  // corners were edited apart, and nothing else of them changes.
  std::vector<std::string> stored(doc.LineCount());
  bool dropsThird = false;
  for (size_t i = 0; i < doc.LineCount(); ++i) {
    stored[i] = doc.LineText(i);
    if (usedVt.count(int32_t(i)) != 0) {
      CHECK(stored[i].compare(0, 3, "vt ") == 0, i);
      // A third number that prints as -1.000000 reads back as "no third
      // number", so the next store drops it.
      const std::string& vt = stored[i];
      dropsThird = dropsThird || (vt.size() >= 10 && vt.compare(vt.size() - 10, 10, " -1.000000") == 0 &&
                                  std::count(vt.begin(), vt.end(), ' ') == 3);
    } else if (stored[i] != original[i]) {
      CHECK(HasKeyword(original[i], "f") || HasKeyword(original[i], "fo") || HasKeyword(original[i], "l"), i);
      CHECK(OnlyTextureFieldsDiffer(original[i], stored[i]), i);
    }
  }
  const bool header = doc.LineCount() > 0 && stored[0].find("Skeinwright") == std::string::npos;
  const std::string head = header ? Header() : std::string();
  CHECK(saved.compare(0, head.size(), head) == 0, 0);

  // Behind the header come the stored lines, in order, with new `vt` lines
  // between them. The reader takes "inf" and "nan" for 0, so a value that
  // overflowed does not come back.
  const std::vector<std::string_view> written = SplitLines(std::string_view(saved).substr(head.size()));
  CHECK(saved.empty() || saved.back() == '\n', saved.size());
  size_t next = 0;
  bool nonFinite = false;
  for (std::string_view line : written) {
    if (line.compare(0, 3, "vt ") == 0) nonFinite = nonFinite || line.find_first_of("in") != std::string_view::npos;
    if (next < stored.size() && line == stored[next]) {
      ++next;
    } else {
      CHECK(line.compare(0, 3, "vt ") == 0, next);
    }
  }
  CHECK(next == stored.size(), next);
  CHECK(saved.size() == head.size() + [&] {
    size_t n = 0;
    for (std::string_view line : written) n += line.size() + 1;
    return n;
  }(), saved.size());

  // Reading the saved bytes gives the document as it was shown, and storing
  // and saving that again changes nothing.
  OBJFile again;
  CHECK(again.LoadFromBytes(saved).Result == LoadResult::Read, 0);
  CHECK(again.LineCount() == written.size() + (header ? 2 : 0), again.LineCount());
  CHECK(again.GroupCount() == doc.GroupCount() && again.FaceCount() == doc.FaceCount(), again.GroupCount());
  if (!nonFinite) CHECK(PrintedCorners(again) == PrintedCorners(doc), 0);
  if (!nonFinite && !dropsThird) {
    again.StoreTexCoords();
    CHECK(again.SaveToString() == saved, saved.size());
  }
  return 0;
}
