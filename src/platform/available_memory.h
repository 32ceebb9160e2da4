#pragma once

#include <cstdint>

namespace zentara {

// How many bytes of memory the program could take now without the system running short: the
// memory the system calls available, within the limits set on the program (on Linux its control
// group's memory limit and its address-space limit; on Windows its address space).
std::uint64_t AvailableMemory();

}  // namespace zentara
