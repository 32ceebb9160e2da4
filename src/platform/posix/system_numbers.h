#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

namespace zentara {

// What the readers below give when the file or the number is missing, or the file says "max".
inline constexpr std::uint64_t kNoNumber = std::numeric_limits<std::uint64_t>::max();

// The number after key in a file of "key number" lines, such as a control group's memory.stat,
// or /proc/meminfo, whose lines end in a unit.
inline std::uint64_t NumberAfter(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    std::uint64_t value = 0;
    if (words >> name >> value && name == key) return value;
  }
  return kNoNumber;
}

// The number a file holds alone, such as a control group's memory limit.
inline std::uint64_t NumberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::uint64_t value = 0;
  return in >> value ? value : kNoNumber;
}

}  // namespace zentara
