#include "document/editcommands.h"

#include "document/objfile.h"

// A selected group is handled about its own bounds; the bounds flag is not
// consulted, so a group without corners passes zeros, which its operations
// ignore because it has no corners to move.

void FlipSelection(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) {
    doc.Flip();
    return;
  }
  const UVBounds b = selection->GetBounds();
  selection->Flip(b.MinU, b.MaxU);
}

void InvertSelection(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) {
    doc.Invert();
    return;
  }
  const UVBounds b = selection->GetBounds();
  selection->Invert(b.MinV, b.MaxV);
}

void RotateSelectionRight(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) {
    doc.RotateRight();
    return;
  }
  const UVBounds b = selection->GetBounds();
  selection->RotateRight((b.MinU + b.MaxU) * 0.5, (b.MinV + b.MaxV) * 0.5);
}

void RotateSelectionLeft(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) {
    doc.RotateLeft();
    return;
  }
  const UVBounds b = selection->GetBounds();
  selection->RotateLeft((b.MinU + b.MaxU) * 0.5, (b.MinV + b.MaxV) * 0.5);
}

void ScaleSelection(OBJFile& doc, OBJGroup* selection, double su, double sv) {
  if (selection == nullptr)
    doc.Scale(su, sv);
  else
    selection->Scale(su, sv);
}

void ShrinkSelection(OBJFile& doc, OBJGroup* selection) { ScaleSelection(doc, selection, 0.5, 0.5); }

void DoubleSelection(OBJFile& doc, OBJGroup* selection) { ScaleSelection(doc, selection, 2.0, 2.0); }

void TileMap(OBJFile& doc) { doc.Tile(); }

void ExpandMap(OBJFile& doc) { doc.SetBounds(0.0, 0.0, 1.0, 1.0); }

void SetSelectionBounds(OBJFile& doc, OBJGroup* selection, double minU, double minV,
                        double maxU, double maxV) {
  if (selection == nullptr)
    doc.SetBounds(minU, minV, maxU, maxV);
  else
    selection->SetBounds(minU, minV, maxU, maxV);
}
