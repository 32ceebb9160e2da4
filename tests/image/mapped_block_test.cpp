// Blocks mapped from open files, and a file cut short by another program while it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hexview/hex_block.h"
#include "hexview/strings_extract.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPage = 4096;

class MappedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("zentara-mapped-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove(path_); }

  void Write(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void CutTo(std::uint64_t size) const { ASSERT_EQ(::truncate(path_.c_str(), size), 0); }

  fs::path path_;
};

std::vector<std::uint8_t> Numbered(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Lines of text between zero bytes, a few per page, so that a cut falls inside some.
std::vector<std::uint8_t> TextLines(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = i % 97 == 96 ? 0 : static_cast<std::uint8_t>('a' + i % 26);
  }
  return bytes;
}

std::vector<std::uint8_t> BytesOf(const ByteBlock& block) {
  return {block.Bytes().begin(), block.Bytes().end()};
}

TEST_F(MappedBlockTest, ShowsTheFileBytesAtEveryOffsetAndFollowsTheFile) {
  const std::vector<std::uint8_t> content = Numbered(3 * kPage + 100);
  Write(content);
  const auto file = OpenFileReadOnly(path_);
  ASSERT_TRUE(file);
  struct Case {
    std::uint64_t Offset;
    std::size_t Count;
  };
  for (const Case c : {Case{0, content.size()}, Case{1, 10}, Case{kPage - 1, 2}, Case{kPage, kPage},
                       Case{5000, content.size()}, Case{content.size() - 1, 1}}) {
    const std::unique_ptr<ByteBlock> block = ReadBlock(*file, c.Offset, c.Count);
    const std::size_t inFile = std::min<std::size_t>(c.Count, content.size() - c.Offset);
    const auto from = content.begin() + static_cast<std::ptrdiff_t>(c.Offset);
    EXPECT_EQ(BytesOf(*block), std::vector<std::uint8_t>(from, from + inFile)) << c.Offset;
    EXPECT_EQ(block->SizeStillInFile(), inFile) << c.Offset;
    // Memory given back comes again from the file.
    block->ReleaseMemory(0, c.Count);
    EXPECT_EQ(BytesOf(*block), std::vector<std::uint8_t>(from, from + inFile)) << c.Offset;
  }

  // A mapping, not a copy: a byte the file gets afterwards shows in the block.
  const std::unique_ptr<ByteBlock> block = ReadBlock(*file, 5000, 100);
  const int writer = ::open(path_.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::pwrite(writer, "Z", 1, 5010), 1);
  ::close(writer);
  EXPECT_EQ(block->Bytes()[10], 'Z');
}

// The file lock is only advisory: another program may cut the file while the view reads it.
TEST_F(MappedBlockTest, AFileCutShortDuringAScanReadsAsZerosFromItsNewEnd) {
  constexpr std::size_t kSize = 24u << 20;
  constexpr std::uint64_t kOffset = 1000;  // not on a page boundary
  constexpr std::uint64_t kCut = (10u << 20) + 123;
  const std::vector<std::uint8_t> content = TextLines(kSize);
  Write(content);
  const auto file = OpenFileReadOnly(path_);
  ASSERT_TRUE(file);
  HexDocument view;
  ShowBlock(view, ReadBlock(*file, kOffset, kSize - kOffset));
  const std::span<const std::uint8_t> bytes = view.Bytes();
  ASSERT_EQ(bytes.size(), kSize - kOffset);

  // Cut ahead of the scan at its first report: what lies past the new end reads as zeros.
  bool cut = false;
  std::string lines;
  const bool finished = ExtractStrings(
      bytes, StringsKind::Both, lines,
      ReleasingScannedBytes(*view.Block(), bytes.size(), [&](std::uint64_t, std::uint64_t) {
        if (!cut) CutTo(kCut);
        cut = true;
        return true;
      }));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(finished);

  std::vector<std::uint8_t> expected(content.begin() + kOffset, content.end());
  std::fill(expected.begin() + (kCut - kOffset), expected.end(), std::uint8_t{0});
  std::string expectedLines;
  ExtractStrings(expected, StringsKind::Both, expectedLines);
  EXPECT_EQ(lines, expectedLines);

  EXPECT_EQ(view.Block()->SizeStillInFile(), kCut - kOffset);
  EXPECT_TRUE(view.TrimToFile());
  EXPECT_EQ(view.GetDataSize(), kCut - kOffset);
}

TEST_F(MappedBlockTest, ABusErrorOutsideEveryMappedBlockStillEndsTheProgram) {
  Write(Numbered(2 * kPage));
  const auto file = OpenFileReadOnly(path_);
  ASSERT_TRUE(file);
  const std::unique_ptr<ByteBlock> guarded = ReadBlock(*file, 0, 2 * kPage);
  const int descriptor = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  void* unguarded = ::mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, descriptor, 0);
  ::close(descriptor);
  ASSERT_NE(unguarded, MAP_FAILED);
  CutTo(0);
  EXPECT_EQ(guarded->Bytes()[kPage], 0);  // the guarded block reads zeros
  EXPECT_DEATH(
      {
        const volatile std::uint8_t* bytes = static_cast<const std::uint8_t*>(unguarded);
        std::printf("%d\n", bytes[kPage]);
      },
      "");
  ::munmap(unguarded, 2 * kPage);
}

