#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace zentara {

// Opens a file dropped anywhere on a window, as File > Open opens it: the first of several, a
// local file only, and only while the window can open one. Drops of anything else pass on to the
// control under them as before. The file opens once the drop has ended, so that the program it
// came from is never held by a message box.
class FileDrop final : public QObject {
 public:
  FileDrop(QWidget& window, std::function<bool()> canOpen,
           std::function<void(const QString& path)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<bool()> canOpen_;
  std::function<void(const QString& path)> open_;
};

}  // namespace zentara
