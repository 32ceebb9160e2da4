#pragma once

#include <cstdint>
#include <vector>

namespace zentara::bench {

// A PE32+ DLL exporting `functions` entry points, with `names` names in sorted order, as linkers
// write them. Name k refers to entry k; past 65535 the 16-bit ordinal table wraps round, so later
// names refer to the first entries again.
std::vector<std::uint8_t> ExportDll(std::uint32_t functions, std::uint32_t names);

// A PE32+ DLL importing `functions` functions by name from one module, through a lookup table.
std::vector<std::uint8_t> ImportDll(std::uint32_t functions);

}  // namespace zentara::bench
