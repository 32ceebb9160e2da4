// The side-by-side driver of bench/hexview_vs_peers.sh:
//   hexview_peers make FILE MIB              writes the benchmark block
//   hexview_peers strings ascii|unicode FILE prints our strings lines of the file, and the time of
//                                            the pass alone in milliseconds on standard error
//   hexview_peers find FILE                  times FindHexBytes against memmem on the file
// Both read the file as the hex view reads a section body: through a read-only mapping.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hexview/byte_find.h"
#include "hexview/strings_extract.h"
#include "image/byte_source.h"
#include "platform/open_file.h"
#include "text_block.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The whole file as one block, held as the hex view holds a section body: mapped where the
// platform allows it.
std::unique_ptr<zentara::ByteBlock> MapAll(const char* path) {
  const auto file = zentara::OpenFileReadOnly(path);
  if (!file) return std::make_unique<zentara::MemoryByteBlock>(Bytes());
  return zentara::ReadBlock(*file, 0, static_cast<std::size_t>(file->Size()));
}

// The best of several runs, in seconds.
template <typename Run>
double BestSeconds(Run run) {
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

int Find(std::span<const std::uint8_t> block) {
  std::printf("%-22s %12s %12s %8s\n", "absent pattern", "memmem GB/s", "ours GB/s", "ratio");
  for (const std::size_t length : {1, 2, 3, 4, 16, 64, 256, 4096, 16384}) {
    // Bytes of the block ending in a tab, which it never holds: both scan everything.
    Bytes pattern(block.begin() + 4321, block.begin() + 4321 + static_cast<std::ptrdiff_t>(length));
    pattern.back() = '\t';
    const void* theirs = nullptr;
    std::int64_t ours = 0;
    const double memmemSeconds = BestSeconds(
        [&] { theirs = memmem(block.data(), block.size(), pattern.data(), pattern.size()); });
    const double ourSeconds = BestSeconds([&] { ours = zentara::FindHexBytes(block, pattern, 0); });
    if (theirs != nullptr || ours != -1) {
      std::fprintf(stderr, "find results differ\n");
      return 1;
    }
    const double gb = static_cast<double>(block.size()) / 1e9;
    std::printf("%-22s %12.2f %12.2f %7.2fx\n", (std::to_string(length) + " bytes").c_str(),
                gb / memmemSeconds, gb / ourSeconds, memmemSeconds / ourSeconds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) {
    const Bytes block = zentara::bench::RandomBlockWithText(std::stoul(argv[3]) << 20);
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()),
               static_cast<std::streamsize>(block.size()));
    return 0;
  }
  if (mode == "strings" && argc == 4) {
    const auto block = MapAll(argv[3]);
    const zentara::LineSink toStdout = [](std::string_view text) {
      std::fwrite(text.data(), 1, text.size(), stdout);
    };
    const bool ascii = std::string_view(argv[2]) == "ascii";
    const auto start = std::chrono::steady_clock::now();
    zentara::ExtractStrings(
        block->Bytes(), ascii ? zentara::StringsKind::Ascii : zentara::StringsKind::Unicode, toStdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%.1f\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    return 0;
  }
  if (mode == "find" && argc == 3) return Find(MapAll(argv[2])->Bytes());
  std::fprintf(stderr,
               "usage: hexview_peers make FILE MIB | strings ascii|unicode FILE | find FILE\n");
  return 2;
}
