// Edit, Undo and Redo: walking the history of changes to the coordinates.
// Modified follows the history, so undoing back to what was last saved
// leaves nothing to save.
#include <QAction>

#include "document/objfile.h"
#include "mainwindow/tmform.h"

namespace {

// A group's name shown in a menu item: an ampersand would become an access key.
QString ItemText(const char* verb, const std::string& caption) {
  QString text = QString::fromUtf8(verb);
  if (!caption.empty()) text += QLatin1Char(' ') + QString::fromStdString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
  return text;
}

}  // namespace

std::optional<UVSnapshot> TSkeinview::KeepValues(const OBJGroup* target) {
  if (!Document || !History.Fits(UVSnapshot::CostOf(*Document, target))) return std::nullopt;
  return UVSnapshot::Take(*Document, target);
}

void TSkeinview::RecordStep(const std::string& caption, std::optional<UVSnapshot> before) {
  if (before) {
    History.Record(caption, std::move(*before));
  } else {
    // Too large to keep: what came before can no longer be reached.
    History.Forget();
  }
  Modified = !History.AtSavedState();
  UpdateUndoItems();
}

void TSkeinview::Undo1Click() {
  // A drag in progress finishes its own step first.
  if (!Document || dragMoved_) return;
  History.Undo(*Document);
  AfterHistoryMove();
}

void TSkeinview::Redo1Click() {
  if (!Document || dragMoved_) return;
  History.Redo(*Document);
  AfterHistoryMove();
}

void TSkeinview::AfterHistoryMove() {
  Modified = !History.AtSavedState();
  UpdateUndoItems();
  RefreshPositionTool();
  RenderView();
  DisplayArea->update();
}

void TSkeinview::ClearHistory() {
  History.Clear();
  // Unsaved changes stay unsaved, with no way back to the file's state.
  if (Modified) History.Forget();
  UpdateUndoItems();
}

void TSkeinview::UpdateUndoItems() {
  const bool open = Document != nullptr;
  Undo1->setText(ItemText("&Undo", History.UndoCaption()));
  Undo1->setEnabled(open && History.CanUndo());
  Redo1->setText(ItemText("&Redo", History.RedoCaption()));
  Redo1->setEnabled(open && History.CanRedo());
}
