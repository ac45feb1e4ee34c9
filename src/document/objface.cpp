// Faces and groups as views onto the document's flat arrays.
#include "document/objfile.h"

#include "document/cornerpixels.h"
#include "document/facecorners.h"
#include "document/parallel.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>

int32_t OBJFace::LineIndex() const { return doc_->LineAt(doc_->FaceBegin(index_)); }

// The next record's uvBegin is where this face's corners end, so faces_ has to hold one record
// more than there are faces.
size_t OBJFace::UVCount() const {
  return doc_->faces_[index_ + 1].uvBegin - doc_->faces_[index_].uvBegin;
}

// Two steps: the corner gives a value number, and that gives the value. Corners may share a value,
// and the reference dangles once values_ is replaced, as GiveEveryCornerItsOwnValue does.
const OBJVertex& OBJFace::UV(size_t i) const {
  return doc_->values_[doc_->cornerValue_[doc_->faces_[index_].uvBegin + i]];
}

// Leads to the `vt` line the value was read from, whatever the value has been changed to since.
int32_t OBJFace::UVLineIndex(size_t i) const {
  uint32_t value = doc_->cornerValue_[doc_->faces_[index_].uvBegin + i];
  return doc_->LineAt(doc_->texCoords_[doc_->valueTexCoord_[value]].begin());
}

std::vector<uint32_t> OBJFile::FaceVertices(uint32_t face) const {
  std::vector<uint32_t> out;
  FaceVertices(face, out);
  return out;
}

// Replaces what out held, so a caller can reuse one buffer over many faces. Indices that resolve
// to no earlier `v` line are dropped, which can leave out shorter than the face has corners.
void OBJFile::FaceVertices(uint32_t face, std::vector<uint32_t>& out) const {
  const uint64_t begin = FaceBegin(face);
  BuildVertices();
  // Corners name the `v` lines read before the face line.
  auto before = std::lower_bound(vertices_.begin(), vertices_.end(), begin,
                                 [](const LineRecord& r, uint64_t at) { return r.begin() < at; });
  // Both forms of index resolve against this count: with 5 `v` lines before the face, 5 and -1
  // both give k = 4.
  const size_t count = static_cast<size_t>(before - vertices_.begin());
  out.clear();
  facecorners::ForEachCorner(bytes_.data() + begin, bytes_.data() + LineEnd(begin), [&](int64_t vertex, int64_t) {
    int64_t k = facecorners::ResolveIndex(vertex, count);
    if (k >= 0) out.push_back(static_cast<uint32_t>(k));
  });
}

std::vector<std::string_view> OBJFace::VertexLines() const {
  std::vector<std::string_view> out;
  for (uint32_t k : doc_->FaceVertices(index_)) out.push_back(doc_->VertexText(k));
  return out;
}

// Compares the bytes of the lines, not their numbers, since the faces may belong to different
// documents. Equal numbers written differently, such as 1.0 and 1.00, do not match.
bool OBJFace::SameVertexLines(const OBJFace& other) const {
  const std::vector<uint32_t> mine = doc_->FaceVertices(index_);
  const std::vector<uint32_t> theirs = other.doc_->FaceVertices(other.index_);
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    if (doc_->VertexText(mine[i]) != other.doc_->VertexText(theirs[i])) return false;
  }
  return true;
}

// Starts from the first corner and not from zero, which would stretch the box of a face lying
// between 0.5 and 0.7 down to 0. A face without corners gets the default bounds.
UVBounds OBJFace::GetBounds() const {
  UVBounds b;
  const size_t n = UVCount();
  if (n == 0) return b;
  const OBJVertex& first = UV(0);
  b = {first.U, first.V, first.U, first.V, true};
  for (size_t i = 1; i < n; ++i) {
    const OBJVertex& c = UV(i);
    if (c.U < b.MinU) b.MinU = c.U;
    if (c.U > b.MaxU) b.MaxU = c.U;
    if (c.V < b.MinV) b.MinV = c.V;
    if (c.V > b.MaxV) b.MaxV = c.V;
  }
  return b;
}

void OBJFace::CornerToPixel(size_t i, const ViewTransform& view, double& x, double& y) const {
  const OBJVertex& c = UV(i);
  x = view.X(c.U);
  y = view.Y(c.V);
}

void OBJFace::Draw(UVCanvas& canvas, const ViewTransform& view) const {
  const size_t n = UVCount();
  if (n == 0) return;
  // Taken only after the test for n == 0: a last face without corners has its uvBegin at the end
  // of cornerValue_, where there is no element to refer to.
  const uint32_t* corner = &doc_->cornerValue_[doc_->faces_[index_].uvBegin];
  const OBJVertex* values = doc_->values_.data();
  const CornerPixels map(view);
  // Faces are small; a large one gets room on the heap.
  constexpr size_t kOnStack = 64;
  int stack[2 * kOnStack];
  std::unique_ptr<int[]> heap;
  int* xy = stack;
  if (n > kOnStack) {
    heap = std::make_unique<int[]>(2 * n);
    xy = heap.get();
  }
  for (size_t i = 0; i < n; ++i) {
    const OBJVertex& c = values[corner[i]];
    // X and Y alternate, so corner 3 lands in xy[6] and xy[7].
    xy[2 * i] = map.X(c.U);
    xy[2 * i + 1] = map.Y(c.V);
  }
  canvas.ClosedPolyline(xy, n);
}

// Writes into the shared values, so every corner that uses one of them changes too. InfuseFrom
// therefore separates the corners before its first call.
void OBJFace::CopyUVs(const OBJFace& partner) {
  const size_t n = UVCount();
  const size_t given = partner.UVCount();
  // Entries pair by position; entries the partner lacks keep their values.
  // A face without entries may sit in a document without any.
  if (n == 0 || given == 0) return;
  const uint32_t* corner = doc_->cornerValue_.data() + doc_->faces_[index_].uvBegin;
  for (size_t i = 0; i < n && i < given; ++i) doc_->values_[corner[i]] = partner.UV(i);
}

OBJGroup::OBJGroup(OBJFile& doc, std::string name) : Name(std::move(name)), doc_(&doc) {}

OBJFace OBJGroup::Face(size_t i) const { return OBJFace(*doc_, faces_[i]); }

void OBJGroup::Draw(UVCanvas& canvas, const ViewTransform& view) const {
  if (!Visible) return;
  // The pen is put back at the end, so the red of a selected group does not carry over to the next
  // one drawn.
  const uint32_t pen = canvas.PenColor();
  if (Selected) canvas.SetPenColor(kRed);
  for (uint32_t f : faces_) OBJFace(*doc_, f).Draw(canvas, view);
  canvas.SetPenColor(pen);
}

void OBJFile::Draw(UVCanvas& canvas, const ViewTransform& view) const {
  // Small models are drawn on the calling thread alone.
  constexpr size_t kParallelCorners = 100000;
  Draw(canvas, view, cornerValue_.size() >= kParallelCorners ? WorkerThreads() : 1);
}

// Black is set before either path is taken. On one thread the groups are drawn in their stored
// order, so a later group paints over an earlier one.
void OBJFile::Draw(UVCanvas& canvas, const ViewTransform& view, unsigned threads) const {
  canvas.SetPenColor(kBlack);
  if (threads > 1) {
    DrawAsBatch(canvas, view, threads);
    return;
  }
  for (const auto& g : groups_) g->Draw(canvas, view);
}
