// Edit menu: each command keeps the values it is about to change, makes the
// shared document change and ends with the window's closing steps.
#include <QAction>

#include "document/editcommands.h"
#include "document/objfile.h"
#include "mainwindow/tmform.h"

// Each command also returns by itself when Document is null, so the enabled state set here is not
// its only guard.
void TSkeinview::Edit1Click() {
  const bool open = Document != nullptr;
  for (QAction* item : {Flip1, Invert1, RotateLeft1, RotateRight1, ShrinkBoth1, DoubleinSize1, Tile1,
                        Expand1, SelectentireUV1, Position1}) {
    item->setEnabled(open);
  }
  UpdateUndoItems();
}

void TSkeinview::ReportRefusal(const std::string& caption, const EditResult& result) {
  prompts_.ShowMessage(QString::fromUtf8(caption + " was refused: " + RefusalReason(result) +
                                              ". Nothing was changed."));
}

// Recorded even when nothing moved (a selection or a map without corners).
void TSkeinview::FinishChange(const std::string& caption, std::optional<UVSnapshot> before,
                              const EditResult& result) {
  // A refusal leaves before RecordStep: no step is recorded, the kept values are dropped and the
  // view is not drawn again.
  if (!result) {
    ReportRefusal(caption, result);
    return;
  }
  RecordStep(caption, std::move(before));
  RefreshPositionTool();
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Flip1Click() {
  if (!Document) return;
  // The values must be kept before the edit, which works on the document in place; afterwards the
  // old ones could no longer be had for RecordStep.
  auto before = KeepValues(Selection);
  const EditResult result = FlipSelection(*Document, Selection);
  FinishChange("Flip Left/Right", std::move(before), result);
}

void TSkeinview::Invert1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  const EditResult result = InvertSelection(*Document, Selection);
  FinishChange("Invert Up/Down", std::move(before), result);
}

void TSkeinview::RotateRight1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  const EditResult result = RotateSelectionRight(*Document, Selection);
  FinishChange("Rotate Right", std::move(before), result);
}

void TSkeinview::RotateLeft1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  const EditResult result = RotateSelectionLeft(*Document, Selection);
  FinishChange("Rotate Left", std::move(before), result);
}

void TSkeinview::ShrinkBoth1Click() { ScaleSelection(0.5, 0.5); }

void TSkeinview::DoubleinSize1Click() { ScaleSelection(2, 2); }

// Shared by the halving and doubling commands, which differ only in the factors they pass.
void TSkeinview::ScaleSelection(double su, double sv) {
  if (!Document) return;
  auto before = KeepValues(Selection);
  // The leading :: is needed: inside this method the plain name finds the member, which hides the
  // document's function and takes other arguments.
  const EditResult result = ::ScaleSelection(*Document, Selection, su, sv);
  // Only su picks the caption: 0.5 gives "Shrink in Half", 2 gives "Double in Size", and 1 gives
  // "Scale" whatever sv is.
  FinishChange(su < 1 ? "Shrink in Half" : su > 1 ? "Double in Size" : "Scale", std::move(before), result);
}

void TSkeinview::Tile1Click() {
  if (!Document) return;
  // TileMap is not given the selection, so KeepValues gets nullptr in its place; keeping only the
  // selection's values would not match what the edit may change.
  auto before = KeepValues(nullptr);
  const EditResult result = TileMap(*Document);
  FinishChange("Tile", std::move(before), result);
}

void TSkeinview::Expand1Click() {
  if (!Document) return;
  auto before = KeepValues(nullptr);
  const EditResult result = ExpandMap(*Document);
  FinishChange("Expand UV to Fit", std::move(before), result);
}

// Changes what is selected, not the coordinates, so it calls neither KeepValues nor FinishChange.
// ChangeSelection and SelectRow get the same name, which keeps the selection and the row list in
// step.
void TSkeinview::SelectentireUV1Click() {
  if (!Document) return;
  ChangeSelection(std::string());
  SelectRow(std::string());
}
