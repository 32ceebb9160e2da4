#include "platform/posix/control_group_memory.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/system_numbers.h"

namespace zentara {
namespace {

// The files of a group that tell its memory limit, what it uses, and the file cache within that.
struct MemoryFiles {
  const char* Limit;
  const char* Usage;
  const char* CacheKey;  // in memory.stat
};
constexpr MemoryFiles kVersion2{"memory.max", "memory.current", "file"};
constexpr MemoryFiles kVersion1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_cache"};

bool NamesMemory(const std::string& commaList) {
  std::istringstream names(commaList);
  for (std::string name; std::getline(names, name, ',');) {
    if (name == "memory") return true;
  }
  return false;
}

// The program's group in each kind of hierarchy, from the lines "0::/path" (version 2) and
// "N:memory,...:/path" (version 1) of its cgroup file.
struct ProgramGroups {
  std::optional<std::string> Version2;
  std::optional<std::string> Version1Memory;
};

ProgramGroups GroupsOf(const std::filesystem::path& cgroupFile) {
  ProgramGroups groups;
  std::ifstream in(cgroupFile);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      groups.Version2 = std::move(path);
    } else if (NamesMemory(controllers)) {
      groups.Version1Memory = std::move(path);
    }
  }
  return groups;
}

// The room under the limits of the group in folder and of those above it, up to the top of the
// hierarchy.
std::uint64_t RoomUpFrom(std::filesystem::path folder, const std::filesystem::path& top,
                         const MemoryFiles& files) {
  std::uint64_t room = kNoNumber;
  for (;; folder = folder.parent_path()) {
    const std::uint64_t limit = NumberIn(folder / files.Limit);
    const std::uint64_t usage = NumberIn(folder / files.Usage);
    const std::uint64_t cache = NumberAfter(folder / "memory.stat", files.CacheKey);
    if (limit != kNoNumber && usage != kNoNumber) {
      const std::uint64_t used = cache != kNoNumber && cache < usage ? usage - cache : usage;
      room = std::min(room, limit > used ? limit - used : 0);
    }
    if (folder == top || folder == folder.parent_path()) break;
  }
  return room;
}

// Where a mount shows the group: a mount shows its hierarchy from its root folder down, so a
// group outside that root is not in it. A group path that climbs out of the mount ("/../a", as a
// group namespace shows groups beside its own) names no folder the program can read its limits
// from: no limit is known there.
std::optional<std::filesystem::path> FolderOf(const std::string& group, const std::string& root,
                                              const std::filesystem::path& mountPoint) {
  std::string inside = group;
  if (root != "/") {
    if (!group.starts_with(root) || (group.size() > root.size() && group[root.size()] != '/')) {
      return std::nullopt;
    }
    inside = group.substr(root.size());
  }
  const std::filesystem::path below =
      std::filesystem::path(inside).relative_path().lexically_normal();
  if (!below.empty() && *below.begin() == "..") return std::nullopt;
  std::filesystem::path folder = mountPoint;
  if (!below.empty() && below != ".") folder /= below;
  return folder.lexically_normal();
}

// A field of mountinfo as the kernel wrote it: a blank, a tab, a line feed and a backslash in a
// path come as three octal digits after a backslash ("\040" for a blank).
std::string DecodedMountField(const std::string& field) {
  std::string decoded;
  decoded.reserve(field.size());
  const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      const int code = ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                       (field[i + 3] - '0');
      decoded += static_cast<char>(static_cast<unsigned char>(code));
      i += 3;
    } else {
      decoded += field[i];
    }
  }
  return decoded;
}

}  // namespace

std::uint64_t ControlGroupRoom(const std::filesystem::path& processFolder) {
  const ProgramGroups groups = GroupsOf(processFolder / "cgroup");
  std::uint64_t room = kNoNumber;
  // Lines such as "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory".
  std::ifstream mounts(processFolder / "mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream mount(line.substr(0, dash));
    std::istringstream filesystem(line.substr(dash + 3));
    std::string id, parent, device, root, point, type, source, options;
    if (!(mount >> id >> parent >> device >> root >> point) ||
        !(filesystem >> type >> source >> options)) {
      continue;
    }
    const std::optional<std::string>* group = nullptr;
    const MemoryFiles* files = nullptr;
    if (type == "cgroup2") {
      group = &groups.Version2;
      files = &kVersion2;
    } else if (type == "cgroup" && NamesMemory(options)) {
      group = &groups.Version1Memory;
      files = &kVersion1;
    }
    if (group == nullptr || !group->has_value()) continue;
    const std::filesystem::path mountPoint =
        std::filesystem::path(DecodedMountField(point)).lexically_normal();
    if (const auto folder = FolderOf(**group, DecodedMountField(root), mountPoint)) {
      room = std::min(room, RoomUpFrom(*folder, mountPoint, *files));
    }
  }
  return room;
}

}  // namespace zentara
