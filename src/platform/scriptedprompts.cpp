/*
 * Plays the user for the prompt interface. Each prompt that needs an answer first records its call
 * and then takes the oldest entry from the queue of its own kind, so order matters within a kind
 * but not between kinds. Messages and errors are only recorded.
 */
#include "platform/scriptedprompts.h"

#include <QDialog>

#include <stdexcept>
#include <string>

namespace {

template <typename T>
T TakeFront(std::deque<T>& queue, const char* what) {
  // Checked first because front() on an empty deque is undefined. The prompts record before coming
  // here, so the unanswered call still shows up in Calls().
  if (queue.empty()) {
    throw std::logic_error(std::string("ScriptedPrompts: no answer queued for ") + what);
  }
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

void ScriptedPrompts::QueueSaveChanges(SaveChangesAnswer answer) { saveChanges_.push_back(answer); }

void ScriptedPrompts::QueueReplaceFile(bool replace) { replaceFiles_.push_back(replace); }

// A queued nullopt plays a cancelled dialog; an empty queue is different and throws.
void ScriptedPrompts::QueueOpenFile(std::optional<QString> answer) {
  openFiles_.push_back(std::move(answer));
}

void ScriptedPrompts::QueueSaveFile(std::optional<QString> answer) {
  saveFiles_.push_back(std::move(answer));
}

void ScriptedPrompts::QueueModal(ModalAnswer answer) { modals_.push_back(std::move(answer)); }

const std::vector<ScriptedPrompts::Call>& ScriptedPrompts::Calls() const { return calls_; }

// Returns copies, which outlive ClearCalls(); the reference from Calls() sees the list emptied.
std::vector<ScriptedPrompts::Call> ScriptedPrompts::CallsOf(Kind kind) const {
  std::vector<Call> out;
  for (const Call& call : calls_) {
    if (call.kind == kind) out.push_back(call);
  }
  return out;
}

// Queued answers stay; only the record is dropped.
void ScriptedPrompts::ClearCalls() { calls_.clear(); }

bool ScriptedPrompts::AllAnswersUsed() const {
  return saveChanges_.empty() && replaceFiles_.empty() && openFiles_.empty() && saveFiles_.empty() && modals_.empty();
}

void ScriptedPrompts::ShowMessage(const QString& text) { calls_.push_back({Kind::Message, text, {}}); }

void ScriptedPrompts::ShowError(const QString& text) { calls_.push_back({Kind::Error, text, {}}); }

SaveChangesAnswer ScriptedPrompts::AskSaveChanges() {
  calls_.push_back({Kind::SaveChanges, QStringLiteral("Save Changes?"), {}});
  return TakeFront(saveChanges_, "the \"Save Changes?\" question");
}

bool ScriptedPrompts::AskReplaceFile(const QString& path) {
  calls_.push_back({Kind::ReplaceFile, path, {}});
  return TakeFront(replaceFiles_, "the \"already exists\" question");
}

std::optional<QString> ScriptedPrompts::GetOpenFileName(const FileDialogOptions& o) {
  calls_.push_back({Kind::OpenFile, o.Title, o});
  return TakeFront(openFiles_, "an open-file dialog");
}

std::optional<QString> ScriptedPrompts::GetSaveFileName(const FileDialogOptions& o) {
  calls_.push_back({Kind::SaveFile, o.Title, o});
  return TakeFront(saveFiles_, "a save-file dialog");
}

int ScriptedPrompts::RunModal(QDialog& dialog) {
  // The object name wins over the class name, which tells apart two dialogs of one class.
  const QString name =
      dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName();
  calls_.push_back({Kind::Modal, name, {}});
  // The answer leaves the queue before it runs, so it may open prompts itself: with A and B
  // queued, a dialog opened inside A gets B. The dialog is not executed here; the answer's return
  // value is the modal result.
  ModalAnswer answer = TakeFront(modals_, "a modal dialog");
  return answer(dialog);
}
