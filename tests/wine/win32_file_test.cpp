// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/new_file.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

// Writes a file of the content, replacing one that is there.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& content) {
  // CREATE_ALWAYS empties a file that already exists, and a share mode of 0 keeps every other
  // opener out until the handle is closed.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Success needs both a successful WriteFile and a reported count equal to the size; for example,
  // 3 of 4 bytes written returns false. The handle is closed in either case.
  const bool complete =
      ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
      written == content.size();
  ::CloseHandle(file);
  return complete;
}

// Each test starts from a fresh four-byte file in the temp folder, and the name's Ü checks that
// wide paths reach the system unchanged.
class Win32FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / L"Zentara \u00DC open test.bin";
    // The content holds a zero byte, so the length 4 is passed explicitly; without it the string
    // would stop at the zero after 3 bytes.
    ASSERT_TRUE(WriteWholeFile(path_, std::string("MZ\x90\x00", 4)));
  }
  // The read-only attribute is cleared first, because DeleteFileW refuses a read-only file, and
  // some tests leave one behind.
  void TearDown() override {
    ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path_.c_str());
  }

  std::filesystem::path path_;
};

TEST_F(Win32FileTest, ExclusiveOpenRefusesEveryOtherOpener) {
  auto file = OpenFileExclusive(path_);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 4u);
  // While the exclusive handle lives, a second exclusive open fails and a read-only open fails. A
  // raw open that allows every kind of sharing also gets ERROR_SHARING_VIOLATION.
  EXPECT_EQ(OpenFileExclusive(path_), nullptr);
  EXPECT_EQ(OpenFileReadOnly(path_), nullptr);
  const HANDLE other = ::CreateFileW(path_.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Writing 2 bytes at offset 2 overwrites bytes 2 and 3 without growing the file. A read of up to
  // 8 bytes therefore returns 4, and a read at offset 4, the end of the file, returns 0.
  const std::array<std::uint8_t, 2> patch{0x12, 0x34};
  EXPECT_TRUE(file->WriteAt(2, patch));
  EXPECT_TRUE(file->Flush());
  std::array<std::uint8_t, 8> bytes{};
  EXPECT_EQ(file->ReadAt(0, bytes), 4u);
  EXPECT_EQ(bytes[3], 0x34);
  EXPECT_EQ(file->ReadAt(4, bytes), 0u);

  // Dropping the only owner closes the exclusive handle, so a new exclusive open succeeds.
  file.reset();
  EXPECT_NE(OpenFileExclusive(path_), nullptr);
}

