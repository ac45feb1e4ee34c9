// Edit menu: each command keeps the values it is about to change, makes the
// shared document change and ends with the window's closing steps.
#include <QAction>

#include "document/editcommands.h"
#include "document/objfile.h"
#include "mainwindow/tmform.h"

void TSkeinview::Edit1Click() {
  const bool open = Document != nullptr;
  for (QAction* item : {Flip1, Invert1, RotateLeft1, RotateRight1, ShrinkBoth1, DoubleinSize1, Tile1,
                        Expand1, SelectentireUV1, Position1}) {
    item->setEnabled(open);
  }
  UpdateUndoItems();
}

// Set even when nothing moved (a selection or a map without corners).
void TSkeinview::FinishChange(const std::string& caption, std::optional<UVSnapshot> before) {
  RecordStep(caption, std::move(before));
  RefreshPositionTool();
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Flip1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  FlipSelection(*Document, Selection);
  FinishChange("Flip Left/Right", std::move(before));
}

void TSkeinview::Invert1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  InvertSelection(*Document, Selection);
  FinishChange("Invert Up/Down", std::move(before));
}

void TSkeinview::RotateRight1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  RotateSelectionRight(*Document, Selection);
  FinishChange("Rotate Right", std::move(before));
}

void TSkeinview::RotateLeft1Click() {
  if (!Document) return;
  auto before = KeepValues(Selection);
  RotateSelectionLeft(*Document, Selection);
  FinishChange("Rotate Left", std::move(before));
}

void TSkeinview::ShrinkBoth1Click() { ScaleSelection(0.5, 0.5); }

void TSkeinview::DoubleinSize1Click() { ScaleSelection(2, 2); }

void TSkeinview::ScaleSelection(double su, double sv) {
  if (!Document) return;
  auto before = KeepValues(Selection);
  ::ScaleSelection(*Document, Selection, su, sv);
  FinishChange(su < 1 ? "Shrink in Half" : su > 1 ? "Double in Size" : "Scale", std::move(before));
}

void TSkeinview::Tile1Click() {
  if (!Document) return;
  auto before = KeepValues(nullptr);
  TileMap(*Document);
  FinishChange("Tile", std::move(before));
}

void TSkeinview::Expand1Click() {
  if (!Document) return;
  auto before = KeepValues(nullptr);
  ExpandMap(*Document);
  FinishChange("Expand UV to Fit", std::move(before));
}

void TSkeinview::SelectentireUV1Click() {
  if (!Document) return;
  SelectGroup(std::string());
  SelectRow(std::string());
}
