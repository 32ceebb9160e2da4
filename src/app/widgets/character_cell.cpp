/*
 * Measures one cell of FixedPitchFont: the width is the advance of the digit zero, and the height
 * is the line height rounded up, at least 1.
 */
#include "app/widgets/character_cell.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "app/widgets/app_style.h"

namespace zentara {

CharacterCell FixedPitchCell() {
  CharacterCell cell;
  cell.Font = FixedPitchFont();
  const QFontMetricsF metrics(cell.Font);
  cell.Width = metrics.horizontalAdvance(QLatin1Char('0'));
  cell.Height = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  return cell;
}

}  // namespace zentara
