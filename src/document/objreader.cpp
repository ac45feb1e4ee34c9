// Reading an OBJ file into a document in one pass over its bytes.
#include "document/objreader.h"

#include "document/cnumbers.h"
#include "document/filecontent.h"
#include "document/facecorners.h"
#include "document/namefold.h"
#include "document/splitnumbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Extra zero bytes behind the file's bytes, so the line splitter may read
// whole 16-byte blocks past the end.
constexpr size_t kPadding = 16;

// The white space that may follow a keyword (LF and CR never occur inside a line).
inline bool IsKeywordSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The line starts with the keyword, same case, and white space follows it.
inline bool IsKeyword(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && line.substr(0, keyword.size()) == keyword &&
         IsKeywordSpace(line[keyword.size()]);
}

// White space as scanf sees it.
inline bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The numbers of a `vt` line in its common form: plain decimals (sign,
// digits, point, at most 19 digits in all) between blanks and tabs. One
// exact division of two exactly held values gives the same double as
// strtod. False for anything else, which then takes the general reading.
bool ReadPlainVtNumbers(const char* p, const char* bufferEnd, double out[3]) {
  int found = 0;
  for (;;) {
    while (p < bufferEnd && (*p == ' ' || *p == '\t')) ++p;
    if (p == bufferEnd || IsLineEnd(*p)) return true;
    if (found == 3) return true;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    while (p < bufferEnd && static_cast<unsigned>(*p - '0') <= 9) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      ++p;
    }
    if (p < bufferEnd && *p == '.') {
      ++p;
      while (p < bufferEnd && static_cast<unsigned>(*p - '0') <= 9) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++digits;
        ++decimals;
        ++p;
      }
    }
    if (digits == 0 || digits > 19 || decimals > 22 || mantissa > (uint64_t{1} << 53)) return false;
    if (p < bufferEnd && *p != ' ' && *p != '\t' && !IsLineEnd(*p)) return false;
    const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
    out[found++] = negative ? -magnitude : magnitude;
  }
}


// Calls line(start, length) for every line of b[0, n), line ends removed: a
// line ends at LF, at CR, or at a CR LF pair. Stops at the first false.
// b must be readable 16 bytes past n.
template <class Line>
bool ForEachLine(const char* b, size_t n, Line&& line) {
  size_t start = 0;
  auto lineEndAt = [&](size_t pos) {
    if (pos < start) return true;  // the LF of a CR LF pair already taken
    if (!line(b + start, pos - start)) return false;
    start = (b[pos] == '\r' && pos + 1 < n && b[pos + 1] == '\n') ? pos + 2 : pos + 1;
    return true;
  };
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (size_t i = 0; i < n; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
    while (mask != 0) {
      size_t pos = i + static_cast<size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      if (!lineEndAt(pos)) return false;
    }
  }
#else
  for (size_t pos = 0; pos < n; ++pos) {
    if ((b[pos] == '\n' || b[pos] == '\r') && !lineEndAt(pos)) return false;
  }
#endif
  if (start < n && !line(b + start, n - start)) return false;
  return true;
}

// A `v` line; the reader and the late index of `v` lines must agree.
inline bool IsVertexLine(std::string_view line) { return IsKeyword(line, "v"); }

}  // namespace

// The `v` lines are found again only when a face's vertex lines are asked for
// (pairing faces of two files): a load needs no more than their count.
void OBJFile::BuildVertices() const {
  if (verticesBuilt_) return;
  vertices_.clear();
  vertices_.reserve(vertexCount_);
  const char* b = bytes_.data();
  int32_t line = 0;
  ForEachLine(b, size_, [&](const char* s, size_t len) {
    if (IsVertexLine(std::string_view(s, len))) {
      vertices_.push_back(LineRecord::At(static_cast<uint64_t>(s - b), line));
    }
    ++line;
    return true;
  });
  verticesBuilt_ = true;
}

