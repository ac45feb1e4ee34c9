// Turning a document's bytes into lines, faces and texture values, and
// cutting those faces into pieces. A large file is read in chunks of whole
// lines on several threads: a first pass counts what each chunk holds, so
// that every chunk knows where its records go and what its indexes resolve
// against, and a second fills the document's arrays in place. The result is
// the same as that of one pass over the whole file.
#pragma once

#include "document/objfile.h"

#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Files from this size on are read in chunks on every core (bytes).
inline constexpr size_t kChunkedLoadFrom = size_t{16} << 20;

// For tests and benchmarks: chunked reading from `from` bytes on, in chunks
// of about chunkBytes, and on `threads` threads (0: WorkerThreads()); all
// three 0 restores the defaults.
void SetChunkedLoad(size_t from, size_t chunkBytes, unsigned threads);

class ObjReader {
 public:
  ObjReader(OBJFile& doc, PieceMode mode, ProgressCallback progress = {})
      : doc_(doc), mode_(mode), progress_(std::move(progress)) {}
  LoadReport Run();
  // Fills into[0, n) from the open file fd as FillFromFile does, and where
  // the file is read on two threads, reads its lines meanwhile; Run then
  // goes on from there.
  int ReadWhileFilling(int fd, char* into, size_t n);
  bool Filled() const { return filled_; }

  // The `g` groups or the `o` objects of the file, in order of first
  // appearance, each name once regardless of case.
  struct NameTable {
    std::vector<std::string> names;
    uint32_t Find(std::string_view name);  // adds a name not seen yet
    // Room for count names in all, found without growing.
    void Reserve(size_t count);
    // The name's position, or kNone where it was not seen.
    uint32_t Position(std::string_view name) const;
    // Lets the lookup go; the names stay, and neither of the above is
    // called again.
    void DropIndex() { std::vector<uint64_t>().swap(slots_); }
    bool Indexed() const { return names.empty() || !slots_.empty(); }

   private:
    // The slot that holds the name of this hash, or the empty one where it
    // would go.
    size_t SlotOf(std::string_view name, uint64_t hash) const;
    void Rehash(size_t slots);
    // Open addressing by the folded name's hash: per slot the hash's high
    // half and the position + 1, 0 where empty; never more than half full.
    std::vector<uint64_t> slots_;
  };
  // From the face firstFace on, the faces were read under this group and
  // object (kNone: before the first naming line of that kind).
  struct Context {
    uint32_t firstFace;
    uint32_t group;
    uint32_t object;
  };
  // The problems [first, end) of one face, for the faces that have any.
  struct FaceProblems {
    uint32_t face;
    uint32_t first;
    uint32_t end;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // In a chunk's contexts: the group or object current where the chunk began.
  static constexpr uint32_t kInherited = UINT32_MAX - 1;
  // From this many threads on, the values of several groups are assigned
  // on all of them together rather than in a run of groups a thread.
  static constexpr unsigned kValuesOnThreadsFrom = 4;

  // What one run of whole lines holds and where its records go.
  struct Chunk {
    size_t begin = 0;  // bytes of the buffer
    size_t end = 0;
    // Counted by the first pass (corners: an upper bound, the words of the
    // face lines) and summed over the chunks before it.
    struct Counts {
      int64_t lines = 0;
      size_t texCoords = 0;
      size_t vertices = 0;
      size_t faces = 0;
      size_t corners = 0;
    };
    Counts counts;
    Counts first;
    // Found by the second pass.
    size_t cornersKept = 0;  // texture corners that resolved
    std::vector<LoadProblem> problems;
    std::vector<FaceProblems> faceProblems;  // first and end index problems
    NameTable groups;                        // this chunk's own names
    NameTable objects;
    std::vector<Context> contexts;           // names by the chunk's tables, or kInherited
    size_t objectLines = 0;
    // (face, high bits of its start) where the high bits differ from the
    // face before it in the chunk, and for its first face.
    std::vector<std::pair<uint32_t, uint32_t>> highSteps;
    // Read before the counts ahead of it were known, from bounds (see
    // LineParser): the `v` and `vt` lines its corners need before it, and
    // its corners (from its first) that name a `vt` line counted from the end.
    bool bounded = false;
    int64_t verticesNeeded = 0;
    int64_t texCoordsNeeded = 0;
    std::vector<uint32_t> relativeTexCoords;
  };

 private:
  struct AppendOut;
  struct PlacedOut;
  template <class Out, bool kBounded = false>
  class LineParser;
  PlacedOut PlacedWithNumbers(const char* b, size_t n);

