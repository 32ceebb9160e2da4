#pragma once

// The data of picture resources as a resource compiler writes it, for crafted trees: DIBs with
// every pixel one colour, cursors with their hotspot, and icon and cursor groups.

#include <cstdint>
#include <vector>

namespace zentara::testing {

// 0xAARRGGBB of every pixel a DIB below holds; an indexed one holds it as colour 1 of its table.
inline constexpr std::uint32_t kPictureColour = 0xFF2060C0;

// An icon's or a cursor's DIB: a BITMAPINFOHEADER with the height doubled for the mask, the colour
// table of an indexed one, the rows, and the mask's rows (every pixel opaque).
std::vector<std::uint8_t> IconDib(std::uint32_t width, std::uint32_t height, std::uint16_t bits);
// RT_CURSOR data: the hotspot, then the DIB.
std::vector<std::uint8_t> CursorData(std::uint16_t x, std::uint16_t y,
                                     const std::vector<std::uint8_t>& dib);
// An RT_BITMAP DIB: a BITMAPINFOHEADER, the colour table of an indexed one, the rows.
std::vector<std::uint8_t> BitmapDib(std::uint32_t width, std::uint32_t height, std::uint16_t bits);

struct GroupMember {
  std::uint16_t Id = 0;
  std::uint8_t Width = 0;
  std::uint8_t Height = 0;
  std::uint16_t BitCount = 0;
  std::uint32_t Size = 0;
};
// RT_GROUP_ICON (type 1) or RT_GROUP_CURSOR (type 2) data: the header and one entry per member.
std::vector<std::uint8_t> GroupData(std::uint16_t type, const std::vector<GroupMember>& members);

}  // namespace zentara::testing
