#include "hexview/copy_fit.h"

#include <gtest/gtest.h>

#include <limits>

namespace zentara {
namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

TEST(CopyFit, ACopyTakesFourBytesACharacterAndIsRefusedBeforeItWouldNotFit) {
  struct Case {
    std::uint64_t Characters;
    std::uint64_t Available;
    const char* Refusal;  // null: the copy goes ahead
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {1000, 4000, nullptr},
      {1000, 3999,
       "The selection is too large to copy: its text would take 1 MB of memory, and 0 MB are "
       "available."},
      {600 * kMegabyte, 2048 * kMegabyte,
       "The selection is too large to copy: its text would take 2400 MB of memory, and 2048 MB "
       "are available."},
      {256 * kMegabyte, 1024 * kMegabyte, nullptr},
      // Half a gigacharacter fits where memory allows it in a 64-bit program; in a 32-bit one its
      // 2 GiB is more than one text can hold.
      {512 * kMegabyte, 4096 * kMegabyte, sizeof(void*) == 4 ? "" : nullptr},
      // More than one text can hold, however much memory there is; and no overflow.
      {std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max(), ""},
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(), ""},
  };
  for (const Case& c : cases) {
    const std::optional<UserMessage> refusal = RefuseCopyThatCannotFit(c.Characters, c.Available);
    ASSERT_EQ(refusal.has_value(), c.Refusal != nullptr) << c.Characters << " " << c.Available;
    if (refusal && *c.Refusal != '\0') {
      EXPECT_EQ(*refusal, PlainMessage(c.Refusal));
    }
  }
  EXPECT_EQ(MemoryForCopy(std::numeric_limits<std::uint64_t>::max()),
            std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace zentara
