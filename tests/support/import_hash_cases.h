#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentara::testing {

// A crafted file and the text whose MD5 is its import hash by pefile's rules: what the import
// hash's own tests expect, and what pefile itself is asked where it is installed.
struct ImportHashCase {
  std::string What;
  std::vector<std::uint8_t> File;
  std::optional<std::string> HashedText;  // nothing: pefile gives an empty import hash
};

// Names, extensions and case; ordinals named by pefile's tables and otherwise; what pefile leaves
// out; the walk's ends (six modules without functions, the budget of lookup entries); no import
// directory.
std::vector<ImportHashCase> ImportHashCases();

}  // namespace zentara::testing
