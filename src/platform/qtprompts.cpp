/*
 * Shows each prompt as a modal Qt box or file dialog and turns the outcome into the interface's
 * answer. Both file prompts share RunFileDialog and differ only in its save flag. The boxes live
 * on the stack and run with exec(), so a call returns only once the user has answered.
 */
#include "platform/qtprompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/dialogfilter.h"

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogOptions& o, bool save) {
  QFileDialog dialog(parent, o.Title.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                               : o.Title);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // MustExist counts only for opening; a save dialog gets AnyFile, so that a new name can be
  // typed.
  dialog.setFileMode(!save && o.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt asks before overwriting unless told otherwise, so the option is needed when the caller did
  // not want that question.
  if (save && !o.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = ToQtNameFilters(o.Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(o.DefaultExt);
  if (!o.FileName.isEmpty()) dialog.selectFile(o.FileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Both file modes used above pick a single file, so the first entry is the whole choice.
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return WithDefaultExtension(chosen.first(), o.DefaultExt);
}

}  // namespace

QtPrompts::QtPrompts(QWidget* parent) : parent_(parent) {}

void QtPrompts::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                  parent_);
  box.exec();
}

void QtPrompts::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                  parent_);
  box.exec();
}

SaveChangesAnswer QtPrompts::AskSaveChanges() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Save Changes?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);  // closing the box cancels too
  box.exec();
  // Compared by pointer after exec(); whatever is neither Yes nor No, a null pointer included,
  // ends as Cancel.
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked == box.button(QMessageBox::Yes)) return SaveChangesAnswer::Yes;
  if (clicked == box.button(QMessageBox::No)) return SaveChangesAnswer::No;
  return SaveChangesAnswer::Cancel;
}

bool QtPrompts::AskReplaceFile(const QString& path) {
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  QStringLiteral("%1 already exists. Replace it?").arg(path), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Enter alone must not destroy a file.
  box.setDefaultButton(QMessageBox::No);
  // Escape and the window's close button both count as a click on No, so the comparison below
  // yields false.
  box.setEscapeButton(QMessageBox::No);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::optional<QString> QtPrompts::GetOpenFileName(const FileDialogOptions& o) {
  return RunFileDialog(parent_, o, false);
}

std::optional<QString> QtPrompts::GetSaveFileName(const FileDialogOptions& o) {
  return RunFileDialog(parent_, o, true);
}

int QtPrompts::RunModal(QDialog& dialog) { return dialog.exec(); }
