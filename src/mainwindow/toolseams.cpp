// The main window's side of the tool windows: keeping them current and the
// operations they call back.
#include <QAction>

#include "document/editcommands.h"
#include "document/objfile.h"
#include "mainwindow/tmform.h"
#include "mru/MruMenu.h"
#include "tools/about.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"

// Passes on the bounds of the selected group, or of the whole document when Selection is null,
// together with the current mapping and display rectangle. ViewChanged and AfterHistoryMove call
// this again, because the mapping or the coordinates may have changed.
void TSkeinview::RefreshPositionTool() {
  if (!Document || PositionForm == nullptr) return;
  // The result flag is not consulted: no corners shows four zeros.
  const UVBounds b = Selection != nullptr ? Selection->GetBounds() : Document->GetBounds();
  PositionForm->ShowBounds(ViewMap(), DisplayRect(), b.MinU, b.MinV, b.MaxU, b.MaxV);
}

void TSkeinview::SelectRow(const std::string& name) {
  if (VisibilityForm != nullptr) VisibilityForm->SelectRow(name);
}

void TSkeinview::ClearVisibilityRows() {
  if (VisibilityForm != nullptr) VisibilityForm->ClearRows();
}

void TSkeinview::FillVisibilityRows() {
  if (VisibilityForm == nullptr || !Document) return;
  std::vector<std::string> names;
  names.reserve(Document->GroupCount());
  for (size_t i = 0; i < Document->GroupCount(); ++i) names.push_back(Document->Group(i).Name);
  VisibilityForm->AddRows(names, true);
}

void TSkeinview::HideTools() {
  if (VisibilityForm != nullptr) VisibilityForm->hide();
  if (PositionForm != nullptr) PositionForm->hide();
}

// The check marks are read from the forms each time, since HideTools can hide a tool window
// without going through its menu item.
void TSkeinview::Tools1Click() {
  const bool open = Document != nullptr;
  Visibility1->setEnabled(open);
  Visibility1->setChecked(open && VisibilityForm != nullptr && VisibilityForm->isVisible());
  Position1->setEnabled(open);
  Position1->setChecked(open && PositionForm != nullptr && PositionForm->isVisible());
}

void TSkeinview::Visibility1Click() {
  if (VisibilityForm == nullptr) return;
  VisibilityForm->setVisible(!VisibilityForm->isVisible());
}

void TSkeinview::Position1Click() {
  if (PositionForm == nullptr) return;
  if (PositionForm->isVisible()) {
    PositionForm->hide();
    return;
  }
  // ViewChanged does not refresh a hidden form, so its values may be stale by now; they are
  // brought up to date before it appears.
  RefreshPositionTool();
  PositionForm->show();
}

void TSkeinview::About1Click() {
  if (AboutForm != nullptr) prompts_.RunModal(*AboutForm);
}

// The tool windows call these from their widgets' signals, where nothing
// above would catch a failure: each is a command of its own.
void TSkeinview::SelectGroup(const std::string& name) {
  Guarded([&] { ChangeSelection(name); },
          name.empty() ? QStringLiteral("select the entire UV") : QStringLiteral("select ") + QString::fromStdString(name));
}

// Mode 1 shows every group and 0 hides every group; any other value flips each group's own flag,
// so a mix of shown and hidden groups stays mixed. The picture is rendered once, after the loop.
void TSkeinview::SetGroupsVisible(int mode) {
  Guarded(
      [&] {
        if (!Document) return;
        for (size_t i = 0; i < Document->GroupCount(); ++i) {
          OBJGroup& g = Document->Group(i);
          g.Visible = mode == 1 ? true : mode == 0 ? false : !g.Visible;
        }
        RenderView();
        DisplayArea->update();
      },
      mode == 1 ? QStringLiteral("show every group") : mode == 0 ? QStringLiteral("hide every group")
                                                                 : QStringLiteral("invert which groups are shown"));
}

void TSkeinview::SetGroupVisible(const std::string& name, bool visible) {
  Guarded(
      [&] {
        if (!Document) return;
        OBJGroup* g = Document->FindGroup(name);
        // An unknown name or a flag that already has the wanted value ends here, which saves a
        // full render.
        if (g == nullptr || g->Visible == visible) return;
        g->Visible = visible;
        RenderView();
        DisplayArea->update();
      },
      (visible ? QStringLiteral("show ") : QStringLiteral("hide ")) + QString::fromStdString(name));
}

void TSkeinview::ApplyPositionTool() {
  Guarded(
      [&] {
        if (!Document || PositionForm == nullptr) return;
        // The old values must be taken before SetSelectionBounds moves the corners. A null
        // Selection keeps those of every group.
        auto before = KeepValues(Selection);
        const EditResult result =
            SetSelectionBounds(*Document, Selection, PositionForm->BoundLeft, PositionForm->BoundTop,
                               PositionForm->BoundRight, PositionForm->BoundBottom);
        // A refused edit leaves before RecordStep, so neither the history nor Modified changes.
        if (!result) {
          ReportRefusal("Size/Position", result);
          return;
        }
        // If the old values were too large to keep, before is empty: the edit stands, but
        // RecordStep then drops the steps that came before it.
        RecordStep("Size/Position", std::move(before));
        RenderView();
        DisplayArea->update();
      },
      QStringLiteral("apply the size and position"));
}

void TSkeinview::AddRecentFile(const QString& path) { RecentFiles->AddFile(path); }
