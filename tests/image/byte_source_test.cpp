/*
 * Tests the byte-reading layer, starting with little-endian loads that read bytes past a buffer's
 * end as zero and MemoryByteSource reads. ReadBytes and ReadBlock run over ByteSource doubles that
 * record the buffer or mapping each helper asks for. The remaining tests cover the platform opens.
 * OpenFileTest writes a temporary file named by process ID and test name in SetUp and removes it
 * in TearDown, so each test starts from the ten bytes "MZ-content". The open tests check exclusive
 * and read-only opens against each other, the permission change an exclusive open makes on a
 * read-only file, and the reasons given for refused paths.
 */
#include "image/byte_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "image/little_endian.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

TEST(LittleEndian, BytesPastTheEndReadAsZero) {
  const std::array<std::uint8_t, 3> bytes{0x11, 0x22, 0x33};
  // Bytes 0x11 0x22 load as 0x2211. LoadU32 at 2 has one byte left, 0x33, with zeros above it, and
  // at 3 it has none.
  EXPECT_EQ(LoadU16(bytes, 0), 0x2211);
  EXPECT_EQ(LoadU32(bytes, 0), 0x332211u);
  EXPECT_EQ(LoadU32(bytes, 2), 0x33u);
  EXPECT_EQ(LoadU32(bytes, 3), 0u);
  EXPECT_EQ(LoadLittleEndian(bytes, UINT64_MAX - 1, 8),
            0u);  // the offset must not wrap into the buffer
}

TEST(MemoryByteSource, ShortReadsAndZeroFill) {
  const MemoryByteSource source({1, 2, 3, 4});
  std::array<std::uint8_t, 6> out{};
  out.fill(0xEE);
  // ReadAt returns the count copied: from offset 2 of a 4-byte source, 2 of the 6 requested.
  EXPECT_EQ(source.ReadAt(2, out), 2u);
  EXPECT_EQ(source.ReadAt(4, out), 0u);
  EXPECT_EQ(source.ReadAt(UINT64_MAX, out), 0u);
  // ReadZeroFilled reads 3 bytes from offset 1, returns that count, and zeros the rest of out over
  // the 0xEE fill.
  EXPECT_EQ(ReadZeroFilled(source, 1, out), 3u);
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{2, 3, 4, 0, 0, 0}));
}

// The buffer offered to the platform must be the one the read then fills, whole.
TEST(ReadBytes, PreparesTheBufferItFillsAndKeepsShortReads) {
  // Records the address and size given to PrepareBuffer and the address ReadAt fills. The members
  // are mutable because both overrides are const.
  struct Recording : ByteSource {
    std::vector<std::uint8_t> Content;
    mutable const void* Prepared = nullptr;
    mutable std::size_t PreparedSize = 0;
    mutable const void* Filled = nullptr;
    std::uint64_t Size() const override { return Content.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
      Filled = out.data();
      // A temporary MemoryByteSource over Content does the copying and the short-read handling.
      return MemoryByteSource(Content).ReadAt(offset, out);
    }
    bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
    bool Flush() override { return true; }
    void PrepareBuffer(void* address, std::size_t size) const override {
      Prepared = address;
      PreparedSize = size;
    }
  } source;
  source.Content = {1, 2, 3, 4, 5, 6};

  const std::vector<std::uint8_t> bytes = ReadBytes(source, 2, 3);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_EQ(source.Prepared, source.Filled);
  // The prepared size may exceed the request but must cover it.
  EXPECT_GE(source.PreparedSize, 3u);
  // From offset 4 only two bytes remain, so the result shrinks to {5, 6}. Offset 9 lies past the
  // six bytes and gives an empty vector.
  EXPECT_EQ(ReadBytes(source, 4, 10), (std::vector<std::uint8_t>{5, 6}));
  EXPECT_TRUE(ReadBytes(source, 9, 10).empty());
}

