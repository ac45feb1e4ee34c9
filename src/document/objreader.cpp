// Reading an OBJ file into a document: its lines, `vt` lines, faces and
// names, in one pass or in chunks on several threads.
#include "document/objreader.h"

#include "document/apartoncores.h"
#include "document/facecorners.h"
#include "document/filecontent.h"
#include "document/filefill.h"
#include "document/namefold.h"
#include "document/pageblock.h"
#include "document/parallel.h"
#include "document/vtnumbers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Extra zero bytes behind the file's bytes, so the line splitter may read
// whole 16-byte blocks past the end.
constexpr size_t kPadding = 16;

// Shares of a load's time, for its progress: reading the bytes (of the
// whole), then splitting them into lines (of the rest); cutting the faces
// into pieces takes what is left.
constexpr double kReadShare = 0.3;
constexpr double kSplitShare = 0.75;

// The white space that may follow a keyword (LF and CR never occur inside a line).
inline bool IsKeywordSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// White space as scanf sees it.
inline bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The kinds of line the reader keeps something of: a keyword, same case,
// with white space after it.
enum class LineKind { Other, TexCoord, Vertex, Face, Group, Object };

[[gnu::always_inline]] inline LineKind KindOf(const char* s, size_t len) {
  if (len < 2) return LineKind::Other;
  // The keywords as nearly every file writes them, "f ", "v " and "vt ",
  // found from one load; anything else is looked at byte by byte.
  uint32_t head = 0;
  std::memcpy(&head, s, sizeof head);
  if ((head & 0xFFFFu) == 0x2066u) return LineKind::Face;
  if ((head & 0xFFFFu) == 0x2076u) return LineKind::Vertex;
  if ((head & 0xFFFFFFu) == 0x207476u && len > 2) return LineKind::TexCoord;
  switch (s[0]) {
    case 'g':
      return IsKeywordSpace(s[1]) ? LineKind::Group : LineKind::Other;
    case 'o':
      return IsKeywordSpace(s[1]) ? LineKind::Object : LineKind::Other;
    case 'f':
      return IsKeywordSpace(s[1]) || (len > 2 && s[1] == 'o' && IsKeywordSpace(s[2])) ? LineKind::Face
                                                                                      : LineKind::Other;
    case 'v':
      if (len > 2 && s[1] == 't' && IsKeywordSpace(s[2])) return LineKind::TexCoord;
      return IsKeywordSpace(s[1]) ? LineKind::Vertex : LineKind::Other;
    default:
      return LineKind::Other;
  }
}

