// Build helper, run on the build machine: writes the "CTXMENU" bitmap file for the module's
// resources from the same drawing that the tests check.
#include <cstdio>

#include "shell/extension/context_menu_bitmap.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_context_menu_bitmap OUTPUT.bmp\n");
    return 2;
  }
  const std::vector<std::uint8_t> bitmap = zentara::ContextMenuBitmapFile();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bitmap.data(), 1, bitmap.size(), file) == bitmap.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
