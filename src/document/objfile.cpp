/*
 * Holds the document as one block of bytes plus records of offsets into it, and answers questions
 * about groups, lines and texts from these. The group name index, the line starts and the vertex
 * records are built when a const method first needs them, so Clear has to drop them together with
 * the data they describe. Line texts are cut from the bytes on request, except where the last
 * store gave a `vt` line a new value or renumbered a face or line element.
 */
#include "document/objfile.h"

#include "document/facecorners.h"
#include "document/namefold.h"
#include "document/parallel.h"
#include "document/partnerindex.h"

#include <algorithm>
#include <atomic>
#include <cstring>

OBJFile::OBJFile() {
  // The closing record: a face's corners end where the next record begins, so even an empty
  // document needs one.
  faces_.push_back({0, 0});
  RenewValueLayout();
}

// Takes a number from a counter shared by all documents, so no two layouts get the same one.
// Relaxed order is enough, as only the uniqueness of the number matters.
void OBJFile::RenewValueLayout() {
  static std::atomic<uint64_t> next{1};
  valueLayout_ = next.fetch_add(1, std::memory_order_relaxed);
}

// Defined here, where partnerindex.h makes PartnerIndex a complete type, as the unique_ptr that
// owns it needs for deletion.
OBJFile::~OBJFile() = default;

void OBJFile::Clear() {
  EndPartnerSearch();
  SearchStart = 0;
  groups_.clear();
  {
    const std::lock_guard<std::mutex> hold(indexLock_);
    groupIndex_.clear();
    // Has to fall back to 0 with the groups, or FindGroup would take the next document's first
    // groups for indexed already.
    indexedGroups_ = 0;
  }
  groupFaces_.clear();
  pieces_ = PieceMode::Groups;
  bytes_.clear();
  size_ = 0;
  lineCount_ = 0;
  texCoords_.clear();
  vertices_.clear();
  vertexCount_ = 0;
  verticesBuilt_ = false;
  faces_.clear();
  faces_.push_back({0, 0});
  faceHighSteps_.clear();
  cornerValue_.clear();
  values_.clear();
  valueTexCoord_.clear();
  stored_.clear();
  newVt_ = {};
  lineStarts_.clear();
  {
    const std::lock_guard<std::mutex> hold(repeatedLock_);
    repeatedSegments_.clear();
    repeatedLayout_.reset();
  }
  {
    const std::lock_guard<std::mutex> hold(batchLock_);
    batchStarts_.clear();
    batchXY_.clear();
    batchYRange_.clear();
  }
  RenewValueLayout();
}

// Brings the index up to date with groups appended since the last call, then looks the folded name
// up. Const callers write to the index here, hence the lock.
OBJGroup* OBJFile::FindGroup(std::string_view name) const {
  const std::lock_guard<std::mutex> hold(indexLock_);
  if (indexedGroups_ < groups_.size()) {
    groupIndex_.reserve(groups_.size());
    // Only the first group of a name is ever found, as with a front-to-back search.
    for (; indexedGroups_ < groups_.size(); ++indexedGroups_) {
      groupIndex_.emplace(FoldName(groups_[indexedGroups_]->Name), static_cast<uint32_t>(indexedGroups_));
    }
  }
  auto it = groupIndex_.find(FoldName(name));
  return it == groupIndex_.end() ? nullptr : groups_[it->second].get();
}

// Appends one group per name, each with an empty value range at the present end of values_. The
// array is resized first, so the threads only fill separate slots and never move it.
void OBJFile::AddGroups(const std::vector<std::string>& names, unsigned threads) {
  const size_t first = groups_.size();
  const auto valueAt = static_cast<uint32_t>(values_.size());
  groups_.resize(first + names.size());
  constexpr size_t kGroupsForThreads = size_t{1} << 12;
  // More parts than threads: a thread whose first allocations fault in fresh
  // pages takes fewer.
  const size_t parts = names.size() >= kGroupsForThreads ? 16 : 1;
  ForEachPart(parts, threads, [&](size_t part) {
    // Neighbouring parts share a bound, so no name is skipped or taken twice: of 5000 names in 16
    // parts, part 0 takes 0 to 311 and part 1 takes 312 to 624.
    for (size_t i = names.size() * part / parts; i < names.size() * (part + 1) / parts; ++i) {
      auto group = std::make_unique<OBJGroup>(*this, names[i]);
      group->valueBegin_ = group->valueEnd_ = valueAt;
      groups_[first + i] = std::move(group);
    }
  });
}

int OBJFile::IndexOfGroup(const OBJGroup* group) const {
  if (group == nullptr) return -1;
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].get() == group) return static_cast<int>(i);
  }
  return -1;
}

// Tests start itself first and then goes once round the groups, so overlapping groups are settled
// in favour of start. A null or unknown start begins at group 0.
OBJGroup* OBJFile::GroupAt(const OBJGroup* start, double u, double v) const {
  const size_t n = groups_.size();
  if (n == 0) return nullptr;
  int first = IndexOfGroup(start);
  size_t i = first < 0 ? 0 : static_cast<size_t>(first);
  for (size_t tested = 0; tested < n; ++tested) {
    OBJGroup& g = *groups_[i];
    if (g.Visible && g.Contains(u, v)) return &g;
    i = (i + 1 == n) ? 0 : i + 1;
  }
  return nullptr;
}