// Calls line(start, length) for every line of b[0, n), line ends removed: a
// line ends at LF, at CR, or at a CR LF pair. Stops at the first false.
// b must be readable 16 bytes past n; what lies there is not looked at.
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
  auto endsIn = [&](size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
  };
  // 64 bytes at a time; the last blocks of 16 only as far as n.
  for (size_t i = 0; i < n; i += 64) {
    uint64_t mask = 0;
    if (n - i >= 64) {
      mask = endsIn(i) | (uint64_t{endsIn(i + 16)} << 16) | (uint64_t{endsIn(i + 32)} << 32) |
             (uint64_t{endsIn(i + 48)} << 48);
    } else {
      for (size_t k = 0; k < n - i; k += 16) mask |= uint64_t{endsIn(i + k)} << k;
      mask &= (uint64_t{1} << (n - i)) - 1;
    }
    while (mask != 0) {
      const size_t pos = i + static_cast<size_t>(__builtin_ctzll(mask));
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

// The bits set in x < 2^16, without the popcount instruction, which the
// baseline x86-64 lacks (the builtin would call a library routine).
inline size_t BitsSet16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

// The words of s[0, n), cut at blanks and tabs. s must be readable 16
// bytes past n.
inline size_t CountWords(const char* s, size_t n) {
  size_t words = 0;
#if defined(__SSE2__)
  unsigned before = 0;  // whether the byte before the block is part of a word
  for (size_t i = 0; i < n; i += 16) {
    unsigned inWord = ~facecorners::SpaceBits16(s + i) & 0xffffu;
    if (n - i < 16) inWord &= (1u << (n - i)) - 1;
    words += BitsSet16(inWord & ~((inWord << 1) | before));
    before = (inWord >> 15) & 1u;
  }
#else
  bool before = false;
  for (size_t i = 0; i < n; ++i) {
    const bool inWord = !facecorners::IsWordSpace(s[i]);
    if (inWord && !before) ++words;
    before = inWord;
  }
#endif
  return words;
}

// The first pass over a chunk: its lines and what they hold (corners: the
// words of its face lines but their keywords, an upper bound).
void CountLines(const char* s, size_t n, ObjReader::Chunk::Counts& k) {
  ForEachLine(s, n, [&](const char* line, size_t len) {
    ++k.lines;
    switch (KindOf(line, len)) {
      case LineKind::TexCoord:
        ++k.texCoords;
        break;
      case LineKind::Vertex:
        ++k.vertices;
        break;
      case LineKind::Face:
        ++k.faces;
        k.corners += CountWords(line, len) - 1;  // every word but the keyword is a corner
        break;
      default:
        break;
    }
    return true;
  });
}

void Add(ObjReader::Chunk::Counts& to, const ObjReader::Chunk::Counts& k) {
  to.lines += k.lines;
  to.texCoords += k.texCoords;
  to.vertices += k.vertices;
  to.faces += k.faces;
  to.corners += k.corners;
}

// A `v` line; the reader and the late index of `v` lines must agree.
inline bool IsVertexLine(const char* s, size_t len) { return KindOf(s, len) == LineKind::Vertex; }

struct ChunkedLoad {
  std::atomic<size_t> from{kChunkedLoadFrom};
  std::atomic<size_t> chunkBytes{0};  // 0: from the file size and the threads
  std::atomic<unsigned> threads{0};
};
ChunkedLoad chunked;

// The threads a load may use: as many as tests asked for, else one a core.
unsigned LoadThreads() {
  const unsigned asked = chunked.threads.load();
  return asked != 0 ? asked : WorkerThreads();
}

// Progress of chunks read on several threads, told one call at a time. Once
// it has been told to stop, the chunks not begun yet are skipped.
class ChunkProgress {
 public:
  ChunkProgress(const ProgressCallback& callback, uint64_t total, std::atomic<bool>& stopped)
      : callback_(callback), total_(total), stopped_(stopped) {}
  bool Skip() const { return stopped_.load(std::memory_order_relaxed); }

  // Counts a chunk's bytes when it is left, on every way out.
  class Done {
   public:
    Done(ChunkProgress& progress, uint64_t bytes) : progress_(progress), bytes_(bytes) {}
    ~Done() { progress_.Add(bytes_); }
    Done(const Done&) = delete;
    Done& operator=(const Done&) = delete;

   private:
    ChunkProgress& progress_;
    uint64_t bytes_;
  };

 private:
  void Add(uint64_t bytes) {
    if (!callback_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ += bytes;
    if (!stopped_.load() && !callback_(static_cast<double>(done_) / static_cast<double>(total_))) stopped_.store(true);
  }

  const ProgressCallback& callback_;
  const uint64_t total_;
  std::atomic<bool>& stopped_;
  std::mutex mutex_;
  uint64_t done_ = 0;
};

}  // namespace

void SetChunkedLoad(size_t from, size_t chunkBytes, unsigned threads) {
  chunked.from.store(from == 0 && chunkBytes == 0 && threads == 0 ? kChunkedLoadFrom : from);
  chunked.chunkBytes.store(chunkBytes);
  chunked.threads.store(threads);
}

// Where the records of a chunk go: appended to the document's arrays, for
// the one pass over a whole file, or written at their places in arrays
// already sized, for a chunk among several.
struct ObjReader::AppendOut {
  OBJFile& d;
  // Where the numbers of each `vt` line go, two to a slot, or null; read
  // from base, the buffer's start.
  FlatArray<OBJVertex>* packed = nullptr;
  const char* base = nullptr;
  const char* bufferEnd = nullptr;
  void TexCoord(size_t i, uint64_t begin) {
    d.texCoords_.push_back(OBJFile::LineRecord::At(begin));
    if (packed == nullptr) return;
    const uint64_t numbers = vtnumbers::Pack(base + begin + 3, bufferEnd);
    if (i % 2 == 0) packed->push_back({});
    std::memcpy(reinterpret_cast<char*>(packed->data()) + sizeof numbers * i, &numbers, sizeof numbers);
  }
  void Face(size_t, uint32_t beginLow, size_t uvBegin) {
    d.faces_.push_back({beginLow, static_cast<uint32_t>(uvBegin)});
  }
  void Corner(size_t, uint32_t texCoord) { d.cornerValue_.push_back(texCoord); }
  // Room for up to most corners from corner at on, written there and then
  // kept by KeepCorners.
  uint32_t* CornerRoom(size_t, size_t most) {
    FlatArray<uint32_t>& c = d.cornerValue_;
    if (c.size() + most > c.capacity()) c.reserve(std::max(c.size() + most, c.capacity() + c.capacity() / 2));
    return c.data() + c.size();
  }
  void KeepCorners(size_t count) { d.cornerValue_.resize_uninitialized(d.cornerValue_.size() + count); }
};

struct ObjReader::PlacedOut {
  OBJFile::LineRecord* texCoords;
  OBJFile::FaceRecord* faces;
  uint32_t* corners;
  // Where the numbers of each `vt` line go, eight bytes a line, or null;
  // read from base, the buffer's start.
  char* packed = nullptr;
  const char* base = nullptr;
  const char* bufferEnd = nullptr;
  void TexCoord(size_t i, uint64_t begin) {
    texCoords[i] = OBJFile::LineRecord::At(begin);
    if (packed == nullptr) return;
    const uint64_t numbers = vtnumbers::Pack(base + begin + 3, bufferEnd);
    std::memcpy(packed + sizeof numbers * i, &numbers, sizeof numbers);
  }
  void Face(size_t i, uint32_t beginLow, size_t uvBegin) { faces[i] = {beginLow, static_cast<uint32_t>(uvBegin)}; }
  void Corner(size_t i, uint32_t texCoord) { corners[i] = texCoord; }
  // The arrays have room for every word of a chunk's face lines.
  uint32_t* CornerRoom(size_t at, size_t) { return corners + at; }
  void KeepCorners(size_t) {}
};

// Into the document's arrays, with room enough, and the `vt` numbers read
// with their lines, while these are in cache, into the packed numbers.
ObjReader::PlacedOut ObjReader::PlacedWithNumbers(const char* b, size_t n) {
  OBJFile& d = doc_;
  return {d.texCoords_.data(), d.faces_.data(), d.cornerValue_.data(), reinterpret_cast<char*>(packedNumbers_.data()),
          b, b + n};
}

// The second pass over one chunk's lines (the only pass over a whole file
// read at once). Numbers of lines, `vt` lines, `v` lines, faces and corners
// are the file's, from the chunk's first ones on. kBounded: the counts
// before the chunk are not known yet, and its first ones are bounds that
// lie no lower (lines: any number); the chunk notes what its corners need
// of the true counts, to be checked at the join.
template <class Out, bool kBounded>
class ObjReader::LineParser {
 public:
  LineParser(const char* base, Chunk& chunk, Out out)
      : base_(base),
        c_(chunk),
        out_(out),
        line_(chunk.first.lines),
        texCoords_(chunk.first.texCoords),
        vertices_(chunk.first.vertices),
        face_(chunk.first.faces) {}

  // False when the file is too large for the document's numbers.
  bool Line(const char* s, size_t len) {
    if (line_ > INT32_MAX) return false;
    const int32_t line = static_cast<int32_t>(line_++);
    switch (KindOf(s, len)) {
      case LineKind::TexCoord:
        out_.TexCoord(texCoords_++, static_cast<uint64_t>(s - base_));
        break;
      case LineKind::Vertex:
        ++vertices_;
        break;
      case LineKind::Face:
        return Face(s, len, line);
      case LineKind::Group:
        Name(s, len, c_.groups, group_);
        break;
      case LineKind::Object:
        Name(s, len, c_.objects, object_);
        break;
      case LineKind::Other:
        break;
    }
    return true;
  }

  int64_t Lines() const { return line_; }
  size_t Vertices() const { return vertices_; }
  // What the lines so far held; corners: those kept.
  Chunk::Counts Read() const {
    const Chunk::Counts& f = c_.first;
    return {line_ - f.lines, texCoords_ - f.texCoords, vertices_ - f.vertices, static_cast<size_t>(face_) - f.faces,
            c_.cornersKept};
  }

 private:
  // A `g` or `o` line. The name is what "%1s %255s" reads: the first word
  // after the keyword, at most 255 bytes, and the text ends at a NUL as a C
  // string would. A line without a name leaves the current one as it was.
  void Name(const char* s, size_t len, NameTable& table, uint32_t& current) {
    const char* end = static_cast<const char*>(std::memchr(s, '\0', len));
    if (end == nullptr) end = s + len;
    const char* p = s + 1;
    while (p < end && IsScanSpace(*p)) ++p;
    const char* name = p;
    while (p < end && !IsScanSpace(*p) && p - name < 255) ++p;
    if (p == name) return;
    if (&table == &c_.objects) ++c_.objectLines;
    const uint32_t found = table.Find(std::string_view(name, static_cast<size_t>(p - name)));
    if (found == current) return;
    current = found;
    const uint32_t face = static_cast<uint32_t>(face_);
    if (!c_.contexts.empty() && c_.contexts.back().firstFace == face) c_.contexts.pop_back();
    c_.contexts.push_back({face, group_, object_});
  }

  // A face line: the face is kept whatever its corners hold, and what does
  // not resolve is reported. Its texture corners hold their `vt` line's
  // position until the faces are cut into pieces.
  bool Face(const char* s, size_t len, int32_t line) {
    const uint32_t face = static_cast<uint32_t>(face_);
    const size_t problemsBefore = c_.problems.size();
    const uint64_t begin = static_cast<uint64_t>(s - base_);
    const uint32_t high = static_cast<uint32_t>(begin >> 32);
    if (high != high_) {
      c_.highSteps.emplace_back(face, high);
      high_ = high;
    }
    const size_t uvBegin = c_.first.corners + c_.cornersKept;
    out_.Face(face_, static_cast<uint32_t>(begin), uvBegin);
    if (size_t kept = 0; CommonFace(s, s + len, uvBegin, kept)) {
      c_.cornersKept += kept;
      ++face_;
      return uvBegin + kept < UINT32_MAX && face_ < UINT32_MAX;
    }

    size_t corners = 0;
    size_t textures = 0;
    size_t vertices = 0;
    const size_t texCount = texCoords_;
    const size_t vertCount = vertices_;
    facecorners::ForEachCorner(s, s + len, [&](int64_t vertexNumber, int64_t textureNumber) {
      ++corners;
      if (facecorners::ResolveIndex(vertexNumber, vertCount) >= 0) {
        ++vertices;
        if constexpr (kBounded) NeedVertices(vertexNumber < 0 ? -vertexNumber : vertexNumber);
      } else {
        c_.problems.push_back({line, ProblemKind::UnresolvedVertex});
      }
      const int64_t k = facecorners::ResolveIndex(textureNumber, texCount);
      if (k >= 0) {
        if constexpr (kBounded) {
          // Counted from the end, the `vt` line moves with the true count.
          if (textureNumber < 0) {
            c_.relativeTexCoords.push_back(static_cast<uint32_t>(uvBegin + textures - c_.first.corners));
            NeedTexCoords(-textureNumber);
          } else {
            NeedTexCoords(textureNumber);
          }
        }
        out_.Corner(uvBegin + textures, static_cast<uint32_t>(k));
        ++textures;
      } else if (textureNumber != facecorners::kNoField) {
        c_.problems.push_back({line, ProblemKind::UnresolvedTexture});
      }
    }, facecorners::ReadCommonCorner);
    c_.cornersKept += textures;
    if (textures != 0 && textures != corners) c_.problems.push_back({line, ProblemKind::PartialTexture});
    if (vertices == 0 || vertices != corners) c_.problems.push_back({line, ProblemKind::MissingVertex});
    if (c_.problems.size() != problemsBefore) {
      c_.faceProblems.push_back(
          {face, static_cast<uint32_t>(problemsBefore), static_cast<uint32_t>(c_.problems.size())});
    }
    ++face_;
    // The face records and the sentinel behind them are numbered in 32 bits.
    return uvBegin + textures < UINT32_MAX && face_ < UINT32_MAX;
  }

  // A face line as nearly every file writes them: "f" and a blank, then
  // corners of the common forms, each naming a `v` line read before, and
  // either every one a `vt` line read before or none: no problem to report.
  // Its texture corners are written and kept (kept: how many); false, none
  // kept, for any other line, which the general reading then takes.
  bool CommonFace(const char* s, const char* end, size_t uvBegin, size_t& kept) {
    if (s[1] != ' ') return false;
    const size_t len = static_cast<size_t>(end - s);
    // Every corner is a word of at least one byte with a blank before it.
    uint32_t* room = out_.CornerRoom(uvBegin, len / 2);
    const uint64_t vertCount = vertices_;
    const uint64_t texCount = texCoords_;
    size_t corners = 0;
    size_t textures = 0;
    int64_t highestVertex = 0;
    int64_t highestTexture = 0;
    auto corner = [&](const char* p) {
      int64_t vertex = 0;
      int64_t texture = 0;
      if (facecorners::ReadCommonFields(p, end, vertex, texture) == nullptr) return false;
      // The common forms are never negative: 0 and too large both fail.
      if (static_cast<uint64_t>(vertex) - 1 >= vertCount) return false;
      if constexpr (kBounded) highestVertex = std::max(highestVertex, vertex);
      if (texture != facecorners::kNoField) {
        if (static_cast<uint64_t>(texture) - 1 >= texCount) return false;
        if constexpr (kBounded) highestTexture = std::max(highestTexture, texture);
        room[textures++] = static_cast<uint32_t>(texture - 1);
      }
      ++corners;
      return true;
    };
#if defined(__SSE2__)
    // Where the words begin, from the blanks and tabs of one or two windows
    // of 64 bytes, so that no corner waits for the one before it to be
    // read: the first at the line's start, the second ending 16 bytes past
    // its end (where a short line's window begins before it, in the bytes
    // of the lines before). The bits of a window's bytes past the end are
    // blanks.
    if (len < 112 && (len > 48 || static_cast<size_t>(s - base_) >= 48 - len)) {
      uint64_t first = 0;
      size_t from = 49 - len;  // the second window's first byte of the line but the keyword
      if (len > 48) {
        uint64_t space = facecorners::SpaceBits64(s);
        if (len < 64) space |= ~uint64_t{0} << len;
        first = ~space & (space << 1);
        from = 112 - len;  // its first byte past the first window
      }
      const char* window = end - 48;
      const uint64_t space = facecorners::SpaceBits64(window) | (~uint64_t{0} << 48);
      uint64_t second = ~space & (space << 1) & (~uint64_t{0} << from);
      for (; first != 0; first &= first - 1) {
        if (!corner(s + __builtin_ctzll(first))) return false;
      }
      for (; second != 0; second &= second - 1) {
        if (!corner(window + __builtin_ctzll(second))) return false;
      }
    } else
#endif
    {
      const char* p = s + 1;
      for (;;) {
        while (p < end && facecorners::IsWordSpace(*p)) ++p;
        if (p == end) break;
        if (!corner(p)) return false;
        p = facecorners::WordEnd(p, end);
      }
    }
    if (corners == 0 || (textures != 0 && textures != corners)) return false;
    if constexpr (kBounded) {
      NeedVertices(highestVertex);
      NeedTexCoords(highestTexture);
    }
    out_.KeepCorners(textures);
    kept = textures;
    return true;
  }

  // A corner named `v` line (or `vt` line) number count of the chunk's
  // lines so far: the lines before the chunk hold at least as many as
  // count less those of the chunk before it.
  void NeedVertices(int64_t count) {
    const int64_t before = count - static_cast<int64_t>(vertices_ - c_.first.vertices);
    c_.verticesNeeded = std::max(c_.verticesNeeded, before);
  }
  void NeedTexCoords(int64_t count) {
    const int64_t before = count - static_cast<int64_t>(texCoords_ - c_.first.texCoords);
    c_.texCoordsNeeded = std::max(c_.texCoordsNeeded, before);
  }

  const char* base_;
  Chunk& c_;
  Out out_;
  int64_t line_;
  size_t texCoords_;
  size_t vertices_;
  uint64_t face_;
  uint32_t group_ = kInherited;
  uint32_t object_ = kInherited;
  uint32_t high_ = UINT32_MAX;
};

// The `v` lines are found again only when a face's vertex lines are asked for
// (pairing faces of two files): a load needs no more than their count.
void OBJFile::BuildVertices() const {
  if (verticesBuilt_) return;
  vertices_.clear();
  vertices_.reserve(vertexCount_);
  const char* b = bytes_.data();
  ForEachLine(b, size_, [&](const char* s, size_t len) {
    if (IsVertexLine(s, len)) vertices_.push_back(LineRecord::At(static_cast<uint64_t>(s - b)));
    return true;
  });
  verticesBuilt_ = true;
}

LoadReport OBJFile::Load(const std::string& path, PieceMode mode, const ProgressCallback& progress) {
  Clear();
  LoadReport report;
  report.Result = LoadResult::Cancelled;
  if (progress && !progress(0)) return report;
  // On two threads the lines are read while the file comes in.
  ObjReader reader(*this, mode, ProgressPart(progress, kReadShare, 1));
  FileContent content = ReadFileContent(path, kPadding, ProcessMemoryLimit(), {}, [&](int fd, char* into, size_t size) {
    return reader.ReadWhileFilling(fd, into, size);
  });
  // A read that fails may already have filled some records.
  if (content.Result != FileContent::Outcome::Read) Clear();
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
  if (!reader.Filled() && progress && !progress(kReadShare)) {
    Clear();
    return report;
  }
  return reader.Run();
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
  const unsigned threads = LoadThreads();
  size_t chunkBytes = chunked.chunkBytes.load();
  // Chunks enough for every thread to take several, so that they finish
  // together; each large enough that its own tables cost nothing.
  if (chunkBytes == 0) chunkBytes = std::clamp(n / (size_t{4} * threads), size_t{1} << 18, size_t{8} << 20);
  const bool inChunks = n >= chunked.from.load() && threads > 1;
  // Lines read while the file came in were read on two threads.
  threads_ = filled_ ? 2 : inChunks ? threads : 1;
  const bool read = filled_    ? readInTwo_
                    : inChunks ? ReadInChunks(b, n, chunkBytes, threads)
                               : ReadInOnePass(b, n);
  if (stopped_.load() || (read && progress_ && !progress_(kSplitShare))) {
    doc_.Clear();
    report.Result = LoadResult::Cancelled;
    return report;
  }
  if (!read) {
    doc_.Clear();
    report.Result = LoadResult::Refused;
    report.Error = "the file is too large to be opened";
    return report;
  }
  const PieceMode mode = ChooseMode();
  if (mode == PieceMode::Islands || !MakeGroupsByContext(mode == PieceMode::Objects)) {
    FlatArray<uint32_t> pieceOf =
        mode == PieceMode::Islands ? PiecesByIsland() : PiecesByContext(mode == PieceMode::Objects);
    DropFacesOutsidePieces(pieceOf);
    MakeGroups(std::move(pieceOf));
  }
  // Lines of faces and of the `vt` lines they name, in file order.
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const LoadProblem& x, const LoadProblem& y) { return x.LineIndex < y.LineIndex; });
  doc_.pieces_ = mode;
  doc_.texCoords_.shrink_to_fit();
  doc_.faces_.shrink_to_fit();
  doc_.cornerValue_.shrink_to_fit();
  doc_.values_.shrink_to_fit();
  report.Result = LoadResult::Read;
  report.Problems = std::move(problems_);
  // Read whole: past the point of stopping.
  if (progress_) progress_(1);
  return report;
}

