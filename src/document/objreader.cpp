// Reading an OBJ file into a document in one pass over its bytes.
#include "document/objreader.h"

#include "document/cnumbers.h"
#include "document/facecorners.h"
#include "document/namefold.h"
#include "document/splitnumbers.h"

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


}  // namespace

LoadReport OBJFile::Load(const std::string& path) {
  Clear();
  LoadReport report;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    report.Error = std::strerror(errno);
    return report;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    report.Error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    ::close(fd);
    return report;
  }
  size_t capacity = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  if (capacity < 4096) capacity = 4096;
  FlatArray<char> buffer;
  buffer.resize_uninitialized(capacity + kPadding, true);
  size_t size = 0;
  for (;;) {
    if (size == capacity) {
      // Full: the padding behind the buffer tells whether the file goes on
      // (it grew while we read it, or is not a regular file) before we grow.
      ssize_t probe = ::read(fd, buffer.data() + size, kPadding);
      if (probe < 0 && errno == EINTR) continue;
      if (probe < 0) {
        report.Error = std::strerror(errno);
        ::close(fd);
        return report;
      }
      if (probe == 0) break;
      size += static_cast<size_t>(probe);
      capacity *= 2;
      buffer.resize_uninitialized(capacity + kPadding);
      continue;
    }
    ssize_t got = ::read(fd, buffer.data() + size, capacity - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      report.Error = std::strerror(errno);
      ::close(fd);
      return report;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  ::close(fd);
  std::memset(buffer.data() + size, 0, kPadding);
  bytes_ = std::move(buffer);
  size_ = size;
  return ObjReader(*this).Run();
}

LoadReport OBJFile::LoadFromBytes(std::string_view bytes) {
  Clear();
  bytes_.resize_uninitialized(bytes.size() + kPadding);
  if (!bytes.empty()) std::memcpy(bytes_.data(), bytes.data(), bytes.size());
  std::memset(bytes_.data() + bytes.size(), 0, kPadding);
  size_ = bytes.size();
  return ObjReader(*this).Run();
}

LoadReport ObjReader::Run() {
  LoadReport report;
  const char* b = doc_.bytes_.data();
  const size_t n = doc_.size_;
  if (n > 0 && static_cast<unsigned char>(b[0]) >= 128) {
    doc_.Clear();
    report.Result = LoadResult::Binary;
    return report;
  }
  if (!SplitLines(b, n)) {
    doc_.Clear();
    report.Error = "the file is too large to be opened";
    return report;
  }
  doc_.lineCount_ = static_cast<size_t>(line_);
  GatherValuesByGroup();
  doc_.texCoords_.shrink_to_fit();
  doc_.vertices_.shrink_to_fit();
  doc_.faces_.shrink_to_fit();
  doc_.cornerValue_.shrink_to_fit();
  for (auto& g : doc_.groups_) g->faces_.shrink_to_fit();
  report.Result = LoadResult::Read;
  report.Problems = std::move(problems_);
  return report;
}

bool ObjReader::SplitLines(const char* b, size_t n) {
  size_t start = 0;
  auto lineEndAt = [&](size_t pos) {
    if (pos < start) return true;  // the LF of a CR LF pair already taken
    if (!HandleLine(b + start, pos - start)) return false;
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
  if (start < n && !HandleLine(b + start, n - start)) return false;
  return true;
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
      if (IsKeyword(text, "g")) HandleGroup(s, len);
      break;
    case 'f':
      if ((IsKeyword(text, "f") || IsKeyword(text, "fo")) && current_ != nullptr) return AddFace(s, len, line);
      break;
    case 'v':
      if (IsKeyword(text, "vt")) {
        doc_.texCoords_.push_back(OBJFile::LineRecord::At(begin, line));
        vtLastValue_.push_back(-1);
      } else if (IsKeyword(text, "v")) {
        doc_.vertices_.push_back(OBJFile::LineRecord::At(begin, line));
      }
      break;
    default:
      break;
  }
  return true;
}

void ObjReader::HandleGroup(const char* s, size_t len) {
  // The name is what "%1s %255s" reads: the first word after the keyword,
  // at most 255 bytes, and the text ends at a NUL as a C string would.
  const char* end = static_cast<const char*>(std::memchr(s, '\0', len));
  if (end == nullptr) end = s + len;
  const char* p = s + 1;
  while (p < end && IsScanSpace(*p)) ++p;
  const char* name = p;
  while (p < end && !IsScanSpace(*p) && p - name < 255) ++p;
  if (p == name) return;
  std::string_view text(name, static_cast<size_t>(p - name));
  auto found = doc_.groupIndex_.find(FoldName(text));
  uint32_t group;
  if (found != doc_.groupIndex_.end()) {
    group = found->second;
  } else {
    doc_.AddGroup(text);
    group = static_cast<uint32_t>(doc_.groups_.size() - 1);
  }
  if (current_ != nullptr && group == currentIndex_) return;  // the same run goes on
  const bool returning = found != doc_.groupIndex_.end();
  currentIndex_ = group;
  current_ = doc_.groups_[group].get();
  runStart_ = static_cast<int32_t>(doc_.values_.size());
  currentReturning_ = nullptr;
  if (returning) {
    auto [entry, made] = returning_.try_emplace(group);
    if (made) {
      // First return: index the values of the group's earlier runs.
      for (size_t r = 0; r < runs_.size(); ++r) {
        if (runs_[r].group != group) continue;
        const uint32_t runEnd = r + 1 < runs_.size() ? runs_[r + 1].begin : static_cast<uint32_t>(runStart_);
        for (uint32_t v = runs_[r].begin; v < runEnd; ++v) entry->second[doc_.valueTexCoord_[v]] = v;
      }
    }
    currentReturning_ = &entry->second;
  }
  runs_.push_back({group, static_cast<uint32_t>(runStart_)});
}

// A face line of the current group: the face is kept whatever its corners
// hold, and what does not resolve is reported.
bool ObjReader::AddFace(const char* s, size_t len, int32_t line) {
  OBJFile& d = doc_;
  const uint32_t face = static_cast<uint32_t>(d.faces_.size() - 1);
  const uint64_t begin = static_cast<uint64_t>(s - d.bytes_.data());
  d.faces_.back().beginLow = static_cast<uint32_t>(begin);
  d.faces_.back().beginHigh = static_cast<uint32_t>(begin >> 32);
  current_->faces_.push_back(face);

  size_t corners = 0;
  size_t textures = 0;
  size_t vertices = 0;
  const size_t texCount = d.texCoords_.size();
  const size_t vertCount = d.vertices_.size();
  facecorners::ForEachCorner(s, s + len, [&](int64_t vertexNumber, int64_t textureNumber) {
    ++corners;
    if (facecorners::ResolveIndex(vertexNumber, vertCount) >= 0) {
      ++vertices;
    } else {
      problems_.push_back({line, ProblemKind::UnresolvedVertex});
    }
    int64_t k = facecorners::ResolveIndex(textureNumber, texCount);
    if (k >= 0) {
      d.cornerValue_.push_back(ValueFor(static_cast<uint32_t>(k)));
      ++textures;
    } else if (textureNumber != facecorners::kNoField) {
      problems_.push_back({line, ProblemKind::UnresolvedTexture});
    }
  });
  if (textures != 0 && textures != corners) problems_.push_back({line, ProblemKind::PartialTexture});
  if (vertices == 0 || vertices != corners) problems_.push_back({line, ProblemKind::MissingVertex});
  if (d.cornerValue_.size() >= UINT32_MAX || d.faces_.size() >= UINT32_MAX) return false;
  d.faces_.push_back({0, 0, static_cast<uint32_t>(d.cornerValue_.size())});
  return true;
}

uint32_t ObjReader::ValueFor(uint32_t texCoord) {
  int32_t v = vtLastValue_[texCoord];
  // Values made since the current group became current are its own.
  if (v >= runStart_) return static_cast<uint32_t>(v);
  if (currentReturning_ != nullptr) {
    auto found = currentReturning_->find(texCoord);
    if (found != currentReturning_->end()) return found->second;
  }
  double uv[3] = {0.0, 0.0, 0.0};
  const char* text = doc_.bytes_.data() + doc_.texCoords_[texCoord].begin();
  const char* bufferEnd = doc_.bytes_.data() + doc_.size_;
  if (!ReadPlainVtNumbers(text + 3, bufferEnd, uv)) {
    uv[0] = uv[1] = uv[2] = 0.0;
    ReadVtNumbers(doc_.TexCoordText(texCoord), uv);
    // Reported once per line: later groups naming it read it again.
    if (v < 0 && !(std::isfinite(uv[0]) && std::isfinite(uv[1]))) {
      problems_.push_back({doc_.texCoords_[texCoord].line, ProblemKind::TexCoordOutOfRange});
    }
  }
  const uint32_t made = static_cast<uint32_t>(doc_.values_.size());
  doc_.values_.push_back({uv[0], uv[1]});
  doc_.valueTexCoord_.push_back(texCoord);
  vtLastValue_[texCoord] = static_cast<int32_t>(made);
  if (currentReturning_ != nullptr) (*currentReturning_)[texCoord] = made;
  return made;
}

void ObjReader::GatherValuesByGroup() {
  OBJFile& d = doc_;
  const size_t groups = d.groups_.size();
  const uint32_t values = static_cast<uint32_t>(d.values_.size());
  auto runEnd = [&](size_t r) { return r + 1 < runs_.size() ? runs_[r + 1].begin : values; };
  if (returning_.empty()) {
    // Every group had one run, and runs come in the order groups were made.
    for (size_t r = 0; r < runs_.size(); ++r) {
      d.groups_[runs_[r].group]->valueBegin_ = runs_[r].begin;
      d.groups_[runs_[r].group]->valueEnd_ = runEnd(r);
    }
    return;
  }
  // Interleaved groups: lay each group's runs side by side in one range.
  std::vector<std::vector<size_t>> runsOf(groups);
  for (size_t r = 0; r < runs_.size(); ++r) runsOf[runs_[r].group].push_back(r);
  FlatArray<uint32_t> moved;
  moved.resize_uninitialized(values);
  FlatArray<OBJVertex> sortedValues;
  FlatArray<uint32_t> sortedTex;
  sortedValues.resize_uninitialized(values);
  sortedTex.resize_uninitialized(values);
  uint32_t next = 0;
  for (size_t g = 0; g < groups; ++g) {
    d.groups_[g]->valueBegin_ = next;
    for (size_t r : runsOf[g]) {
      for (uint32_t v = runs_[r].begin; v < runEnd(r); ++v) {
        moved[v] = next;
        sortedValues[next] = d.values_[v];
        sortedTex[next] = d.valueTexCoord_[v];
        ++next;
      }
    }
    d.groups_[g]->valueEnd_ = next;
  }
  d.values_ = std::move(sortedValues);
  d.valueTexCoord_ = std::move(sortedTex);
  for (uint32_t& c : d.cornerValue_) c = moved[c];
}
