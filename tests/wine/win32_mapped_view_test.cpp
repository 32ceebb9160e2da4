// Mapped blocks with pages that cannot be read: they read on as zeros from the allocation block
// that failed, and tell how much of them still comes from the file.
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hexview/hex_block.h"
#include "hexview/strings_extract.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

std::size_t Granularity() {
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  return system.dwAllocationGranularity;
}

std::vector<std::uint8_t> BytesOf(const ByteBlock& block) {
  return {block.Bytes().begin(), block.Bytes().end()};
}

class MappedViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("zentara-mapped-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void Write(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path path_;
};

// What the block should read: the file's bytes up to intact, zeros after.
std::vector<std::uint8_t> ZerosFrom(const std::vector<std::uint8_t>& content, std::size_t offset,
                                    std::size_t intact) {
  std::vector<std::uint8_t> expected(content.begin() + static_cast<std::ptrdiff_t>(offset),
                                     content.end());
  std::fill(expected.begin() + static_cast<std::ptrdiff_t>(intact), expected.end(), 0);
  return expected;
}

// Marks the exceptions this test raises, in the place where the system puts the I/O status.
constexpr ULONG_PTR kRaisedHere = 0x5A5A0001;
constexpr ULONG_PTR kRead = 0;
constexpr ULONG_PTR kWrite = 1;

std::atomic<int> gPassedOn{0};

// Last in the list: counts the exceptions of this test that the guard passed on, and lets the
// raise return.
LONG CALLBACK CountPassedOn(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (record.NumberParameters != 3 || record.ExceptionInformation[2] != kRaisedHere) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  ++gPassedOn;
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Raises what the system raises for a fault at address, with the operation's flag; true when
// the guard took it and let the program go on.
bool GuardTakes(DWORD code, ULONG_PTR operation, const void* address) {
  const int before = gPassedOn;
  const ULONG_PTR parameters[3] = {operation, reinterpret_cast<ULONG_PTR>(address), kRaisedHere};
  ::RaiseException(code, 0, 3, parameters);
  return gPassedOn == before;
}

// Windows raises EXCEPTION_IN_PAGE_ERROR for a page it cannot bring in from a network share or a
// removable disk, which no test here can make; the same exception raised by the program goes
// through the same handlers.
TEST_F(MappedViewTest, APageThatCannotBeReadReadsAsZerosFromItsBlockOn) {
  const std::size_t g = Granularity();
  constexpr std::size_t kOffset = 1000;  // the view starts at the file's start
  std::vector<std::uint8_t> content(5 * g + 1234);
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<std::uint8_t>(1 + i % 251);  // no zeros but the guard's
  }
  Write(content);
  const auto file = OpenFileReadOnly(path_);
  ASSERT_NE(file, nullptr);
  const std::unique_ptr<ByteBlock> block = ReadBlock(*file, kOffset, content.size() - kOffset);
  const std::uint8_t* bytes = block->Bytes().data();
  const PVOID counter = ::AddVectoredExceptionHandler(0, CountPassedOn);
  ASSERT_NE(counter, nullptr);

  // Faults the guard passes on: outside every view, and a write.
  int outside = 0;
  EXPECT_FALSE(GuardTakes(EXCEPTION_IN_PAGE_ERROR, kRead, &outside));
  EXPECT_FALSE(GuardTakes(EXCEPTION_ACCESS_VIOLATION, kRead, &outside));
  EXPECT_FALSE(GuardTakes(EXCEPTION_IN_PAGE_ERROR, kWrite, bytes + 3 * g));
  // One access violation is tried again: it may have met the view while another thread's
  // failure had it away for a moment.
  EXPECT_TRUE(GuardTakes(EXCEPTION_ACCESS_VIOLATION, kRead, bytes + 3 * g));
  EXPECT_EQ(BytesOf(*block), ZerosFrom(content, kOffset, content.size() - kOffset));
  EXPECT_EQ(block->SizeStillInFile(), content.size() - kOffset);

  // Each failure lies before the last one, so each time the file's part is mapped again shorter.
  struct Case {
    const char* what;
    DWORD code;
    int times;               // a second access violation at one address is a failed read
    std::size_t at;          // the failing byte, from the start of the file
    std::size_t zerosStart;  // where the zeros start, from the start of the file
  };
  for (const Case& c :
       {Case{"in-page error", EXCEPTION_IN_PAGE_ERROR, 1, 3 * g + 100, 3 * g},
        Case{"an earlier one", EXCEPTION_IN_PAGE_ERROR, 1, 2 * g + g / 2, 2 * g},
        Case{"one in the zeros", EXCEPTION_IN_PAGE_ERROR, 1, 4 * g, 2 * g},
        Case{"access violation, as Wine raises it", EXCEPTION_ACCESS_VIOLATION, 2, g + 7, g},
        Case{"the first block", EXCEPTION_IN_PAGE_ERROR, 1, kOffset + 10, 0}}) {
    for (int i = 0; i < c.times; ++i) {
      EXPECT_TRUE(GuardTakes(c.code, kRead, bytes + (c.at - kOffset))) << c.what;
    }
    const std::size_t intact = c.zerosStart > kOffset ? c.zerosStart - kOffset : 0;
    EXPECT_EQ(block->SizeStillInFile(), intact) << c.what;
    EXPECT_EQ(BytesOf(*block), ZerosFrom(content, kOffset, intact)) << c.what;
  }
  ::RemoveVectoredExceptionHandler(counter);
}

