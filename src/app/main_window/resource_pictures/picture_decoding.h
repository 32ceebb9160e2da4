#pragma once

#include <QImage>
#include <QString>

#include "directories/resources/picture_files.h"

namespace zentara {

// The most a picture reader may allocate for one picture, in MiB: above what the largest picture
// the resource reader lets through takes (4096×4096 at four bytes a pixel), so that only a
// header that slipped past those checks meets it.
inline constexpr int kPictureAllocationLimitMb = 128;

// A picture file decoded by the toolkit's own readers: .ico and .cur (with the PNGs they may hold)
// by its icon reader, .bmp by its bitmap reader. A null image, with the reader's reason in
// `error`, when it cannot be decoded.
QImage DecodePicture(const PictureFile& picture, QString& error);

}  // namespace zentara