  bool ReadInOnePass(const char* b, size_t n);
  template <bool kBounded>
  Chunk::Counts ReadChunkLines(const char* b, Chunk& c, const PlacedOut& out);
  bool ReadInChunks(const char* b, size_t n, size_t chunkBytes, unsigned threads);
  bool ReserveRecords(size_t n);
  // Whether no limit is set on the address space, so that room may be
  // reserved beyond what is used.
  static bool AddressSpaceUnlimited();
  void DropRecords();
  // Reads the chunks on two threads, with a file while it comes in.
  class TwoThreads;
  // The other reading thread, which takes parts of the join that share
  // nothing with the rest; null: this thread does them too.
  class Beside;
  static void Both(Beside* beside, const std::function<void()>& here, const std::function<void()>& there);
  bool FinishTwoThreads(const char* b, size_t n, Beside* beside);
  // The records of the chunks read from bounds moved to their places, and
  // the chunks whose corners the true counts resolve otherwise read again;
  // true where none was, and the faces name their corners' new places.
  bool PlaceBoundedChunks(const char* b, size_t n, Beside* beside);
  // The chunks' corners closed up and their names, contexts and problems
  // joined in order; facesShifted: the faces name the corners' new places.
  void JoinChunks(std::vector<Chunk>& chunks, const Chunk::Counts& total, Beside* beside, bool facesShifted);
  // Corners that named no `vt` line leave gaps at the ends of their chunks'
  // ranges: the kept ones close up.
  void CloseCornerGaps(std::vector<Chunk>& chunks, const Chunk::Counts& total, bool facesShifted);
  // The faces of chunks whose corners close up name their first corner's new place.
  void ShiftFaceCorners(const std::vector<Chunk>& chunks);
  // The chunk's records into the document, its names, contexts and problems
  // into the reader.
  void JoinChunk(Chunk& chunk, uint32_t& group, uint32_t& object);
  void AddContext(uint32_t face, uint32_t group, uint32_t object);

  PieceMode ChooseMode() const;
  // Per face: the piece it belongs to, or kNone. Fills pieceNames_.
  FlatArray<uint32_t> PiecesByContext(bool byObject);
  FlatArray<uint32_t> PiecesByIsland();
  // Per face an earlier face of its UV island, or the face itself for an
  // island's first face (and for a face without texture corners), by the
  // container of each context: in one pass, or in parts on several threads,
  // which also gives each face's container.
  void JoinIslandsInOrder(FlatArray<uint32_t>& parent, const std::vector<uint32_t>& containerOf,
                          uint32_t containers);
  void JoinIslandsInParts(FlatArray<uint32_t>& parent, const std::vector<uint32_t>& containerOf, size_t parts,
                          FlatArray<uint32_t>& containerOfFace);
  void DropFacesOutsidePieces(FlatArray<uint32_t>& pieceOf);
  void MakeGroups(FlatArray<uint32_t>&& pieceOf);
  bool MakeGroupsByContext(bool byObject);
  void PlaceFaceLists(const std::vector<uint32_t>& total);
  static void TableRoom(FlatArray<uint32_t>& table, size_t n, bool roomy);
  // A table of n entries, each kNone: at room where there is some (as
  // ValuesRoom gives it), else in own, through TableRoom.
  static uint32_t* NoneTable(uint32_t* room, FlatArray<uint32_t>& own, size_t n, bool roomy);
  void AssignValues(FlatArray<uint32_t>&& scratch);
  void AssignValuesOnThreads(FlatArray<uint32_t>&& scratch);
  void AssignValuesInRuns(FlatArray<uint32_t>&& scratch);
  void AssignValuesInOrder(size_t from, size_t to, uint32_t* lastValue, FlatArray<uint32_t>& made);
  uint32_t* ValuesRoom(size_t n);
  std::vector<size_t> RunsOfGroups(size_t runs) const;
  // The coordinates of every value, read from the `vt` line it copies.
  void ReadValues();
  // The same from the numbers read with the lines, in their memory.
  void UnpackValues();
  // The value of `vt` line k, read from its text.
  OBJVertex ValueOfLine(uint32_t k) const;
  void ReportNotFinite(std::vector<uint32_t>& lines);

  OBJFile& doc_;
  PieceMode mode_;
  // Hears how far the lines are read; set once it asked to stop.
  ProgressCallback progress_;
  std::atomic<bool> stopped_{false};
  unsigned threads_ = 1;  // for the work after the reading
  bool filled_ = false;   // read while the file came in
  bool readInTwo_ = false;  // what FinishTwoThreads gave, once TwoThreads is done
  std::atomic<bool> tooLarge_{false};
  std::vector<Chunk> chunks_;  // of the reading on two threads
  std::vector<LoadProblem> problems_;
  std::vector<FaceProblems> faceProblems_;

  NameTable groups_;
  NameTable objects_;
  size_t objectLines_ = 0;  // `o` lines that name an object
  std::vector<Context> contexts_{Context{0, kNone, kNone}};
  std::vector<std::string> pieceNames_;
  // The U and V of every `vt` line as vtnumbers::Pack gives them, two to a
  // slot, when the one pass read them.
  bool packedVt_ = false;
  FlatArray<OBJVertex> packedNumbers_;
};