bool ObjReader::ReadInOnePass(const char* b, size_t n) {
  OBJFile& d = doc_;
  d.faces_.resize_uninitialized(0);  // the records come before the sentinel
  Chunk chunk;
  chunk.end = n;
  // On one thread the `vt` numbers are read here, while their line is in
  // cache; on several, the values are read on all of them afterwards.
  packedVt_ = threads_ == 1;
  // A large file on one thread: room for its records from the start, in
  // large pages, instead of arrays that fault in small pages and move as
  // they grow.
  if (packedVt_ && n >= kChunkedLoadFrom) ReserveRecords(n);
  LineParser<AppendOut> parser(b, chunk, AppendOut{d, packedVt_ ? &packedNumbers_ : nullptr, b, b + n});
  const ProgressCallback lines = ProgressPart(progress_, 0, kSplitShare);
  ProgressTicker ticker(lines, n);
  const bool read = ForEachLine(b, n, [&](const char* s, size_t len) {
    return ticker.At(static_cast<uint64_t>(s - b)) && parser.Line(s, len);
  });
  if (ticker.Stopped()) stopped_.store(true);
  if (!read) return false;
  d.faces_.push_back({0, static_cast<uint32_t>(d.cornerValue_.size())});
  d.lineCount_ = static_cast<size_t>(parser.Lines());
  d.vertexCount_ = parser.Vertices();
  uint32_t group = kNone;
  uint32_t object = kNone;
  JoinChunk(chunk, group, object);
  return true;
}

