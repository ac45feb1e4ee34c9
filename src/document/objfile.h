// The in-memory form of one Wavefront OBJ file: its lines as read, its `vt`
// and `v` lines, its groups and their faces, with each face's own copies of
// its texture coordinates.
//
// Storage is flat: the file's bytes live in one buffer, and the `vt` lines,
// `v` lines and faces are records of where their line starts in it; corners
// and coordinate values are plain arrays owned by the document. `OBJFace` is
// a small handle onto one face of those arrays.
//
// Texture values are shared by the corners of one group that name the same
// `vt` line: every edit on a group or on the document applies the same change
// to all of a group's corners, so such corners always hold equal values, and
// keeping one copy per (group, `vt` line) is indistinguishable from one copy
// per corner. The one operation that writes single corners, `CopyUVs`, first
// gives every corner of the document a copy of its own.
#pragma once

#include "document/flatarray.h"
#include "document/highsteps.h"
#include "document/piecemode.h"
#include "document/uvcanvas.h"
#include "document/viewtransform.h"
#include "document/workprogress.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OBJFile;
class OBJGroup;
class PartnerIndex;

struct OBJVertex {
  double U = 0.0;
  double V = 0.0;

  void RotateRight(double cu, double cv);
  void RotateLeft(double cu, double cv);
};

// A bounds result: least and greatest U and V over the corners concerned;
// Valid is false (and the four values 0) when there are no corners.
struct UVBounds {
  double MinU = 0.0;
  double MinV = 0.0;
  double MaxU = 0.0;
  double MaxV = 0.0;
  bool Valid = false;
};

// The line record of a `vt` or `v` line.
struct OBJLine {
  int32_t LineIndex = 0;
};

// A handle onto one face (one `f` or `fo` line) of a document.
class OBJFace {
 public:
  OBJFace(OBJFile& doc, uint32_t index) : doc_(&doc), index_(index) {}

  int32_t LineIndex() const;

  // UVs: one entry per corner whose texture index resolved, in corner order.
  size_t UVCount() const;
  const OBJVertex& UV(size_t i) const;
  // The entry's text: the line index of the `vt` line the corner names.
  int32_t UVLineIndex(size_t i) const;

  // VertexLines: the text of the `v` line of every corner whose vertex index
  // resolved, in corner order. Read again from the face line on each call.
  std::vector<std::string_view> VertexLines() const;
  bool SameVertexLines(const OBJFace& other) const;

  UVBounds GetBounds() const;
  // (x, y) of corner i mapped by the view, before truncation.
  void CornerToPixel(size_t i, const ViewTransform& view, double& x, double& y) const;
  void CornerToPixel(size_t i, const PixelRect& rect, double& x, double& y) const {
    CornerToPixel(i, ViewTransform::Fit(rect), x, y);
  }
  void Draw(UVCanvas& canvas, const ViewTransform& view) const;
  void Draw(UVCanvas& canvas, const PixelRect& rect) const { Draw(canvas, ViewTransform::Fit(rect)); }

  // Copies U and V of the partner's UVs into this face's, entry by entry;
  // entries beyond the partner's count keep their values.
  void CopyUVs(const OBJFace& partner);

  uint32_t Index() const { return index_; }
  OBJFile& Document() const { return *doc_; }

 private:
  OBJFile* doc_;
  uint32_t index_;
};

// A group's face numbers: its stretch of the document's one array of them.
struct FaceNumbers {
  uint32_t* first = nullptr;
  size_t count = 0;
  uint32_t* begin() const { return first; }
  uint32_t* end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  uint32_t& operator[](size_t i) const { return first[i]; }
};

class OBJGroup {
 public:
  OBJGroup(OBJFile& doc, std::string name);
  virtual ~OBJGroup() = default;
  OBJGroup(const OBJGroup&) = delete;
  OBJGroup& operator=(const OBJGroup&) = delete;

  // Faces: one per face line read while this group was current, in file order.
  size_t FaceCount() const { return faces_.size(); }
  OBJFace Face(size_t i) const;
  // Number of texture corners (UVs entries) over all faces.
  size_t CornerCount() const { return corners_; }

