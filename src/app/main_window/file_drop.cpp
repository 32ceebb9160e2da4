/*
 * Watches the drag and drop events of every widget in the application. For widgets of this window
 * whose drag carries a local file URL, it accepts or refuses the drag according to canOpen. A drop
 * is then opened later from the event loop.
 */
#include "app/main_window/file_drop.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace zentara {
namespace {

std::optional<QString> DroppedFile(const QMimeData* data) {
  // Only the first URL counts, as the header says.
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl first = data->urls().front();
  if (!first.isLocalFile()) return std::nullopt;
  return QDir::toNativeSeparators(first.toLocalFile());
}

}  // namespace

FileDrop::FileDrop(QWidget& window, std::function<bool()> canOpen,
                   std::function<void(const QString& path)> open)
    : QObject(&window), window_(window), canOpen_(std::move(canOpen)), open_(std::move(open)) {
  window_.setAcceptDrops(true);
  // Every control of the window sees the drag first; the filter takes files from all of them.
  qApp->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Returning false lets every other event go on untouched.
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Drags over other windows of the program are left alone.
  if (widget == nullptr || widget->window() != &window_) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const std::optional<QString> path = DroppedFile(drop->mimeData());
  // Drags carrying no local file go on to the control under them.
  if (!path) return false;
  if (!canOpen_()) {
    // The drag is refused but still consumed, so the control under it cannot take the file
    // instead.
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type == QEvent::Drop) {
    // The zero-delay timer runs after the drop has returned. canOpen is asked again because a file
    // may have been opened in between.
    QTimer::singleShot(0, this, [this, file = *path] {
      if (canOpen_()) open_(file);
    });
  }
  return true;
}

}  // namespace zentara