// A block is mapped when the platform can, for exactly the bytes inside the file; else read.
TEST(ReadBlock, MapsWhatLiesInsideTheFileElseReadsIt) {
  // Serves reads from Content and logs every MapBlock request. While Maps is false it returns
  // nullptr, so ReadBlock must fall back to reading.
  struct Mapping : ByteSource {
    MemoryByteSource Content{std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}};
    bool Maps = false;
    std::uint64_t Size() const override { return Content.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
      return Content.ReadAt(offset, out);
    }
    bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
    bool Flush() override { return true; }
    mutable std::vector<std::pair<std::uint64_t, std::size_t>> Asked;
    std::unique_ptr<ByteBlock> MapBlock(std::uint64_t offset, std::size_t count) const override {
      Asked.emplace_back(offset, count);
      if (!Maps) return nullptr;
      // Mapped blocks hold 0xEE, so results show whether a mapping or a read supplied them.
      return std::make_unique<MemoryByteBlock>(std::vector<std::uint8_t>(count, 0xEE));
    }
  } source;

  const auto bytesOf = [](const std::unique_ptr<ByteBlock>& block) {
    return std::vector<std::uint8_t>(block->Bytes().begin(), block->Bytes().end());
  };
  // On the 6-byte file, offset 2 with count 10 asks to map only the 4 bytes inside; mapping is
  // refused, so {3, 4, 5, 6} is read.
  EXPECT_EQ(bytesOf(ReadBlock(source, 2, 10)), (std::vector<std::uint8_t>{3, 4, 5, 6}));
  // Offsets 6 and 99 leave no bytes inside the file: the block is empty, and no mapping is asked
  // for.
  EXPECT_TRUE(bytesOf(ReadBlock(source, 6, 10)).empty());
  EXPECT_TRUE(bytesOf(ReadBlock(source, 99, 10)).empty());
  source.Maps = true;
  // With mapping allowed, the 0xEE bytes show the block came from MapBlock.
  EXPECT_EQ(bytesOf(ReadBlock(source, 1, 3)), std::vector<std::uint8_t>(3, 0xEE));
  // Nothing past the end of the file and no empty mapping is asked for.
  const std::vector<std::pair<std::uint64_t, std::size_t>> asked = {{2, 4}, {1, 3}};
  EXPECT_EQ(source.Asked, asked);
}

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("zentara-open-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The temporary stream writes the ten bytes and closes at the end of the statement, before the
    // test body opens the file.
    std::ofstream(path_, std::ios::binary) << "MZ-content";
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(OpenFileTest, ReadsAndWritesInPlace) {
  auto file = OpenFileExclusive(path_);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 10u);
  const std::array<std::uint8_t, 2> patch{'a', 'b'};
  // Writing 'a', 'b' at offset 3 replaces "co" in "MZ-content", giving "MZ-abntent".
  EXPECT_TRUE(file->WriteAt(3, patch));
  EXPECT_TRUE(file->Flush());
  std::array<std::uint8_t, 10> back{};
  EXPECT_EQ(file->ReadAt(0, back), 10u);
  EXPECT_EQ(std::string(back.begin(), back.end()), "MZ-abntent");
}

// Large reads go into buffers the platform may back with huge pages; the bytes must not change.
TEST_F(OpenFileTest, LargeReadsGiveTheFileBytes) {
  std::vector<std::uint8_t> content(5u << 20);
  // Bytes i*7 mod 256 differ between neighbours, so a shifted or misplaced chunk shows up as a
  // mismatch.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  std::ofstream(path_, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()),
             static_cast<std::streamsize>(content.size()));
  const auto file = OpenFileReadOnly(path_);
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadBytes(*file, 0, content.size()), content);
  // A read starting at offset 3 begins off any page boundary.
  EXPECT_EQ(ReadBytes(*file, 3, content.size()),
            std::vector<std::uint8_t>(content.begin() + 3, content.end()));
}

TEST_F(OpenFileTest, SecondOpenerIsRefusedUntilTheFirstCloses) {
  auto first = OpenFileExclusive(path_);
  ASSERT_TRUE(first);
  // A second exclusive open fails while the first is held; resetting the first releases the file.
  EXPECT_FALSE(OpenFileExclusive(path_));
  first.reset();
  EXPECT_TRUE(OpenFileExclusive(path_));
}

// A reader shares the file with other readers, but not with the main window, which holds it for
// writing: each refuses the other while it has the file, as the sharing modes do on Windows.
TEST_F(OpenFileTest, ReadersShareTheFileButNotWithTheMainWindow) {
  auto reader = OpenFileReadOnly(path_);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(OpenFileReadOnly(path_));
  // Two read-only opens coexist, but an exclusive open is refused while a reader holds the file.
  EXPECT_FALSE(OpenFileExclusive(path_));
  reader.reset();

  auto window = OpenFileExclusive(path_);
  ASSERT_TRUE(window);
  std::string reason;
  // The optional reason out-parameter names the lock when an exclusive holder blocks the read.
  EXPECT_FALSE(OpenFileReadOnly(path_, &reason));
  EXPECT_EQ(reason, "another program holds the file locked");
  window.reset();
  EXPECT_TRUE(OpenFileReadOnly(path_));
}

TEST_F(OpenFileTest, ReadOnlyFileGetsOwnerWritePermissionAndNothingElse) {
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  auto file = OpenFileExclusive(path_);
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // An exclusive open adds only owner write, turning 0444 into 0644.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  // Root may open a file without write permission anyway; for others the open depends on it.
  EXPECT_TRUE(file);
}

TEST_F(OpenFileTest, ReadOnlyOpenChangesNothing) {
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  auto file = OpenFileReadOnly(path_);
  ASSERT_TRUE(file);
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // The mode stays 0444.
  EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST(OpenFile, MissingFilesDirectoriesAndFifosAreRefusedWithTheReason) {
  const auto dir = std::filesystem::temp_directory_path();
  EXPECT_FALSE(OpenFileExclusive(dir / "zentara-does-not-exist"));
  EXPECT_FALSE(std::filesystem::exists(dir / "zentara-does-not-exist"));  // never created
  EXPECT_FALSE(OpenFileExclusive(dir));
  const auto fifo = dir / ("zentara-fifo-" + std::to_string(::getpid()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(OpenFileExclusive(fifo));

  // The first two reasons match the standard strerror texts for ENOENT and EISDIR; the FIFO gets
  // its own reason.
  const std::pair<std::filesystem::path, const char*> refused[] = {
      {dir / "zentara-does-not-exist", "No such file or directory"},
      {dir, "Is a directory"},
      {fifo, "not a regular file"},
  };
  for (const auto& [path, expected] : refused) {
    std::string reason;
    EXPECT_FALSE(OpenFileReadOnly(path, &reason));
    EXPECT_EQ(reason, expected) << path;
  }
  std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace zentara
