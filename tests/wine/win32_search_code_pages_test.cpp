// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <gtest/gtest.h>

#include "platform/search_code_pages.h"

namespace zentara {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The prefix speaks Windows-1252 and code page 437, as an English Windows does.
TEST(Win32SearchCodePages, TheTextPassesThroughTheSystemsAnsiAndOemPages) {
  if (::GetACP() != 1252 || ::GetOEMCP() != 437) {
    GTEST_SKIP() << "code pages " << ::GetACP() << " and " << ::GetOEMCP();
  }
  const SearchCodePages& pages = SystemSearchCodePages();
  EXPECT_EQ(pages.SearchBytes("MZ ok"), (Bytes{'M', 'Z', ' ', 'o', 'k'}));
  EXPECT_EQ(pages.SearchBytes("\xc3\xa9"), Bytes{0x82});  // é: E9 in the ANSI page, 82 in the OEM
  EXPECT_EQ(pages.SearchBytes(""), Bytes{});
  // Where the fixed tables have no place, the system's best fit gives the plain letter.
  EXPECT_EQ(pages.SearchBytes("\xc4\x81"), Bytes{'a'});  // ā
  EXPECT_EQ(FixedSearchCodePages().SearchBytes("\xc4\x81"), Bytes{'?'});
}

}  // namespace
}  // namespace zentara
