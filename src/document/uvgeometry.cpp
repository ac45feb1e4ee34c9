// Bounds, moves, scales, mirrors, quarter turns and fitting of texture
// coordinates, on groups and on the whole document.
//
// A group's corners are its range of the document's values; every operation
// here applies one function to all of them. An edit whose result would not be
// finite is refused as a whole before anything moves, so no operation leaves
// infinities or NaNs behind, nor a map half moved.
#include "document/objfile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const double kRightAngle = -std::numbers::pi / 2;  // the nearest double to -pi/2
const double kCosRight = std::cos(kRightAngle);
const double kSinRight = std::sin(kRightAngle);
const double kCosLeft = std::cos(-kRightAngle);
const double kSinLeft = std::sin(-kRightAngle);

inline void Turn(OBJVertex& c, double cu, double cv, double cosA, double sinA) {
  double u = c.U - cu;
  double v = c.V - cv;
  double t = cosA * u - sinA * v;
  v = sinA * u + cosA * v;
  u = t;
  c.U = u + cu;
  c.V = v + cv;
}

// Whether the function keeps the corners of the box finite; for the affine
// maps used here, that holds for every point of the box.
template <class Map>
bool MapsFinite(const UVBounds& b, Map map) {
  if (!b.Valid) return true;
  const double us[2] = {b.MinU, b.MaxU};
  const double vs[2] = {b.MinV, b.MaxV};
  for (double u : us) {
    for (double v : vs) {
      OBJVertex c{u, v};
      map(c);
      if (!std::isfinite(c.U) || !std::isfinite(c.V)) return false;
    }
  }
  return true;
}

inline void Extend(UVBounds& into, const UVBounds& b) {
  if (!b.Valid) return;
  if (!into.Valid) {
    into = b;
    return;
  }
  if (b.MinU < into.MinU) into.MinU = b.MinU;
  if (b.MinV < into.MinV) into.MinV = b.MinV;
  if (b.MaxU > into.MaxU) into.MaxU = b.MaxU;
  if (b.MaxV > into.MaxV) into.MaxV = b.MaxV;
}

// The factor that stretches extent onto target; an axis without extent is
// not scaled, only moved. A factor that is not finite makes the fit fail its
// finiteness check.
inline double FitFactor(double target, double extent) { return extent == 0.0 ? 1.0 : target / extent; }

}  // namespace

void OBJVertex::RotateRight(double cu, double cv) { Turn(*this, cu, cv, kCosRight, kSinRight); }

void OBJVertex::RotateLeft(double cu, double cv) { Turn(*this, cu, cv, kCosLeft, kSinLeft); }

// ---------------------------------------------------------------- groups

void OBJGroup::ResetBounds() { MinU = MaxU = MinV = MaxV = -1.0; }

UVBounds OBJGroup::ScanBounds() const {
  UVBounds b;
  for (uint32_t i = valueBegin_; i < valueEnd_; ++i) {
    const OBJVertex& c = doc_->values_[i];
    if (!b.Valid) {
      b = {c.U, c.V, c.U, c.V, true};
      continue;
    }
    if (c.U < b.MinU) b.MinU = c.U;
    if (c.U > b.MaxU) b.MaxU = c.U;
    if (c.V < b.MinV) b.MinV = c.V;
    if (c.V > b.MaxV) b.MaxV = c.V;
  }
  return b;
}

UVBounds OBJGroup::PeekBounds() const {
  if (MinU >= 0.0) return {MinU, MinV, MaxU, MaxV, true};
  return ScanBounds();
}

UVBounds OBJGroup::GetBounds() {
  if (MinU >= 0.0) return {MinU, MinV, MaxU, MaxV, true};
  UVBounds b = ScanBounds();
  if (b.Valid) {
    // Stored even when MinU is negative; the cache then stays invalid.
    MinU = b.MinU;
    MinV = b.MinV;
    MaxU = b.MaxU;
    MaxV = b.MaxV;
  }
  return b;
}

template <class Map>
void OBJGroup::ForEachValue(Map map) {
  OBJVertex* v = doc_->values_.data();
  for (uint32_t i = valueBegin_; i < valueEnd_; ++i) map(v[i]);
}

void OBJGroup::MoveValues(double du, double dv) {
  if (MinU >= 0.0) {
    MinU += du;
    MaxU += du;
    MinV += dv;
    MaxV += dv;
  }
  ForEachValue([du, dv](OBJVertex& c) {
    c.U = c.U + du;
    c.V = c.V + dv;
  });
}

