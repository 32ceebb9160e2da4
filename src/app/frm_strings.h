#pragma once

#include <QDialog>

namespace zentara {

// The strings found in the block the hex view shows. Created once at start-up and
// reused for every showing.
class TFrmStrings final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmStrings(QWidget* parent = nullptr);
};

}  // namespace zentara
