/*
 * Decodes a resource picture from its bytes in memory with the toolkit's image reader. The
 * picture's kind chooses the reader's format, and the reader may allocate only so much for one
 * picture.
 */
#include "app/main_window/resource_pictures/picture_decoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace zentara {
namespace {

// Any kind other than an icon or a cursor is handed to the bitmap reader.
const char* FormatName(PictureFile::Format kind) {
  switch (kind) {
    case PictureFile::Format::Icon:
      return "ico";
    case PictureFile::Format::Cursor:
      return "cur";
    default:
      return "bmp";
  }
}

}  // namespace

QImage DecodePicture(const PictureFile& picture, QString& error) {
  // fromRawData wraps picture.Bytes without copying them, so the picture must stay alive until the
  // reader is done.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(picture.Bytes.data()),
                                             static_cast<qsizetype>(picture.Bytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, FormatName(picture.Kind));
  // The limit is in MiB. A header that claims a larger picture fails here instead of allocating.
  reader.setAllocationLimit(kPictureAllocationLimitMb);
  QImage image = reader.read();
  // error is written only on failure; on success it keeps whatever the caller passed in.
  if (image.isNull()) error = reader.errorString();
  return image;
}

}  // namespace zentara
