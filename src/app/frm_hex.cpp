/*
 * Constructs the dialog shell and gives it only its object name.
 */
#include "app/frm_hex.h"

namespace zentara {

TFrmHex::TFrmHex(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TFrmHex")); }

}  // namespace zentara
