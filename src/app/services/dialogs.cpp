#include "app/services/dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "app/services/file_dialog_traces.h"

namespace zentara {
namespace {

// Room for the window frame's icon and close button beside a title.
constexpr int kTitleBarRoom = 96;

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
    case MessageButtons::SaveDiscardCancel:
      return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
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
    case QMessageBox::Save:
      return DialogAnswer::Save;
    case QMessageBox::Discard:
      return DialogAnswer::Discard;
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

// Runs a file dialog of the toolkit without leaving traces in the settings, and answers with the
// path as the system writes it (the dialog answers with forward slashes).
template <typename Choose>
std::optional<QString> ChooseFile(QWidget* owner, Choose&& choose) {
  QString chosen;
  {
    const FileDialogTraces traces;
    chosen = choose();
  }
  ReturnKeyboardTo(owner);
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen);
}

}  // namespace

void UseBoxFrame(QWidget& box) {
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
}

DialogAnswer QtDialogs::ShowMessage(QWidget* owner, const UserMessage& message) {
  const QString caption = QString::fromStdString(message.Caption);
  QMessageBox box(ToQtIcon(message.Icon), caption, QString::fromStdString(message.Text),
                  ToQtButtons(message.Buttons), owner);
  UseBoxFrame(box);
  // Texts from the program are plain; a path or a number must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  // A short text under a long caption would cut the caption off in the title bar.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int width = box.fontMetrics().horizontalAdvance(caption) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  const DialogAnswer answer = FromQtButton(box.exec());
  ReturnKeyboardTo(owner);
  return answer;
}

std::optional<QString> QtDialogs::ChooseFileToOpen(QWidget* owner, const QString& fileName) {
  return ChooseFile(owner, [&] { return QFileDialog::getOpenFileName(owner, QString(), fileName); });
}

std::optional<QString> QtDialogs::ChooseFileToSave(QWidget* owner, const QString& fileName) {
  return ChooseFile(owner, [&] { return QFileDialog::getSaveFileName(owner, QString(), fileName); });
}

void QtDialogs::ShowModal(QDialog& window) {
  window.exec();
  ReturnKeyboardTo(window.parentWidget());
}

}  // namespace zentara