// The lines of chunk c into their places; returns what they held. A chunk
// that finds the file too large for the document's numbers sets tooLarge_.
// Joining needs the chunk's names alone: its lookup tables go now, on the
// thread that read it, rather than one by one at the join.
template <bool kBounded>
ObjReader::Chunk::Counts ObjReader::ReadChunkLines(const char* b, Chunk& c, const PlacedOut& out) {
  c.bounded = kBounded;
  LineParser<PlacedOut, kBounded> parser(b, c, out);
  if (!ForEachLine(b + c.begin, c.end - c.begin, [&](const char* s, size_t len) { return parser.Line(s, len); })) {
    tooLarge_.store(true);
  }
  c.groups.DropIndex();
  c.objects.DropIndex();
  return parser.Read();
}

namespace {

using Clock = std::chrono::steady_clock;

// The second thread's reading of the file, ahead of the lines, and its
// cutting of what came in into chunks of whole lines (chunks has room for
// MostChunks). Without a file (fd < 0) the bytes and the chunks are all
// there.
class ChunkCutter {
 public:
  ChunkCutter(int fd, char* b, size_t n, size_t chunkBytes, std::vector<ObjReader::Chunk>& chunks)
      : fd_(fd),
        b_(b),
        n_(n),
        chunkBytes_(chunkBytes),
        chunks_(chunks),
        readTo_(fd >= 0 ? 0 : n),
        cutTo_(fd >= 0 ? 0 : n),
        cut_(fd >= 0 ? 0 : chunks.size()) {}

  // The chunks that a file of n bytes is cut into at most.
  static size_t MostChunks(size_t n, size_t chunkBytes) { return n / chunkBytes + n / TailBytes(chunkBytes) / 8 + 3; }

  // Chunk i there to read: false past the last one, or when the file failed.
  bool Have(size_t i) {
    if (i < cut_) return true;
    if (cutTo_ == n_) return false;
    size_t end = n_;
    // The last eighth, which the two threads share out at the end, in
    // smaller chunks, so that they end closer together.
    const size_t bytes = n_ - cutTo_ > n_ / 8 ? chunkBytes_ : TailBytes(chunkBytes_);
    if (n_ - cutTo_ > bytes) {
      for (size_t from = cutTo_ + bytes;; from = readTo_) {
        if (!ReadOn(from + 1)) return false;
        const void* lf = std::memchr(b_ + from, '\n', readTo_ - from);
        if (lf != nullptr) {
          end = static_cast<size_t>(static_cast<const char*>(lf) - b_) + 1;
          break;
        }
        if (readTo_ == n_) break;
      }
      // The first thread's block reads may look up to kPadding bytes past
      // the chunk's end: those bytes are read in before the chunk is handed
      // over, so that no read of the file writes them meanwhile.
      if (!ReadOn(std::min(n_, end + kPadding))) return false;
    } else if (!ReadOn(n_)) {
      return false;
    }
    chunks_[cut_].begin = cutTo_;
    chunks_[cut_].end = end;
    cutTo_ = end;
    ++cut_;
    return true;
  }

  // The file read up to at least want bytes, in pieces of at least
  // kReadPiece; false when reading it failed.
  bool ReadOn(size_t want) {
    want = std::min(want, n_);
    const size_t end = want > readTo_ ? std::min(n_, std::max(want, readTo_ + kReadPiece)) : readTo_;
    const Clock::time_point from = Clock::now();
    const struct Timed {
      Clock::duration& total;
      Clock::time_point from;
      ~Timed() { total += Clock::now() - from; }
    } timed{reading_, from};
    if (const int failed = ReadFileRange(fd_, b_, readTo_, end); failed != 0) {
      failure_ = failed;
      return false;
    }
    readTo_ = end;
    return true;
  }

  size_t Cut() const { return cut_; }        // chunks cut so far
  size_t CutTo() const { return cutTo_; }    // bytes cut into them
  size_t ReadTo() const { return readTo_; }  // bytes read from the file
  Clock::duration Reading() const { return reading_; }
  int Failure() const { return failure_; }  // how reading the file failed, as FillFromFile tells it, or 0

 private:
  static size_t TailBytes(size_t chunkBytes) { return std::max<size_t>(chunkBytes / 4, 1); }

  static constexpr size_t kReadPiece = size_t{2} << 20;
  const int fd_;
  char* const b_;
  const size_t n_;
  const size_t chunkBytes_;
  std::vector<ObjReader::Chunk>& chunks_;
  size_t readTo_;
  size_t cutTo_;
  size_t cut_;
  int failure_ = 0;
  Clock::duration reading_{};
};

// Whether the second thread, reading the rest of the file and the lines of
// the chunks from where it has cut, is done no later than the first with
// the chunks cut so far, at the speeds seen so far: the first's reading of
// lines (parsed bytes since began) and the file's. Within bounds, and by
// the fixed share splitFrom where the speeds say too little.
bool ShareEnough(const ChunkCutter& cutter, size_t n, size_t splitFrom, Clock::time_point began, size_t parsedBytes) {
  const size_t cutTo = cutter.CutTo();
  if (cutTo < n / 2) return false;
  if (cutTo >= n - n / 8) return true;
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const double readSeconds = std::chrono::duration<double>(cutter.Reading()).count();
  const auto parsed = static_cast<double>(parsedBytes);
  if (parsed == 0 || seconds <= 0 || readSeconds <= 0 || static_cast<double>(cutTo) <= parsed) {
    return cutTo >= splitFrom;
  }
  const double lineSpeed = parsed / seconds;  // bytes a second
  const double readSpeed = static_cast<double>(cutter.ReadTo()) / readSeconds;
  const double firstLeft = (static_cast<double>(cutTo) - parsed) / lineSpeed;
  const double secondLeft =
      static_cast<double>(n - cutTo) / lineSpeed + static_cast<double>(n - cutter.ReadTo()) / readSpeed;
  return secondLeft <= firstLeft;
}

// Which chunks the first thread may take: those below the open end, until
// the second thread makes the split final; and which chunks either thread
// has taken.
class ChunkHandover {
 public:
  explicit ChunkHandover(size_t chunks) : taken_(chunks) {}

