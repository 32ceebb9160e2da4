#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zentara::bench {

// Random bytes with printable text and UTF-16 text laid in every few KiB, as section bodies hold
// them. Tabs are left out: GNU strings counts a tab as printable, we end a run there, and the
// side-by-side script compares the two outputs line for line.
inline std::vector<std::uint8_t> RandomBlockWithText(std::size_t size, std::uint64_t seed = 42) {
  static const char* const kWords[] = {"kernel32",  "GetProcAddress", "LoadLibraryA", "section",
                                       "Copyright", "runtime error",  "%s: %d",       "http://"};
  std::mt19937_64 random(seed);
  std::vector<std::uint8_t> block(size);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t value = random();
    for (int k = 0; k < 8; ++k) block[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  for (auto& byte : block) {
    if (byte == '\t') byte = 0x19;
  }
  for (std::size_t at = 1000; at + 400 < size; at += 1000 + random() % 6000) {
    std::string text;
    while (text.size() < 20 + random() % 100) {
      text += kWords[random() % std::size(kWords)];
      text += ' ';
    }
    const bool wide = random() % 3 == 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (wide) {
        block[at + 2 * k] = static_cast<std::uint8_t>(text[k]);
        block[at + 2 * k + 1] = 0;
      } else {
        block[at + k] = static_cast<std::uint8_t>(text[k]);
      }
    }
  }
  return block;
}

}  // namespace zentara::bench
