// The changes behind the Edit menu and the Size/Position tool's Apply, shared
// by the window and the command-line tool. A null selection means the entire
// UV: the command then acts on the whole map, hidden groups included.
// The window's closing steps (modified flag, refresh, render) are not here.
#pragma once

#include <cstdint>
#include <string>

class OBJFile;
class OBJGroup;

// What an edit did. A refused edit changed nothing: its result would not have
// been finite, mostly because a value it would move is not finite itself (a
// `vt` number that overflowed a double when it was read).
struct EditResult {
  bool Done = true;
  // When refused: the line index of the first `vt` line among the corners it
  // would move whose value is not finite, or -1 when every value is finite.
  int32_t OffendingLine = -1;
  explicit operator bool() const { return Done; }
};

// Why the edit was refused, for a message: "the result would not be finite
// (line 5 holds a texture coordinate out of the double range)".
std::string RefusalReason(const EditResult& result);

// Mirror left to right / upside down about the selection's own centre line.
EditResult FlipSelection(OBJFile& doc, OBJGroup* selection);
EditResult InvertSelection(OBJFile& doc, OBJGroup* selection);

// Quarter turn clockwise / counter-clockwise about the centre of the
// selection's own bounds.
EditResult RotateSelectionRight(OBJFile& doc, OBJGroup* selection);
EditResult RotateSelectionLeft(OBJFile& doc, OBJGroup* selection);

// Scaling is about U, V = 0, 0, not about the piece's centre.
EditResult ScaleSelection(OBJFile& doc, OBJGroup* selection, double su, double sv);
EditResult ShrinkSelection(OBJFile& doc, OBJGroup* selection);
EditResult DoubleSelection(OBJFile& doc, OBJGroup* selection);

// Always the whole map, whatever is selected.
EditResult TileMap(OBJFile& doc);
EditResult ExpandMap(OBJFile& doc);

// Moves and stretches the selection so that its bounds become the box.
EditResult SetSelectionBounds(OBJFile& doc, OBJGroup* selection, double minU, double minV,
                              double maxU, double maxV);

// The result of an edit of the selection (none: the whole map) that did or
// did not happen; for edits made outside these commands, such as a drag.
EditResult EditOutcome(const OBJFile& doc, const OBJGroup* selection, bool done);