  std::string Name;
  bool Visible = true;
  bool Selected = false;
  // Bounds cache in UV units; valid exactly when MinU is not negative.
  double MinU = -1.0;
  double MaxU = -1.0;
  double MinV = -1.0;
  double MaxV = -1.0;

  void ResetBounds();
  UVBounds GetBounds();
  // Each edit returns false when it was refused because its result would not
  // be finite; a refused edit changes nothing.
  bool Move(double du, double dv);
  bool Scale(double su, double sv);
  bool Flip(double lo, double hi);
  bool Invert(double lo, double hi);
  bool RotateRight(double cu, double cv);
  bool RotateLeft(double cu, double cv);
  bool SetBounds(double nMinU, double nMinV, double nMaxU, double nMaxV);
  bool Contains(double u, double v);
  void Draw(UVCanvas& canvas, const ViewTransform& view) const;
  void Draw(UVCanvas& canvas, const PixelRect& rect) const { Draw(canvas, ViewTransform::Fit(rect)); }

 private:
  friend class OBJFile;
  void StoreInto(std::vector<uint32_t>& editedApart);
  friend class ObjReader;
  friend class UVSnapshot;
  // Bounds without touching the cache.
  UVBounds ScanBounds() const;
  UVBounds PeekBounds() const;
  template <class Map>
  void ForEachValue(Map map);
  // Move and Scale without the finiteness check, keeping a valid cache in step.
  void MoveValues(double du, double dv);
  void ScaleValues(double su, double sv);
  // Whether SetBounds into the box keeps every value finite.
  bool FitsFinite(double nMinU, double nMinV, double nMaxU, double nMaxV);

  OBJFile* doc_;
  FaceNumbers faces_;            // face numbers of the document, file order
  uint32_t valueBegin_ = 0;      // the group's range of the document's values
  uint32_t valueEnd_ = 0;
  uint32_t corners_ = 0;         // counted as the values are given out
};

enum class LoadResult {
  Read,
  CannotOpen,  // Error: the system's reason
  Binary,
  Refused,  // too large for memory, or changed while it was read; Error says which
  Cancelled,  // the progress callback asked to stop
};

enum class ProblemKind {
  UnresolvedVertex,  // a corner's vertex index names no `v` line read so far
  PartialTexture,    // some but not all corners of the face have a texture entry
  MissingVertex,     // not every corner has a vertex entry, or the face has none
  UnresolvedTexture,   // a corner's texture index names no `vt` line read so far
  TexCoordOutOfRange,  // a `vt` line's U or V overflows a double (1e999)
};

struct LoadProblem {
  int32_t LineIndex = 0;  // 0-based index in Lines; shown to users as LineIndex + 1
  ProblemKind Kind = ProblemKind::UnresolvedVertex;
};

struct LoadReport {
  LoadResult Result = LoadResult::CannotOpen;
  std::string Error;  // why the file could not be opened, read or taken
  std::vector<LoadProblem> Problems;
  explicit operator bool() const { return Result == LoadResult::Read; }
};

// "%d: <text>" style description of one problem, for callers that list them.
std::string DescribeProblem(const LoadProblem& p);

struct SaveReport {
  bool Ok = false;
  std::string Error;  // the system's reason when not Ok
  explicit operator bool() const { return Ok; }
};

// What callers tell the user when InfuseFrom finds the two files unlike.
inline constexpr std::string_view kNotSimilarMessage =
    "Could not infuse UV map, these do not seem to be similar OBJ files";

// The web address written into the second header line of saved files.
inline constexpr std::string_view kProjectWebAddress = "https://skeinwright.org";

class OBJFile {
 public:
  OBJFile();
  ~OBJFile();
  OBJFile(const OBJFile&) = delete;
  OBJFile& operator=(const OBJFile&) = delete;

  void Clear();

  // Reads an OBJ file (Clear first), cutting its faces into pieces by mode.
  // On anything but LoadResult::Read the document is empty. progress hears
  // how far the read has come and may stop it (LoadResult::Cancelled).
  LoadReport Load(const std::string& path, PieceMode mode = PieceMode::Auto,
                  const ProgressCallback& progress = {});
  // The same from bytes already in memory.
  LoadReport LoadFromBytes(std::string_view bytes, PieceMode mode = PieceMode::Auto);
  // The mode the pieces were made by (never Auto once read).
  PieceMode Pieces() const { return pieces_; }

