/*
 * Compares the tick before and after QCheckBox's own release handling, and signals only when it
 * changed.
 */
#include "app/main_window/flag_check_box.h"

namespace zentara {

FlagCheckBox::FlagCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void FlagCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool before = isChecked();
  QCheckBox::mouseReleaseEvent(event);
  if (isChecked() != before) emit TickChangedByMouse();
}

}  // namespace zentara