LoadReport OBJFile::Load(const std::string& path, PieceMode mode) {
  Clear();
  FileContent content = ReadFileContent(path, kPadding, ProcessMemoryLimit());
  LoadReport report;
  switch (content.Result) {
    case FileContent::Outcome::Read:
      break;
    case FileContent::Outcome::CannotOpen:
      report.Result = LoadResult::CannotOpen;
      report.Error = std::move(content.Error);
      return report;
    case FileContent::Outcome::Binary:
      report.Result = LoadResult::Binary;
      return report;
    case FileContent::Outcome::Refused:
      report.Result = LoadResult::Refused;
      report.Error = std::move(content.Error);
      return report;
  }
  bytes_ = std::move(content.Bytes);
  size_ = content.Size;
  return ObjReader(*this, mode).Run();
}

LoadReport OBJFile::LoadFromBytes(std::string_view bytes, PieceMode mode) {
  Clear();
  bytes_.resize_uninitialized(bytes.size() + kPadding);
  if (!bytes.empty()) std::memcpy(bytes_.data(), bytes.data(), bytes.size());
  std::memset(bytes_.data() + bytes.size(), 0, kPadding);
  size_ = bytes.size();
  return ObjReader(*this, mode).Run();
}

LoadReport ObjReader::Run() {
  LoadReport report;
  const char* b = doc_.bytes_.data();
  const size_t n = doc_.size_;
  if (LooksBinary(b, n)) {
    doc_.Clear();
    report.Result = LoadResult::Binary;
    return report;
  }
  contexts_.push_back({0, kNone, kNone});
  if (!SplitLines(b, n)) {
    doc_.Clear();
    report.Result = LoadResult::Refused;
    report.Error = "the file is too large to be opened";
    return report;
  }
  doc_.lineCount_ = static_cast<size_t>(line_);
  const PieceMode mode = ChooseMode();
  std::vector<uint32_t> pieceOf =
      mode == PieceMode::Islands ? PiecesByIsland() : PiecesByContext(mode == PieceMode::Objects);
  DropFacesOutsidePieces(pieceOf);
  MakeGroups(std::move(pieceOf));
  // Lines of faces and of the `vt` lines they name, in file order.
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const LoadProblem& x, const LoadProblem& y) { return x.LineIndex < y.LineIndex; });
  doc_.pieces_ = mode;
  doc_.texCoords_.shrink_to_fit();
  doc_.faces_.shrink_to_fit();
  doc_.cornerValue_.shrink_to_fit();
  report.Result = LoadResult::Read;
  report.Problems = std::move(problems_);
  return report;
}

bool ObjReader::SplitLines(const char* b, size_t n) {
  return ForEachLine(b, n, [this](const char* s, size_t len) { return HandleLine(s, len); });
}

bool ObjReader::HandleLine(const char* s, size_t len) {
  if (line_ > INT32_MAX) return false;
  const int32_t line = static_cast<int32_t>(line_++);
  if (len < 2) return true;
  const uint64_t begin = static_cast<uint64_t>(s - doc_.bytes_.data());
  const std::string_view text(s, len);
  // The first byte picks the keywords worth testing.
  switch (s[0]) {
    case 'g':
      if (IsKeyword(text, "g")) HandleName(s, len, groups_, currentGroup_);
      break;
    case 'o':
      if (IsKeyword(text, "o")) HandleName(s, len, objects_, currentObject_);
      break;
    case 'f':
      if (IsKeyword(text, "f") || IsKeyword(text, "fo")) return AddFace(s, len, line);
      break;
    case 'v':
      if (IsKeyword(text, "vt")) {
        doc_.texCoords_.push_back(OBJFile::LineRecord::At(begin, line));
      } else if (IsVertexLine(text)) {
        ++doc_.vertexCount_;
      }
      break;
    default:
      break;
  }
  return true;
}

uint32_t ObjReader::NameTable::Find(std::string_view name) {
  auto [at, added] = index.try_emplace(FoldName(name), static_cast<uint32_t>(names.size()));
  if (added) names.emplace_back(name);
  return at->second;
}

