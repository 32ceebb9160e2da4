/*
 * Constructs the dialog shell and gives it only its object name.
 */
#include "app/frm_edit.h"

namespace zentara {

TFrmEdit::TFrmEdit(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TFrmEdit")); }

}  // namespace zentara
