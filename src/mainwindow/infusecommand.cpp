// File, Infuse Mapping: the open document's UV mapping copied into another
// OBJ file of the same model, which is rewritten in place. The open
// document, its flags and the view stay as they are.
#include <QFile>

#include <new>

#include "document/objfile.h"
#include "document/specialfile.h"
#include "mainwindow/backgroundwork.h"
#include "mainwindow/loadmessages.h"
#include "mainwindow/tmform.h"

namespace {

// Shares of an infusion's time, for its progress: reading the target, then
// pairing its faces; writing it takes the rest.
constexpr double kReadShare = 0.4;
constexpr double kPairShare = 0.7;

}  // namespace

void TSkeinview::InfuseMapping1Click() {
  if (!Document) return;
  const std::optional<QString> chosen = prompts_.GetOpenFileName(OpenInfuseDialog);
  if (!chosen) return;
  OpenInfuseDialog.FileName = *chosen;
  const std::string bytes = QFile::encodeName(*chosen).toStdString();
  // Refused as its save would refuse it, before reading a FIFO waits for a
  // writer that no Cancel could stop.
  if (IsSpecialFile(bytes)) {
    prompts_.ShowMessage(SaveErrorText(bytes, kNotRegularFile));
    return;
  }
  LoadReport report;
  bool similar = false;
  bool cancelled = false;
  SaveReport saved;
  size_t faces = 0;
  try {
    // Cancel is offered until the target is about to be rewritten.
    RunWork(QStringLiteral("Infusing this map into %1").arg(*chosen), true, [&](WorkControl& work) {
      const ProgressCallback progress = work.Callback();
      OBJFile target;
      // The target is cut into pieces as the open document is, so the faces
      // that count are the same kind on both sides.
      report = target.Load(bytes, Document->Pieces(), ProgressPart(progress, 0, kReadShare));
      if (!report) return;
      similar = target.InfuseFrom(*Document, ProgressPart(progress, kReadShare, kPairShare));
      // False once Cancel was asked: then nothing is rewritten.
      if (!work.EndCancel()) {
        cancelled = true;
        return;
      }
      if (!similar) return;
      target.StoreTexCoords();
      saved = target.SaveToFile(bytes, ProgressPart(progress, kPairShare, 1));
      faces = target.FaceCount();
    });
  } catch (const std::bad_alloc&) {
    // The target is rewritten only whole, so it is as it was.
    prompts_.ShowError(OutOfMemoryText(QStringLiteral("infuse the mapping into ") + *chosen));
    return;
  }
  // Nothing was written; the user knows why.
  if (cancelled || report.Result == LoadResult::Cancelled) return;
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
  } else {
    prompts_.ShowMessage((faces == 1 ? QStringLiteral("%1 face of %2 was given this map")
                                     : QStringLiteral("%1 faces of %2 were given this map"))
                             .arg(faces)
                             .arg(*chosen));
  }
}
