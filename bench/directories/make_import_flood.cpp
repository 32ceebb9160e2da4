// bench_make_import_flood OUT MODULES: writes a PE32 file whose import directory holds MODULES
// descriptors of modules without functions (3355441 make the 64 MiB file of the benchmark).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/hostile_imports.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_make_import_flood OUT MODULES\n");
    return 2;
  }
  const auto modules = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const std::vector<std::uint8_t> bytes = zentara::testing::ImportModuleFlood(modules);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
