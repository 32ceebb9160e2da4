#include "app/widgets/character_cell.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace zentara {

CharacterCell FixedPitchCell() {
  CharacterCell cell;
  cell.Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  cell.Font.setStyleHint(QFont::Monospace);
  cell.Font.setFixedPitch(true);
  const QFontMetricsF metrics(cell.Font);
  cell.Width = metrics.horizontalAdvance(QLatin1Char('0'));
  cell.Height = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  return cell;
}

}  // namespace zentara
