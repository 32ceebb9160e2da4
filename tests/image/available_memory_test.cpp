#include "platform/available_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace zentara {
namespace {

// Under an address-space limit (ulimit -v) the room left under it is all a copy may take.
TEST(AvailableMemory, StaysUnderTheAddressSpaceLimit) {
  constexpr std::uint64_t kRoom = std::uint64_t{64} << 20;
  // The limit must be the tightest of the limits for the figure to be its room.
  const std::uint64_t before = AvailableMemory();
  ASSERT_GT(before, 0u);
  if (before < kRoom) GTEST_SKIP() << "the machine has less than 64 MiB available";
  EXPECT_EXIT(
      {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const std::uint64_t used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = used + kRoom;
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        const std::uint64_t available = AvailableMemory();
        std::_Exit(available <= kRoom && available > kRoom / 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zentara
