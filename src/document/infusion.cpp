// Copying the texture mapping of one document into another of the same model:
// every face of this document (the target) is paired with a face of the
// source that names `v` lines of the same text in the same order.
#include "document/objfile.h"

#include "document/partnerindex.h"

void OBJFile::StartPartnerSearch() {
  AllFaces.emplace();
  AllFaces->reserve(FaceCount());
  for (const auto& g : groups_) {
    for (size_t i = 0; i < g->FaceCount(); ++i) AllFaces->emplace_back(g->Face(i));
  }
  SearchStart = 0;
  partnerIndex_ = std::make_unique<PartnerIndex>(*this, *AllFaces);
}

void OBJFile::EndPartnerSearch() {
  AllFaces.reset();
  partnerIndex_.reset();
}

std::optional<OBJFace> FindPartner(const OBJFace& f, OBJFile& source) {
  if (!source.AllFaces) return std::nullopt;
  auto& all = *source.AllFaces;
  const size_t n = all.size();
  if (n == 0) return std::nullopt;
  if (!source.partnerIndex_) source.partnerIndex_ = std::make_unique<PartnerIndex>(source, all);
  // The circular search from SearchStart takes the first untaken face with
  // equal vertex lines; the index knows those faces and which are taken.
  const auto start = static_cast<uint32_t>(source.SearchStart < 0 ? 0 : source.SearchStart);
  for (;;) {
    const std::optional<uint32_t> k = source.partnerIndex_->Next(f, start);
    if (!k) return std::nullopt;
    source.partnerIndex_->Take(*k);
    if (!all[*k]) continue;  // given out through AllFaces itself
    OBJFace partner = *all[*k];
    all[*k].reset();
    source.SearchStart = (*k + 1 == n) ? 0 : static_cast<int32_t>(*k + 1);
    return partner;
  }
}

bool OBJFile::InfuseFrom(OBJFile& source, const ProgressCallback& progress) {
  // Corners get values of their own: partners may give two corners that
  // shared a `vt` line different coordinates.
  GiveEveryCornerItsOwnValue();
  source.StartPartnerSearch();
  ProgressTicker ticker(progress, FaceCount());
  uint64_t done = 0;
  bool similar = true;
  for (const auto& g : groups_) {
    for (size_t i = 0; i < g->FaceCount() && similar; ++i) {
      if (!ticker.At(done++)) {
        similar = false;
        break;
      }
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
  source.EndPartnerSearch();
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
  RenewValueLayout();
}
