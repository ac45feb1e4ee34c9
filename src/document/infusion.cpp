// Copying the texture mapping of one document into another of the same model:
// every face of this document (the target) is paired with a face of the
// source that names `v` lines of the same text in the same order.
#include "document/objfile.h"

#include <algorithm>

namespace {

uint64_t HashBytes(std::string_view s) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

uint64_t FaceKey(const OBJFace& f) {
  const std::vector<std::string_view> lines = f.VertexLines();
  uint64_t h = lines.size() * 0x9E3779B97F4A7C15ULL;
  for (size_t i = 0; i < lines.size(); ++i) h = (h ^ HashBytes(lines[i])) * 0x100000001B3ULL + i;
  return h;
}

}  // namespace

void OBJFile::BuildPartnerIndex() {
  partnerIndex_.clear();
  for (size_t i = 0; i < AllFaces->size(); ++i) {
    partnerIndex_[FaceKey(*(*AllFaces)[i])].push_back(static_cast<uint32_t>(i));
  }
}

std::optional<OBJFace> FindPartner(const OBJFace& f, OBJFile& source) {
  auto& all = *source.AllFaces;
  const size_t n = all.size();
  if (n == 0) return std::nullopt;
  // The circular search from SearchStart takes the first untaken face with
  // equal vertex lines; the index lists, in AllFaces order, the only faces
  // that can be equal, so the search visits just those.
  auto found = source.partnerIndex_.find(FaceKey(f));
  if (found == source.partnerIndex_.end()) return std::nullopt;
  std::vector<uint32_t>& candidates = found->second;
  const uint32_t start = static_cast<uint32_t>(source.SearchStart);
  auto from = std::lower_bound(candidates.begin(), candidates.end(), start);
  const size_t m = candidates.size();
  size_t first = static_cast<size_t>(from - candidates.begin());
  for (size_t step = 0; step < m; ++step) {
    size_t at = (first + step) % m;
    uint32_t k = candidates[at];
    if (all[k] && f.SameVertexLines(*all[k])) {
      OBJFace partner = *all[k];
      all[k].reset();
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
      source.SearchStart = (k + 1 == n) ? 0 : static_cast<int32_t>(k + 1);
      return partner;
    }
  }
  return std::nullopt;
}

bool OBJFile::InfuseFrom(OBJFile& source) {
  // Corners get values of their own: partners may give two corners that
  // shared a `vt` line different coordinates.
  GiveEveryCornerItsOwnValue();
  source.AllFaces.emplace();
  source.AllFaces->reserve(source.FaceCount());
  for (const auto& g : source.groups_) {
    for (size_t i = 0; i < g->FaceCount(); ++i) source.AllFaces->emplace_back(g->Face(i));
  }
  source.SearchStart = 0;
  source.BuildPartnerIndex();
  bool similar = true;
  for (const auto& g : groups_) {
    for (size_t i = 0; i < g->FaceCount() && similar; ++i) {
      OBJFace f = g->Face(i);
      std::optional<OBJFace> p = FindPartner(f, source);
      if (!p) {
        similar = false;
        break;
      }
      f.CopyUVs(*p);
    }
    if (!similar) break;
  }
  source.AllFaces.reset();
  source.partnerIndex_.clear();
  return similar;
}

void OBJFile::GiveEveryCornerItsOwnValue() {
  FlatArray<OBJVertex> values;
  FlatArray<uint32_t> tex;
  values.reserve(cornerValue_.size());
  tex.reserve(cornerValue_.size());
  for (auto& g : groups_) {
    g->valueBegin_ = static_cast<uint32_t>(values.size());
    for (uint32_t f : g->faces_) {
      for (uint32_t c = faces_[f].uvBegin; c < faces_[f + 1].uvBegin; ++c) {
        values.push_back(values_[cornerValue_[c]]);
        tex.push_back(valueTexCoord_[cornerValue_[c]]);
        cornerValue_[c] = static_cast<uint32_t>(values.size() - 1);
      }
    }
    g->valueEnd_ = static_cast<uint32_t>(values.size());
  }
  values_ = std::move(values);
  valueTexCoord_ = std::move(tex);
}
