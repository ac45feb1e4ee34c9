// View menu, the piece modes: the open file read again with its faces cut
// into pieces by groups, by objects or by UV islands.
#include <QAction>
#include <QStatusBar>

#include "document/objfile.h"
#include "mainwindow/tmform.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"

void TSkeinview::View1Click() {
  const bool open = Document != nullptr;
  const PieceMode mode = open ? Document->Pieces() : PieceMode::Auto;
  const std::pair<QAction*, PieceMode> items[] = {
      {PiecesbyGroup1, PieceMode::Groups}, {PiecesbyObject1, PieceMode::Objects}, {PiecesbyIsland1, PieceMode::Islands}};
  for (const auto& [item, itemMode] : items) {
    item->setEnabled(open);
    item->setChecked(itemMode == mode);
  }
}

void TSkeinview::PiecesbyGroup1Click() { ReadPiecesAgain(PieceMode::Groups); }

void TSkeinview::PiecesbyObject1Click() { ReadPiecesAgain(PieceMode::Objects); }

void TSkeinview::PiecesbyIsland1Click() { ReadPiecesAgain(PieceMode::Islands); }

void TSkeinview::ReadPiecesAgain(PieceMode pieces) {
  // The radio items follow the document, also when nothing is read below.
  const auto showMode = [this] { View1Click(); };
  if (!Document || Document->Pieces() == pieces) return showMode();
  if (PromptSaveChanges()) return showMode();
  // A save under the prompt made OpenDialog1's name the file just written.
  const bool visibilityShown = VisibilityForm != nullptr && VisibilityForm->isVisible();
  const bool positionShown = PositionForm != nullptr && PositionForm->isVisible();
  LoadDocument(pieces, ViewOnLoad::Keep);
  if (Document) {
    if (visibilityShown) VisibilityForm->show();
    if (positionShown) {
      RefreshPositionTool();
      PositionForm->show();
    }
  }
  showMode();
}

void TSkeinview::ShowPiecesStatus() {
  if (!Document) return;
  const std::string text = "Pieces: " + std::string(PieceModeName(Document->Pieces())) + " (" +
                           std::to_string(Document->GroupCount()) + ")";
  statusBar()->showMessage(QString::fromUtf8(text));
}
