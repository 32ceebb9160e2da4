/*
 * Reports memory the program can still use as the least of three figures: what the system has
 * available, the room under the program's control-group limits, and the room under its
 * address-space limit. Any figure that cannot be read comes back as kNoNumber.
 */
#include "platform/available_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/posix/control_group_memory.h"
#include "platform/posix/page_size.h"
#include "platform/posix/system_numbers.h"

namespace zentara {
namespace {

std::uint64_t SystemAvailable() {
  // MemAvailable is given in kilobytes. When that line is missing, the count of free physical
  // pages times the page size is used instead.
  const std::uint64_t kilobytes = NumberAfter("/proc/meminfo", "MemAvailable:");
  if (kilobytes != kNoNumber) return kilobytes * 1024;
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  return pages > 0 ? static_cast<std::uint64_t>(pages) * PageSize() : kNoNumber;
}

// The room under the program's address-space limit.
std::uint64_t AddressSpaceRoom() {
  struct rlimit limit {};
  // No limit set, or a failed query, gives kNoNumber.
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoNumber;
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  // The first field of statm is the program's whole size in pages.
  if (!(statm >> pages)) return kNoNumber;
  const std::uint64_t used = pages * PageSize();
  // Use at or over the limit gives 0 room rather than wrapping around.
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
  return std::min({SystemAvailable(), ControlGroupRoom("/proc/self"), AddressSpaceRoom()});
}

}  // namespace zentara
