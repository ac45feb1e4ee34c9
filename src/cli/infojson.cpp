#include "cli/infojson.h"

#include "document/objfile.h"
#include "document/parallel.h"
#include "document/shortestdouble.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when the byte
// there starts none (RFC 3629: no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
size_t ValidSequenceLength(std::string_view bytes, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  const size_t left = bytes.size() - i;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(at(i + 1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2))) return 0;
    if (lead == 0xE0 && at(i + 1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && at(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)) ||
        !IsContinuation(at(i + 3)))
      return 0;
    if (lead == 0xF0 && at(i + 1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && at(i + 1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

void AppendGroupJson(std::string& out, OBJGroup& group) {
  out += "{\"name\": ";
  AppendJsonString(out, group.Name);
  out += ", \"faces\": ";
  out += std::to_string(group.FaceCount());
  out += ", \"corners\": ";
  out += std::to_string(group.CornerCount());
  out += ", \"bounds\": ";
  const UVBounds b = group.GetBounds();
  if (!b.Valid) {
    out += "null";
  } else {
    out += '[';
    AppendJsonNumber(out, b.MinU);
    out += ", ";
    AppendJsonNumber(out, b.MinV);
    out += ", ";
    AppendJsonNumber(out, b.MaxU);
    out += ", ";
    AppendJsonNumber(out, b.MaxV);
    out += ']';
  }
  out += '}';
}

}  // namespace

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[kMaxShortest];
  out.append(buffer, FormatShortest(buffer, value));
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const size_t length = ValidSequenceLength(bytes, i);
    if (length == 0) {
      AppendEscapedByte(out, byte);
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(bytes.substr(i, length));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20) {
      AppendEscapedByte(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    i += length;
  }
  out += '"';
}

std::vector<std::string> DocumentSummaryJson(OBJFile& doc) {
  std::string head = "{\"lines\": ";
  head += std::to_string(doc.LineCount());
  head += ", \"pieces\": ";
  AppendJsonString(head, PieceModeName(doc.Pieces()));
  head += ", \"groups\": [";
  // A large document's groups are summed up in parts on every thread (each
  // group's bounds and text are its own).
  constexpr size_t kFacesForThreads = size_t{1} << 17;
  const size_t groups = doc.GroupCount();
  const unsigned threads = doc.FaceCount() >= kFacesForThreads ? WorkerThreads() : 1;
  // Many small parts, so that the threads end together however the groups'
  // sizes vary.
  const size_t parts = threads > 1 ? std::min<size_t>(groups, size_t{threads} * 16) : std::min<size_t>(groups, 1);
  std::vector<std::string> text(parts + 2);
  text.front() = std::move(head);
  ForEachPart(parts, threads, [&](size_t part) {
    // Written in a string of the thread's own and moved in when done: the
    // parts' strings lie side by side, and appending to them in place from
    // two threads would fight over their cache lines.
    std::string own;
    const size_t from = groups * part / parts;
    const size_t to = groups * (part + 1) / parts;
    // About what a group takes, names of a few letters and bounds of six digits.
    own.reserve((to - from) * 112);
    for (size_t g = from; g < to; ++g) {
      if (g > 0) own += ", ";
      AppendGroupJson(own, doc.Group(g));
    }
    text[part + 1] = std::move(own);
  });
  text.back() = "]}";
  return text;
}
