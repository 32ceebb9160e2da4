#pragma once

#include <QPixmap>

namespace zentara {

// The program's emblem, painted at the size asked for (no image file is shipped).
QPixmap ApplicationEmblem(int size);
// The About window's backdrop.
QPixmap AboutBackground(const QSize& size);

}  // namespace zentara
