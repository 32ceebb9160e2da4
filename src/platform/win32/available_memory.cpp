#include "platform/available_memory.h"

#include <windows.h>

#include <algorithm>

namespace zentara {

std::uint64_t AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return 0;
  // The memory free to use, within what is left of the program's own address space.
  return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

}  // namespace zentara
