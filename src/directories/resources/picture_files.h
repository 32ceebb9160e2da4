#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentara {

// The point of a cursor that the pointer's position is, from its resource's first four bytes.
struct CursorHotspot {
  std::uint16_t X = 0;
  std::uint16_t Y = 0;
};

// One picture of a resource as a whole file of a standard format, which a picture reader opens as
// it opens a file on disk: an icon as an .ico, a cursor as a .cur, a bitmap as a .bmp. Its size is
// what its own header says (a DIB's or a PNG's), checked against the bytes it has.
struct PictureFile {
  enum class Format : std::uint8_t { Icon, Cursor, Bitmap };

  Format Kind = Format::Icon;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint16_t BitCount = 0;  // bits per pixel; for a PNG its bit depth times its channels
  std::optional<CursorHotspot> Hotspot;
  std::vector<std::uint8_t> Bytes;  // the whole file; empty when Problem says why there is none
  std::string Problem;

  std::uint64_t Pixels() const { return std::uint64_t{Width} * Height; }
};

// An RT_ICON resource (a DIB with its mask, or a PNG) as a one-image .ico.
PictureFile IconFile(std::span<const std::uint8_t> data);
// An RT_CURSOR resource (the hotspot, then a DIB with its mask) as a one-image .cur.
PictureFile CursorFile(std::span<const std::uint8_t> data);
// An RT_BITMAP resource (a DIB) as a .bmp: a BITMAPFILEHEADER before it that says where the
// pixels start, after the header, the colour masks and the colour table.
PictureFile BitmapFile(std::span<const std::uint8_t> data);

// "32×32, 32-bit", and for a cursor its hotspot.
std::string PictureCaption(const PictureFile& picture);

}  // namespace zentara
