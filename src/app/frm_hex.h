#pragma once

#include <QDialog>

namespace zentara {

// The hex view of a section body or of the entry point's bytes. Created once at start-up and
// reused for every showing.
class TFrmHex final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmHex(QWidget* parent = nullptr);
};

}  // namespace zentara
