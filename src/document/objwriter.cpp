// Writing a document back: texture coordinates into their `vt` lines, then
// every line as read, each ended by one LF, behind two header lines.
#include "document/atomicsave.h"
#include "document/cnumbers.h"
#include "document/facecorners.h"
#include "document/objfile.h"
#include "document/parallel.h"
#include "document/splitnumbers.h"
#include "document/storeruns.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kProductName = "Skeinwright";
constexpr std::string_view kHeaderFirst = "#The UV map for this object was created by Skeinwright V1.1\n";

// The double that the "%f" text of value reads back as.
double Reprinted(double value) {
  char text[kMaxFixed6];
  char* end = FormatFixed6(text, value);
  return AtofView(std::string_view(text, static_cast<size_t>(end - text)));
}

constexpr size_t kMaxVtText = 3 + 3 * (kMaxFixed6 + 1);

// Files from this size are formatted on several threads, by pieces of about
// kChunkBytes.
constexpr size_t kChunkedFrom = size_t{16} << 20;
constexpr size_t kChunkBytes = size_t{1} << 20;

unsigned SaveThreads(size_t fileSize) { return fileSize >= kChunkedFrom ? WorkerThreads() : 1; }

// "vt %f %f" or "vt %f %f %f".
char* FormatVt(char* out, double u, double v, bool third, double w) {
  std::memcpy(out, "vt ", 3);
  out = FormatFixed6(out + 3, u);
  *out++ = ' ';
  out = FormatFixed6(out, v);
  if (third) {
    *out++ = ' ';
    out = FormatFixed6(out, w);
  }
  return out;
}

// Writing to a stream that remembers the first error.
class StreamSink {
 public:
  explicit StreamSink(std::FILE* out) : out_(out) {}
  void Append(const char* data, size_t size) {
    if (error_ == 0 && std::fwrite(data, 1, size, out_) != size) Failed();
  }
  void Append(char c) {
    if (error_ == 0 && std::fputc(c, out_) == EOF) Failed();
  }
  bool Flush() {
    if (error_ == 0 && std::fflush(out_) != 0) Failed();
    return error_ == 0;
  }
  int Error() const { return error_; }  // errno of the first failure, or 0

 private:
  void Failed() { error_ = errno != 0 ? errno : EIO; }
  std::FILE* out_;
  int error_ = 0;
};

class StringSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Append(const char* data, size_t size) { out_.append(data, size); }
  void Append(char c) { out_.push_back(c); }

 private:
  std::string& out_;
};

// A sink that tells a ticker how many bytes have passed through it.
class CountingSink {
 public:
  CountingSink(FileSink& out, ProgressTicker& ticker) : out_(out), ticker_(ticker) {}
  void Append(const char* data, size_t size) {
    out_.Append(data, size);
    written_ += size;
    ticker_.At(written_);
  }
  void Append(char c) { Append(&c, 1); }

 private:
  FileSink& out_;
  ProgressTicker& ticker_;
  uint64_t written_ = 0;
};

// Writes the bytes [from, to) of the file with every CR LF pair and every
// lone CR turned into one LF.
template <class Sink>
void AppendWithLfEnds(Sink& sink, const char* bytes, size_t from, size_t to, size_t size) {
  while (from < to) {
    const void* cr = std::memchr(bytes + from, '\r', to - from);
    if (cr == nullptr) {
      sink.Append(bytes + from, to - from);
      return;
    }
    size_t at = static_cast<size_t>(static_cast<const char*>(cr) - bytes);
    sink.Append(bytes + from, at - from);
    if (!(at + 1 < size && bytes[at + 1] == '\n')) sink.Append('\n');
    from = at + 1;
  }
}

}  // namespace

// Texture corners from which the store runs on several threads.
constexpr size_t kStoreOnThreadsFrom = size_t{1} << 18;

void OBJFile::StoreTexCoords() { StoreTexCoords(cornerValue_.size() >= kStoreOnThreadsFrom ? WorkerThreads() : 1); }

