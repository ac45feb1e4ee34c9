/*
 * Numbers the distinct vertex texts of a source document and groups its faces by their sequences
 * of numbers, so that equal faces are found without comparing text at each corner. The constructor
 * builds both hash tables and lays out every class as a run of slots; after that the tables stay
 * as they are. Next turns a face into a key in keys_, finds its class and searches that class's
 * slots, but takes nothing: a caller that uses the position must call Take, or the same one can
 * come back.
 */
#include "document/partnerindex.h"

#include "document/objfile.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

uint64_t HashText(std::string_view text) { return std::hash<std::string_view>()(text); }

uint64_t HashKey(const std::vector<uint32_t>& key) {
  uint64_t h = key.size() * 0x9E3779B97F4A7C15ULL;
  for (uint32_t n : key) {
    h = (h ^ n) * 0xFF51AFD7ED558CCDULL;
    // Table::Mask keeps only the low bits, so the high ones are folded into them.
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

// Kept at most half full, so a probe meets an empty slot soon.
void PartnerIndex::Table::Reserve(size_t entries) {
  // Nine entries, for example, need 18 slots and so get 32.
  size_t capacity = 16;
  while (capacity < 2 * entries) capacity *= 2;
  if (capacity <= slots.size()) return;
  std::vector<uint32_t> oldSlots(capacity, 0);
  std::vector<uint64_t> oldHashes(capacity, 0);
  oldSlots.swap(slots);
  oldHashes.swap(hashes);
  for (size_t i = 0; i < oldSlots.size(); ++i) {
    if (oldSlots[i] == 0) continue;
    // Entries are distinct and their hashes are stored, so moving one needs no comparison of texts
    // or keys.
    size_t s = oldHashes[i] & Mask();
    while (slots[s] != 0) s = (s + 1) & Mask();
    slots[s] = oldSlots[i];
    hashes[s] = oldHashes[i];
  }
}

PartnerIndex::PartnerIndex(const OBJFile& source, const std::vector<std::optional<OBJFace>>& faces)
    : source_(source), sourceText_(source.VertexCount(), kUnknown) {
  const size_t n = faces.size();
  std::vector<uint32_t> faceClass(n);
  std::vector<uint32_t> classSize;
  classKeyBegin_.push_back(0);
  size_t textCount = 0;
  for (size_t i = 0; i < n; ++i) {
    keys_.clear();
    if (faces[i]) {
      source.FaceVertices(faces[i]->Index(), vertexScratch_);
      for (uint32_t v : vertexScratch_) {
        if (sourceText_[v] == kUnknown) {
          // Room is made before the probe, which needs an empty slot to stop at. textCount counts
          // vertices, not distinct texts, so it may reserve more than gets used.
          texts_.Reserve(++textCount);
          sourceText_[v] = SourceTextNumber(v);
        }
        keys_.push_back(sourceText_[v]);
      }
    }
    const uint64_t hash = HashKey(keys_);
    std::optional<uint32_t> c = FindClass(hash);
    if (!c) {
      c = static_cast<uint32_t>(classSize.size());
      classSize.push_back(0);
      classKeys_.insert(classKeys_.end(), keys_.begin(), keys_.end());
      classKeyBegin_.push_back(static_cast<uint32_t>(classKeys_.size()));
      classes_.Reserve(classSize.size());
      // The slot is sought only now, since Reserve may have changed the mask.
      size_t s = hash & classes_.Mask();
      while (classes_.slots[s] != 0) s = (s + 1) & classes_.Mask();
      classes_.slots[s] = *c + 1;
      classes_.hashes[s] = hash;
    }
    faceClass[i] = *c;
    ++classSize[*c];
  }

  const size_t classCount = classSize.size();
  classSlotBegin_.resize(classCount + 1);
  uint32_t slots = 0;
  for (size_t c = 0; c < classCount; ++c) {
    classSlotBegin_[c] = slots;
    // Classes of 2 and 1 faces get slots 0 to 2 and 3 to 4, with 2 and 4 as the closing ones.
    slots += classSize[c] + 1;
  }
  classSlotBegin_[classCount] = slots;
  members_.assign(slots, kAbsent);
  skip_.resize(slots);
  for (uint32_t s = 0; s < slots; ++s) skip_[s] = s;
  slotOf_.resize(n);
  std::vector<uint32_t> cursor(classSlotBegin_.begin(), classSlotBegin_.end() - 1);
  // Going through the positions in increasing order leaves each class sorted, as the binary search
  // in Next requires.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t s = cursor[faceClass[i]]++;
    members_[s] = static_cast<uint32_t>(i);
    slotOf_[i] = s;
  }
  // A face missing from the list counts as given already.
  for (size_t i = 0; i < n; ++i) {
    if (!faces[i]) Take(static_cast<uint32_t>(i));
  }
}

// The number of the source vertex's text: the first vertex seen with it.
uint32_t PartnerIndex::SourceTextNumber(uint32_t vertex) {
  const std::string_view text = source_.VertexText(vertex);
  const uint64_t hash = HashText(text);
  size_t s = hash & texts_.Mask();
  for (; texts_.slots[s] != 0; s = (s + 1) & texts_.Mask()) {
    const uint32_t seen = texts_.slots[s] - 1;
    if (texts_.hashes[s] == hash && source_.VertexText(seen) == text) return seen;
  }
  texts_.slots[s] = vertex + 1;
  texts_.hashes[s] = hash;
  return vertex;
}

// Only looks up: every text a source face uses is numbered already, so a
// text not found is one no source face has.
uint32_t PartnerIndex::TextNumberOf(const OBJFile& doc, uint32_t vertex) {
  if (otherDoc_ != &doc) {
    otherDoc_ = &doc;
    otherText_.assign(doc.VertexCount(), kUnknown);
  }
  uint32_t& number = otherText_[vertex];
  if (number != kUnknown) return number;
  // Set before the search, so that a miss is remembered too.
  number = kAbsent;
  const std::string_view text = doc.VertexText(vertex);
  const uint64_t hash = HashText(text);
  // A source whose faces use no vertices leaves the table without slots, and then there is nothing
  // to index.
  for (size_t s = hash & texts_.Mask(); !texts_.slots.empty() && texts_.slots[s] != 0;
       s = (s + 1) & texts_.Mask()) {
    const uint32_t seen = texts_.slots[s] - 1;
    if (texts_.hashes[s] == hash && source_.VertexText(seen) == text) {
      number = sourceText_[seen];
      break;
    }
  }
  return number;
}

bool PartnerIndex::KeyOf(const OBJFile& doc, uint32_t face) {
  doc.FaceVertices(face, vertexScratch_);
  keys_.clear();
  for (uint32_t v : vertexScratch_) {
    const uint32_t number = TextNumberOf(doc, v);
    if (number == kAbsent) return false;
    keys_.push_back(number);
  }
  return true;
}

// The key itself is read from keys_, so hash must belong to its present contents; equal hashes
// alone do not make a match.
std::optional<uint32_t> PartnerIndex::FindClass(uint64_t hash) const {
  if (classes_.slots.empty()) return std::nullopt;
  for (size_t s = hash & classes_.Mask(); classes_.slots[s] != 0; s = (s + 1) & classes_.Mask()) {
    const uint32_t c = classes_.slots[s] - 1;
    if (classes_.hashes[s] != hash) continue;
    const auto begin = classKeys_.begin() + classKeyBegin_[c];
    const auto end = classKeys_.begin() + classKeyBegin_[c + 1];
    if (std::equal(begin, end, keys_.begin(), keys_.end())) return c;
  }
  return std::nullopt;
}

uint32_t PartnerIndex::FirstUntaken(uint32_t slot) {
  while (skip_[slot] != slot) {
    skip_[slot] = skip_[skip_[slot]];  // halve the path for the next search
    slot = skip_[slot];
  }
  return slot;
}

std::optional<uint32_t> PartnerIndex::Next(const OBJFace& f, uint32_t start) {
  if (!KeyOf(f.Document(), f.Index())) return std::nullopt;
  const std::optional<uint32_t> c = FindClass(HashKey(keys_));
  if (!c) return std::nullopt;
  const uint32_t begin = classSlotBegin_[*c];
  const uint32_t closing = classSlotBegin_[*c + 1] - 1;
  // With members 2, 5 and 9 and start 6 the search begins at 9; if that is taken, it ends at the
  // closing slot and goes round to 2.
  const auto from = std::lower_bound(members_.begin() + begin, members_.begin() + closing, start);
  uint32_t s = FirstUntaken(static_cast<uint32_t>(from - members_.begin()));
  if (s == closing) s = FirstUntaken(begin);
  if (s == closing) return std::nullopt;
  return members_[s];
}

void PartnerIndex::Take(uint32_t position) {
  const uint32_t s = slotOf_[position];
  skip_[s] = s + 1;  // at most the class's closing slot
}