  void Open(size_t end) {
    open_.store(end, std::memory_order_release);
    Tell();
  }
  void Split() {
    split_.store(true, std::memory_order_release);
    Tell();
  }
  bool IsSplit() const { return split_.load(); }
  // Waits until chunk i is open to the first thread or the split is final;
  // whether chunk i is the first's to take.
  bool WaitFor(size_t i) {
    for (;;) {
      const uint32_t heard = told_.load(std::memory_order_acquire);
      if (open_.load(std::memory_order_acquire) > i || split_.load(std::memory_order_acquire)) break;
      told_.wait(heard, std::memory_order_acquire);
    }
    return open_.load(std::memory_order_acquire) > i;
  }
  // Whether this call took chunk i, which no thread had taken before.
  bool Take(size_t i) { return !taken_[i].exchange(true); }
  // Every chunk is cut, these many; the first thread may take them from the end.
  void AllCut(size_t chunks) {
    allCut_.store(chunks, std::memory_order_release);
    Tell();
  }
  size_t WaitAllCut() {
    for (;;) {
      const uint32_t heard = told_.load(std::memory_order_acquire);
      const size_t all = allCut_.load(std::memory_order_acquire);
      if (all != kUnknown) return all;
      told_.wait(heard, std::memory_order_acquire);
    }
  }

 private:
  void Tell() {
    told_.fetch_add(1, std::memory_order_release);
    told_.notify_all();
  }

  std::atomic<size_t> open_{0};
  std::atomic<bool> split_{false};
  static constexpr size_t kUnknown = SIZE_MAX;
  std::atomic<size_t> allCut_{kUnknown};
  std::atomic<uint32_t> told_{0};  // changes whenever the three above do
  std::vector<std::atomic<bool>> taken_;
};

// Runs work, keeping what it throws.
template <class Work>
void Guarded(Work&& work, std::exception_ptr& into) {
  try {
    work();
  } catch (...) {
    into = std::current_exception();
  }
}

}  // namespace

// The first reading thread, done with its chunks, waits here for parts of
// the join, which the thread that joins hands over one at a time.
class ObjReader::Beside {
 public:
  // Runs there on the waiting thread and here on this one; returns once
  // both are done, rethrowing what either threw.
  void Both(const std::function<void()>& here, const std::function<void()>& there) {
    task_ = &there;
    const uint32_t done = done_.load(std::memory_order_relaxed);
    ticket_.fetch_add(1, std::memory_order_release);
    ticket_.notify_one();
    std::exception_ptr error;
    Guarded(here, error);
    while (done_.load(std::memory_order_acquire) == done) done_.wait(done, std::memory_order_acquire);
    if (!error) error = std::exchange(error_, nullptr);
    if (error) std::rethrow_exception(error);
  }

  // On the waiting thread: runs what is handed over, until Close.
  void Serve() {
    for (uint32_t seen = 0;;) {
      while (ticket_.load(std::memory_order_acquire) == seen) ticket_.wait(seen, std::memory_order_acquire);
      seen = ticket_.load(std::memory_order_acquire);
      if (closed_.load(std::memory_order_acquire)) return;
      Guarded(*task_, error_);
      done_.fetch_add(1, std::memory_order_release);
      done_.notify_one();
    }
  }

  // Nothing more to hand over; called once no part is being run.
  void Close() {
    closed_.store(true, std::memory_order_release);
    ticket_.fetch_add(1, std::memory_order_release);
    ticket_.notify_one();
  }

 private:
  const std::function<void()>* task_ = nullptr;
  std::exception_ptr error_;
  std::atomic<uint32_t> ticket_{0};  // one more for every part handed over, and for Close
  std::atomic<uint32_t> done_{0};
  std::atomic<bool> closed_{false};
};

void ObjReader::Both(Beside* beside, const std::function<void()>& here, const std::function<void()>& there) {
  if (beside != nullptr) {
    beside->Both(here, there);
    return;
  }
  there();
  here();
}

// Two threads, into arrays with room enough. The first reads the chunks
// from the start on, in order, so it needs no counts: it knows where its
// records go from those it wrote. The second reads the chunks after the
// first's share in order, and then takes the first's chunks from the back
// until they meet; the first, done with its share, takes the second's from
// the end. Neither counts the other's chunks: the ones read out of order
// are read from bounds (LineParser's kBounded), which the join checks and
// mends. With a file (fd >= 0) the bytes are not there yet: the second
// thread reads them from the file and cuts the chunks, so the first starts
// on a chunk as soon as it is in.
class ObjReader::TwoThreads {
 public:
  TwoThreads(ObjReader& reader, char* b, size_t n, size_t chunkBytes, int fd)
      : reader_(reader),
        b_(b),
        n_(n),
        fd_(fd),
        chunks_(reader.chunks_),
        // Half each; reading the bytes from the file too, the second hands
        // chunks over until the speeds seen so far say the two end together,
        // and by this share where they say too little.
        splitFrom_(static_cast<size_t>((fd >= 0 ? 0.77 : 0.5) * static_cast<double>(n))),
        handover_(chunks_.size()),
        cutter_(fd, b, n, chunkBytes, chunks_),
        progress_(lines_, n, reader.stopped_),
        out_(reader.PlacedWithNumbers(b, n)) {
    if (fd < 0) {
      firstEnd_ = 1;
      while (firstEnd_ + 1 < chunks_.size() && chunks_[firstEnd_].begin < splitFrom_) ++firstEnd_;
      handover_.Open(firstEnd_);
      handover_.Split();
      handover_.AllCut(chunks_.size());
    }
  }

  // Whether the bounds of a file of n bytes fit the document's numbers, so
  // that reading from them finds the file too large only where it is.
  static bool BoundsFit(size_t n) { return n / 2 + 2 < UINT32_MAX; }

  // Returns 0, or how reading the file failed as FillFromFile tells it.
  // Where the file was read, the chunks are joined (FinishTwoThreads), the
  // first thread taking its parts, and the reader's readInTwo_ says how
  // that went.
  int Run() {
    std::exception_ptr error;
    std::exception_ptr firstError;
    std::atomic<bool> firstDone{false};
    Beside beside;
    std::thread other;
    try {
      other = std::thread([&] {
        Guarded([&] { First(); }, firstError);
        firstDone.store(true, std::memory_order_release);
        firstDone.notify_one();
        beside.Serve();
      });
    } catch (const std::system_error&) {
    }
    {
      // Side by side only where each has a core of its own.
      const ApartOnCores apart(other);
      Guarded([&] { Second(); }, error);
      if (!handover_.IsSplit()) handover_.Split();
      handover_.AllCut(cutter_.Cut());
      if (other.joinable()) {
        while (!firstDone.load(std::memory_order_acquire)) firstDone.wait(false, std::memory_order_acquire);
      } else {
        // No second thread: this one takes what is left.
        Guarded([&] { First(); }, firstError);
      }
      if (!error) error = firstError;
      chunks_.resize(cutter_.Cut());
      if (!error && cutter_.Failure() == 0) {
        Guarded([&] { reader_.readInTwo_ = reader_.FinishTwoThreads(b_, n_, other.joinable() ? &beside : nullptr); },
                error);
      }
      beside.Close();
    }
    if (other.joinable()) other.join();
    if (error) std::rethrow_exception(error);
    return cutter_.Failure();
  }

