// bench_make_export_dll OUT FUNCTIONS [NAMES]: writes a PE32+ DLL exporting FUNCTIONS entry
// points, the first NAMES of them (default: all) by name.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "directory_dlls.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_make_export_dll OUT FUNCTIONS [NAMES]\n");
    return 2;
  }
  const auto functions = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const auto names =
      argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : functions;
  const std::vector<std::uint8_t> bytes = zentara::bench::ExportDll(functions, names);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