  // --- Groups: the pieces, in order of first appearance (islands: of their
  // first face); names unique regardless of case.
  size_t GroupCount() const { return groups_.size(); }
  OBJGroup& Group(size_t i) const { return *groups_[i]; }
  OBJGroup* FindGroup(std::string_view name) const;
  // A group for each name, in order; where there are many, made in parts on
  // up to that many threads. Their names are indexed for FindGroup on its
  // first call: a load that never looks a name up does not pay for it.
  void AddGroups(const std::vector<std::string>& names, unsigned threads);
  int IndexOfGroup(const OBJGroup* group) const;
  OBJGroup* GroupAt(const OBJGroup* start, double u, double v) const;
  OBJGroup* NextVisibleGroup(const OBJGroup* group) const;

  // --- Lines: every line of the file, line ends removed.
  size_t LineCount() const { return lineCount_; }
  std::string LineText(size_t i) const;

  // --- TexCoords and Vertices: one record per `vt` / `v` line, file order.
  size_t TexCoordCount() const { return texCoords_.size(); }
  std::string_view TexCoordText(size_t i) const;
  OBJLine TexCoord(size_t i) const;
  size_t VertexCount() const { return vertexCount_; }
  std::string_view VertexText(size_t i) const;
  OBJLine Vertex(size_t i) const;

  size_t FaceCount() const { return faces_.size() - 1; }

  // --- Writing.
  void StoreTexCoords();
  // The same on up to that many threads (one: in one pass), for comparing.
  void StoreTexCoords(unsigned threads);
  // progress hears how far the writing has come; the write does not stop.
  SaveReport SaveToFile(const std::string& path, const ProgressCallback& progress = {}) const;
  // The same bytes to an open stream (standard output) as they are made:
  // nothing to replace whole, so a failure may leave part of them written.
  SaveReport SaveToStream(std::FILE* out) const;
  // The bytes SaveToFile writes. Large files are formatted by pieces on
  // several threads; the second form sets how (one thread: in one pass),
  // for comparing the two.
  std::string SaveToString() const;
  std::string SaveToString(unsigned threads, size_t pieceBytes) const;

  // --- Whole-map geometry (every group, hidden ones included). Each edit
  // returns false when it was refused, every group unchanged, because its
  // result would not be finite.
  UVBounds GetBounds();
  bool Move(double du, double dv);
  bool Scale(double su, double sv);
  bool Flip();
  bool Invert();
  bool RotateRight();
  bool RotateLeft();
  bool SetBounds(double nMinU, double nMinV, double nMaxU, double nMaxV);
  bool Tile();
  // The line index of the first `vt` line whose value, as the group (or,
  // for none, any group) holds it, is not finite; -1 when there is none.
  int32_t FirstNonFiniteLine(const OBJGroup* group) const;

  // Every visible group's faces, the selected group red, the others black;
  // the pen is black afterwards. Large models are drawn with WorkerThreads
  // threads; the pixels are the same at any number of threads.
  void Draw(UVCanvas& canvas, const ViewTransform& view) const;
  void Draw(UVCanvas& canvas, const ViewTransform& view, unsigned threads) const;
  // The unit square stretched over rect.
  void Draw(UVCanvas& canvas, const PixelRect& rect) const { Draw(canvas, ViewTransform::Fit(rect)); }
  void Draw(UVCanvas& canvas, const PixelRect& rect, unsigned threads) const {
    Draw(canvas, ViewTransform::Fit(rect), threads);
  }

  // --- Mapping infusion (this document is the target).
  // False when the files are not alike, or when progress asked to stop (the
  // target is then half infused and only fit to be dropped).
  bool InfuseFrom(OBJFile& source, const ProgressCallback& progress = {});
  // Working state of an infusion, held by the source.
  std::optional<std::vector<std::optional<OBJFace>>> AllFaces;
  int32_t SearchStart = 0;
  // On the source: AllFaces lists every face, SearchStart is 0, and
  // FindPartner is ready; EndPartnerSearch frees it all again.
  void StartPartnerSearch();
  void EndPartnerSearch();