// Under Wine a program outside Windows can cut short a file that a view maps, which Windows
// refuses; Wine then reports the pages past the new end as access violations. A scan reads on
// through them as zeros, and the view keeps what lies before the block that failed.
TEST_F(MappedViewTest, AFileCutShortFromOutsideWineReadsOnAsZeros) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) GTEST_SKIP() << "only under Wine can a mapped file be cut short";

  constexpr std::size_t kSize = 24u << 20;
  constexpr std::size_t kOffset = 1000;
  constexpr std::size_t kCut = (10u << 20) + 123;  // after the scan's first report
  std::vector<std::uint8_t> content(kSize);
  for (std::size_t i = 0; i < kSize; ++i) {
    content[i] = i % 97 == 96 ? 0 : static_cast<std::uint8_t>('a' + i % 26);
  }
  Write(content);
  char* unixPath = unixFileName(path_.c_str());
  ASSERT_NE(unixPath, nullptr);
  std::string command =
      "Z:\\usr\\bin\\truncate -s " + std::to_string(kCut) + " \"" + std::string(unixPath) + "\"";
  ::HeapFree(::GetProcessHeap(), 0, unixPath);
  // Wine starts a Unix program as it starts a Windows one, but with no process to wait for: the
  // file's size tells when it is done, within a bound far above the few milliseconds it takes.
  const auto cutShort = [&] {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
      return false;
    }
    constexpr int kWaitSteps = 6000;  // of 10 ms
    for (int step = 0; step < kWaitSteps; ++step) {
      if (std::filesystem::file_size(path_) == kCut) return true;
      ::Sleep(10);
    }
    return false;
  };

  const auto file = OpenFileReadOnly(path_);
  ASSERT_NE(file, nullptr);
  HexDocument view;
  ShowBlock(view, ReadBlock(*file, kOffset, kSize - kOffset));
  const std::span<const std::uint8_t> bytes = view.Bytes();
  bool cut = false;
  std::string lines;
  EXPECT_TRUE(ExtractStrings(
      bytes, StringsKind::Ascii, lines,
      ReleasingScannedBytes(*view.Block(), bytes.size(), [&](std::uint64_t, std::uint64_t) {
        if (!cut) cut = cutShort();
        return cut;
      })));
  ASSERT_TRUE(cut);

  // The scan saw the file up to its new end, and zeros after it.
  std::string expectedLines;
  ExtractStrings(ZerosFrom(content, kOffset, kCut - kOffset), StringsKind::Ascii, expectedLines);
  EXPECT_EQ(lines, expectedLines);
  // The view: the file up to the block of the first page that failed, the one after the end.
  const std::size_t page = 4096;
  const std::size_t zerosStart = (kCut + page - 1) / page * page / Granularity() * Granularity();
  EXPECT_EQ(view.Block()->SizeStillInFile(), zerosStart - kOffset);
  EXPECT_TRUE(view.TrimToFile());
  EXPECT_EQ(view.GetDataSize(), zerosStart - kOffset);
  EXPECT_TRUE(std::equal(view.Bytes().begin(), view.Bytes().end(), content.begin() + kOffset));
}

}  // namespace
}  // namespace zentara
