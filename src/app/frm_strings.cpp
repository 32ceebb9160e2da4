#include "app/frm_strings.h"

namespace zentara {

TFrmStrings::TFrmStrings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmStrings"));
}

}  // namespace zentara
