#pragma once

#include <cstdint>
#include <filesystem>

namespace zentara {

// The memory the program may still take under the limits of the control groups that hold it and
// of the groups above them: version 2 groups, and the memory controller of version 1. The groups
// are found through the cgroup and mountinfo files in processFolder (/proc/self). The file cache
// counts as room, since the system gives it back when memory runs short. No limit: the largest
// value.
std::uint64_t ControlGroupRoom(const std::filesystem::path& processFolder);

}  // namespace zentara
