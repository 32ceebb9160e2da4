#pragma once

#include <cstdint>
#include <memory>

#include "image/byte_block.h"

namespace zentara {

// A read-only mapping of the count bytes at offset of the open file, guarded against the file
// being cut short under it; nothing when the system refuses the mapping or the guard.
std::unique_ptr<ByteBlock> MapFileBlock(int descriptor, std::uint64_t offset, std::size_t count);

}  // namespace zentara
