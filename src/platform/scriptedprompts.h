// Prompts for tests: answers come from queues filled in advance, and every
// call is recorded. A call with nothing queued throws std::logic_error, so a
// test never blocks on an unexpected dialog.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/prompts.h"

class ScriptedPrompts final : public Prompts {
 public:
  enum class Kind { Message, Error, SaveChanges, ReplaceFile, OpenFile, SaveFile, Modal };

  struct Call {
    Kind kind;
    QString text;               // message and error text; the dialog's class name for Modal; the path for ReplaceFile
    FileDialogOptions options;  // open and save dialogs
  };

  using ModalAnswer = std::function<int(QDialog&)>;

  void QueueSaveChanges(SaveChangesAnswer answer);
  void QueueReplaceFile(bool replace);
  void QueueOpenFile(std::optional<QString> answer);
  void QueueSaveFile(std::optional<QString> answer);
  void QueueModal(ModalAnswer answer);

  const std::vector<Call>& Calls() const;
  // The calls of one kind, in order.
  std::vector<Call> CallsOf(Kind kind) const;
  void ClearCalls();
  // True when every queued answer has been used.
  bool AllAnswersUsed() const;

  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  SaveChangesAnswer AskSaveChanges() override;
  bool AskReplaceFile(const QString& path) override;
  std::optional<QString> GetOpenFileName(const FileDialogOptions& o) override;
  std::optional<QString> GetSaveFileName(const FileDialogOptions& o) override;
  int RunModal(QDialog& dialog) override;

 private:
  std::vector<Call> calls_;
  std::deque<SaveChangesAnswer> saveChanges_;
  std::deque<bool> replaceFiles_;
  std::deque<std::optional<QString>> openFiles_;
  std::deque<std::optional<QString>> saveFiles_;
  std::deque<ModalAnswer> modals_;
};
