#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace zentara {

class Dialogs;

// The strings found in the block the hex view shows. Created once at start-up and reused; it is
// empty while hidden.
class TFrmStrings final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmStrings(Dialogs& dialogs, QWidget* parent = nullptr);

  // Fills MemoStrings with the lines (each ending in a line feed), shows the window modally and
  // empties it again when it has been closed.
  void ShowStrings(const std::string& lines);

 private:
  Dialogs& dialogs_;
  QPlainTextEdit* memoStrings_ = nullptr;
};

}  // namespace zentara