void OBJFile::StoreTexCoords(unsigned threads) {
  newVt_ = {};
  editedApart_.clear();
  if (stored_.empty() && !texCoords_.empty()) {
    stored_.resize_uninitialized(texCoords_.size());
    constexpr size_t kPart = size_t{1} << 16;
    ForEachPart((stored_.size() + kPart - 1) / kPart, threads, [&](size_t part) {
      const size_t end = std::min(stored_.size(), (part + 1) * kPart);
      for (size_t k = part * kPart; k < end; ++k) stored_[k] = {0.0, 0.0, -1.0, StoredVt::AsRead, 0, 0};
    });
  }
  if (++storeStamp_ == 0) {
    // Wrapped: no record may keep a stamp that a later store takes for its own.
    for (auto& s : stored_) s.stamp = 0;
    storeStamp_ = 1;
  }
  const std::vector<size_t> runs = threads > 1 ? StoreRuns(threads) : std::vector<size_t>{};
  if (runs.size() > 2) {
    std::vector<std::vector<uint32_t>> apart(runs.size() - 1);
    ForEachPart(runs.size() - 1, threads, [&](size_t r) {
      for (size_t g = runs[r]; g < runs[r + 1]; ++g) groups_[g]->StoreInto(apart[r]);
    });
    for (const auto& lines : apart) editedApart_.insert(editedApart_.end(), lines.begin(), lines.end());
  } else {
    for (auto& g : groups_) g->StoreInto(editedApart_);
  }
  PlanNewVtLines();
  editedApart_ = {};
}

// The groups cut into runs that name no `vt` line in common (DisjointRuns),
// a few per thread.
std::vector<size_t> OBJFile::StoreRuns(unsigned threads) const {
  const size_t n = groups_.size();
  std::vector<LineSpan> spans(n);
  constexpr size_t kGroupsPerPart = 64;
  ForEachPart((n + kGroupsPerPart - 1) / kGroupsPerPart, threads, [&](size_t part) {
    const size_t end = std::min(n, (part + 1) * kGroupsPerPart);
    for (size_t g = part * kGroupsPerPart; g < end; ++g) {
      LineSpan& span = spans[g];
      for (const uint32_t f : groups_[g]->faces_) {
        for (uint32_t c = faces_[f].uvBegin; c < faces_[f + 1].uvBegin; ++c) {
          const uint32_t k = valueTexCoord_[cornerValue_[c]];
          span.low = std::min(span.low, k);
          span.high = std::max(span.high, k);
        }
        span.corners += faces_[f + 1].uvBegin - faces_[f].uvBegin;
      }
    }
  });
  size_t total = 0;
  for (const LineSpan& span : spans) total += span.corners;
  return DisjointRuns(spans, std::max<size_t>(1, total / (size_t{threads} * 4)));
}

// The store of this group's corners; lines whose copies are found to differ
// go to editedApart.
void OBJGroup::StoreInto(std::vector<uint32_t>& editedApart) {
  OBJFile& d = *doc_;
  using StoredVt = OBJFile::StoredVt;
  const uint16_t stamp = d.storeStamp_;
  for (uint32_t f : faces_) {
    for (uint32_t c = d.faces_[f].uvBegin; c < d.faces_[f + 1].uvBegin; ++c) {
      const uint32_t value = d.cornerValue_[c];
      const uint32_t k = d.valueTexCoord_[value];
      StoredVt& s = d.stored_[k];
      // Copies of one line normally go through the same edits and stay
      // exactly equal; the rare line whose copies differ is sorted out after
      // all corners are stored.
      if (s.stamp != stamp) {
        s.stamp = stamp;
        s.first = value;
      } else if (s.first != value && s.first != OBJFile::kEditedApart &&
                 std::memcmp(&d.values_[s.first], &d.values_[value], sizeof(OBJVertex)) != 0) {
        // Bit for bit: -0.0 and 0.0 print differently.
        s.first = OBJFile::kEditedApart;
        editedApart.push_back(k);
      }
      // A value out of the double range is the one read, since every edit
      // that would move it is refused; its line keeps the text it was read
      // with, which "inf" or "nan" would not give back.
      if (!std::isfinite(d.values_[value].U) || !std::isfinite(d.values_[value].V)) continue;
      // The third number as the line's present text holds it; -1 means none.
      double w = -1.0;
      bool reprinted = true;
      switch (s.state) {
        case StoredVt::AsRead: {
          double numbers[3] = {-1.0, -1.0, -1.0};
          ReadVtNumbers(d.TexCoordText(d.valueTexCoord_[value]), numbers);
          w = numbers[2];
          reprinted = false;
          break;
        }
        case StoredVt::NoThird:
          break;
        case StoredVt::Third:
          w = Reprinted(s.W);
          break;
        case StoredVt::ThirdReprinted:
          w = s.W;
          break;
      }
      s.U = d.values_[value].U;
      s.V = d.values_[value].V;
      s.W = w;
      s.state = w == -1.0 ? StoredVt::NoThird : (reprinted ? StoredVt::ThirdReprinted : StoredVt::Third);
    }
  }
}