 private:
  friend class OBJGroup;
  friend class OBJFace;
  friend class ObjReader;
  friend class ObjWriter;
  friend class PartnerIndex;
  friend class UVSnapshot;
  friend std::optional<OBJFace> FindPartner(const OBJFace& f, OBJFile& source);

  // Where a `vt` or `v` line starts in bytes_; the text runs to the line end.
  // Kept in 8 bytes: there are as many of these as such lines. Its line
  // number is found from the start when asked for (LineAt).
  struct LineRecord {
    uint32_t beginLow;
    uint32_t beginHigh;
    uint64_t begin() const { return (static_cast<uint64_t>(beginHigh) << 32) | beginLow; }
    static LineRecord At(uint64_t begin) { return {static_cast<uint32_t>(begin), static_cast<uint32_t>(begin >> 32)}; }
  };
  // A face: where its line starts in bytes_, and its first texture corner.
  // Its vertex corners are read again from the line when they are needed
  // (only to pair faces of two files), which saves keeping them all.
  // Kept in 8 bytes: the high bits of the start are faceHighSteps_'s.
  struct FaceRecord {
    uint32_t beginLow;
    uint32_t uvBegin;  // first entry of cornerValue_
  };
  uint64_t FaceBegin(size_t face) const { return faceHighSteps_.Offset(face, faces_[face].beginLow); }
  // A `vt` line as the writer last rebuilt it.
  struct StoredVt {
    enum State : uint8_t { AsRead, NoThird, Third, ThirdReprinted };
    double U, V, W;
    State state;
    // During a store: first is the value first stored into the line, or
    // kEditedApart once another value differs; valid where stamp is the
    // store's own (kept in the record's padding, so it costs no memory
    // and no extra cache miss).
    uint16_t stamp;
    uint32_t first;
  };

  std::string_view Bytes(const LineRecord& r) const;
  size_t LineEnd(size_t begin) const;
  void BuildLineStarts() const;
  void BuildVertices() const;
  int32_t LineAt(uint64_t byte) const;  // the line index of the line starting there
  std::vector<uint32_t> FaceVertices(uint32_t face) const;
  void FaceVertices(uint32_t face, std::vector<uint32_t>& out) const;
  template <class Map>
  bool EveryGroupMapsFinite(Map map) const;
  template <class Sink>
  void WriteTo(Sink& sink) const;
  template <class Sink>
  void WriteTo(Sink& sink, unsigned threads, size_t pieceBytes) const;
  template <class Sink>
  void WriteWithNewVtLines(Sink& sink, size_t from, size_t to) const;
  template <class Sink>
  void WriteRange(Sink& sink, size_t from, size_t to, size_t firstVt, size_t endVt) const;
  template <class Sink, class Piece>
  void WriteInPieces(Sink& sink, unsigned threads, const std::vector<size_t>& cut, const Piece& piece) const;
  std::vector<size_t> VtCuts(size_t pieceBytes) const;
  std::vector<size_t> LineCuts(size_t pieceBytes) const;
  size_t FirstVtFrom(size_t at) const;
  size_t FirstFaceFrom(size_t at) const;
  size_t PastLineEnd(size_t begin) const;
  bool HeaderNeeded() const;
  std::vector<size_t> StoreRuns(unsigned threads) const;
  void GiveEveryCornerItsOwnValue();
  // Draw's work for more than one thread: where the canvas may draw in any
  // order, each colour's faces in parts that threads map and draw at once;
  // otherwise the corners mapped to pixels in parallel, then handed to the
  // canvas as one batch.
  void DrawAsBatch(UVCanvas& canvas, const ViewTransform& view, unsigned threads) const;
  // Makes repeatedSegments_ fit the present layout of values.
  void FindRepeatedSegments(unsigned threads) const;
  // A number no other arrangement of values_ in this process has had.
  void RenewValueLayout();
  std::string StoredVtText(size_t texCoord) const;
  // The store step's second half: where corners naming one `vt` line were
  // edited apart, the values that need `vt` lines of their own.
  void PlanNewVtLines();
  // The face line at [begin, end) with its texture indexes renumbered for
  // the new `vt` lines (into out); false, out unspecified, when none changes.
  // vtBefore: the `vt` lines before it; corners: its texture corners' values,
  // null for a face line of no group.
  bool RenumberFace(size_t begin, size_t end, size_t vtBefore, const uint32_t* corners, size_t cornerCount,
                    std::string& out) const;