// A `g` or `o` line. The name is what "%1s %255s" reads: the first word
// after the keyword, at most 255 bytes, and the text ends at a NUL as a C
// string would. A line without a name leaves the current one as it was.
void ObjReader::HandleName(const char* s, size_t len, NameTable& table, uint32_t& current) {
  const char* end = static_cast<const char*>(std::memchr(s, '\0', len));
  if (end == nullptr) end = s + len;
  const char* p = s + 1;
  while (p < end && IsScanSpace(*p)) ++p;
  const char* name = p;
  while (p < end && !IsScanSpace(*p) && p - name < 255) ++p;
  if (p == name) return;
  if (&table == &objects_) ++objectLines_;
  const uint32_t found = table.Find(std::string_view(name, static_cast<size_t>(p - name)));
  if (found == current) return;
  current = found;
  const uint32_t faces = static_cast<uint32_t>(doc_.faces_.size() - 1);
  if (contexts_.back().firstFace == faces) contexts_.pop_back();
  contexts_.push_back({faces, currentGroup_, currentObject_});
}

// A face line: the face is kept whatever its corners hold, and what does not
// resolve is reported. Its texture corners hold their `vt` line's position
// until the faces are cut into pieces.
bool ObjReader::AddFace(const char* s, size_t len, int32_t line) {
  OBJFile& d = doc_;
  const uint32_t face = static_cast<uint32_t>(d.faces_.size() - 1);
  const size_t problemsBefore = problems_.size();
  const uint64_t begin = static_cast<uint64_t>(s - d.bytes_.data());
  d.faces_.back().beginLow = d.faceHighSteps_.Note(face, begin);

  size_t corners = 0;
  size_t textures = 0;
  size_t vertices = 0;
  const size_t texCount = d.texCoords_.size();
  const size_t vertCount = d.vertexCount_;
  facecorners::ForEachCorner(s, s + len, [&](int64_t vertexNumber, int64_t textureNumber) {
    ++corners;
    if (facecorners::ResolveIndex(vertexNumber, vertCount) >= 0) {
      ++vertices;
    } else {
      problems_.push_back({line, ProblemKind::UnresolvedVertex});
    }
    int64_t k = facecorners::ResolveIndex(textureNumber, texCount);
    if (k >= 0) {
      d.cornerValue_.push_back(static_cast<uint32_t>(k));
      ++textures;
    } else if (textureNumber != facecorners::kNoField) {
      problems_.push_back({line, ProblemKind::UnresolvedTexture});
    }
  });
  if (textures != 0 && textures != corners) problems_.push_back({line, ProblemKind::PartialTexture});
  if (vertices == 0 || vertices != corners) problems_.push_back({line, ProblemKind::MissingVertex});
  if (problems_.size() != problemsBefore) {
    faceProblems_.push_back({face, static_cast<uint32_t>(problemsBefore), static_cast<uint32_t>(problems_.size())});
  }
  if (d.cornerValue_.size() >= UINT32_MAX || d.faces_.size() >= UINT32_MAX) return false;
  d.faces_.push_back({0, static_cast<uint32_t>(d.cornerValue_.size())});
  return true;
}

// A file with `g` lines is read by groups; one without, by objects when it
// has two or more `o` lines, else by islands, so that every textured file
// has pieces. A file without texture corners keeps the groups it always had.
PieceMode ObjReader::ChooseMode() const {
  if (mode_ != PieceMode::Auto) return mode_;
  if (!groups_.names.empty() || doc_.cornerValue_.empty()) return PieceMode::Groups;
  return objectLines_ >= 2 ? PieceMode::Objects : PieceMode::Islands;
}

std::vector<uint32_t> ObjReader::PiecesByContext(bool byObject) {
  const uint32_t faces = static_cast<uint32_t>(doc_.faces_.size() - 1);
  std::vector<uint32_t> pieceOf(faces);
  for (size_t c = 0; c < contexts_.size(); ++c) {
    const uint32_t end = c + 1 < contexts_.size() ? contexts_[c + 1].firstFace : faces;
    const uint32_t piece = byObject ? contexts_[c].object : contexts_[c].group;
    std::fill(pieceOf.begin() + contexts_[c].firstFace, pieceOf.begin() + end, piece);
  }
  pieceNames_ = std::move(byObject ? objects_.names : groups_.names);
  return pieceOf;
}

