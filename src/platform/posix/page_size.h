#pragma once

#include <unistd.h>

#include <cstdint>

namespace zentara {

// The size of a memory page, the unit of mappings and of the system's memory counts.
inline std::uint64_t PageSize() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

}  // namespace zentara
