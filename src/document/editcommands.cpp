/*
 * Runs each edit on the whole document when the selection is null and on that one group otherwise,
 * then turns the bool it returns into an EditResult. The edit call is an argument of EditOutcome,
 * so it has finished before any search for an offending line begins. The selection passed along
 * with it limits that search to what the edit would have moved. Flips and turns of a group read
 * its bounds first, as the group's own operations take the mirror limits or the centre from the
 * caller.
 */
#include "document/editcommands.h"

#include "document/objfile.h"

// A selected group is handled about its own bounds; the bounds flag is not
// consulted, so a group without corners passes zeros, which its operations
// ignore because it has no corners to move.

EditResult EditOutcome(const OBJFile& doc, const OBJGroup* selection, bool done) {
  if (done) return {};
  // Only a refused edit pays for this search; it relies on the refusal having left the coordinates
  // as they were.
  return {false, doc.FirstNonFiniteLine(selection)};
}

std::string RefusalReason(const EditResult& result) {
  std::string reason = "the result would not be finite";
  if (result.OffendingLine >= 0) {
    reason += " (line " + std::to_string(static_cast<long long>(result.OffendingLine) + 1) +
              " holds a texture coordinate out of the double range)";
  }
  return reason;
}

EditResult FlipSelection(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.Flip());
  const UVBounds b = selection->GetBounds();
  return EditOutcome(doc, selection, selection->Flip(b.MinU, b.MaxU));
}

EditResult InvertSelection(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.Invert());
  const UVBounds b = selection->GetBounds();
  return EditOutcome(doc, selection, selection->Invert(b.MinV, b.MaxV));
}

EditResult RotateSelectionRight(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.RotateRight());
  const UVBounds b = selection->GetBounds();
  return EditOutcome(doc, selection, selection->RotateRight((b.MinU + b.MaxU) * 0.5, (b.MinV + b.MaxV) * 0.5));
}

EditResult RotateSelectionLeft(OBJFile& doc, OBJGroup* selection) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.RotateLeft());
  const UVBounds b = selection->GetBounds();
  return EditOutcome(doc, selection, selection->RotateLeft((b.MinU + b.MaxU) * 0.5, (b.MinV + b.MaxV) * 0.5));
}

EditResult ScaleSelection(OBJFile& doc, OBJGroup* selection, double su, double sv) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.Scale(su, sv));
  return EditOutcome(doc, selection, selection->Scale(su, sv));
}

// A piece spanning U 0.4 to 0.8 ends at 0.2 to 0.4: it moves towards the origin as well as
// shrinking.
EditResult ShrinkSelection(OBJFile& doc, OBJGroup* selection) { return ScaleSelection(doc, selection, 0.5, 0.5); }

EditResult DoubleSelection(OBJFile& doc, OBJGroup* selection) { return ScaleSelection(doc, selection, 2.0, 2.0); }

EditResult TileMap(OBJFile& doc) { return EditOutcome(doc, nullptr, doc.Tile()); }

// U and V are fitted separately, so proportions may change: a map 2 wide and 1 high is halved in U
// only.
EditResult ExpandMap(OBJFile& doc) { return EditOutcome(doc, nullptr, doc.SetBounds(0.0, 0.0, 1.0, 1.0)); }

EditResult SetSelectionBounds(OBJFile& doc, OBJGroup* selection, double minU, double minV,
                              double maxU, double maxV) {
  if (selection == nullptr) return EditOutcome(doc, nullptr, doc.SetBounds(minU, minV, maxU, maxV));
  return EditOutcome(doc, selection, selection->SetBounds(minU, minV, maxU, maxV));
}
