// Edit menu: each command is the shared document change followed by the
// window's closing steps.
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
}

// Set even when nothing moved (a selection or a map without corners).
void TSkeinview::FinishChange() {
  Modified = true;
  RefreshPositionTool();
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Flip1Click() {
  if (!Document) return;
  FlipSelection(*Document, Selection);
  FinishChange();
}

void TSkeinview::Invert1Click() {
  if (!Document) return;
  InvertSelection(*Document, Selection);
  FinishChange();
}

void TSkeinview::RotateRight1Click() {
  if (!Document) return;
  RotateSelectionRight(*Document, Selection);
  FinishChange();
}

void TSkeinview::RotateLeft1Click() {
  if (!Document) return;
  RotateSelectionLeft(*Document, Selection);
  FinishChange();
}

void TSkeinview::ShrinkBoth1Click() { ScaleSelection(0.5, 0.5); }

void TSkeinview::DoubleinSize1Click() { ScaleSelection(2, 2); }

void TSkeinview::ScaleSelection(double su, double sv) {
  if (!Document) return;
  ::ScaleSelection(*Document, Selection, su, sv);
  FinishChange();
}

void TSkeinview::Tile1Click() {
  if (!Document) return;
  TileMap(*Document);
  FinishChange();
}

void TSkeinview::Expand1Click() {
  if (!Document) return;
  ExpandMap(*Document);
  FinishChange();
}

void TSkeinview::SelectentireUV1Click() {
  if (!Document) return;
  SelectGroup(std::string());
  SelectRow(std::string());
}
