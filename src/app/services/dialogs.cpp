#include "app/services/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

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

}  // namespace

DialogAnswer QtDialogs::ShowMessage(QWidget* owner, const UserMessage& message) {
  QMessageBox box(ToQtIcon(message.Icon), QString::fromStdString(message.Caption),
                  QString::fromStdString(message.Text), ToQtButtons(message.Buttons), owner);
  // Texts from the program are plain; a path or a number must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  return FromQtButton(box.exec());
}

std::optional<QString> QtDialogs::ChooseFileToOpen(QWidget* owner, const QString& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(owner, QString(), fileName);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

void QtDialogs::ShowModal(QDialog& window) { window.exec(); }

}  // namespace zentara
