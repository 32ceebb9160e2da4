#pragma once

#include <QFont>

namespace zentara {

// The system's fixed-pitch font, which the hex view and the strings list draw with, and the size
// of one character in it.
struct CharacterCell {
  QFont Font;
  qreal Width = 0;
  int Height = 0;
};

CharacterCell FixedPitchCell();

}  // namespace zentara
