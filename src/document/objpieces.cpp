// Cutting the faces read into pieces, and giving each piece its copies of
// the texture values its corners name.
#include "document/objreader.h"

#include "document/facecorners.h"
#include "document/faceruns.h"
#include "document/parallel.h"
#include "document/splitnumbers.h"
#include "document/vtnumbers.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <unordered_map>

namespace {

// The line numbers of the lines starting at the given offsets (ascending):
// the line ends before each, a CR LF pair counting once.
std::vector<int32_t> LinesAt(const char* b, const std::vector<uint64_t>& offsets) {
  std::vector<int32_t> lines;
  int32_t line = 0;
  uint64_t pos = 0;
  for (const uint64_t offset : offsets) {
    for (; pos < offset; ++pos) {
      if (b[pos] == '\r' || (b[pos] == '\n' && (pos == 0 || b[pos - 1] != '\r'))) ++line;
    }
    lines.push_back(line);
  }
  return lines;
}

// Entries of a table of 32-bit numbers from which its block takes large
// pages (blocks of 4 MiB and more).
constexpr size_t kLargeRoom = (size_t{4} << 20) / sizeof(uint32_t);

// Parts of the faces for work on `threads` threads: one on one thread, else
// up to perThread for each, none of fewer faces than pay for a thread.
size_t PartsFor(uint32_t faces, unsigned threads, size_t perThread) {
  constexpr uint32_t kFacesPerPart = 1u << 12;
  if (threads < 2) return 1;
  return std::max<size_t>(1, std::min<size_t>(threads * perThread, faces / kFacesPerPart));
}

// Calls run(c, begin, end) for each run [begin, end) of the faces [from, to)
// that context c holds, in file order.
template <class Run>
void ForEachContextRun(const std::vector<ObjReader::Context>& contexts, uint32_t from, uint32_t to, Run run) {
  const auto after = std::upper_bound(contexts.begin(), contexts.end(), from,
                                      [](uint32_t f, const ObjReader::Context& x) { return f < x.firstFace; });
  size_t c = static_cast<size_t>(after - contexts.begin()) - 1;
  for (uint32_t f = from; f < to; ++c) {
    const uint32_t end = c + 1 < contexts.size() ? std::min(to, contexts[c + 1].firstFace) : to;
    run(c, f, end);
    f = end;
  }
}

}  // namespace

// A file with `g` lines is read by groups; one without, by objects when it
// has two or more `o` lines, else by islands, so that every textured file
// has pieces. A file without texture corners keeps the groups it always had.
PieceMode ObjReader::ChooseMode() const {
  if (mode_ != PieceMode::Auto) return mode_;
  if (!groups_.names.empty() || doc_.cornerValue_.empty()) return PieceMode::Groups;
  return objectLines_ >= 2 ? PieceMode::Objects : PieceMode::Islands;
}

FlatArray<uint32_t> ObjReader::PiecesByContext(bool byObject) {
  const uint32_t faces = static_cast<uint32_t>(doc_.faces_.size() - 1);
  FlatArray<uint32_t> pieceOf;
  pieceOf.resize_uninitialized(faces, true);
  // In parts of faces, each starting in the context that holds its first face.
  const size_t parts = PartsFor(faces, threads_, 4);
  ForEachPart(parts, threads_, [&](size_t part) {
    const uint32_t from = static_cast<uint32_t>(faces * part / parts);
    const uint32_t to = static_cast<uint32_t>(faces * (part + 1) / parts);
    ForEachContextRun(contexts_, from, to, [&](size_t c, uint32_t begin, uint32_t end) {
      const uint32_t piece = byObject ? contexts_[c].object : contexts_[c].group;
      std::fill(pieceOf.begin() + begin, pieceOf.begin() + end, piece);
    });
  });
  pieceNames_ = std::move(byObject ? objects_.names : groups_.names);
  return pieceOf;
}

namespace {

// The root of x's island while other threads link roots: a root is linked
// only by compare-and-swap, under a smaller root; halving the path only
// ever points a face to an earlier face of its island.
uint32_t FindShared(uint32_t* parent, uint32_t x) {
  for (;;) {
    const uint32_t up = std::atomic_ref<uint32_t>(parent[x]).load(std::memory_order_acquire);
    if (up == x) return x;
    const uint32_t upper = std::atomic_ref<uint32_t>(parent[up]).load(std::memory_order_acquire);
    if (upper != up) std::atomic_ref<uint32_t>(parent[x]).store(upper, std::memory_order_relaxed);
    x = upper;
  }
}

void UniteShared(uint32_t* parent, uint32_t a, uint32_t b) {
  for (;;) {
    a = FindShared(parent, a);
    b = FindShared(parent, b);
    if (a == b) return;
    if (a < b) std::swap(a, b);
    uint32_t expected = a;
    if (std::atomic_ref<uint32_t>(parent[a]).compare_exchange_strong(expected, b, std::memory_order_acq_rel)) return;
  }
}

}  // namespace