TEST_F(Win32FileTest, ExclusiveOpenClearsOnlyTheReadOnlyAttribute) {
  // The exclusive open succeeds on a read-only, hidden file. Afterwards, masking by both flags
  // leaves only HIDDEN, so READONLY was cleared and HIDDEN kept.
  ASSERT_TRUE(::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_NE(OpenFileExclusive(path_), nullptr);
  const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  EXPECT_EQ(::GetFileAttributesW(path_.c_str()) & kept, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(Win32FileTest, ReadOnlyOpenChangesNothingAndSharesReading) {
  // Two read-only opens coexist on a read-only file, and the attribute is still set afterwards.
  ASSERT_TRUE(::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  auto first = OpenFileReadOnly(path_);
  auto second = OpenFileReadOnly(path_);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(::GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

// Blocks are views of the file: at any offset, not copies, and the file keeps its end meanwhile.
TEST_F(Win32FileTest, BlocksAreMappedViewsThatKeepTheFileWhole) {
  // At 200000 bytes the file spans several 64 KiB regions. Storing i*7 truncated to a byte makes
  // neighbouring bytes differ.
  std::vector<std::uint8_t> content(200000);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  {
    auto writer = OpenFileExclusive(path_);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->WriteAt(0, content));
  }
  auto file = OpenFileReadOnly(path_);
  ASSERT_NE(file, nullptr);
  // The offsets straddle 65536 and land between region starts, so views must begin at unaligned
  // offsets. Asking for 300000 bytes yields only the rest of the file; for example, at offset
  // 70000 that is 130000 bytes.
  for (const std::uint64_t offset : {0u, 1u, 65535u, 65536u, 70000u, 199999u}) {
    const std::unique_ptr<ByteBlock> block = ReadBlock(*file, offset, 300000);
    const auto from = content.begin() + static_cast<std::ptrdiff_t>(offset);
    EXPECT_EQ(std::vector<std::uint8_t>(block->Bytes().begin(), block->Bytes().end()),
              std::vector<std::uint8_t>(from, content.end()))
        << offset;
    // After the whole block's memory is released, its first byte still reads the file's value.
    block->ReleaseMemory(0, block->Bytes().size());
    EXPECT_EQ(block->Bytes()[0], *from) << offset;
  }

  const std::unique_ptr<ByteBlock> block = ReadBlock(*file, 70000, 100);
  // This open succeeds because the read-only opener shares read and write, unlike the exclusive
  // one.
  const HANDLE other =
      ::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  OVERLAPPED at{};
  // Offset 70010 is index 10 of the block that starts at 70000, so the block shows the 'Z' only if
  // it maps the file.
  at.Offset = 70010;
  ASSERT_TRUE(::WriteFile(other, "Z", 1, &written, &at));
  EXPECT_EQ(block->Bytes()[10], 'Z');  // a view, not a copy
  LARGE_INTEGER end{};
  // Cutting the file to 10 bytes fails with ERROR_USER_MAPPED_FILE while the block maps it, so all
  // 100 bytes stay in the file.
  end.QuadPart = 10;
  ASSERT_TRUE(::SetFilePointerEx(other, end, nullptr, FILE_BEGIN));
  EXPECT_FALSE(::SetEndOfFile(other));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  EXPECT_EQ(block->SizeStillInFile(), 100u);
  ::CloseHandle(other);
}

TEST_F(Win32FileTest, MissingFilesAndFoldersAreNotOpened) {
  EXPECT_EQ(OpenFileExclusive(path_.parent_path() / L"no such file.bin"), nullptr);
  EXPECT_EQ(OpenFileReadOnly(path_.parent_path()), nullptr);
}

// The file's bytes as a string, read as the tools read files.
std::string Content(const std::filesystem::path& path) {
  // Reads at most 64 bytes. When the open fails, a marker text is returned, which compares unequal
  // to any expected content.
  const auto file = OpenFileReadOnly(path);
  if (!file) return "(cannot be read)";
  const std::vector<std::uint8_t> bytes = ReadBytes(*file, 0, 64);
  return std::string(bytes.begin(), bytes.end());
}

std::set<std::wstring> Names(const std::filesystem::path& folder) {
  std::set<std::wstring> names;
  // Only direct entries are listed, so a temporary file left in the folder would show up in the
  // set.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

// A new file appears whole at its path in one move, over a file that stood there or where none
// did; one let go of early, or refused by a file that another program holds, leaves nothing.
TEST(Win32NewFile, AppearsWholeInOneMoveOrLeavesNothing) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / L"Zentara \u00DC new files";
  // Removing the folder first clears anything left by an earlier run that stopped midway.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path replaced = folder / L"replaced \u00E9.dll";
  const std::filesystem::path fresh = folder / L"fresh.dll";
  ASSERT_TRUE(WriteWholeFile(replaced, "old"));
  const std::string bytes = "new bytes";
  const std::span<const std::uint8_t> content(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());

  for (const std::filesystem::path& path : {replaced, fresh}) {
    std::string reason;
    auto file = CreateNewFile(path, reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_EQ(file->Append(content), std::nullopt);
    EXPECT_EQ(file->Flush(), std::nullopt);
    // On the first pass, replaced still reads "old" until PutInPlace. On the second pass, replaced
    // already holds the new bytes from the first pass.
    EXPECT_EQ(Content(replaced), path == replaced ? "old" : bytes);
    EXPECT_EQ(file->PutInPlace(), std::nullopt);
    EXPECT_EQ(Content(path), bytes);
  }
  {
    std::string reason;
    // This file is dropped without PutInPlace; the name check below shows that absent.dll never
    // appears.
    auto file = CreateNewFile(folder / L"absent.dll", reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_EQ(file->Append(content), std::nullopt);
  }
  {
    // The exclusive holder makes PutInPlace fail with a non-empty reason, and fresh keeps "new
    // bytes" rather than the 3-byte "new".
    auto holder = OpenFileExclusive(fresh);
    ASSERT_NE(holder, nullptr);
    std::string reason;
    auto file = CreateNewFile(fresh, reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_EQ(file->Append(std::span<const std::uint8_t>(content.data(), 3)), std::nullopt);
    EXPECT_EQ(file->Flush(), std::nullopt);
    const std::optional<std::string> refused = file->PutInPlace();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->empty());
  }
  EXPECT_EQ(Content(fresh), bytes);
  // Exactly two names remain, so neither the dropped files nor the refused one left temporary
  // files in the folder.
  EXPECT_EQ(Names(folder), (std::set<std::wstring>{L"fresh.dll", L"replaced \u00E9.dll"}));
  std::string reason;
  // Creating a file in a folder that does not exist gives null and fills the reason.
  EXPECT_EQ(CreateNewFile(folder / L"missing" / L"new.dll", reason), nullptr);
  EXPECT_FALSE(reason.empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zentara
