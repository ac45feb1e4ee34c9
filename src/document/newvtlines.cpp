// New `vt` lines for corners that were edited apart.
//
// The copies of one `vt` line normally stay equal: every edit moves all of
// a group's corners, and groups that share a line share it at a seam that
// moves only when the whole map moves. When the copies do differ (a piece
// moved away from its neighbour, or an infusion that gave the corners of one
// line different values), the line keeps one value and every other value
// gets a line of its own, which the corners holding it then name.
#include "document/cnumbers.h"
#include "document/facecorners.h"
#include "document/objfile.h"
#include "document/splitnumbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The value as a `vt` line writes it: values that print alike need no line
// of their own, since reading the file back could not tell them apart.
std::string PrintedKey(const OBJVertex& v) {
  char text[2 * kMaxFixed6 + 1];
  char* end = FormatFixed6(text, v.U);
  *end++ = ' ';
  end = FormatFixed6(end, v.V);
  return std::string(text, static_cast<size_t>(end - text));
}

}  // namespace

void OBJFile::PlanNewVtLines() {
  if (editedApart_.empty()) return;
  // Every value of the lines edited apart, in Groups order.
  std::vector<std::pair<uint32_t, uint32_t>> copies;  // (texCoords_ index, value)
  for (const auto& g : groups_) {
    for (uint32_t v = g->valueBegin_; v < g->valueEnd_; ++v) {
      const uint32_t k = valueTexCoord_[v];
      if (stored_[k].stamp == storeStamp_ && stored_[k].first == kEditedApart) copies.emplace_back(k, v);
    }
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  FlatArray<uint32_t> lineOfValue;
  lineOfValue.resize_uninitialized(values_.size());
  std::memset(lineOfValue.data(), 0xFF, lineOfValue.size() * sizeof(uint32_t));
  struct Made {
    uint32_t from;
    OBJVertex value;
    uint32_t firstFace = kNoNewLine;
    uint32_t after = 0;
  };
  std::vector<Made> made;
  std::vector<std::pair<std::string, uint32_t>> distinct;  // printed value, its first copy
  std::unordered_map<std::string, size_t> distinctIndex;
  std::vector<size_t> distinctOf;
  for (size_t i = 0; i < copies.size();) {
    const uint32_t k = copies[i].first;
    size_t end = i;
    while (end < copies.size() && copies[end].first == k) ++end;
    distinct.clear();
    distinctIndex.clear();
    distinctOf.assign(end - i, 0);
    for (size_t c = i; c < end; ++c) {
      std::string key = PrintedKey(values_[copies[c].second]);
      auto [at, added] = distinctIndex.try_emplace(key, distinct.size());
      if (added) distinct.emplace_back(std::move(key), copies[c].second);
      distinctOf[c - i] = at->second;
    }
    if (distinct.size() > 1) {
      // The line keeps the value it was read with where a copy still holds
      // it, else the value of the first group's copy.
      double read[3] = {0.0, 0.0, 0.0};
      ReadVtNumbers(TexCoordText(k), read);
      const std::string readKey = PrintedKey({read[0], read[1]});
      auto readCopy = distinctIndex.find(readKey);
      const size_t kept = readCopy == distinctIndex.end() ? 0 : readCopy->second;
      stored_[k].U = values_[distinct[kept].second].U;
      stored_[k].V = values_[distinct[kept].second].V;
      std::vector<uint32_t> lineOfDistinct(distinct.size(), kNoNewLine);
      for (size_t d = 0; d < distinct.size(); ++d) {
        if (d == kept) continue;
        lineOfDistinct[d] = static_cast<uint32_t>(made.size());
        made.push_back({k, values_[distinct[d].second]});
      }
      for (size_t c = i; c < end; ++c) lineOfValue[copies[c].second] = lineOfDistinct[distinctOf[c - i]];
    }
    i = end;
  }
  if (made.empty()) return;

  // The first face, in file order, that names each new line.
  const size_t faceCount = FaceCount();
  for (size_t f = 0; f < faceCount; ++f) {
    for (uint32_t c = faces_[f].uvBegin; c < faces_[f + 1].uvBegin; ++c) {
      const uint32_t n = lineOfValue[cornerValue_[c]];
      if (n != kNoNewLine && made[n].firstFace == kNoNewLine) made[n].firstFace = static_cast<uint32_t>(f);
    }
  }
  std::vector<uint32_t> order;
  for (uint32_t n = 0; n < made.size(); ++n) {
    if (made[n].firstFace == kNoNewLine) continue;  // no corner holds it
    const uint64_t at = FaceBegin(made[n].firstFace);
    // The face names the line it was split from, so some `vt` line stands before it.
    made[n].after = static_cast<uint32_t>(FirstVtFrom(at)) - 1;
    order.push_back(n);
  }
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return made[a].after != made[b].after ? made[a].after < made[b].after : made[a].from < made[b].from;
  });
  std::vector<uint32_t> position(made.size(), kNoNewLine);
  for (uint32_t p = 0; p < order.size(); ++p) {
    const Made& m = made[order[p]];
    position[order[p]] = p;
    newVt_.after.push_back(m.after);
    newVt_.from.push_back(m.from);
    newVt_.value.push_back(m.value);
  }
  for (const auto& [k, v] : copies) {
    if (lineOfValue[v] != kNoNewLine) lineOfValue[v] = position[lineOfValue[v]];
  }
  newVt_.lineOfValue = std::move(lineOfValue);
}

bool OBJFile::RenumberFace(size_t begin, size_t end, size_t vtBefore, const uint32_t* corners, size_t cornerCount,
                           std::string& out) const {
  const char* b = bytes_.data();
  const std::vector<uint32_t>& after = newVt_.after;
  // New lines before original line i: those that follow a line before it.
  auto newBefore = [&](int64_t i) {
    return static_cast<int64_t>(std::lower_bound(after.begin(), after.end(), static_cast<uint64_t>(i),
                                                 [](uint32_t a, uint64_t at) { return a < at; }) -
                                after.begin());
  };
  const int64_t before = static_cast<int64_t>(vtBefore);
  const int64_t writtenBefore = before + newBefore(before);
  size_t used = 0;
  const char* copied = b + begin;
  bool changed = false;
  facecorners::ForEachTextureField(b + begin, b + end, [&](int64_t t, const char* field, const char* fieldEnd) {
    if (t == facecorners::kNoField || t == facecorners::kNoIndex || t == 0) return;
    // The position, 0-based, of the line the index names in the written file.
    // An index that names no line keeps naming none: one past the end
    // stays past the new end, one before the first line stays before it.
    int64_t position;
    const int64_t k = facecorners::ResolveIndex(t, vtBefore);
    if (k >= 0) {
      // One of the face's texture corners.
      const uint32_t n = used < cornerCount ? newVt_.lineOfValue[corners[used]] : kNoNewLine;
      ++used;
      position = n != kNoNewLine ? static_cast<int64_t>(after[n]) + 1 + n : k + newBefore(k);
    } else if (t > 0) {
      // A line further down, which readers that take the whole file first
      // resolve, or none.
      position = t - 1 + newBefore(t - 1);
    } else {
      position = before + t;
    }
    const int64_t written = t > 0 ? position + 1 : position - writtenBefore;
    if (written == t) return;
    if (!changed) out.clear();
    changed = true;
    out.append(copied, static_cast<size_t>(field - copied));
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, written);
    out.append(digits, static_cast<size_t>(r.ptr - digits));
    copied = fieldEnd;
  });
  if (changed) out.append(copied, static_cast<size_t>(b + end - copied));
  return changed;
}
