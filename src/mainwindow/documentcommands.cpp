// File menu: opening, saving, closing, leaving, and the save-changes guard.
#include <QFile>
#include <QFileInfo>

#include <new>

#include "document/objfile.h"
#include "mainwindow/backgroundwork.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/loadmessages.h"
#include "mainwindow/tmform.h"

namespace {

std::string FileNameBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Storing the coordinates takes about a quarter of a save, before the bytes go out.
constexpr double kStoreShare = 0.25;

}  // namespace

bool TSkeinview::WriteDocument(const QString& path) {
  const std::string bytes = FileNameBytes(path);
  SaveReport saved;
  try {
    // A save cannot stop halfway: it offers no Cancel.
    RunWork(QStringLiteral("Saving %1").arg(path), false, [&](WorkControl& work) {
      work.Report(0);
      Document->StoreTexCoords();
      saved = Document->SaveToFile(bytes, ProgressPart(work.Callback(), kStoreShare, 1));
    });
  } catch (const std::bad_alloc&) {
    // The old file is untouched; the user may free memory and save again.
    prompts_.ShowError(OutOfMemoryText(QStringLiteral("save ") + path));
    return false;
  }
  if (!saved) prompts_.ShowMessage(SaveErrorText(bytes, saved.Error));
  return static_cast<bool>(saved);
}

void TSkeinview::File1Click() {
  const bool open = Document != nullptr;
  for (QAction* item : {SaveBMP1, SaveAs1, Save1, Close1, InfuseMapping1}) item->setEnabled(open);
}

void TSkeinview::OpenButtonClick() {
  if (PromptSaveChanges()) return;
  const std::optional<QString> chosen = prompts_.GetOpenFileName(OpenDialog1);
  if (!chosen) return;
  OpenDialog1.FileName = *chosen;
  LoadDocument();
}

void TSkeinview::RecentFileClick(const QString& fileName) {
  if (PromptSaveChanges()) return;
  OpenDialog1.FileName = fileName;
  LoadDocument();
}

void TSkeinview::DropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (PromptSaveChanges()) return;
  OpenDialog1.FileName = paths.front();
  LoadDocument();
}

void TSkeinview::LoadDocument(PieceMode pieces, ViewOnLoad view) {
  const QString path = OpenDialog1.FileName;
  const std::string bytes = FileNameBytes(path);
  // Read beside the open document, which stays as it is if the user cancels.
  auto loaded = std::make_unique<OBJFile>();
  LoadReport report;
  const auto forgetDocument = [this] {
    Selection = nullptr;
    Modified = false;
    ClearHistory();
    ClearVisibilityRows();
    HideTools();
  };
  // A read that broke off leaves no usable document.
  const auto brokenOff = [&] {
    forgetDocument();
    Document.reset();
    setWindowTitle(kUntitledCaption);
    RenderView();
    DisplayArea->update();
    UpdateMenuItems();
  };
  try {
    RunWork(QStringLiteral("Opening %1").arg(path), true,
            [&](WorkControl& work) { report = loaded->Load(bytes, pieces, work.Callback()); });
  } catch (const std::bad_alloc&) {
    brokenOff();
    prompts_.ShowError(OutOfMemoryText(QStringLiteral("open ") + path));
    return;
  } catch (...) {
    brokenOff();
    throw;
  }
  if (report.Result == LoadResult::Cancelled) return;
  forgetDocument();
  if (report) {
    Document = std::move(loaded);
    if (view == ViewOnLoad::Reset) Placement = ViewPlacement();
    setWindowTitle(CaptionFor(path));
    SaveDialog1.FileName = path;
    AddRecentFile(path);
    FillVisibilityRows();
  } else {
    if (report.Result == LoadResult::Binary) prompts_.ShowMessage(kBinaryFileText);
    prompts_.ShowMessage(OpenErrorText(bytes, report));
    Document.reset();
    setWindowTitle(kUntitledCaption);
  }
  {
    BusyCursor busy;
    RenderView();
  }
  DisplayArea->update();
  UpdateMenuItems();
  if (report) ShowPiecesStatus();
  // One box for all problems, after the read, instead of one per face.
  if (report) {
    const QString problems = DescribeLoadProblems(report);
    if (!problems.isEmpty()) prompts_.ShowMessage(problems);
  }
}

bool TSkeinview::PromptSaveChanges() {
  if (!Modified) return false;
  switch (prompts_.AskSaveChanges()) {
    case SaveChangesAnswer::Yes:
      return !SaveUnderName();
    case SaveChangesAnswer::No:
      return false;
    case SaveChangesAnswer::Cancel:
      break;
  }
  return true;
}

bool TSkeinview::SaveUnderName() {
  if (SaveDialog1.FileName.isEmpty()) {
    const std::optional<QString> chosen = prompts_.GetSaveFileName(SaveDialog1);
    if (!chosen) return false;
    SaveDialog1.FileName = *chosen;
  }
  if (!Document) return false;
  if (!WriteDocument(SaveDialog1.FileName)) return false;
  OpenDialog1.FileName = SaveDialog1.FileName;
  setWindowTitle(CaptionFor(SaveDialog1.FileName));
  AddRecentFile(SaveDialog1.FileName);
  Modified = false;
  History.MarkSaved();
  return true;
}

void TSkeinview::Save1Click() {
  if (!Document) return;
  if (WriteDocument(SaveDialog1.FileName)) {
    Modified = false;
    History.MarkSaved();
  }
}

void TSkeinview::SaveAs1Click() {
  if (!Document) return;
  const std::optional<QString> chosen = prompts_.GetSaveFileName(SaveDialog1);
  if (!chosen) return;
  // The file dialog does not ask (the prompt below does, so tests can answer).
  const QFileInfo target(*chosen);
  if ((target.exists() || target.isSymLink()) && !prompts_.AskReplaceFile(*chosen)) return;
  const QString previous = SaveDialog1.FileName;
  SaveDialog1.FileName = *chosen;
  // A name that could not be written does not become the save path: a later
  // Save would write there and clear Modified while the caption still names
  // the file the edits never reached.
  if (!SaveUnderName()) SaveDialog1.FileName = previous;
}

void TSkeinview::Close1Click() {
  if (PromptSaveChanges()) return;
  Selection = nullptr;
  Document.reset();
  Modified = false;
  ClearHistory();
  RenderView();
  DisplayArea->update();
  ClearVisibilityRows();
  HideTools();
  setWindowTitle(kUntitledCaption);
  UpdateMenuItems();
}

void TSkeinview::Exit1Click() { close(); }
