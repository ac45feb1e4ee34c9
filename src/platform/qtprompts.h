// The application's prompts: real message boxes and file dialogs.
#pragma once

#include <QString>

#include <optional>

#include "platform/prompts.h"

class QWidget;

class QtPrompts final : public Prompts {
 public:
  explicit QtPrompts(QWidget* parent);

  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  SaveChangesAnswer AskSaveChanges() override;
  bool AskReplaceFile(const QString& path) override;
  std::optional<QString> GetOpenFileName(const FileDialogOptions& o) override;
  std::optional<QString> GetSaveFileName(const FileDialogOptions& o) override;
  int RunModal(QDialog& dialog) override;

 private:
  // Parent of the message boxes and file dialogs built here, not owned: if not null, it must
  // outlive the calls that use it. RunModal leaves its dialog's own parent alone.
  QWidget* parent_;
};