// One thread: the containers one after the other, each `vt` line stamped
// with the container that last named it and a face of it that did.
void ObjReader::JoinIslandsInOrder(FlatArray<uint32_t>& parent, const std::vector<uint32_t>& containerOf,
                                   uint32_t containers) {
  const OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(parent.size());
  for (uint32_t f = 0; f < faces; ++f) parent[f] = f;
  auto find = [&](uint32_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  auto contextEnd = [&](size_t c) { return c + 1 < contexts_.size() ? contexts_[c + 1].firstFace : faces; };
  // The contexts of each container side by side: byContainer[first[k] ..
  // first[k + 1]) are container k's, in file order.
  std::vector<uint32_t> first(containers + 1, 0);
  for (size_t c = 0; c < contexts_.size(); ++c) ++first[containerOf[c] + 1];
  for (uint32_t k = 0; k < containers; ++k) first[k + 1] += first[k];
  std::vector<uint32_t> byContainer(contexts_.size());
  {
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (size_t c = 0; c < contexts_.size(); ++c) byContainer[next[containerOf[c]]++] = static_cast<uint32_t>(c);
  }
  struct Seen {
    uint32_t container;
    uint32_t face;
  };
  std::vector<Seen> seen(d.texCoords_.size(), Seen{kNone, 0});
  const uint32_t* corner = d.cornerValue_.data();
  for (uint32_t container = 0; container < containers; ++container) {
    for (uint32_t j = first[container]; j < first[container + 1]; ++j) {
      const uint32_t c = byContainer[j];
      for (uint32_t f = contexts_[c].firstFace; f < contextEnd(c); ++f) {
        // No face named f before its turn, so f is a root here.
        uint32_t root = f;
        for (uint32_t i = d.faces_[f].uvBegin; i < d.faces_[f + 1].uvBegin; ++i) {
          Seen& s = seen[corner[i]];
          if (s.container != container) {
            s = {container, f};
            continue;
          }
          const uint32_t other = find(s.face);
          if (other < root) {
            parent[root] = other;
            root = other;
          } else if (root < other) {
            parent[other] = root;
          }
        }
      }
    }
  }
}

// Several threads, parts of the faces each: every corner's face is joined
// with the face that claimed its `vt` line, the first to reach it on any
// thread. Where that face is in another container (a seam between two
// groups), the corner is set aside, and the corners of one container and
// line are joined afterwards. Which face claims a line changes no island.
void ObjReader::JoinIslandsInParts(FlatArray<uint32_t>& parent, const std::vector<uint32_t>& containerOf,
                                   size_t parts, FlatArray<uint32_t>& containerOfFace) {
  const OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(parent.size());
  const uint32_t* corner = d.cornerValue_.data();
  FlatArray<uint32_t> claimedBy;  // per `vt` line
  claimedBy.resize_uninitialized(d.texCoords_.size());
  containerOfFace.resize_uninitialized(faces);
  auto facesOf = [&](size_t part) {
    return std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(faces * part / parts),
                                         static_cast<uint32_t>(faces * (part + 1) / parts));
  };
  ForEachPart(parts, threads_, [&](size_t part) {
    const size_t n = claimedBy.size();
    std::fill(claimedBy.begin() + n * part / parts, claimedBy.begin() + n * (part + 1) / parts, kNone);
    const auto [from, to] = facesOf(part);
    ForEachContextRun(contexts_, from, to, [&](size_t c, uint32_t begin, uint32_t end) {
      std::fill(containerOfFace.begin() + begin, containerOfFace.begin() + end, containerOf[c]);
      std::iota(parent.begin() + begin, parent.begin() + end, begin);
    });
  });
  // Corners at a seam: (container, `vt` line, face), per part in file order.
  struct SeamCorner {
    uint32_t container;
    uint32_t texCoord;
    uint32_t face;
  };
  std::vector<std::vector<SeamCorner>> seams(parts);
  ForEachPart(parts, threads_, [&](size_t part) {
    const auto [from, to] = facesOf(part);
    for (uint32_t f = from; f < to; ++f) {
      for (uint32_t i = d.faces_[f].uvBegin; i < d.faces_[f + 1].uvBegin; ++i) {
        uint32_t first = kNone;
        if (std::atomic_ref<uint32_t>(claimedBy[corner[i]]).compare_exchange_strong(first, f, std::memory_order_relaxed) ||
            first == f) {
          continue;
        }
        if (containerOfFace[first] == containerOfFace[f]) {
          UniteShared(parent.data(), f, first);
        } else {
          seams[part].push_back({containerOfFace[f], corner[i], f});
        }
      }
    }
  });
  std::unordered_map<uint64_t, uint32_t> firstInContainer;  // container and `vt` line -> face
  for (const auto& part : seams) {
    for (const SeamCorner& s : part) {
      const auto [at, added] = firstInContainer.try_emplace((uint64_t{s.container} << 32) | s.texCoord, s.face);
      if (!added) UniteShared(parent.data(), s.face, at->second);
    }
  }
}

