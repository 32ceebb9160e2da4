#pragma once

#include <QDialog>
#include <vector>

#include "fields/save_plan.h"

class QLabel;
class QTreeWidget;

namespace zentara {

// The changes Save will write: one row per field whose bytes change, with where they lie, the
// bytes the file holds now and the bytes Save puts there. Shown modally, refilled each time.
class TFrmChanges final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmChanges(QWidget* parent = nullptr);

  void ShowChanges(const std::vector<PendingChange>& changes);

 private:
  QLabel* summary_ = nullptr;
  QTreeWidget* list_ = nullptr;
};

}  // namespace zentara