void OBJGroup::ScaleValues(double su, double sv) {
  if (MinU >= 0.0) {
    if (su < 0.0 || sv < 0.0) {
      // A mirroring factor would swap least and greatest.
      ResetBounds();
    } else {
      MinU *= su;
      MaxU *= su;
      MinV *= sv;
      MaxV *= sv;
    }
  }
  ForEachValue([su, sv](OBJVertex& c) {
    c.U = c.U * su;
    c.V = c.V * sv;
  });
}

bool OBJGroup::Move(double du, double dv) {
  if (!MapsFinite(PeekBounds(), [=](OBJVertex& c) { c.U += du, c.V += dv; })) return false;
  MoveValues(du, dv);
  return true;
}

bool OBJGroup::Scale(double su, double sv) {
  if (!MapsFinite(PeekBounds(), [=](OBJVertex& c) { c.U *= su, c.V *= sv; })) return false;
  ScaleValues(su, sv);
  return true;
}

bool OBJGroup::Flip(double lo, double hi) {
  const double c = (lo + hi) * 0.5;
  auto mirror = [c](OBJVertex& p) { p.U = p.U + (c - p.U) * 2; };
  if (!MapsFinite(PeekBounds(), mirror)) return false;
  ResetBounds();
  ForEachValue(mirror);
  return true;
}

bool OBJGroup::Invert(double lo, double hi) {
  const double c = (lo + hi) * 0.5;
  auto mirror = [c](OBJVertex& p) { p.V = p.V + (c - p.V) * 2; };
  if (!MapsFinite(PeekBounds(), mirror)) return false;
  ResetBounds();
  ForEachValue(mirror);
  return true;
}

bool OBJGroup::RotateRight(double cu, double cv) {
  auto turn = [cu, cv](OBJVertex& p) { p.RotateRight(cu, cv); };
  if (!MapsFinite(PeekBounds(), turn)) return false;
  ResetBounds();
  ForEachValue(turn);
  return true;
}

bool OBJGroup::RotateLeft(double cu, double cv) {
  auto turn = [cu, cv](OBJVertex& p) { p.RotateLeft(cu, cv); };
  if (!MapsFinite(PeekBounds(), turn)) return false;
  ResetBounds();
  ForEachValue(turn);
  return true;
}

bool OBJGroup::FitsFinite(double nMinU, double nMinV, double nMaxU, double nMaxV) {
  const UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double su = FitFactor(nMaxU - nMinU, b.MaxU - b.MinU);
  const double sv = FitFactor(nMaxV - nMinV, b.MaxV - b.MinV);
  return MapsFinite(b, [&](OBJVertex& c) {
    c.U = (c.U + -b.MinU) * su + nMinU;
    c.V = (c.V + -b.MinV) * sv + nMinV;
  });
}

bool OBJGroup::SetBounds(double nMinU, double nMinV, double nMaxU, double nMaxV) {
  UVBounds b = GetBounds();
  if (!b.Valid) {
    ResetBounds();
    return true;
  }
  if (!FitsFinite(nMinU, nMinV, nMaxU, nMaxV)) return false;
  MoveValues(-b.MinU, -b.MinV);
  ScaleValues(FitFactor(nMaxU - nMinU, b.MaxU - b.MinU), FitFactor(nMaxV - nMinV, b.MaxV - b.MinV));
  MoveValues(nMinU, nMinV);
  ResetBounds();
  return true;
}

bool OBJGroup::Contains(double u, double v) {
  UVBounds b = GetBounds();
  return b.Valid && b.MinU <= u && u <= b.MaxU && b.MinV <= v && v <= b.MaxV;
}

// -------------------------------------------------------------- document

UVBounds OBJFile::GetBounds() {
  UVBounds all;
  for (auto& g : groups_) Extend(all, g->GetBounds());
  return all;
}

template <class Map>
bool OBJFile::EveryGroupMapsFinite(Map map) const {
  for (const auto& g : groups_) {
    if (!MapsFinite(g->PeekBounds(), map)) return false;
  }
  return true;
}

bool OBJFile::Move(double du, double dv) {
  if (!EveryGroupMapsFinite([=](OBJVertex& c) { c.U += du, c.V += dv; })) return false;
  for (auto& g : groups_) g->MoveValues(du, dv);
  return true;
}