 private:
  // The lines of chunk i, whose records go after those of first; false when
  // the file is too large.
  template <bool kBounded>
  bool ReadChunk(size_t i, const Chunk::Counts& first) {
    Chunk& c = chunks_[i];
    c.first = first;
    const ChunkProgress::Done done(progress_, c.end - c.begin);
    c.counts = reader_.ReadChunkLines<kBounded>(b_, c, out_);
    return !reader_.tooLarge_.load();
  }

  // The first thread: the chunks from the start on, as they are handed
  // over, then the second's from the end until they meet, above where the
  // second's can reach.
  void First() {
    Chunk::Counts at;
    for (size_t i = 0;; ++i) {
      if (!handover_.WaitFor(i) || progress_.Skip() || !handover_.Take(i)) break;
      if (!ReadChunk<false>(i, at)) return;
      Add(at, chunks_[i].counts);
      firstRead_.fetch_add(chunks_[i].end - chunks_[i].begin, std::memory_order_relaxed);
    }
    // Down from the top of the arrays' room, each below the one before.
    Chunk::Counts below = Bounds(n_);
    ++below.texCoords;
    ++below.faces;
    for (size_t i = handover_.WaitAllCut(); i-- > 0 && !progress_.Skip() && handover_.Take(i);) {
      below = Below(below, i);
      if (!ReadChunk<true>(i, below)) return;
    }
  }

  // Where chunk i goes below the chunk that starts at above: its lines counted.
  Chunk::Counts Below(Chunk::Counts above, size_t i) const {
    Chunk::Counts k;
    CountLines(b_ + chunks_[i].begin, chunks_[i].end - chunks_[i].begin, k);
    above.lines -= k.lines;
    above.texCoords -= k.texCoords;
    above.faces -= k.faces;
    above.corners -= k.corners;
    return above;
  }

  // What the bytes [0, end) can hold at most, as a chunk read from there
  // takes them: a `vt` line takes at least four bytes with its end, a face
  // three, a corner two (one more of each kind for the file's last line,
  // which may lack an end). The `v` lines are taken as more than any corner
  // names; lines are numbered from 0 there.
  static Chunk::Counts Bounds(size_t end) {
    Chunk::Counts k;
    k.texCoords = end / 4 + 1;
    k.vertices = kAnyVertices;
    k.faces = end / 3 + 1;
    k.corners = end / 2;
    return k;
  }

  // The second thread: the first's share handed over and the rest of the
  // file cut (with a file), then its own chunks, then the first's from the
  // back.
  //
  // The records of the second's chunks lie above where the first's can
  // reach: from the bounds of what the first's share can hold its own
  // chunks go up, one after the other, and those it takes back go down,
  // each below the one before, counted first. So they lie in one run, which
  // the join moves down, and each lies below the bounds of the bytes after
  // it, above which lie those that the first takes from the end.
  void Second() {
    if (fd_ >= 0) {
      HandOverFirstShare();
      for (size_t i = firstEnd_; !progress_.Skip() && cutter_.Have(i);) ++i;
      handover_.AllCut(cutter_.Cut());
    }
    if (progress_.Skip()) return;
    Chunk::Counts at = Bounds(firstEnd_ == 0 ? 0 : chunks_[firstEnd_ - 1].end);
    Chunk::Counts below = at;
    for (size_t i = firstEnd_; i < cutter_.Cut() && !progress_.Skip() && handover_.Take(i) && ReadChunk<true>(i, at);
         ++i) {
      Add(at, chunks_[i].counts);
    }
    for (size_t i = firstEnd_; i-- > 0 && !progress_.Skip() && !reader_.tooLarge_.load() && handover_.Take(i);) {
      below = Below(below, i);
      if (!ReadChunk<true>(i, below)) break;
    }
    // The one pass that finds where the file becomes too large needs it all.
    if (cutter_.Failure() == 0 && !progress_.Skip()) cutter_.ReadOn(n_);
  }

  // Reads the file and hands its chunks to the first thread one by one,
  // until the rest is the second's share by ShareEnough.
  void HandOverFirstShare() {
    for (; firstEnd_ == 0 || !ShareEnough(cutter_, n_, splitFrom_, began_, firstRead_.load(std::memory_order_relaxed));
         ++firstEnd_) {
      if (progress_.Skip() || !cutter_.Have(firstEnd_)) break;
      handover_.Open(firstEnd_ + 1);
    }
    handover_.Split();
  }

  // More `v` lines than any file holds, and few enough that the chunks'
  // own add to them.
  static constexpr size_t kAnyVertices = size_t{1} << 40;

  ObjReader& reader_;
  char* const b_;
  const size_t n_;
  const int fd_;
  std::vector<Chunk>& chunks_;
  const size_t splitFrom_;
  size_t firstEnd_ = 0;  // the first thread's share: chunks [0, firstEnd_)
  ChunkHandover handover_;
  ChunkCutter cutter_;
  const ProgressCallback lines_ = ProgressPart(reader_.progress_, 0, kSplitShare);
  ChunkProgress progress_;
  const PlacedOut out_;
  std::atomic<size_t> firstRead_{0};  // bytes the first thread is done with
  const Clock::time_point began_ = Clock::now();
};

bool ObjReader::ReadInChunks(const char* b, size_t n, size_t chunkBytes, unsigned threads) {
  // Chunks end behind an LF, which always ends a line (alone or after a CR).
  std::vector<Chunk> chunks;
  for (size_t begin = 0; begin < n;) {
    size_t end = n;
    if (n - begin > chunkBytes) {
      const void* lf = std::memchr(b + begin + chunkBytes, '\n', n - begin - chunkBytes);
      if (lf != nullptr) end = static_cast<size_t>(static_cast<const char*>(lf) - b) + 1;
    }
    chunks.emplace_back();
    chunks.back().begin = begin;
    chunks.back().end = end;
    begin = end;
  }
  if (chunks.size() < 2) return ReadInOnePass(b, n);
  if (threads == 2 && TwoThreads::BoundsFit(n) && ReserveRecords(n)) {
    chunks_ = std::move(chunks);
    TwoThreads(*this, const_cast<char*>(b), n, chunkBytes, -1).Run();
    return readInTwo_;
  }

  // Each pass over the bytes is half of the reading's progress.
  const ProgressCallback lines = ProgressPart(progress_, 0, kSplitShare);
  ChunkProgress progress(lines, uint64_t{2} * n, stopped_);
  ForEachPart(chunks.size(), threads, [&](size_t i) {
    Chunk& c = chunks[i];
    if (progress.Skip()) return;
    const ChunkProgress::Done done(progress, c.end - c.begin);
    CountLines(b + c.begin, c.end - c.begin, c.counts);
  });
  Chunk::Counts total;
  for (Chunk& c : chunks) {
    c.first = total;
    Add(total, c.counts);
  }
  // Near the limits of the document's numbers, the one pass finds where
  // exactly the file becomes too large.
  if (total.lines > INT32_MAX || total.faces + 1 >= UINT32_MAX || total.corners >= UINT32_MAX) {
    return ReadInOnePass(b, n);
  }

  OBJFile& d = doc_;
  d.texCoords_.resize_uninitialized(total.texCoords, true);
  d.faces_.resize_uninitialized(total.faces + 1, true);
  d.cornerValue_.resize_uninitialized(total.corners, true);
  // The `vt` numbers too, read with their lines while these are in cache,
  // two lines to a value's room as the one pass keeps them, rather than
  // from the text, far in the file, once the values are made. Not where the
  // values are assigned in runs: beside the runs' tables by `vt` line the
  // numbers would raise the peak of a large load.
  packedVt_ = threads >= kValuesOnThreadsFrom;
  if (packedVt_) packedNumbers_.resize_uninitialized((total.texCoords + 1) / 2, true);
  const PlacedOut out = packedVt_ ? PlacedWithNumbers(b, n)
                                  : PlacedOut{d.texCoords_.data(), d.faces_.data(), d.cornerValue_.data()};
  if (progress.Skip()) return false;
  ForEachPart(chunks.size(), threads, [&](size_t i) {
    Chunk& c = chunks[i];
    if (progress.Skip()) return;
    const ChunkProgress::Done done(progress, c.end - c.begin);
    ReadChunkLines<false>(b, c, out);
  });
  if (tooLarge_.load() || progress.Skip()) return false;

  JoinChunks(chunks, total, nullptr, false);
  return true;
}

