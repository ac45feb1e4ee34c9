// The changes behind the Edit menu and the Size/Position tool's Apply, shared
// by the window and the command-line tool. A null selection means the entire
// UV: the command then acts on the whole map, hidden groups included.
// The window's closing steps (modified flag, refresh, render) are not here.
#pragma once

class OBJFile;
class OBJGroup;

// Mirror left to right / upside down about the selection's own centre line.
void FlipSelection(OBJFile& doc, OBJGroup* selection);
void InvertSelection(OBJFile& doc, OBJGroup* selection);

// Quarter turn clockwise / counter-clockwise about the centre of the
// selection's own bounds.
void RotateSelectionRight(OBJFile& doc, OBJGroup* selection);
void RotateSelectionLeft(OBJFile& doc, OBJGroup* selection);

// Scaling is about U, V = 0, 0, not about the piece's centre.
void ScaleSelection(OBJFile& doc, OBJGroup* selection, double su, double sv);
void ShrinkSelection(OBJFile& doc, OBJGroup* selection);
void DoubleSelection(OBJFile& doc, OBJGroup* selection);

// Always the whole map, whatever is selected.
void TileMap(OBJFile& doc);
void ExpandMap(OBJFile& doc);

// Moves and stretches the selection so that its bounds become the box.
void SetSelectionBounds(OBJFile& doc, OBJGroup* selection, double minU, double minV,
                        double maxU, double maxV);