// Islands: within one container (the group, else the object, else the whole
// file; faces before the first naming line form one more), the faces joined
// through shared `vt` lines. A union-find over faces in which a root is only
// ever linked under a smaller root, so every face points to an earlier face
// of its island and an island's root is its first face: the islands come
// out in file order.
FlatArray<uint32_t> ObjReader::PiecesByIsland() {
  OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(d.faces_.size() - 1);
  const NameTable* named = !groups_.names.empty() ? &groups_ : !objects_.names.empty() ? &objects_ : nullptr;
  const bool byGroup = named == &groups_;
  const uint32_t outside = named != nullptr ? static_cast<uint32_t>(named->names.size()) : 0;
  auto containerOf = [&](const Context& c) {
    const uint32_t n = named == nullptr ? kNone : byGroup ? c.group : c.object;
    return n == kNone ? outside : n;
  };
  auto contextEnd = [&](size_t c) { return c + 1 < contexts_.size() ? contexts_[c + 1].firstFace : faces; };

  std::vector<uint32_t> containerOfContext(contexts_.size());
  for (size_t c = 0; c < contexts_.size(); ++c) containerOfContext[c] = containerOf(contexts_[c]);
  FlatArray<uint32_t> parent;
  parent.resize_uninitialized(faces);

  // Names: the container's name, a blank and a count of that name's islands.
  // They cannot meet a `g` or `o` name, which is one word, nor each other:
  // container names differ regardless of case, but for the faces outside
  // any, whose "island" goes on counting with a container named so.
  static const std::string kOutsideName = "island";
  std::vector<uint32_t> counted(outside + 1, 0);  // islands so far
  uint32_t outsideCount = outside;
  if (named != nullptr) {
    const uint32_t same = named->Position(kOutsideName);
    if (same != kNone) outsideCount = same;
  }
  pieceNames_.clear();
  auto addIsland = [&](uint32_t container) {
    const std::string& base = container == outside ? kOutsideName : named->names[container];
    std::string name = base;
    name += ' ';
    name += std::to_string(++counted[container == outside ? outsideCount : container]);
    pieceNames_.push_back(std::move(name));
    return static_cast<uint32_t>(pieceNames_.size() - 1);
  };
  auto textured = [&](uint32_t f) { return d.faces_[f].uvBegin != d.faces_[f + 1].uvBegin; };

  const size_t parts = PartsFor(faces, threads_, 4);
  if (parts > 1) {
    FlatArray<uint32_t> containerOfFace;
    JoinIslandsInParts(parent, containerOfContext, parts, containerOfFace);
    // Every face's root, and each part's roots in file order; then the roots
    // in file order are the pieces, each root's entry of parent its number.
    FlatArray<uint32_t> pieceOf;
    pieceOf.resize_uninitialized(faces);
    std::vector<std::vector<uint32_t>> roots(parts);
    ForEachPart(parts, threads_, [&](size_t part) {
      for (uint32_t f = static_cast<uint32_t>(faces * part / parts); f < faces * (part + 1) / parts; ++f) {
        pieceOf[f] = textured(f) ? FindShared(parent.data(), f) : kNone;
        if (pieceOf[f] == f) roots[part].push_back(f);
      }
    });
    for (const std::vector<uint32_t>& part : roots) {
      for (const uint32_t root : part) parent[root] = addIsland(containerOfFace[root]);
    }
    ForEachPart(parts, threads_, [&](size_t part) {
      for (uint32_t f = static_cast<uint32_t>(faces * part / parts); f < faces * (part + 1) / parts; ++f) {
        if (pieceOf[f] != kNone) pieceOf[f] = parent[pieceOf[f]];
      }
    });
    return pieceOf;
  }

  JoinIslandsInOrder(parent, containerOfContext, outside + 1);
  // In file order every face points to an earlier face of its island, whose
  // entry by then holds the island's piece: the parents become the pieces
  // in place.
  FlatArray<uint32_t>& pieceOf = parent;
  for (size_t c = 0; c < contexts_.size(); ++c) {
    for (uint32_t f = contexts_[c].firstFace; f < contextEnd(c); ++f) {
      if (!textured(f)) {
        pieceOf[f] = kNone;
      } else if (parent[f] != f) {
        pieceOf[f] = pieceOf[parent[f]];
      } else {
        pieceOf[f] = addIsland(containerOfContext[c]);
      }
    }
  }
  return parent;
}

// Faces of no piece are not part of the document: they, their corners and
// their problems go. Nothing to do in the common case.
void ObjReader::DropFacesOutsidePieces(FlatArray<uint32_t>& pieceOf) {
  OBJFile& d = doc_;
  // Mostly there is none: looked for in parts on every thread.
  const size_t parts = PartsFor(static_cast<uint32_t>(pieceOf.size()), threads_, 2);
  std::atomic<bool> outside{false};
  ForEachPart(parts, threads_, [&](size_t part) {
    const uint32_t* from = pieceOf.begin() + pieceOf.size() * part / parts;
    const uint32_t* to = pieceOf.begin() + pieceOf.size() * (part + 1) / parts;
    if (std::find(from, to, kNone) != to) outside.store(true, std::memory_order_relaxed);
  });
  if (!outside.load()) return;
  std::vector<LoadProblem> kept;
  size_t at = 0;
  for (size_t p = 0; p < problems_.size(); ++p) {
    while (at < faceProblems_.size() && faceProblems_[at].end <= p) ++at;
    const bool ofFace = at < faceProblems_.size() && faceProblems_[at].first <= p;
    if (!ofFace || pieceOf[faceProblems_[at].face] != kNone) kept.push_back(problems_[p]);
  }
  problems_ = std::move(kept);
  const uint32_t faces = static_cast<uint32_t>(pieceOf.size());
  uint32_t to = 0;
  uint32_t corners = 0;
  HighSteps keptSteps;
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t from = d.faces_[f].uvBegin;
    const uint32_t end = d.faces_[f + 1].uvBegin;
    if (pieceOf[f] == kNone) continue;
    d.faces_[to] = {keptSteps.Note(to, d.FaceBegin(f)), corners};
    for (uint32_t i = from; i < end; ++i) d.cornerValue_[corners++] = d.cornerValue_[i];
    pieceOf[to++] = pieceOf[f];
  }
  d.faces_[to] = {0, corners};
  d.faceHighSteps_.swap(keptSteps);
  d.faces_.resize_uninitialized(to + 1);
  d.cornerValue_.resize_uninitialized(corners);
  pieceOf.resize_uninitialized(to);
}