bool OBJFile::Scale(double su, double sv) {
  if (!EveryGroupMapsFinite([=](OBJVertex& c) { c.U *= su, c.V *= sv; })) return false;
  for (auto& g : groups_) g->ScaleValues(su, sv);
  return true;
}

bool OBJFile::Flip() {
  UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double c = (b.MinU + b.MaxU) * 0.5;
  if (!EveryGroupMapsFinite([c](OBJVertex& p) { p.U = p.U + (c - p.U) * 2; })) return false;
  for (auto& g : groups_) g->Flip(b.MinU, b.MaxU);
  return true;
}

bool OBJFile::Invert() {
  UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double c = (b.MinV + b.MaxV) * 0.5;
  if (!EveryGroupMapsFinite([c](OBJVertex& p) { p.V = p.V + (c - p.V) * 2; })) return false;
  for (auto& g : groups_) g->Invert(b.MinV, b.MaxV);
  return true;
}

bool OBJFile::RotateRight() {
  UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double cu = (b.MinU + b.MaxU) * 0.5;
  const double cv = (b.MinV + b.MaxV) * 0.5;
  if (!EveryGroupMapsFinite([=](OBJVertex& p) { p.RotateRight(cu, cv); })) return false;
  for (auto& g : groups_) g->RotateRight(cu, cv);
  return true;
}

bool OBJFile::RotateLeft() {
  UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double cu = (b.MinU + b.MaxU) * 0.5;
  const double cv = (b.MinV + b.MaxV) * 0.5;
  if (!EveryGroupMapsFinite([=](OBJVertex& p) { p.RotateLeft(cu, cv); })) return false;
  for (auto& g : groups_) g->RotateLeft(cu, cv);
  return true;
}

bool OBJFile::SetBounds(double nMinU, double nMinV, double nMaxU, double nMaxV) {
  UVBounds b = GetBounds();
  if (!b.Valid) return true;
  const double su = FitFactor(nMaxU - nMinU, b.MaxU - b.MinU);
  const double sv = FitFactor(nMaxV - nMinV, b.MaxV - b.MinV);
  if (!EveryGroupMapsFinite([&](OBJVertex& c) {
        c.U = (c.U + -b.MinU) * su + nMinU;
        c.V = (c.V + -b.MinV) * sv + nMinV;
      })) {
    return false;
  }
  // Move and Scale keep every group's cache in step; nothing to reset.
  for (auto& g : groups_) g->MoveValues(-b.MinU, -b.MinV);
  for (auto& g : groups_) g->ScaleValues(su, sv);
  for (auto& g : groups_) g->MoveValues(nMinU, nMinV);
  return true;
}

bool OBJFile::Tile() {
  const size_t n = groups_.size();
  const size_t k = static_cast<size_t>(std::floor(std::sqrt(static_cast<double>(n)) + 1.0));
  const double cell = 1.0 / static_cast<double>(k);
  // Calls fit(group, u, v) with each group's cell, in list order.
  auto eachCell = [&](auto fit) {
    double u = 0.0;
    double v = 0.0;
    size_t inRow = 0;
    for (auto& g : groups_) {
      if (!fit(*g, u, v)) return false;
      u = u + cell;
      // The row is counted: k cells need not sum to exactly 1.0 in doubles.
      if (++inRow == k) {
        inRow = 0;
        u = 0.0;
        v = v + cell;
      }
    }
    return true;
  };
  // Every group moves or none does.
  if (!eachCell([cell](OBJGroup& g, double u, double v) { return g.FitsFinite(u, v, u + cell, v + cell); }))
    return false;
  eachCell([cell](OBJGroup& g, double u, double v) { return g.SetBounds(u, v, u + cell, v + cell); });
  return true;
}

int32_t OBJFile::FirstNonFiniteLine(const OBJGroup* group) const {
  const uint32_t begin = group != nullptr ? group->valueBegin_ : 0;
  const uint32_t end = group != nullptr ? group->valueEnd_ : static_cast<uint32_t>(values_.size());
  // `vt` lines are in file order: the first line is the least index.
  uint32_t first = UINT32_MAX;
  for (uint32_t i = begin; i < end; ++i) {
    const OBJVertex& c = values_[i];
    if (std::isfinite(c.U) && std::isfinite(c.V)) continue;
    first = std::min(first, valueTexCoord_[i]);
  }
  return first == UINT32_MAX ? -1 : LineAt(texCoords_[first].begin());
}
