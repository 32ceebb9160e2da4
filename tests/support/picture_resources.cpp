/*
 * Builds the raw bytes of picture resources for test resource trees. Dib writes a
 * BITMAPINFOHEADER, a colour table for indexed depths, and identical rows of one colour. IconDib
 * and BitmapDib differ only in the header height and the trailing mask. CursorData puts a hotspot
 * before such a DIB, and GroupData writes the header and entries that name the members by id.
 * Every multi-byte field is written little-endian through Put.
 */
#include "support/picture_resources.h"

#include <span>

#include "image/little_endian.h"

namespace zentara::testing {
namespace {

// Grows the vector by width bytes, then stores value into exactly those new bytes.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  out.resize(out.size() + width);
  StoreLittleEndian(value, std::span(out).last(width));
}

std::uint32_t RowBytes(std::uint32_t width, std::uint32_t bits) {
  // Rounds each row up to whole 4-byte units: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
  // bytes, and width 5 at 1 bit gives 4.
  return (width * bits + 31) / 32 * 4;
}

// BITMAPINFOHEADER, the colour table of an indexed DIB (black, then the colour), and the rows:
// every pixel colour 1, or the colour itself.
std::vector<std::uint8_t> Dib(std::uint32_t width, std::uint32_t height, std::uint32_t headerHeight,
                              std::uint16_t bits) {
  std::vector<std::uint8_t> dib;
  Put(dib, 40, 4);
  Put(dib, width, 4);
  // Icons pass twice the pixel height here because the mask rows follow the colour rows.
  Put(dib, headerHeight, 4);
  Put(dib, 1, 2);
  Put(dib, bits, 2);
  // Compression 0 (BI_RGB), image size, both resolutions, colours used and colours important;
  // colours used 0 means a full table of 2^bits entries.
  Put(dib, 0, 4 * 6);
  // 1 bit gives 2 entries, 4 bits 16, 8 bits 256; deeper pixels carry no table.
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
  // The alpha byte is masked off because a table entry's fourth byte is reserved; little-endian
  // storage gives blue, green, red order.
  for (std::uint32_t i = 0; i < colours; ++i) Put(dib, i == 1 ? kPictureColour & 0xFFFFFF : 0, 4);
  std::vector<std::uint8_t> row;
  if (bits <= 8) {
    // Index 1 in each pixel's bits, most significant first.
    std::vector<bool> rowBits(RowBytes(width, bits) * 8u, false);
    // Sets the last bit of each pixel's field: at 4 bits, pixels 0 and 1 set bits 3 and 7, so the
    // byte is 0x11. Padding bits stay clear.
    for (std::uint32_t x = 0; x < width; ++x) rowBits[(x + 1) * bits - 1] = true;
    for (std::size_t i = 0; i < rowBits.size(); i += 8) {
      std::uint8_t byte = 0;
      for (std::size_t b = 0; b < 8; ++b)
        byte = static_cast<std::uint8_t>(byte << 1 | rowBits[i + b]);
      row.push_back(byte);
    }
  } else {
    // 24 bits writes blue, green, red; 32 bits adds the alpha byte.
    for (std::uint32_t x = 0; x < width; ++x) Put(row, kPictureColour, bits / 8u);
    row.resize(RowBytes(width, bits), 0);
  }
  // All rows are equal, so bottom-up order does not matter.
  for (std::uint32_t y = 0; y < height; ++y) dib.insert(dib.end(), row.begin(), row.end());
  return dib;
}

}  // namespace

std::vector<std::uint8_t> IconDib(std::uint32_t width, std::uint32_t height, std::uint16_t bits) {
  std::vector<std::uint8_t> dib = Dib(width, height, height * 2, bits);
  // Appends the 1-bit AND mask, one padded row per pixel row, all zero so every pixel is opaque.
  dib.resize(dib.size() + std::size_t{RowBytes(width, 1)} * height, 0);
  return dib;
}

std::vector<std::uint8_t> CursorData(std::uint16_t x, std::uint16_t y,
                                     const std::vector<std::uint8_t>& dib) {
  std::vector<std::uint8_t> data;
  Put(data, x, 2);
  Put(data, y, 2);
  data.insert(data.end(), dib.begin(), dib.end());
  return data;
}

std::vector<std::uint8_t> BitmapDib(std::uint32_t width, std::uint32_t height, std::uint16_t bits) {
  return Dib(width, height, height, bits);
}

std::vector<std::uint8_t> GroupData(std::uint16_t type, const std::vector<GroupMember>& members) {
  std::vector<std::uint8_t> data;
  Put(data, 0, 2);
  Put(data, type, 2);
  // The member count is written as 16 bits.
  Put(data, members.size(), 2);
  for (const GroupMember& member : members) {
    Put(data, member.Width, 1);
    Put(data, member.Height, 1);
    // Colour count and reserved bytes, both zero; the 1 after them is the plane count.
    Put(data, 0, 2);
    Put(data, 1, 2);
    Put(data, member.BitCount, 2);
    Put(data, member.Size, 4);
    Put(data, member.Id, 2);
  }
  return data;
}

}  // namespace zentara::testing