// The pieces become the document's groups, each with its faces in file order
// and one value per `vt` line its corners name, the values of a group side by
// side.
void ObjReader::MakeGroups(FlatArray<uint32_t>&& pieceOf) {
  OBJFile& d = doc_;
  d.AddGroups(pieceNames_, threads_);
  const size_t pieces = pieceNames_.size();
  const uint32_t faces = static_cast<uint32_t>(pieceOf.size());
  // The faces of each piece in file order, by counting: per part of the
  // faces how many each piece has, so that every part knows where its faces
  // go. With more pieces than that pays for, one part.
  size_t parts = PartsFor(faces, threads_, 2);
  if (parts * pieces > faces / 4) parts = 1;
  std::vector<uint32_t> at(parts * pieces, 0);  // part-major
  // The faces of a piece mostly come in runs (the lines under one `g`
  // line): counted and placed a run at a time.
  auto eachRun = [&](size_t part, auto&& run) {
    const uint32_t end = static_cast<uint32_t>(faces * (part + 1) / parts);
    for (uint32_t f = static_cast<uint32_t>(faces * part / parts); f < end;) {
      const uint32_t piece = pieceOf[f];
      uint32_t runEnd = f + 1;
      while (runEnd < end && pieceOf[runEnd] == piece) ++runEnd;
      run(piece, f, runEnd);
      f = runEnd;
    }
  };
  ForEachPart(parts, threads_, [&](size_t part) {
    uint32_t* count = at.data() + part * pieces;
    eachRun(part, [&](uint32_t piece, uint32_t from, uint32_t to) { count[piece] += to - from; });
  });
  std::vector<uint32_t> total(pieces, 0);
  for (size_t part = 0; part < parts; ++part) {
    uint32_t* count = at.data() + part * pieces;
    for (size_t g = 0; g < pieces; ++g) {
      const uint32_t n = count[g];
      count[g] = total[g];
      total[g] += n;
    }
  }
  PlaceFaceLists(total);
  ForEachPart(parts, threads_, [&](size_t part) {
    uint32_t* next = at.data() + part * pieces;
    eachRun(part, [&](uint32_t piece, uint32_t from, uint32_t to) {
      std::iota(d.groups_[piece]->faces_.begin() + next[piece], d.groups_[piece]->faces_.begin() + next[piece] + (to - from), from);
      next[piece] += to - from;
    });
  });
  std::vector<uint32_t>().swap(at);
  AssignValues(std::move(pieceOf));
}

// Pieces by group or by object where every face is in one: each piece's
// faces are the runs of the contexts that name it, placed a context at a
// time without a piece number for every face. False, with nothing done,
// where some faces come before the first naming line of that kind.
bool ObjReader::MakeGroupsByContext(bool byObject) {
  OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(d.faces_.size() - 1);
  auto pieceOf = [&](const Context& c) { return byObject ? c.object : c.group; };
  auto contextEnd = [&](size_t c) { return c + 1 < contexts_.size() ? contexts_[c + 1].firstFace : faces; };
  for (size_t c = 0; c < contexts_.size(); ++c) {
    if (pieceOf(contexts_[c]) == kNone && contexts_[c].firstFace < contextEnd(c)) return false;
  }
  pieceNames_ = std::move(byObject ? objects_.names : groups_.names);
  d.AddGroups(pieceNames_, threads_);
  std::vector<uint32_t> total(pieceNames_.size(), 0);
  // Per context where its faces start in its piece's list.
  std::vector<uint32_t> place(contexts_.size(), 0);
  for (size_t c = 0; c < contexts_.size(); ++c) {
    const uint32_t piece = pieceOf(contexts_[c]);
    if (piece == kNone) continue;
    place[c] = total[piece];
    total[piece] += contextEnd(c) - contexts_[c].firstFace;
  }
  PlaceFaceLists(total);
  // Many parts: the lists' fresh pages cost some parts more than others.
  const size_t parts = PartsFor(faces, threads_, 8);
  ForEachPart(parts, threads_, [&](size_t part) {
    const uint32_t from = static_cast<uint32_t>(faces * part / parts);
    const uint32_t to = static_cast<uint32_t>(faces * (part + 1) / parts);
    ForEachContextRun(contexts_, from, to, [&](size_t c, uint32_t begin, uint32_t end) {
      uint32_t* list = d.groups_[pieceOf(contexts_[c])]->faces_.begin() + place[c] + (begin - contexts_[c].firstFace);
      std::iota(list, list + (end - begin), begin);
    });
  });
  AssignValues(FlatArray<uint32_t>());
  return true;
}