std::string OBJFile::StoredVtText(size_t k) const {
  char text[kMaxVtText];
  const StoredVt& s = stored_[k];
  char* end = FormatVt(text, s.U, s.V, s.state != StoredVt::NoThird, s.W);
  return std::string(text, static_cast<size_t>(end - text));
}

// Whether the first line, as it will be written, lacks the product name.
bool OBJFile::HeaderNeeded() const {
  const char* b = bytes_.data();
  const bool firstIsRewritten = !texCoords_.empty() && texCoords_[0].begin() == 0 && !stored_.empty() &&
                                stored_[0].state != StoredVt::AsRead;
  if (firstIsRewritten) return true;
  const size_t firstEnd = LineEnd(0);
  std::string renumbered;
  if (!newVt_.empty() && (facecorners::IsFaceLine(b, firstEnd) || facecorners::IsLineElement(b, firstEnd)) &&
      RenumberFace(0, firstEnd, 0, nullptr, 0, renumbered)) {
    return renumbered.find(kProductName) == std::string::npos;
  }
  return std::string_view(b, firstEnd).find(kProductName) == std::string_view::npos;
}

template <class Sink>
void OBJFile::WriteTo(Sink& sink) const {
  WriteTo(sink, SaveThreads(size_), kChunkBytes);
}

template <class Sink>
void OBJFile::WriteTo(Sink& sink, unsigned threads, size_t pieceBytes) const {
  if (lineCount_ == 0) return;
  if (HeaderNeeded()) {
    sink.Append(kHeaderFirst.data(), kHeaderFirst.size());
    std::string second = "#Check ";
    second += kProjectWebAddress;
    second += " for latest updates.\n";
    sink.Append(second.data(), second.size());
  }
  const bool byPieces = threads > 1 && pieceBytes > 0;
  if (!newVt_.empty()) {
    if (byPieces) {
      WriteInPieces(sink, threads, LineCuts(pieceBytes),
                    [&](auto& out, size_t from, size_t to) { WriteWithNewVtLines(out, from, to); });
    } else {
      WriteWithNewVtLines(sink, 0, size_);
    }
    return;
  }
  if (byPieces && stored_.size() == texCoords_.size()) {
    WriteInPieces(sink, threads, VtCuts(pieceBytes), [&](auto& out, size_t from, size_t to) {
      WriteRange(out, from, to, FirstVtFrom(from), FirstVtFrom(to));
    });
    return;
  }
  WriteRange(sink, 0, size_, 0, stored_.size());
}

// The bytes [from, to) of the file, with the rewritten `vt` lines among
// texCoords_ [firstVt, endVt), which all lie wholly inside the range.
template <class Sink>
void OBJFile::WriteRange(Sink& sink, size_t from, size_t to, size_t firstVt, size_t endVt) const {
  const char* b = bytes_.data();
  size_t cursor = from;
  for (size_t k = firstVt; k < endVt; ++k) {
    if (stored_[k].state == StoredVt::AsRead) continue;
    const LineRecord& r = texCoords_[k];
    AppendWithLfEnds(sink, b, cursor, r.begin(), size_);
    char text[kMaxVtText + 1];
    const StoredVt& s = stored_[k];
    char* end = FormatVt(text, s.U, s.V, s.state != StoredVt::NoThird, s.W);
    *end++ = '\n';
    sink.Append(text, static_cast<size_t>(end - text));
    cursor = PastLineEnd(r.begin());
  }
  AppendWithLfEnds(sink, b, cursor, to, size_);
  if (to == size_ && cursor < size_ && b[size_ - 1] != '\n' && b[size_ - 1] != '\r') sink.Append('\n');
}

// Past the line's own line end: LF, CR LF or CR.
size_t OBJFile::PastLineEnd(size_t begin) const {
  const char* b = bytes_.data();
  size_t cursor = LineEnd(begin);
  if (cursor < size_ && b[cursor] == '\r') {
    ++cursor;
    if (cursor < size_ && b[cursor] == '\n') ++cursor;
  } else if (cursor < size_ && b[cursor] == '\n') {
    ++cursor;
  }
  return cursor;
}

// The first `vt` line starting at or after byte at.
size_t OBJFile::FirstVtFrom(size_t at) const {
  return static_cast<size_t>(std::lower_bound(texCoords_.begin(), texCoords_.end(), at,
                                              [](const LineRecord& r, size_t byte) { return r.begin() < byte; }) -
                             texCoords_.begin());
}