// Islands: within one container (the group, else the object, else the whole
// file; faces before the first naming line form one more), the faces joined
// through shared `vt` lines. A union-find over faces in which a face only
// ever points to an earlier one, so every island's root is its first face
// and the islands come out in file order.
std::vector<uint32_t> ObjReader::PiecesByIsland() {
  OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(d.faces_.size() - 1);
  const bool byGroup = !groups_.names.empty();
  const bool byObject = !byGroup && !objects_.names.empty();
  std::vector<std::string> containers = byGroup ? groups_.names : byObject ? objects_.names : std::vector<std::string>();
  const uint32_t outside = static_cast<uint32_t>(containers.size());
  containers.emplace_back("island");
  auto containerOf = [&](const Context& c) {
    const uint32_t named = byGroup ? c.group : byObject ? c.object : kNone;
    return named == kNone ? outside : named;
  };

  // The contexts of each container, so that one container is done at a time.
  std::vector<std::vector<uint32_t>> contextsOf(containers.size());
  for (size_t c = 0; c < contexts_.size(); ++c) contextsOf[containerOf(contexts_[c])].push_back(static_cast<uint32_t>(c));
  auto contextEnd = [&](size_t c) { return c + 1 < contexts_.size() ? contexts_[c + 1].firstFace : faces; };

  std::vector<uint32_t> parent(faces);
  for (uint32_t f = 0; f < faces; ++f) parent[f] = f;
  auto find = [&](uint32_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  // Per `vt` line, the container that last named it and a face of that
  // container that did; side by side, one cache line for both.
  struct Seen {
    uint32_t container;
    uint32_t face;
  };
  std::vector<Seen> seen(d.texCoords_.size(), Seen{kNone, 0});
  const uint32_t* corner = d.cornerValue_.data();
  for (uint32_t container = 0; container < containers.size(); ++container) {
    for (uint32_t c : contextsOf[container]) {
      for (uint32_t f = contexts_[c].firstFace; f < contextEnd(c); ++f) {
        // No face named f before its turn, so f is a root here.
        uint32_t root = f;
        for (uint32_t i = d.faces_[f].uvBegin; i < d.faces_[f + 1].uvBegin; ++i) {
          Seen& s = seen[corner[i]];
          if (s.container != container) {
            s = {container, f};
            continue;
          }
          const uint32_t other = find(s.face);
          if (other < root) {
            parent[root] = other;
            root = other;
          } else if (root < other) {
            parent[other] = root;
          }
        }
      }
    }
  }

  // Names: the container's name and a count of that name's islands, passing
  // over names the file's groups and objects have, or earlier islands took.
  std::unordered_map<std::string, uint32_t> taken;  // folded name -> 0
  for (const auto& table : {&groups_, &objects_}) {
    for (const auto& [folded, at] : table->index) taken.emplace(folded, 0);
  }
  std::unordered_map<std::string, uint32_t> counted;  // folded base -> islands so far
  // In file order every face points to an earlier face of its island, whose
  // entry by then holds the island's piece: the parents become the pieces
  // in place.
  std::vector<uint32_t>& pieceOf = parent;
  pieceNames_.clear();
  for (size_t c = 0; c < contexts_.size(); ++c) {
    const std::string& base = containers[containerOf(contexts_[c])];
    for (uint32_t f = contexts_[c].firstFace; f < contextEnd(c); ++f) {
      if (d.faces_[f].uvBegin == d.faces_[f + 1].uvBegin) {  // no texture corner
        pieceOf[f] = kNone;
        continue;
      }
      if (parent[f] != f) {
        pieceOf[f] = pieceOf[parent[f]];
        continue;
      }
      uint32_t& number = counted[FoldName(base)];
      std::string name;
      do {
        name = base + " " + std::to_string(++number);
      } while (!taken.emplace(FoldName(name), 0).second);
      pieceOf[f] = static_cast<uint32_t>(pieceNames_.size());
      pieceNames_.push_back(std::move(name));
    }
  }
  return parent;
}

// Faces of no piece are not part of the document: they, their corners and
// their problems go. Nothing to do in the common case.
void ObjReader::DropFacesOutsidePieces(std::vector<uint32_t>& pieceOf) {
  OBJFile& d = doc_;
  if (std::find(pieceOf.begin(), pieceOf.end(), kNone) == pieceOf.end()) return;
  std::vector<LoadProblem> kept;
  size_t at = 0;
  for (size_t p = 0; p < problems_.size(); ++p) {
    while (at < faceProblems_.size() && faceProblems_[at].end <= p) ++at;
    const bool ofFace = at < faceProblems_.size() && faceProblems_[at].first <= p;
    if (!ofFace || pieceOf[faceProblems_[at].face] != kNone) kept.push_back(problems_[p]);
  }
  problems_ = std::move(kept);
  const uint32_t faces = static_cast<uint32_t>(pieceOf.size());
  uint32_t to = 0;
  uint32_t corners = 0;
  HighSteps keptSteps;
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t from = d.faces_[f].uvBegin;
    const uint32_t end = d.faces_[f + 1].uvBegin;
    if (pieceOf[f] == kNone) continue;
    d.faces_[to] = {keptSteps.Note(to, d.FaceBegin(f)), corners};
    for (uint32_t i = from; i < end; ++i) d.cornerValue_[corners++] = d.cornerValue_[i];
    pieceOf[to++] = pieceOf[f];
  }
  d.faces_[to] = {0, corners};
  d.faceHighSteps_.swap(keptSteps);
  d.faces_.resize_uninitialized(to + 1);
  d.cornerValue_.resize_uninitialized(corners);
  pieceOf.resize(to);
}