// Each group's list of faces, total[g] long, in the one block of them,
// side by side and faulted in at once.
void ObjReader::PlaceFaceLists(const std::vector<uint32_t>& total) {
  OBJFile& d = doc_;
  size_t faces = 0;
  for (const uint32_t n : total) faces += n;
  TableRoom(d.groupFaces_, faces, AddressSpaceUnlimited());
  size_t listBegin = 0;
  for (size_t g = 0; g < total.size(); ++g) {
    d.groups_[g]->faces_ = {d.groupFaces_.data() + listBegin, total[g]};
    listBegin += total[g];
  }
}

// Gives table n entries to fill whole. Where it has no room for them and
// the address space allows, the room is reserved in large pages (blocks of
// 4 MiB and more get them), taken as written, rather than in small pages
// faulted one by one.
void ObjReader::TableRoom(FlatArray<uint32_t>& table, size_t n, bool roomy) {
  if (table.capacity() < n && roomy) table.reserve_unbacked(std::max(n, kLargeRoom));
  table.resize_uninitialized(n, true);
}

uint32_t* ObjReader::NoneTable(uint32_t* room, FlatArray<uint32_t>& own, size_t n, bool roomy) {
  if (room == nullptr) {
    TableRoom(own, n, roomy);
    room = own.data();
  }
  std::fill(room, room + n, kNone);
  return room;
}

