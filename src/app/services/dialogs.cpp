#include "app/services/dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "app/services/file_dialog_traces.h"

namespace zentara {
namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return QMessageBox::Ok;
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
  }
  return QMessageBox::Ok;
}

DialogAnswer FromQtButton(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return DialogAnswer::Cancel;
    case QMessageBox::Yes:
      return DialogAnswer::Yes;
    case QMessageBox::No:
      return DialogAnswer::No;
    default:
      return DialogAnswer::Ok;
  }
}

// Once a box closes, the window that opened it takes the keyboard back, with or without a window
// manager to hand it over.
void ReturnKeyboardTo(QWidget* owner) {
  if (owner == nullptr) return;
  owner->window()->activateWindow();
}

}  // namespace

DialogAnswer QtDialogs::ShowMessage(QWidget* owner, const UserMessage& message) {
  QMessageBox box(ToQtIcon(message.Icon), QString::fromStdString(message.Caption),
                  QString::fromStdString(message.Text), ToQtButtons(message.Buttons), owner);
  // Texts from the program are plain; a path or a number must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  const DialogAnswer answer = FromQtButton(box.exec());
  ReturnKeyboardTo(owner);
  return answer;
}

std::optional<QString> QtDialogs::ChooseFileToOpen(QWidget* owner, const QString& fileName) {
  QString chosen;
  {
    const FileDialogTraces traces;
    chosen = QFileDialog::getOpenFileName(owner, QString(), fileName);
  }
  ReturnKeyboardTo(owner);
  if (chosen.isEmpty()) return std::nullopt;
  // The dialog answers with forward slashes; the program shows paths as the system writes them.
  return QDir::toNativeSeparators(chosen);
}

void QtDialogs::ShowModal(QDialog& window) {
  window.exec();
  ReturnKeyboardTo(window.parentWidget());
}

}  // namespace zentara
