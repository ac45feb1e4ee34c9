// Writing a document back: texture coordinates into their `vt` lines, then
// every line as read, each ended by one LF, behind two header lines.
#include "document/atomicsave.h"
#include "document/cnumbers.h"
#include "document/objfile.h"
#include "document/splitnumbers.h"

#include <cstring>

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

class StringSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Append(const char* data, size_t size) { out_.append(data, size); }
  void Append(char c) { out_.push_back(c); }

 private:
  std::string& out_;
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

void OBJFile::StoreTexCoords() {
  for (auto& g : groups_) g->StoreTexCoords();
}

void OBJGroup::StoreTexCoords() {
  OBJFile& d = *doc_;
  if (d.stored_.empty() && !d.texCoords_.empty()) {
    d.stored_.resize_uninitialized(d.texCoords_.size());
    for (auto& s : d.stored_) s = {0.0, 0.0, -1.0, OBJFile::StoredVt::AsRead};
  }
  using StoredVt = OBJFile::StoredVt;
  for (uint32_t f : faces_) {
    for (uint32_t c = d.faces_[f].uvBegin; c < d.faces_[f + 1].uvBegin; ++c) {
      const uint32_t value = d.cornerValue_[c];
      StoredVt& s = d.stored_[d.valueTexCoord_[value]];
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

template <class Sink>
void OBJFile::WriteTo(Sink& sink) const {
  if (lineCount_ == 0) return;
  const char* b = bytes_.data();
  const bool firstIsRewritten = !texCoords_.empty() && texCoords_[0].line == 0 && !stored_.empty() &&
                                stored_[0].state != StoredVt::AsRead;
  size_t firstEnd = 0;
  while (firstEnd < size_ && b[firstEnd] != '\n' && b[firstEnd] != '\r') ++firstEnd;
  if (firstIsRewritten || std::string_view(b, firstEnd).find(kProductName) == std::string_view::npos) {
    sink.Append(kHeaderFirst.data(), kHeaderFirst.size());
    std::string second = "#Check ";
    second += kProjectWebAddress;
    second += " for latest updates.\n";
    sink.Append(second.data(), second.size());
  }
  size_t cursor = 0;
  for (size_t k = 0; k < stored_.size(); ++k) {
    if (stored_[k].state == StoredVt::AsRead) continue;
    const LineRecord& r = texCoords_[k];
    AppendWithLfEnds(sink, b, cursor, r.begin(), size_);
    char text[kMaxVtText + 1];
    const StoredVt& s = stored_[k];
    char* end = FormatVt(text, s.U, s.V, s.state != StoredVt::NoThird, s.W);
    *end++ = '\n';
    sink.Append(text, static_cast<size_t>(end - text));
    // Past the line's own line end: LF, CR LF or CR.
    cursor = LineEnd(r.begin());
    if (cursor < size_ && b[cursor] == '\r') {
      ++cursor;
      if (cursor < size_ && b[cursor] == '\n') ++cursor;
    } else if (cursor < size_ && b[cursor] == '\n') {
      ++cursor;
    }
  }
  AppendWithLfEnds(sink, b, cursor, size_, size_);
  if (cursor < size_ && b[size_ - 1] != '\n' && b[size_ - 1] != '\r') sink.Append('\n');
}

std::string OBJFile::SaveToString() const {
  std::string out;
  out.reserve(size_ + 256);
  StringSink sink(out);
  WriteTo(sink);
  return out;
}

SaveReport OBJFile::SaveToFile(const std::string& path) const {
  AtomicSaveResult r = AtomicSave(path, [this](FileSink& sink) { WriteTo(sink); });
  return {r.Ok, r.Error};
}
