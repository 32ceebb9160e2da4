#include "platform/available_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace zentara {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t PageSize() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

// The value of a "key value" line of a file such as /proc/meminfo or a control group's
// memory.stat; nothing found: kUnlimited.
std::uint64_t ValueOf(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string name; in >> name;) {
    std::uint64_t value = 0;
    if (!(in >> value)) break;
    if (name == key) return value;
  }
  return kUnlimited;
}

// A file of a control group that holds one number, or "max".
std::uint64_t NumberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::uint64_t value = 0;
  return in >> value ? value : kUnlimited;
}

std::uint64_t SystemAvailable() {
  const std::uint64_t kilobytes = ValueOf("/proc/meminfo", "MemAvailable:");
  if (kilobytes != kUnlimited) return kilobytes * 1024;
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  return pages > 0 ? static_cast<std::uint64_t>(pages) * PageSize() : kUnlimited;
}

// The room under the memory limits of the program's control group and of those above it. The
// file cache counts as room: the system gives it back when memory runs short.
std::uint64_t ControlGroupRoom() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string path;
  while (std::getline(membership, line)) {
    if (line.starts_with("0::")) path = line.substr(3);
  }
  if (path.empty()) return kUnlimited;
  const std::filesystem::path root = "/sys/fs/cgroup";
  std::uint64_t room = kUnlimited;
  for (std::filesystem::path group = root / std::filesystem::path(path).relative_path();;
       group = group.parent_path()) {
    const std::uint64_t limit = NumberIn(group / "memory.max");
    const std::uint64_t current = NumberIn(group / "memory.current");
    const std::uint64_t cache = ValueOf(group / "memory.stat", "file");
    if (limit != kUnlimited && current != kUnlimited) {
      const std::uint64_t used = cache != kUnlimited && cache < current ? current - cache : current;
      room = std::min(room, limit > used ? limit - used : 0);
    }
    if (group == root || !group.has_relative_path()) break;
  }
  return room;
}

// The room under the program's address-space limit.
std::uint64_t AddressSpaceRoom() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return kUnlimited;
  const std::uint64_t used = pages * PageSize();
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
  return std::min({SystemAvailable(), ControlGroupRoom(), AddressSpaceRoom()});
}

}  // namespace zentara
