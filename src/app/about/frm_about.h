#pragma once

#include <QDialog>

namespace zentara {

// The About window: fixed size, closed by its Close button.
class TFrmAbout final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmAbout(QWidget* parent = nullptr);

 private:
  void ButCloseClick();
};

}  // namespace zentara