// Room for n table entries past the `vt` numbers the one pass packed, where
// the values will grow when they are unpacked; made where the address space
// allows (its pages are taken as written), else null. Pages touched there
// are touched again by the values, or go when the load gives back the
// values' unused room.
uint32_t* ObjReader::ValuesRoom(size_t n) {
  if (!packedVt_) return nullptr;
  const size_t slots = (n * sizeof(uint32_t) + sizeof(OBJVertex) - 1) / sizeof(OBJVertex);
  if (packedNumbers_.capacity() - packedNumbers_.size() < slots) {
    if (!AddressSpaceUnlimited()) return nullptr;
    try {
      packedNumbers_.reserve(packedNumbers_.size() + slots);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return reinterpret_cast<uint32_t*>(packedNumbers_.data() + packedNumbers_.size());
}

// The values of the groups, whose faces are placed; scratch is memory that
// is done with.
void ObjReader::AssignValues(FlatArray<uint32_t>&& scratch) {
  OBJFile& d = doc_;
  const uint32_t faces = static_cast<uint32_t>(d.faces_.size() - 1);
  if (threads_ >= kValuesOnThreadsFrom && d.groups_.size() > 1) {
    AssignValuesOnThreads(std::move(scratch));
    ReadValues();
    return;
  }
  if (d.groups_.size() > 1 && PartsFor(faces, threads_, 1) > 1) {
    AssignValuesInRuns(std::move(scratch));
    ReadValues();
    return;
  }
  // Per `vt` line its newest value, or kNone; in the room the values will
  // take, else in the faces' memory where there is some, which is done with
  // and mostly large enough, to keep the peak of a load down.
  const size_t vtCount = d.texCoords_.size();
  FlatArray<uint32_t> vtLastValue = std::move(scratch);
  uint32_t* last = NoneTable(ValuesRoom(vtCount), vtLastValue, vtCount, AddressSpaceUnlimited());
  AssignValuesInOrder(0, d.groups_.size(), last, d.valueTexCoord_);
  // Gone before the values take their memory.
  vtLastValue.clear();
  ReadValues();
}

// The values of the groups [from, to), numbered from 0 on: each group gets
// one per `vt` line its corners name, in the order they first name them.
// lastValue holds kNone for every `vt` line; made gets each value's line.
void ObjReader::AssignValuesInOrder(size_t from, size_t to, uint32_t* lastValue, FlatArray<uint32_t>& made) {
  OBJFile& d = doc_;
  uint32_t values = 0;
  uint32_t* corner = d.cornerValue_.data();
  for (size_t g = from; g < to; ++g) {
    OBJGroup& group = *d.groups_[g];
    const uint32_t first = values;
    group.valueBegin_ = first;
    uint32_t corners = 0;
    const uint32_t* face = group.faces_.begin();
    const uint32_t* facesEnd = group.faces_.end();
    while (face != facesEnd) {
      // A run of faces that follow each other in the file has its corners
      // side by side.
      const uint32_t* runEnd = faceruns::RunEnd(face, facesEnd);
      const uint32_t end = d.faces_[runEnd[-1] + 1].uvBegin;
      corners += end - d.faces_[*face].uvBegin;
      for (uint32_t i = d.faces_[*face].uvBegin; i < end; ++i) {
        const uint32_t k = corner[i];
        // A value made since this group began is the group's own.
        if (lastValue[k] != kNone && lastValue[k] >= first) {
          corner[i] = lastValue[k];
          continue;
        }
        made.push_back(k);
        lastValue[k] = values;
        corner[i] = values++;
      }
      face = runEnd;
    }
    group.valueEnd_ = values;
    group.corners_ = corners;
  }
}

// Runs of about as many faces each: firstGroup[r] is run r's first group,
// and the last entry the number of groups.
std::vector<size_t> ObjReader::RunsOfGroups(size_t runs) const {
  const OBJFile& d = doc_;
  const size_t groups = d.groups_.size();
  std::vector<size_t> firstGroup = {0};
  size_t faces = 0;
  for (const auto& g : d.groups_) faces += g->faces_.size();
  size_t sum = 0;
  for (size_t g = 0; g < groups && firstGroup.size() < runs; ++g) {
    sum += d.groups_[g]->faces_.size();
    if (sum * runs >= faces * firstGroup.size()) firstGroup.push_back(g + 1);
  }
  firstGroup.push_back(groups);
  return firstGroup;
}

// A few threads: the groups in runs, one a thread, each run in order as one
// thread would, numbered from 0 and with a table by `vt` line of its own
// (a value is only ever shared within its group). Then every run's values
// move up behind those of the runs before it.
void ObjReader::AssignValuesInRuns(FlatArray<uint32_t>&& scratch) {
  OBJFile& d = doc_;
  const size_t vtCount = d.texCoords_.size();
  const std::vector<size_t> firstGroup = RunsOfGroups(std::min<size_t>(threads_, d.groups_.size()));
  const size_t runs = firstGroup.size() - 1;
  std::vector<FlatArray<uint32_t>> lastValue(runs);
  std::vector<FlatArray<uint32_t>> made(runs);
  lastValue[0] = std::move(scratch);
  // No more values than corners: room enough, its pages taken as written.
  d.valueTexCoord_.reserve_unbacked(d.cornerValue_.size());
  // A later run's table and values in room of large pages (blocks of 4 MiB
  // and more get them), taken as written, rather than in small pages that
  // fault one by one; no more values than corners.
  const bool roomy = AddressSpaceUnlimited();
  // The first run's table in the room the values will take, where there
  // is one: its pages are then taken once. (The later runs' tables there
  // too would stay until the values take that room, beside the later runs'
  // values and their places: a higher peak.)
  uint32_t* firstTable = ValuesRoom(vtCount);
  ForEachPart(runs, threads_, [&](size_t r) {
    if (r > 0 && roomy) made[r].reserve_unbacked(std::max(d.cornerValue_.size(), kLargeRoom));
    uint32_t* last = NoneTable(r == 0 ? firstTable : nullptr, lastValue[r], vtCount, roomy);
    AssignValuesInOrder(firstGroup[r], firstGroup[r + 1], last, r == 0 ? d.valueTexCoord_ : made[r]);
    lastValue[r].clear();
  });
  std::vector<uint32_t> offset(runs, 0);
  size_t values = d.valueTexCoord_.size();
  for (size_t r = 1; r < runs; ++r) {
    offset[r] = static_cast<uint32_t>(values);
    values += made[r].size();
  }
  d.valueTexCoord_.resize_uninitialized(values);
  // In parts of each later run's groups, several a thread, so that the
  // threads end together.
  struct Part {
    size_t run;
    size_t from;
    size_t to;
  };
  std::vector<Part> parts;
  for (size_t r = 1; r < runs; ++r) {
    const size_t groups = firstGroup[r + 1] - firstGroup[r];
    const size_t pieces = std::min<size_t>(groups, size_t{threads_} * 8);
    for (size_t k = 0; k < pieces; ++k) {
      parts.push_back({r, firstGroup[r] + groups * k / pieces, firstGroup[r] + groups * (k + 1) / pieces});
    }
  }
  ForEachPart(parts.size(), threads_, [&](size_t k) {
    const Part& p = parts[k];
    const uint32_t shift = offset[p.run];
    const uint32_t from = d.groups_[p.from]->valueBegin_;
    const uint32_t to = d.groups_[p.to - 1]->valueEnd_;
    std::memcpy(d.valueTexCoord_.data() + shift + from, made[p.run].data() + from, (to - from) * sizeof(uint32_t));
    for (size_t g = p.from; g < p.to; ++g) {
      OBJGroup& group = *d.groups_[g];
      group.valueBegin_ += shift;
      group.valueEnd_ += shift;
      // A run of faces that follow each other has its corners side by side.
      const uint32_t* face = group.faces_.begin();
      const uint32_t* facesEnd = group.faces_.end();
      while (face != facesEnd) {
        const uint32_t* runEnd = faceruns::RunEnd(face, facesEnd);
        uint32_t* corner = d.cornerValue_.data();
        for (uint32_t i = d.faces_[*face].uvBegin, end = d.faces_[runEnd[-1] + 1].uvBegin; i < end; ++i) corner[i] += shift;
        face = runEnd;
      }
    }
  });
  d.valueTexCoord_.shrink_to_fit();
}

// The values the pass over the groups in order makes, group by group on
// several threads. A `vt` line that one group alone names has its place
// among the group's values in a table by line; one that several groups
// name (a seam) in a small table of the group's own. First every line's
// owner, then each group's count of values, then their places.
void ObjReader::AssignValuesOnThreads(FlatArray<uint32_t>&& scratch) {
  OBJFile& d = doc_;
  constexpr uint32_t kShared = kInherited;  // named by more than one group
  const size_t vtCount = d.texCoords_.size();
  FlatArray<uint32_t> owner = std::move(scratch);
  TableRoom(owner, vtCount, AddressSpaceUnlimited());
  FlatArray<uint32_t> place;
  place.resize_uninitialized(vtCount, true);
  constexpr size_t kLinesPerPart = size_t{1} << 16;
  ForEachPart((vtCount + kLinesPerPart - 1) / kLinesPerPart, threads_, [&](size_t part) {
    const size_t end = std::min(vtCount, (part + 1) * kLinesPerPart);
    std::fill(owner.begin() + part * kLinesPerPart, owner.begin() + end, kNone);
    std::fill(place.begin() + part * kLinesPerPart, place.begin() + end, kNone);
  });

  const size_t groups = d.groups_.size();
  const std::vector<size_t> firstGroup = RunsOfGroups(std::min(groups, size_t{threads_} * 8));
  const size_t runs = firstGroup.size() - 1;
  auto eachCorner = [&](size_t g, auto&& corner) {
    for (const uint32_t f : d.groups_[g]->faces_) {
      for (uint32_t i = d.faces_[f].uvBegin; i < d.faces_[f + 1].uvBegin; ++i) corner(i, d.cornerValue_[i]);
    }
  };

  ForEachPart(runs, threads_, [&](size_t run) {
    for (size_t g = firstGroup[run]; g < firstGroup[run + 1]; ++g) {
      const uint32_t self = static_cast<uint32_t>(g);
      eachCorner(g, [&](uint32_t, uint32_t k) {
        std::atomic_ref<uint32_t> o(owner[k]);
        uint32_t seen = o.load(std::memory_order_relaxed);
        if (seen == self || seen == kShared) return;
        if (seen == kNone && o.compare_exchange_strong(seen, self, std::memory_order_relaxed)) return;
        o.store(kShared, std::memory_order_relaxed);
      });
    }
  });

  // A group's values: its lines in the order its corners first name them.
  std::vector<uint32_t> count(groups, 0);
  auto placeOf = [&](uint32_t self, uint32_t k, std::unordered_map<uint32_t, uint32_t>& sharedPlace, uint32_t& n) {
    if (owner[k] == self) {
      if (place[k] == kNone) place[k] = n++;
      return place[k];
    }
    const auto [at, added] = sharedPlace.try_emplace(k, n);
    if (added) ++n;
    return at->second;
  };
  ForEachPart(runs, threads_, [&](size_t run) {
    std::unordered_map<uint32_t, uint32_t> sharedPlace;
    for (size_t g = firstGroup[run]; g < firstGroup[run + 1]; ++g) {
      sharedPlace.clear();
      uint32_t n = 0;
      uint32_t corners = 0;
      eachCorner(g, [&](uint32_t, uint32_t k) {
        placeOf(static_cast<uint32_t>(g), k, sharedPlace, n);
        ++corners;
      });
      count[g] = n;
      d.groups_[g]->corners_ = corners;
    }
  });
  uint32_t values = 0;
  for (size_t g = 0; g < groups; ++g) {
    d.groups_[g]->valueBegin_ = values;
    values += count[g];
    d.groups_[g]->valueEnd_ = values;
  }
  d.valueTexCoord_.resize_uninitialized(values, true);
  ForEachPart(runs, threads_, [&](size_t run) {
    std::unordered_map<uint32_t, uint32_t> sharedPlace;
    for (size_t g = firstGroup[run]; g < firstGroup[run + 1]; ++g) {
      sharedPlace.clear();
      const uint32_t first = d.groups_[g]->valueBegin_;
      // The places are first met in order, 0, 1, 2, ...
      uint32_t met = 0;
      eachCorner(g, [&](uint32_t i, uint32_t k) {
        const uint32_t at = owner[k] == g ? place[k] : sharedPlace.try_emplace(k, met).first->second;
        if (at == met) d.valueTexCoord_[first + met++] = k;
        d.cornerValue_[i] = first + at;
      });
    }
  });
}

OBJVertex ObjReader::ValueOfLine(uint32_t k) const {
  const OBJFile& d = doc_;
  double uv[3] = {0.0, 0.0, 0.0};
  const char* text = d.bytes_.data() + d.texCoords_[k].begin();
  if (!vtnumbers::ReadPlainNumbers(text + 3, d.bytes_.data() + d.size_, uv)) {
    uv[0] = uv[1] = uv[2] = 0.0;
    ReadVtNumbers(d.TexCoordText(k), uv);
  }
  return {uv[0], uv[1]};
}

void ObjReader::ReadValues() {
  if (packedVt_) {
    UnpackValues();
    return;
  }
  OBJFile& d = doc_;
  const size_t count = d.valueTexCoord_.size();
  d.values_.resize_uninitialized(count, true);
  std::mutex lock;
  std::vector<uint32_t> overflowed;  // `vt` lines whose U or V is not finite
  constexpr size_t kPart = size_t{1} << 16;
  ForEachPart((count + kPart - 1) / kPart, threads_, [&](size_t part) {
    const size_t end = std::min(count, (part + 1) * kPart);
    for (size_t v = part * kPart; v < end; ++v) {
      const uint32_t k = d.valueTexCoord_[v];
      const OBJVertex uv = ValueOfLine(k);
      d.values_[v] = uv;
      if (!(std::isfinite(uv.U) && std::isfinite(uv.V))) {
        const std::lock_guard<std::mutex> hold(lock);
        overflowed.push_back(k);
      }
    }
  });
  ReportNotFinite(overflowed);
}

// Value v takes the bytes of slot v, which held the numbers of the `vt`
// lines 2v and 2v + 1. From the last value down, the values above v have
// taken the slots from v + 1 on, so a line's numbers are still there
// unless it is one of 2v + 2 .. 2 count - 1; those lines, and the ones that
// were not packed, are read from their text. On several threads the values
// go in rounds from the top, the upper half of those left at a time, split
// among the threads: a round writes only its own slots [lo, hi), so the
// lines below 2 lo are there for all of it.
void ObjReader::UnpackValues() {
  OBJFile& d = doc_;
  const size_t count = d.valueTexCoord_.size();
  FlatArray<OBJVertex> values = std::move(packedNumbers_);
  const size_t slots = values.size();
  if (count > slots) values.resize_uninitialized(count);
  // Value v from the numbers of line k while those are in place below
  // `intact` (or past every slot that is written), else from its text.
  auto unpack = [&](size_t v, size_t intact, std::vector<uint32_t>& overflowed) {
    const uint32_t k = d.valueTexCoord_[v];
    uint64_t numbers = vtnumbers::kNotPacked;
    if (k < intact || k >= 2 * count) {
      std::memcpy(&numbers, reinterpret_cast<const char*>(values.data()) + sizeof numbers * k, sizeof numbers);
    }
    if (numbers != vtnumbers::kNotPacked) {
      values[v] = {vtnumbers::UnpackHalf(static_cast<uint32_t>(numbers)),
                   vtnumbers::UnpackHalf(static_cast<uint32_t>(numbers >> 32))};
      return;
    }
    const OBJVertex uv = ValueOfLine(k);
    values[v] = uv;
    if (!(std::isfinite(uv.U) && std::isfinite(uv.V))) overflowed.push_back(k);
  };
  std::vector<uint32_t> overflowed;
  size_t hi = count;
  constexpr size_t kRoundFrom = size_t{1} << 12;
  constexpr size_t kPart = size_t{1} << 13;
  if (threads_ > 1 && hi >= kRoundFrom) {
    // The rounds' parts in one go, in order: parts are handed out in
    // increasing order, so when a round's part starts, those of the round
    // before are taken, and it waits until they are done.
    struct Round {
      size_t lo;
      size_t hi;
      size_t firstPart;
      std::atomic<size_t> done{0};
    };
    std::vector<Round> rounds((std::bit_width(hi) - std::bit_width(kRoundFrom - 1)));
    size_t parts = 0;
    for (Round& r : rounds) {
      r.hi = hi;
      r.lo = hi / 2;
      r.firstPart = parts;
      parts += (r.hi - r.lo + kPart - 1) / kPart;
      hi = r.lo;
    }
    std::vector<std::vector<uint32_t>> partOverflowed(parts);
    ForEachPart(parts, threads_, [&](size_t part) {
      size_t at = rounds.size() - 1;
      while (rounds[at].firstPart > part) --at;
      Round& r = rounds[at];
      if (at > 0) {
        const Round& before = rounds[at - 1];
        const size_t all = r.firstPart - before.firstPart;
        for (size_t seen = before.done.load(std::memory_order_acquire); seen < all;
             seen = before.done.load(std::memory_order_acquire)) {
          before.done.wait(seen, std::memory_order_acquire);
        }
      }
      // Counted done even when it throws, so that no later round waits for ever.
      const struct Done {
        std::atomic<size_t>& done;
        ~Done() {
          done.fetch_add(1, std::memory_order_release);
          done.notify_all();
        }
      } counted{r.done};
      const size_t from = r.lo + (part - r.firstPart) * kPart;
      const size_t end = std::min(r.hi, from + kPart);
      for (size_t v = from; v < end; ++v) unpack(v, 2 * r.lo, partOverflowed[part]);
    });
    for (const std::vector<uint32_t>& lines : partOverflowed) overflowed.insert(overflowed.end(), lines.begin(), lines.end());
  }
  for (size_t v = hi; v-- > 0;) unpack(v, 2 * v + 2, overflowed);
  if (count < slots) {
    values.resize_uninitialized(count);
    values.shrink_to_fit();
  }
  d.values_ = std::move(values);
  ReportNotFinite(overflowed);
}

// Reported once per line, though later groups naming it read it again.
void ObjReader::ReportNotFinite(std::vector<uint32_t>& overflowed) {
  if (overflowed.empty()) return;
  const OBJFile& d = doc_;
  std::sort(overflowed.begin(), overflowed.end());
  overflowed.erase(std::unique(overflowed.begin(), overflowed.end()), overflowed.end());
  std::vector<uint64_t> offsets;
  for (const uint32_t k : overflowed) offsets.push_back(d.texCoords_[k].begin());
  for (const int32_t line : LinesAt(d.bytes_.data(), offsets)) problems_.push_back({line, ProblemKind::TexCoordOutOfRange});
}
