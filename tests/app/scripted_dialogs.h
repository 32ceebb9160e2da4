#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/services/dialogs.h"

namespace zentara::testing {

struct ShownMessage {
  UserMessage Message;
  QWidget* Owner;
};

// Answers every box and dialog from a script and keeps what was shown.
class ScriptedDialogs final : public Dialogs {
 public:
  // Answers to the boxes with more than one button, in order; an unscripted question gets the
  // negative answer (No, Cancel).
  std::deque<DialogAnswer> Answers;
  // What the open dialog returns, in order; nothing left means the user cancels.
  std::deque<QString> FilesToOpen;
  // The toolkit's own open dialog instead, where the test plays the user.
  bool UseToolkitOpenDialog = false;
  // What the save dialog returns, in order; nothing left means the user cancels.
  std::deque<QString> FilesToSave;

  std::vector<ShownMessage> Shown;
  std::vector<QString> OpenDialogFileNames;  // the name the dialog was shown with, per showing
  std::vector<QString> SaveDialogFileNames;
  std::vector<QDialog*> ModalWindows;

  // Runs while a message box is shown: the test looks at the window behind it.
  std::function<void(const UserMessage&)> WhileMessageShown;

  DialogAnswer ShowMessage(QWidget* owner, const UserMessage& message) override;
  std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& fileName) override;
  std::optional<QString> ChooseFileToSave(QWidget* owner, const QString& fileName) override;
  // Runs while a window is shown modally: the test plays the user there.
  std::function<void(QDialog&)> WhileShown;

  void ShowModal(QDialog& window) override {
    ModalWindows.push_back(&window);
    if (WhileShown) WhileShown(window);
  }

  std::vector<UserMessage> Messages() const;
};

}  // namespace zentara::testing
