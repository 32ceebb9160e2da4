#pragma once

#include <QDialog>

namespace zentara {

// The go-to and find dialog of the hex view. Created once at start-up and
// reused for every showing.
class TFrmEdit final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmEdit(QWidget* parent = nullptr);
};

}  // namespace zentara