  PieceMode pieces_ = PieceMode::Groups;
  FlatArray<char> bytes_;  // the file, plus zero padding
  size_t size_ = 0;
  size_t lineCount_ = 0;

  std::vector<std::unique_ptr<OBJGroup>> groups_;
  // Folded name -> position, of groups_[0, indexedGroups_); filled up to
  // the groups there are by FindGroup, under indexLock_.
  mutable std::mutex indexLock_;
  mutable std::unordered_map<std::string, uint32_t> groupIndex_;
  mutable size_t indexedGroups_ = 0;
  // The groups' face numbers, group after group: one block rather than one
  // a group, which at tens of thousands of groups cost a page fault each.
  FlatArray<uint32_t> groupFaces_;

  FlatArray<LineRecord> texCoords_;
  size_t vertexCount_ = 0;
  // The `v` lines, found on first use by BuildVertices.
  mutable FlatArray<LineRecord> vertices_;
  mutable bool verticesBuilt_ = false;
  FlatArray<FaceRecord> faces_;        // file order, plus one sentinel
  HighSteps faceHighSteps_;
  FlatArray<uint32_t> cornerValue_;    // per texture corner: index into values_
  FlatArray<OBJVertex> values_;        // coordinate copies, one range per group
  FlatArray<uint32_t> valueTexCoord_;  // per value: index into texCoords_
  // Changes whenever values_ is laid out anew, so that kept values are never
  // put back into a layout they were not taken from.
  uint64_t valueLayout_ = 0;

  FlatArray<StoredVt> stored_;  // by texCoords_ index, once the writer ran

  // The `vt` lines the last store added, in file order. Each follows the
  // last `vt` line before the first face that names it, so that a reader
  // resolving indexes against the lines read so far finds it.
  struct NewVtLines {
    std::vector<uint32_t> after;      // the texCoords_ index each follows, ascending
    std::vector<uint32_t> from;       // the texCoords_ index it was split from
    std::vector<OBJVertex> value;
    FlatArray<uint32_t> lineOfValue;  // per value: its new line, or kNoNewLine
    bool empty() const { return after.empty(); }
  };
  static constexpr uint32_t kNoNewLine = UINT32_MAX;
  NewVtLines newVt_;
  static constexpr uint32_t kEditedApart = UINT32_MAX;
  uint16_t storeStamp_ = 0;  // of the store running or last run
  std::vector<uint32_t> editedApart_;  // the lines of this store whose copies differ
  mutable FlatArray<uint64_t> lineStarts_;  // built on first LineText

  // For drawing in any order: a bit per texture corner, set where the
  // segment from it to its face's next corner joins the same two values as
  // a segment of another face of its group, which is drawn whole instead.
  // Made on the first such drawing for the layout of values then
  // (repeatedLayout_; valueLayout_ changes whenever the corners may name
  // other values); freed by Clear. One bit a corner.
  mutable std::mutex repeatedLock_;
  mutable FlatArray<uint64_t> repeatedSegments_;
  mutable std::optional<uint64_t> repeatedLayout_;

  // For drawing in order on several threads: the batch's arrays (12 bytes a
  // face, 8 a corner), kept from one such drawing to the next, which then
  // writes into memory it has instead of taking it anew from the system,
  // zeroed, every time; freed by Clear. One drawing uses them at a time.
  mutable std::mutex batchLock_;
  mutable FlatArray<uint32_t> batchStarts_;
  mutable FlatArray<int> batchXY_;
  mutable FlatArray<int> batchYRange_;

  // Infusion: the source's faces by the texts of their vertex lines.
  std::unique_ptr<PartnerIndex> partnerIndex_;
};

// Finds a not yet given face of the source whose VertexLines equal f's,
// searching circularly from source.SearchStart; takes it out of AllFaces.
std::optional<OBJFace> FindPartner(const OBJFace& f, OBJFile& source);
