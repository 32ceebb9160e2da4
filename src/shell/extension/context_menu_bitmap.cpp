#include "shell/extension/context_menu_bitmap.h"

#include <array>
#include <string_view>

namespace zentara {
namespace {

// Top row first. '.' menu background, 'W' window frame, 'T' title bar, 'c' window body,
// 'G' the glass's rim, 'L' the lens, 'H' the handle.
// clang-format off
constexpr std::array<std::string_view, kContextMenuBitmapSide> kPicture{
    "................",
    "WWWWWWWWWWWW....",
    "WTTTTTTTTTTW....",
    "WWWWWWWWWWWW....",
    "WccccccccccW....",
    "WccccGGGGccW....",
    "WcccGLLLLGcW....",
    "WccGLLLLLLGW....",
    "WccGLLLLLLG.....",
    "WccGLLLLLLG.....",
    "WWWGLLLLLLG.....",
    "....GLLLLG......",
    ".....GGGGHH.....",
    "..........HH....",
    "...........HH...",
    "............HH..",
};
// clang-format on

struct Colour {
  std::uint8_t Red, Green, Blue;
};

constexpr Colour ColourOf(char code) {
  switch (code) {
    case 'W':
      return {0x1F, 0x3F, 0x8F};
    case 'T':
      return {0x3A, 0x6F, 0xD8};
    case 'c':
      return {0xE8, 0xF0, 0xFF};
    case 'G':
      return {0x40, 0x40, 0x40};
    case 'L':
      return {0xBF, 0xE6, 0xFF};
    case 'H':
      return {0x8B, 0x5A, 0x2B};
    default:
      return {0xFF, 0xFF, 0xFF};
  }
}

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Rows of 16 three-byte pixels are 48 bytes, already a multiple of four: no padding.
constexpr std::uint32_t kRowSize = kContextMenuBitmapSide * 3;
constexpr std::uint32_t kPixelsSize = kRowSize * kContextMenuBitmapSide;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> ContextMenuBitmapFile() {
  std::vector<std::uint8_t> file;
  file.reserve(kFileHeaderSize + kInfoHeaderSize + kPixelsSize);
  file.push_back('B');
  file.push_back('M');
  Put(file, kFileHeaderSize + kInfoHeaderSize + kPixelsSize, 4);
  Put(file, 0, 4);  // reserved
  Put(file, kFileHeaderSize + kInfoHeaderSize, 4);

  Put(file, kInfoHeaderSize, 4);
  Put(file, kContextMenuBitmapSide, 4);  // width
  Put(file, kContextMenuBitmapSide, 4);  // height; positive: bottom row first
  Put(file, 1, 2);                       // planes
  Put(file, 24, 2);                      // bits per pixel
  Put(file, 0, 4);                       // uncompressed
  Put(file, kPixelsSize, 4);
  Put(file, 2835, 4);  // 72 dots per inch, in dots per metre
  Put(file, 2835, 4);
  Put(file, 0, 4);  // no palette
  Put(file, 0, 4);

  for (auto row = kPicture.rbegin(); row != kPicture.rend(); ++row) {
    for (const char code : *row) {
      const Colour colour = ColourOf(code);
      file.push_back(colour.Blue);
      file.push_back(colour.Green);
      file.push_back(colour.Red);
    }
  }
  return file;
}

}  // namespace zentara