// The records read so far, and their room, go.
void ObjReader::DropRecords() {
  doc_.texCoords_.clear();
  doc_.faces_.clear();
  doc_.cornerValue_.clear();
  packedNumbers_.clear();
}

bool ObjReader::AddressSpaceUnlimited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit r{};
    if (::getrlimit(resource, &r) != 0 || r.rlim_cur != RLIM_INFINITY) return false;
  }
  return true;
}

// Room in the document's arrays for as many records as n bytes can hold,
// taken from the system only as they are written; false where the address
// space is limited or too small. A `vt` line takes at least four bytes with
// its end, a face line three, and every corner word one and a blank before.
bool ObjReader::ReserveRecords(size_t n) {
  if (!AddressSpaceUnlimited()) return false;
  OBJFile& d = doc_;
  try {
    d.texCoords_.reserve_unbacked(n / 4 + 2);
    d.faces_.reserve_unbacked(n / 3 + 2);
    d.cornerValue_.reserve_unbacked(n / 2 + 2);
    // The `vt` numbers, two lines to a value's room, as the one pass keeps them.
    packedNumbers_.reserve_unbacked(n / 8 + 2);
  } catch (const std::bad_alloc&) {
    DropRecords();
    return false;
  }
  return true;
}

// The records of TwoThreads into the document, or the one pass where a
// chunk found the file too large for the document's numbers.
bool ObjReader::FinishTwoThreads(const char* b, size_t n, Beside* beside) {
  OBJFile& d = doc_;
  if (stopped_.load()) return false;
  const bool facesShifted = !tooLarge_.load() && PlaceBoundedChunks(b, n, beside);
  if (tooLarge_.load()) {
    DropRecords();
    return ReadInOnePass(b, n);
  }
  Chunk::Counts total;
  for (const Chunk& c : chunks_) Add(total, c.counts);
  // The room above the records, where the second thread's were before they
  // moved down, goes back now rather than at the end of the load.
  packedNumbers_.resize_uninitialized((total.texCoords + 1) / 2);
  packedNumbers_.shrink_to_fit();
  packedVt_ = true;
  d.texCoords_.resize_uninitialized(total.texCoords);
  d.texCoords_.shrink_to_fit();
  d.faces_.resize_uninitialized(total.faces + 1);
  d.faces_.shrink_to_fit();
  JoinChunks(chunks_, total, beside, facesShifted);
  d.cornerValue_.shrink_to_fit();
  return true;
}

namespace {

// Moves of records down an array, run by run from the bottom, each run as
// many records from one place to another as lie one after the other in
// both: noted by Move, made by MoveAll.
template <class T>
class RunMover {
 public:
  // unit: bytes a record; the array's own, or less where several records
  // share an element.
  RunMover(FlatArray<T>& array, size_t unit) : array_(array), unit_(unit) {}

  void Move(size_t from, size_t to, size_t count) {
    if (count == 0) return;
    if (!runs_.empty() && runs_.back().from + runs_.back().count == from && runs_.back().to + runs_.back().count == to) {
      runs_.back().count += count;
    } else {
      runs_.push_back({from, to, count});
    }
  }

  // Of the bytes behind a run, those from the next run's start on are kept.
  void MoveAll() {
    for (size_t i = 0; i < runs_.size(); ++i) {
      const Run& r = runs_[i];
      const size_t keepFrom = i + 1 < runs_.size() ? unit_ * runs_[i + 1].from : SIZE_MAX;
      if (r.from != r.to) {
        MoveDown(array_.data(), array_.capacity() * sizeof(T), unit_ * r.from, unit_ * r.to, unit_ * r.count, keepFrom);
      }
    }
    runs_.clear();
  }

 private:
  struct Run {
    size_t from;
    size_t to;
    size_t count;
  };
  FlatArray<T>& array_;
  const size_t unit_;
  std::vector<Run> runs_;
};

}  // namespace

bool ObjReader::PlaceBoundedChunks(const char* b, size_t n, Beside* beside) {
  OBJFile& d = doc_;
  // The true counts before each chunk. The bounded chunks' `vt` lines and
  // faces lie above the true places of all before them: moved down in
  // order, each goes below where the next one lies.
  std::vector<size_t> again;
  {
    RunMover<OBJFile::LineRecord> texCoords(d.texCoords_, sizeof(OBJFile::LineRecord));
    // A `vt` line's numbers take eight bytes, two lines to a slot.
    RunMover<OBJVertex> packed(packedNumbers_, sizeof(uint64_t));
    RunMover<OBJFile::FaceRecord> faces(d.faces_, sizeof(OBJFile::FaceRecord));
    Chunk::Counts at;
    for (size_t i = 0; i < chunks_.size(); ++i) {
      Chunk& c = chunks_[i];
      if (c.bounded) {
        if (c.verticesNeeded > static_cast<int64_t>(at.vertices) ||
            c.texCoordsNeeded > static_cast<int64_t>(at.texCoords)) {
          again.push_back(i);
        } else {
          const uint32_t texShift = static_cast<uint32_t>(c.first.texCoords - at.texCoords);
          uint32_t* corners = d.cornerValue_.data() + c.first.corners;
          for (const uint32_t k : c.relativeTexCoords) corners[k] -= texShift;
        }
        std::vector<uint32_t>().swap(c.relativeTexCoords);
        texCoords.Move(c.first.texCoords, at.texCoords, c.counts.texCoords);
        packed.Move(c.first.texCoords, at.texCoords, c.counts.texCoords);
        faces.Move(c.first.faces, at.faces, c.counts.faces);
        const int64_t lineShift = at.lines - c.first.lines;
        for (LoadProblem& p : c.problems) p.LineIndex = static_cast<int32_t>(p.LineIndex + lineShift);
        const uint32_t faceShift = static_cast<uint32_t>(c.first.faces - at.faces);
        for (Context& x : c.contexts) x.firstFace -= faceShift;
        for (FaceProblems& p : c.faceProblems) p.face -= faceShift;
        for (auto& step : c.highSteps) step.first -= faceShift;
      }
      c.first = {at.lines, at.texCoords, at.vertices, at.faces, c.first.corners};
      Add(at, c.counts);
    }
    // Beyond the document's numbers: the one pass finds where.
    if (at.lines > INT32_MAX) {
      tooLarge_.store(true);
      return false;
    }
    // Where no chunk is read again, its corners' places are known: the
    // faces name them as soon as they are in place.
    Both(
        beside,
        [&] {
          texCoords.MoveAll();
          packed.MoveAll();
        },
        [&] {
          faces.MoveAll();
          if (again.empty()) ShiftFaceCorners(chunks_);
        });
  }

  // Chunks whose corners would resolve otherwise against the true counts
  // than against the bounds are read again with the true ones (the others'
  // corners counted from the end moved with the count above). Their corners
  // stay where they were, and keep no more than before.
  // On the two reading threads, which share them out: this one is held on
  // its core until the join ends, and a thread started from it would keep
  // that core for good (the kept ones live on) and share it with this one.
  if (again.empty()) return true;
  const PlacedOut out = PlacedWithNumbers(b, n);
  std::atomic<size_t> next{0};
  const std::function<void()> readAgain = [&] {
    for (size_t k = next.fetch_add(1, std::memory_order_relaxed); k < again.size();
         k = next.fetch_add(1, std::memory_order_relaxed)) {
      Chunk& c = chunks_[again[k]];
      Chunk fresh;
      fresh.begin = c.begin;
      fresh.end = c.end;
      fresh.first = c.first;
      c = std::move(fresh);
      c.counts = ReadChunkLines<false>(b, c, out);
    }
  };
  Both(beside, readAgain, readAgain);
  return false;
}

