// File, Infuse Mapping: the open document's UV mapping copied into another
// OBJ file of the same model, which is rewritten in place. The open
// document, its flags and the view stay as they are.
#include <QFile>

#include "document/objfile.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/loadmessages.h"
#include "mainwindow/tmform.h"

void TSkeinview::InfuseMapping1Click() {
  if (!Document) return;
  const std::optional<QString> chosen = prompts_.GetOpenFileName(OpenInfuseDialog);
  if (!chosen) return;
  OpenInfuseDialog.FileName = *chosen;
  const std::string bytes = QFile::encodeName(*chosen).toStdString();
  LoadReport report;
  bool similar = false;
  SaveReport saved;
  {
    BusyCursor busy;
    OBJFile target;
    // The target is cut into pieces as the open document is, so the faces
    // that count are the same kind on both sides.
    report = target.Load(bytes, Document->Pieces());
    if (report) {
      similar = target.InfuseFrom(*Document);
      if (similar) {
        target.StoreTexCoords();
        saved = target.SaveToFile(bytes);
      }
    }
  }
  // The messages come in the order the work met them, after the pointer is back.
  if (!report) {
    // Silence here would read as success, so an unreadable file is named too.
    prompts_.ShowMessage(report.Result == LoadResult::Binary ? kBinaryFileText : OpenErrorText(bytes, report));
    return;
  }
  const QString problems = DescribeLoadProblems(report);
  if (!problems.isEmpty()) prompts_.ShowMessage(problems);
  if (!similar) {
    prompts_.ShowMessage(QString::fromUtf8(kNotSimilarMessage.data(), static_cast<qsizetype>(kNotSimilarMessage.size())));
  } else if (!saved) {
    prompts_.ShowMessage(SaveErrorText(bytes, saved.Error));
  }
}
