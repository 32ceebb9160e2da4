/*
 * Answers the application's dialog calls from the test's queues and records every showing. Each
 * call notes what was shown before it takes the front of its queue, so the record holds every
 * showing even when the queue has run dry.
 */
#include "app/scripted_dialogs.h"

namespace zentara::testing {

DialogAnswer ScriptedDialogs::ShowMessage(QWidget* owner, const UserMessage& message) {
  Shown.push_back({message, owner});
  if (WhileMessageShown) WhileMessageShown(message);
  // An Ok-only box consumes no scripted answer, so Answers stays lined up with the questions.
  if (message.Buttons == MessageButtons::Ok) return DialogAnswer::Ok;
  if (Answers.empty()) {
    // Unscripted YesNo gives No; any other multi-button box gives Cancel.
    return message.Buttons == MessageButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
  }
  const DialogAnswer answer = Answers.front();
  Answers.pop_front();
  return answer;
}

namespace {

// The next scripted answer of a file dialog, noting the name it was shown with.
std::optional<QString> NextFile(std::deque<QString>& files, std::vector<QString>& shownWith,
                                const QString& fileName) {
  shownWith.push_back(fileName);
  if (files.empty()) return std::nullopt;
  QString path = files.front();
  files.pop_front();
  return path;
}

}  // namespace

std::optional<QString> ScriptedDialogs::ChooseFileToOpen(QWidget* owner, const QString& fileName) {
  if (UseToolkitOpenDialog) {
    // The name is noted here too, so OpenDialogFileNames counts toolkit showings as well.
    OpenDialogFileNames.push_back(fileName);
    return QtDialogs().ChooseFileToOpen(owner, fileName);
  }
  return NextFile(FilesToOpen, OpenDialogFileNames, fileName);
}

std::optional<QString> ScriptedDialogs::ChooseFileToSave(QWidget*, const QString& fileName) {
  return NextFile(FilesToSave, SaveDialogFileNames, fileName);
}

std::vector<UserMessage> ScriptedDialogs::Messages() const {
  std::vector<UserMessage> messages;
  for (const ShownMessage& shown : Shown) messages.push_back(shown.Message);
  return messages;
}

}  // namespace zentara::testing