int ObjReader::ReadWhileFilling(int fd, char* into, size_t n) {
  const unsigned threads = LoadThreads();
  if (threads != 2 || n < chunked.from.load() || !TwoThreads::BoundsFit(n) || !ReserveRecords(n)) return kFillDeclined;
  filled_ = true;
  threads_ = 2;
  // Chunks of at most 2 MB, so that the two threads end together, and no
  // more than a few thousand of them.
  size_t chunkBytes = chunked.chunkBytes.load();
  if (chunkBytes == 0) chunkBytes = std::clamp(n / 64, size_t{1} << 16, size_t{2} << 20);
  chunkBytes = std::max({chunkBytes, n / 4096, size_t{1} << 12});
  chunks_.resize(ChunkCutter::MostChunks(n, chunkBytes));
  return TwoThreads(*this, into, n, chunkBytes, fd).Run();
}

void ObjReader::JoinChunks(std::vector<Chunk>& chunks, const Chunk::Counts& total, Beside* beside,
                           bool facesShifted) {
  // The chunks' names, contexts and problems share nothing with their corners.
  Both(
      beside, [&] { CloseCornerGaps(chunks, total, facesShifted); },
      [&] {
        // Room for all at once: grown step by step, the tables took fresh
        // pages several times over.
        size_t groups = 0;
        size_t objects = 0;
        size_t contexts = contexts_.size();
        for (const Chunk& c : chunks) {
          groups += c.groups.names.size();
          objects += c.objects.names.size();
          contexts += c.contexts.size();
        }
        groups_.Reserve(groups);
        objects_.Reserve(objects);
        contexts_.reserve(contexts);
        uint32_t group = kNone;
        uint32_t object = kNone;
        for (Chunk& c : chunks) JoinChunk(c, group, object);
      });
}

namespace {

// The runs of chunks whose corners lie one after the other, which move as
// one: run(first chunk, end chunk, where its corners lie, where they go,
// how many it kept, where the next run's lie or SIZE_MAX).
template <class Run>
void ForEachCornerRun(const std::vector<ObjReader::Chunk>& chunks, Run&& run) {
  size_t to = 0;
  for (size_t i = 0; i < chunks.size();) {
    const size_t from = chunks[i].first.corners;
    size_t end = i;
    size_t kept = 0;
    for (; end < chunks.size() && chunks[end].first.corners == from + kept; ++end) kept += chunks[end].cornersKept;
    run(i, end, from, to, kept, end < chunks.size() ? chunks[end].first.corners : SIZE_MAX);
    to += kept;
    i = end;
  }
}

}  // namespace

void ObjReader::ShiftFaceCorners(const std::vector<Chunk>& chunks) {
  OBJFile& d = doc_;
  ForEachCornerRun(chunks, [&](size_t first, size_t end, size_t from, size_t to, size_t, size_t) {
    const uint32_t shift = static_cast<uint32_t>(from - to);
    if (shift == 0) return;
    for (size_t k = first; k < end; ++k) {
      const Chunk& c = chunks[k];
      for (size_t f = c.first.faces; f < c.first.faces + c.counts.faces; ++f) d.faces_[f].uvBegin -= shift;
    }
  });
}

void ObjReader::CloseCornerGaps(std::vector<Chunk>& chunks, const Chunk::Counts& total, bool facesShifted) {
  OBJFile& d = doc_;
  size_t corners = 0;
  ForEachCornerRun(chunks, [&](size_t, size_t, size_t from, size_t to, size_t kept, size_t next) {
    // The runs after this one are kept.
    if (from != to) {
      MoveDown(d.cornerValue_.data(), d.cornerValue_.capacity() * sizeof(uint32_t), from * sizeof(uint32_t),
               to * sizeof(uint32_t), kept * sizeof(uint32_t), next == SIZE_MAX ? SIZE_MAX : next * sizeof(uint32_t));
    }
    corners = to + kept;
  });
  if (!facesShifted) ShiftFaceCorners(chunks);
  d.faces_[total.faces] = {0, static_cast<uint32_t>(corners)};
  d.cornerValue_.resize_uninitialized(corners);
  d.lineCount_ = static_cast<size_t>(total.lines);
  d.vertexCount_ = total.vertices;
}

void ObjReader::JoinChunk(Chunk& chunk, uint32_t& group, uint32_t& object) {
  auto globalNames = [](NameTable& local, NameTable& global) {
    std::vector<uint32_t> position(local.names.size());
    if (global.names.empty() && local.Indexed()) {
      // The first names, as the one pass finds them: taken whole.
      std::iota(position.begin(), position.end(), 0u);
      global = std::move(local);
      local = NameTable();
      return position;
    }
    for (size_t i = 0; i < local.names.size(); ++i) position[i] = global.Find(local.names[i]);
    local = NameTable();
    return position;
  };
  const std::vector<uint32_t> groupAt = globalNames(chunk.groups, groups_);
  const std::vector<uint32_t> objectAt = globalNames(chunk.objects, objects_);
  objectLines_ += chunk.objectLines;
  for (const Context& c : chunk.contexts) {
    if (c.group != kInherited) group = groupAt[c.group];
    if (c.object != kInherited) object = objectAt[c.object];
    AddContext(c.firstFace, group, object);
  }
  const uint32_t offset = static_cast<uint32_t>(problems_.size());
  problems_.insert(problems_.end(), chunk.problems.begin(), chunk.problems.end());
  for (const FaceProblems& p : chunk.faceProblems) faceProblems_.push_back({p.face, p.first + offset, p.end + offset});
  for (const auto& [face, high] : chunk.highSteps) doc_.faceHighSteps_.Note(face, uint64_t{high} << 32);
}

// The faces from `face` on are read under this group and object.
void ObjReader::AddContext(uint32_t face, uint32_t group, uint32_t object) {
  if (contexts_.back().firstFace == face) contexts_.pop_back();
  if (!contexts_.empty() && contexts_.back().group == group && contexts_.back().object == object) return;
  contexts_.push_back({face, group, object});
}

namespace {

// FNV-1a over the name as FoldName folds it.
uint64_t FoldedHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(FoldedByte(c))) * 0x100000001b3ull;
  return h;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldedByte(a[i]) != FoldedByte(b[i])) return false;
  }
  return true;
}

}  // namespace

size_t ObjReader::NameTable::SlotOf(std::string_view name, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0 || ((slot >> 32) == hash >> 32 && SameFolded(names[static_cast<uint32_t>(slot - 1)], name))) return i;
  }
}

uint32_t ObjReader::NameTable::Find(std::string_view name) {
  if ((names.size() + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(16, slots_.size() * 2));
  const uint64_t hash = FoldedHash(name);
  uint64_t& slot = slots_[SlotOf(name, hash)];
  if (slot == 0) {
    slot = ((hash >> 32) << 32) | (uint64_t{names.size()} + 1);
    names.emplace_back(name);
  }
  return static_cast<uint32_t>(slot - 1);
}

uint32_t ObjReader::NameTable::Position(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const uint64_t slot = slots_[SlotOf(name, FoldedHash(name))];
  return slot == 0 ? kNone : static_cast<uint32_t>(slot - 1);
}

void ObjReader::NameTable::Reserve(size_t count) {
  if (count == 0) return;
  names.reserve(count);
  size_t slots = std::max<size_t>(16, slots_.size());
  while ((count + 1) * 2 > slots) slots *= 2;
  if (slots != slots_.size()) Rehash(slots);
}

void ObjReader::NameTable::Rehash(size_t size) {
  std::vector<uint64_t> slots(size);
  const size_t mask = slots.size() - 1;
  for (size_t at = 0; at < names.size(); ++at) {
    const uint64_t h = FoldedHash(names[at]);
    size_t i = h & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = ((h >> 32) << 32) | (uint64_t{at} + 1);
  }
  slots_.swap(slots);
}
