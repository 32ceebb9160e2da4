#pragma once

#include <cstdint>
#include <vector>

namespace zentara {

inline constexpr int kContextMenuBitmapSide = 16;

// The "CTXMENU" bitmap shown beside the menu item: a small window under a magnifying glass,
// 16 by 16 pixels at 24 bits per pixel, as a complete bitmap file.
std::vector<std::uint8_t> ContextMenuBitmapFile();

}  // namespace zentara
