#include "app/scripted_dialogs.h"

namespace zentara::testing {

DialogAnswer ScriptedDialogs::ShowMessage(QWidget* owner, const UserMessage& message) {
  Shown.push_back({message, owner});
  if (WhileMessageShown) WhileMessageShown(message);
  if (message.Buttons == MessageButtons::Ok) return DialogAnswer::Ok;
  if (Answers.empty()) {
    return message.Buttons == MessageButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
  }
  const DialogAnswer answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::ChooseFileToOpen(QWidget*, const QString& fileName) {
  OpenDialogFileNames.push_back(fileName);
  if (FilesToOpen.empty()) return std::nullopt;
  QString path = FilesToOpen.front();
  FilesToOpen.pop_front();
  return path;
}

std::vector<UserMessage> ScriptedDialogs::Messages() const {
  std::vector<UserMessage> messages;
  for (const ShownMessage& shown : Shown) messages.push_back(shown.Message);
  return messages;
}

}  // namespace zentara::testing
