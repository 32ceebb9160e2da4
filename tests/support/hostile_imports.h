#pragma once

#include <cstdint>
#include <vector>

namespace zentara::testing {

// A PE32 file whose import directory holds `modules` descriptors, all naming one 40-byte module
// name and one empty lookup table: modules that no function row pays for, 20 bytes of file each.
// 3,355,441 of them make a file of 64 MiB.
std::vector<std::uint8_t> ImportModuleFlood(std::uint32_t modules);

}  // namespace zentara::testing