// The pieces become the document's groups, each with its faces in file order
// and one value per `vt` line its corners name, the values of a group side by
// side.
void ObjReader::MakeGroups(std::vector<uint32_t>&& pieceOf) {
  OBJFile& d = doc_;
  for (const std::string& name : pieceNames_) d.AddGroup(name);
  std::vector<uint32_t> count(pieceNames_.size(), 0);
  for (uint32_t piece : pieceOf) ++count[piece];
  for (size_t g = 0; g < d.groups_.size(); ++g) d.groups_[g]->faces_.resize_uninitialized(count[g]);
  std::fill(count.begin(), count.end(), 0);
  for (uint32_t f = 0; f < pieceOf.size(); ++f) d.groups_[pieceOf[f]]->faces_[count[pieceOf[f]]++] = f;

  // Per `vt` line its newest value, or kNone; in the faces' memory, which
  // is done with and mostly large enough, to keep the peak of a load down.
  std::vector<uint32_t> vtLastValue = std::move(pieceOf);
  vtLastValue.assign(d.texCoords_.size(), kNone);
  for (auto& group : d.groups_) {
    const uint32_t first = static_cast<uint32_t>(d.values_.size());
    group->valueBegin_ = first;
    for (uint32_t f : group->faces_) {
      for (uint32_t i = d.faces_[f].uvBegin; i < d.faces_[f + 1].uvBegin; ++i) {
        const uint32_t k = d.cornerValue_[i];
        // A value made since this group began is the group's own.
        if (vtLastValue[k] != kNone && vtLastValue[k] >= first) {
          d.cornerValue_[i] = vtLastValue[k];
          continue;
        }
        const uint32_t made = static_cast<uint32_t>(d.values_.size());
        const OBJVertex value = ReadValue(k);
        // Reported once per line: later groups naming it read it again.
        if (vtLastValue[k] == kNone && !(std::isfinite(value.U) && std::isfinite(value.V))) {
          problems_.push_back({d.texCoords_[k].line, ProblemKind::TexCoordOutOfRange});
        }
        d.values_.push_back(value);
        d.valueTexCoord_.push_back(k);
        vtLastValue[k] = made;
        d.cornerValue_[i] = made;
      }
    }
    group->valueEnd_ = static_cast<uint32_t>(d.values_.size());
  }
}

OBJVertex ObjReader::ReadValue(uint32_t texCoord) const {
  double uv[3] = {0.0, 0.0, 0.0};
  const char* text = doc_.bytes_.data() + doc_.texCoords_[texCoord].begin();
  const char* bufferEnd = doc_.bytes_.data() + doc_.size_;
  if (!ReadPlainVtNumbers(text + 3, bufferEnd, uv)) {
    uv[0] = uv[1] = uv[2] = 0.0;
    ReadVtNumbers(doc_.TexCoordText(texCoord), uv);
  }
  return {uv[0], uv[1]};
}