// Begins after the given group and reaches that group last, so it is returned when no other is
// visible. For null, i is -1 and the first step tests group 0.
OBJGroup* OBJFile::NextVisibleGroup(const OBJGroup* group) const {
  const size_t n = groups_.size();
  int i = IndexOfGroup(group);
  for (size_t step = 0; step < n; ++step) {
    i = (static_cast<size_t>(i + 1) >= n) ? 0 : i + 1;
    if (groups_[static_cast<size_t>(i)]->Visible) return groups_[static_cast<size_t>(i)].get();
  }
  return nullptr;
}

size_t OBJFile::LineEnd(size_t begin) const {
  const char* b = bytes_.data();
  size_t end = begin;
  while (end < size_ && b[end] != '\n' && b[end] != '\r') ++end;
  return end;
}

std::string_view OBJFile::Bytes(const LineRecord& r) const {
  const size_t begin = r.begin();
  return {bytes_.data() + begin, LineEnd(begin) - begin};
}

std::string_view OBJFile::TexCoordText(size_t i) const { return Bytes(texCoords_[i]); }

std::string_view OBJFile::VertexText(size_t i) const {
  BuildVertices();
  return Bytes(vertices_[i]);
}

OBJLine OBJFile::Vertex(size_t i) const {
  BuildVertices();
  return {LineAt(vertices_[i].begin())};
}

OBJLine OBJFile::TexCoord(size_t i) const { return {LineAt(texCoords_[i].begin())}; }

// Stores one entry more than there are lines, the last being size_, so that line i ends at entry i
// + 1. For "a\r\nb" the entries are 0, 3 and 4.
void OBJFile::BuildLineStarts() const {
  if (!lineStarts_.empty() || lineCount_ == 0) return;
  // One scan records where every line starts; only random access needs it.
  lineStarts_.reserve(lineCount_ + 1);
  const char* b = bytes_.data();
  size_t pos = 0;
  while (pos < size_) {
    lineStarts_.push_back(pos);
    while (pos < size_ && b[pos] != '\n' && b[pos] != '\r') ++pos;
    // Steps over the CR of a CR LF pair, so that the two count as one line break.
    if (pos < size_ && b[pos] == '\r' && pos + 1 < size_ && b[pos + 1] == '\n') ++pos;
    if (pos < size_) ++pos;
  }
  lineStarts_.push_back(size_);
}

int32_t OBJFile::LineAt(uint64_t byte) const {
  BuildLineStarts();
  auto at = std::lower_bound(lineStarts_.begin(), lineStarts_.end(), byte);
  return static_cast<int32_t>(at - lineStarts_.begin());
}

std::string OBJFile::LineText(size_t i) const {
  BuildLineStarts();
  const uint64_t start = lineStarts_[i];
  // Serves twice: as the `vt` record that may start on this line, and as the number of `vt` lines
  // before it, which RenumberFace needs to resolve relative indices.
  const size_t vtBefore = FirstVtFrom(start);
  if (vtBefore != texCoords_.size() && texCoords_[vtBefore].begin() == start) {
    if (!stored_.empty() && stored_[vtBefore].state != StoredVt::AsRead) return StoredVtText(vtBefore);
    return std::string(Bytes(texCoords_[vtBefore]));
  }
  size_t begin = lineStarts_[i];
  size_t end = lineStarts_[i + 1];
  const char* b = bytes_.data();
  // LF goes before CR, so a CR LF pair is removed whole and a lone CR or LF also goes.
  if (end > begin && b[end - 1] == '\n') --end;
  if (end > begin && b[end - 1] == '\r') --end;
  if (!newVt_.empty() && (facecorners::IsFaceLine(b + begin, end - begin) ||
                          facecorners::IsLineElement(b + begin, end - begin))) {
    // A line the last store renumbered for its new `vt` lines.
    const uint32_t* corners = nullptr;
    // Stays 0 for a line element, whose indices RenumberFace then follows to the original `vt`
    // lines only.
    size_t cornerCount = 0;
    // The face whose line starts there, if any.
    const size_t face = FirstFaceFrom(begin);
    if (face != FaceCount() && FaceBegin(face) == begin) {
      corners = cornerValue_.data() + faces_[face].uvBegin;
      cornerCount = faces_[face + 1].uvBegin - faces_[face].uvBegin;
    }
    std::string renumbered;
    // False means that no index changed, and the bytes are returned as they were read.
    if (RenumberFace(begin, end, vtBefore, corners, cornerCount, renumbered)) return renumbered;
  }
  return std::string(b + begin, end - begin);
}

std::string DescribeProblem(const LoadProblem& p) {
  const char* what = "";
  switch (p.Kind) {
    case ProblemKind::UnresolvedVertex:
      what = "a corner names a vertex that does not exist";
      break;
    case ProblemKind::PartialTexture:
      what = "only some corners of the face have texture coordinates";
      break;
    case ProblemKind::MissingVertex:
      what = "not every corner of the face has a vertex";
      break;
    case ProblemKind::UnresolvedTexture:
      what = "texture index does not resolve";
      break;
    case ProblemKind::TexCoordOutOfRange:
      what = "texture coordinate is out of the double range";
      break;
  }
  return "line " + std::to_string(static_cast<long long>(p.LineIndex) + 1) + ": " + what;
}