// Sends this thread a SIGBUS as a program can (sigqueue), with an address of its choosing.
void SendForgedBusError(const void* address) {
  siginfo_t info{};
  info.si_signo = SIGBUS;
  info.si_code = SI_QUEUE;
  info.si_addr = const_cast<void*>(address);
  ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall(SYS_gettid), SIGBUS, &info);
}

std::atomic<int> gEarlierHandlerCalls{0};

// The guard installs its handler once per process, over the one in place before: these cases run
// in a process of their own, which sets up the handlers it needs first.
class BusErrorGuardTest : public MappedBlockTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MappedBlockTest::SetUp();
    Write(Numbered(2 * kPage));
  }
  // Ends the process of the case: status 0 when it held.
  [[noreturn]] void EndCase(bool held) const {
    fs::remove(path_);
    std::_Exit(held ? 0 : 1);
  }
};

// A SIGBUS that a program sends (kill -BUS, sigqueue) says nothing about the file: it goes to the
// handler that was there before, even with an address inside a guarded block, whose bytes stay;
// and the code it interrupted finds errno as it was.
TEST_F(BusErrorGuardTest, ASignalFromAProgramIsNoCutFileAndLeavesErrno) {
  EXPECT_EXIT(
      {
        struct sigaction earlier {};
        earlier.sa_sigaction = [](int, siginfo_t*, void*) {
          ++gEarlierHandlerCalls;
          errno = EIO;
        };
        earlier.sa_flags = SA_SIGINFO;
        ::sigemptyset(&earlier.sa_mask);
        ::sigaction(SIGBUS, &earlier, nullptr);
        const auto file = OpenFileReadOnly(path_);
        const std::unique_ptr<ByteBlock> block = ReadBlock(*file, 0, 2 * kPage);
        bool errnoKept = true;
        int outside = 0;
        for (const void* address : {static_cast<const void*>(&outside),
                                    static_cast<const void*>(block->Bytes().data() + kPage)}) {
          errno = 0;
          SendForgedBusError(address);
          errnoKept = errnoKept && errno == 0;
        }
        EndCase(gEarlierHandlerCalls == 2 && errnoKept && BytesOf(*block) == Numbered(2 * kPage));
      },
      ::testing::ExitedWithCode(0), "");
}

// Another library that puts its own handler in place of the guard's takes the guard's work away:
// blocks made after that are read into memory, so a file cut short cannot end the program.
TEST_F(BusErrorGuardTest, AHandlerPutInPlaceOfTheGuardsIsNoticed) {
  EXPECT_EXIT(
      {
        const auto file = OpenFileReadOnly(path_);
        ReadBlock(*file, 0, 2 * kPage).reset();  // the guard's handler is in place
        ::signal(SIGBUS, SIG_DFL);
        const std::unique_ptr<ByteBlock> block = ReadBlock(*file, 0, 2 * kPage);
        EndCase(::truncate(path_.c_str(), 0) == 0 && BytesOf(*block) == Numbered(2 * kPage));
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zentara
