// Every modal interaction of the program goes through this interface, so that
// the application shows real dialogs and tests can answer them.
#pragma once

#include <QString>

#include <optional>

class QDialog;

enum class SaveChangesAnswer { Yes, No, Cancel };

struct FileDialogOptions {
  QString Title;
  // The program's own form: "Wavefront OBJ (*.OBJ)|*.OBJ|..." (description|pattern pairs).
  QString Filter;
  // "OBJ" -> appended when the chosen name has no extension.
  QString DefaultExt;
  // Initial file name.
  QString FileName;
  bool MustExist = false;        // open dialogs: path and file must exist
  bool OverwritePrompt = false;  // save dialogs
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Plain message box, OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The application's standard error box (exceptions, platform errors).
  virtual void ShowError(const QString& text) = 0;
  // "Save Changes?", caption "Confirm", question icon, Yes/No/Cancel.
  virtual SaveChangesAnswer AskSaveChanges() = 0;
  // "FILE already exists. Replace it?", Yes/No; true = replace. Closing
  // the box keeps the file.
  virtual bool AskReplaceFile(const QString& path) = 0;
  // nullopt = cancelled.
  virtual std::optional<QString> GetOpenFileName(const FileDialogOptions& o) = 0;
  virtual std::optional<QString> GetSaveFileName(const FileDialogOptions& o) = 0;
  // Shows a form modally and returns its result (QDialog::Accepted / Rejected).
  virtual int RunModal(QDialog& dialog) = 0;
};