// The first face starting at or after byte at.
size_t OBJFile::FirstFaceFrom(size_t at) const {
  size_t lo = 0;
  size_t hi = FaceCount();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (FaceBegin(mid) < at) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Cuts about pieceBytes apart, then the file's size, that fall inside no
// rewritten `vt` line (a cut between CR and LF gives one LF either way).
std::vector<size_t> OBJFile::VtCuts(size_t pieceBytes) const {
  std::vector<size_t> cut{0};
  for (size_t at = pieceBytes; at < size_; at += pieceBytes) {
    // Past a rewritten vt line that holds the cut.
    const size_t k = FirstVtFrom(at);
    size_t c = at;
    if (k > 0 && stored_[k - 1].state != StoredVt::AsRead) c = std::max(c, PastLineEnd(texCoords_[k - 1].begin()));
    if (c <= cut.back() || c >= size_) continue;
    at = c;
    cut.push_back(c);
  }
  cut.push_back(size_);
  return cut;
}

// Cuts about pieceBytes apart, then the file's size, each right after an
// LF: the start of a line, whether that LF ends a line alone or after a CR.
std::vector<size_t> OBJFile::LineCuts(size_t pieceBytes) const {
  const char* b = bytes_.data();
  std::vector<size_t> cut{0};
  for (size_t at = pieceBytes; at < size_; at += pieceBytes) {
    if (at <= cut.back()) continue;
    const void* lf = std::memchr(b + at, '\n', size_ - at);
    if (lf == nullptr) break;
    const size_t c = static_cast<size_t>(static_cast<const char*>(lf) - b) + 1;
    if (c >= size_) break;
    at = c;
    cut.push_back(c);
  }
  cut.push_back(size_);
  return cut;
}

// The pieces [cut[i], cut[i + 1]) formatted by piece(out, from, to) on
// worker threads while this thread hands the finished ones to the sink in
// order, so that formatting and writing overlap: the same bytes as the
// pieces one after the other. Only a few pieces are held at a time.
template <class Sink, class Piece>
void OBJFile::WriteInPieces(Sink& sink, unsigned threads, const std::vector<size_t>& cut, const Piece& piece) const {
  const size_t pieces = cut.size() - 1;
  // Piece i is made in slot i % window, free again once piece i - window is
  // written: the slots keep their memory, so the pages are not faulted in
  // anew for every piece.
  const size_t window = std::min(pieces, 2 * size_t{threads});
  std::vector<std::string> slot(window);
  std::vector<std::atomic<bool>> done(pieces);
  std::atomic<size_t> next{0};
  std::atomic<size_t> written{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  auto format = [&] {
    for (;;) {
      const size_t i = next.fetch_add(1);
      if (i >= pieces) return;
      // Not too far ahead of the writing.
      for (size_t w = written.load(); i >= w + window && !failed.load(); w = written.load()) written.wait(w);
      if (!failed.load()) {
        try {
          std::string& text = slot[i % window];
          text.clear();
          text.reserve(cut[i + 1] - cut[i] + 64);
          StringSink out(text);
          piece(out, cut[i], cut[i + 1]);
        } catch (...) {
          std::lock_guard<std::mutex> lock(errorMutex);
          if (!error) error = std::current_exception();
          failed.store(true);
        }
      }
      done[i].store(true);
      done[i].notify_one();
    }
  };
  std::vector<std::thread> workers;
  if (pieces > 1) {
    try {
      for (unsigned t = 1; t < threads; ++t) workers.emplace_back(format);
    } catch (const std::system_error&) {
      // A thread the system cannot start leaves its share to the others.
    }
  }
  if (workers.empty()) {
    for (size_t i = 0; i < pieces; ++i) piece(sink, cut[i], cut[i + 1]);
    return;
  }
  for (size_t i = 0; i < pieces && !failed.load(); ++i) {
    done[i].wait(false);
    if (failed.load()) break;
    try {
      sink.Append(slot[i % window].data(), slot[i % window].size());
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex);
      if (!error) error = std::current_exception();
      failed.store(true);
    }
    written.store(i + 1);
    written.notify_all();
  }
  failed.store(true);  // wakes workers waiting for room, once all is written
  written.store(pieces + window);
  written.notify_all();
  for (auto& w : workers) w.join();
  if (error) std::rethrow_exception(error);
}

// The bytes [from, to) of the file, from and to line starts, with the new
// `vt` lines of the last store, line by line: each new line goes out after
// the line it follows, and face lines (and line elements) whose texture
// indexes now name other positions are renumbered.
template <class Sink>
void OBJFile::WriteWithNewVtLines(Sink& sink, size_t from, size_t to) const {
  const char* b = bytes_.data();
  const size_t vtCount = texCoords_.size();
  const size_t faceCount = FaceCount();
  size_t cursor = from;                // bytes before it are written
  size_t vt = FirstVtFrom(from);       // texCoords_ passed
  size_t face = FirstFaceFrom(from);   // faces_ passed
  // The next new line: the first that follows a line not passed.
  size_t next = static_cast<size_t>(
      std::lower_bound(newVt_.after.begin(), newVt_.after.end(), vt,
                       [](uint32_t after, size_t passed) { return after < passed; }) -
      newVt_.after.begin());
  std::string text;
  char vtText[kMaxVtText + 1];
  // Each line that starts before to ends before it.
  auto search = [&](size_t at, char c) {
    const void* hit = std::memchr(b + at, c, to - at);
    return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - b);
  };
  // The next LF and CR at or after the line start, each searched for again
  // only once passed, so a file of one kind of line end costs one pass.
  size_t nextLf = search(from, '\n');
  size_t nextCr = search(from, '\r');
  for (size_t begin = from; begin < to;) {
    if (nextLf < begin) nextLf = search(begin, '\n');
    if (nextCr < begin) nextCr = search(begin, '\r');
    const size_t end = nextLf < nextCr ? nextLf : nextCr;
    size_t after = end;
    if (after < size_) after += (b[after] == '\r' && after + 1 < size_ && b[after + 1] == '\n') ? 2 : 1;
    auto replaceLine = [&](const char* data, size_t size) {
      AppendWithLfEnds(sink, b, cursor, begin, size_);
      sink.Append(data, size);
      sink.Append('\n');
      cursor = after;
    };
    if (vt < vtCount && texCoords_[vt].begin() == begin) {
      const size_t k = vt++;
      const bool rewritten = !stored_.empty() && stored_[k].state != StoredVt::AsRead;
      if (rewritten) {
        const StoredVt& s = stored_[k];
        char* e = FormatVt(vtText, s.U, s.V, s.state != StoredVt::NoThird, s.W);
        replaceLine(vtText, static_cast<size_t>(e - vtText));
      } else if (next < newVt_.after.size() && newVt_.after[next] == k) {
        replaceLine(b + begin, end - begin);
      }
      for (; next < newVt_.after.size() && newVt_.after[next] == k; ++next) {
        const StoredVt& s = stored_[newVt_.from[next]];
        char* e = FormatVt(vtText, newVt_.value[next].U, newVt_.value[next].V, s.state != StoredVt::NoThird, s.W);
        *e++ = '\n';
        sink.Append(vtText, static_cast<size_t>(e - vtText));
      }
    } else if (facecorners::IsFaceLine(b + begin, end - begin) ||
               facecorners::IsLineElement(b + begin, end - begin)) {
      // Any such line may change: besides the corners given new lines, an
      // index past a new line's place, or relative across one, or naming no
      // line at all (which must go on naming none) is renumbered.
      const uint32_t* corners = nullptr;
      size_t cornerCount = 0;
      if (face < faceCount && FaceBegin(face) == begin) {  // a face of a piece
        const uint32_t first = faces_[face].uvBegin;
        cornerCount = faces_[face + 1].uvBegin - first;
        corners = cornerValue_.data() + first;
        ++face;
      }
      if (RenumberFace(begin, end, vt, corners, cornerCount, text)) replaceLine(text.data(), text.size());
    }
    begin = after;
  }
  AppendWithLfEnds(sink, b, cursor, to, size_);
  if (to == size_ && cursor < size_ && b[size_ - 1] != '\n' && b[size_ - 1] != '\r') sink.Append('\n');
}

std::string OBJFile::SaveToString() const { return SaveToString(SaveThreads(size_), kChunkBytes); }

std::string OBJFile::SaveToString(unsigned threads, size_t pieceBytes) const {
  std::string out;
  out.reserve(size_ + 256);
  StringSink sink(out);
  WriteTo(sink, threads, pieceBytes);
  return out;
}

SaveReport OBJFile::SaveToStream(std::FILE* out) const {
  StreamSink sink(out);
  WriteTo(sink);
  if (!sink.Flush()) return {false, std::strerror(sink.Error())};
  return {true, {}};
}

SaveReport OBJFile::SaveToFile(const std::string& path, const ProgressCallback& progress) const {
  AtomicSaveResult r = AtomicSave(path, [&](FileSink& sink) {
    if (!progress) return WriteTo(sink);
    // The output is about as long as the file that was read. A write
    // does not stop halfway, so every answer counts as go on.
    const ProgressCallback told = [&](double done) {
      progress(done);
      return true;
    };
    ProgressTicker ticker(told, size_);
    CountingSink counted(sink, ticker);
    WriteTo(counted);
    progress(1);
  });
  return {r.Ok, r.Error};
}
