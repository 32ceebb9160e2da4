#pragma once

#include <QString>
#include <optional>

#include "messages/user_message.h"

class QDialog;
class QWidget;

namespace zentara {

enum class DialogAnswer { Ok, Cancel, Yes, No, Save, Discard };

// Every message box and modal window the program shows goes through here, so that tests can
// script the answers and read back what was shown.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a modal message box owned by owner; returns the button pressed.
  virtual DialogAnswer ShowMessage(QWidget* owner, const UserMessage& message) = 0;
  // The file-open dialog with the toolkit's default settings; nothing when cancelled.
  virtual std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& fileName) = 0;
  // The file-save dialog, which asks before a chosen file is replaced; nothing when cancelled.
  virtual std::optional<QString> ChooseFileToSave(QWidget* owner, const QString& fileName) = 0;
  // Shows a secondary window modally until it is closed.
  virtual void ShowModal(QDialog& window) = 0;

  // The application's error report for an error that ended an operation.
  void ShowErrorReport(QWidget* owner, const std::string& errorText) {
    ShowMessage(owner, ErrorReportMessage(errorText));
  }
};

// Frames a box of the program's own (a message box, the find box): a title and a close button,
// without the minimise and maximise buttons that some window managers give every window.
void UseBoxFrame(QWidget& box);

// The real boxes and dialogs of the toolkit.
class QtDialogs final : public Dialogs {
 public:
  DialogAnswer ShowMessage(QWidget* owner, const UserMessage& message) override;
  std::optional<QString> ChooseFileToOpen(QWidget* owner, const QString& fileName) override;
  std::optional<QString> ChooseFileToSave(QWidget* owner, const QString& fileName) override;
  void ShowModal(QDialog& window) override;
};

}  // namespace zentara
