#include "platform/new_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/open_file.h"

namespace zentara {
namespace {

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("zentara-new-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Put(const std::filesystem::path& path, const std::string& content) const {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder: a temporary file left behind would show here.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  std::filesystem::path folder_;
};

// The file appears whole at its path, over one that stood there (keeping that one's permissions)
// or where there was none, and no other name is left in the folder.
TEST_F(NewFileTest, AppearsWholeInOneStepAndLeavesNothingElse) {
  const std::filesystem::path replaced = folder_ / "replaced.dll";
  Put(replaced, "old content");
  ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
  for (const std::filesystem::path& path : {replaced, folder_ / "fresh.dll"}) {
    std::string reason;
    auto file = CreateNewFile(path, reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->Append(Bytes("new ")), std::nullopt);
    EXPECT_EQ(file->Append(Bytes("bytes")), std::nullopt);
    EXPECT_EQ(Content(replaced), path == replaced ? "old content" : "new bytes");
    EXPECT_EQ(file->Flush(), std::nullopt);
    EXPECT_EQ(file->PutInPlace(), std::nullopt);
    file.reset();
    EXPECT_EQ(Content(path), "new bytes");
  }
  struct stat status {};
  ASSERT_EQ(::stat(replaced.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), (std::set<std::string>{"fresh.dll", "replaced.dll"}));
}

// Let go of before it is put in place, as after a cancel or a failed copy: nothing is left.
TEST_F(NewFileTest, LetGoOfEarlyLeavesThePathAsItWas) {
  Put(folder_ / "kept.dll", "old content");
  for (const char* name : {"kept.dll", "absent.dll"}) {
    std::string reason;
    auto file = CreateNewFile(folder_ / name, reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->Append(Bytes("half")), std::nullopt);
    file.reset();
  }
  EXPECT_EQ(Names(), std::set<std::string>{"kept.dll"});
  EXPECT_EQ(Content(folder_ / "kept.dll"), "old content");
}

// A write the system refuses says why; the file is then let go of and leaves nothing.
TEST_F(NewFileTest, AWriteTheSystemRefusesSaysWhy) {
  std::string reason;
  auto file = CreateNewFile(folder_ / "large.dll", reason);
  ASSERT_TRUE(file) << reason;
  // A file size limit stands in for a full disk: the write past it fails (and raises no signal).
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = before;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string large(8192, 'x');
  const std::optional<std::string> failure = file->Append(Bytes(large));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal);
  EXPECT_EQ(failure, "File too large");
  file.reset();
  EXPECT_TRUE(Names().empty());
}

// A file at the path that another program holds, as the main window holds its file or a tool
// reads one, is not replaced.
TEST_F(NewFileTest, AHeldFileIsNotReplaced) {
  const std::filesystem::path path = folder_ / "held.dll";
  Put(path, "old content");
  for (const bool window : {true, false}) {
    auto holder = window ? OpenFileExclusive(path) : OpenFileReadOnly(path);
    ASSERT_TRUE(holder);
    std::string reason;
    auto file = CreateNewFile(path, reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->Append(Bytes("new bytes")), std::nullopt);
    EXPECT_EQ(file->Flush(), std::nullopt);
    EXPECT_EQ(file->PutInPlace(), "another program holds the file locked");
    EXPECT_EQ(Names(), std::set<std::string>{"held.dll"});
    EXPECT_EQ(Content(path), "old content");
  }
}

// Paths where no file can be made or put say why, and leave no file behind.
TEST_F(NewFileTest, PathsThatTakeNoFileSayWhy) {
  Put(folder_ / "plain", "a file, not a folder");
  std::filesystem::create_directory(folder_ / "folder");
  for (const auto& [path, expected] :
       std::initializer_list<std::pair<std::filesystem::path, const char*>>{
           {folder_ / "missing" / "new.dll", "No such file or directory"},
           {folder_ / "plain" / "new.dll", "Not a directory"}}) {
    std::string reason;
    EXPECT_FALSE(CreateNewFile(path, reason));
    EXPECT_EQ(reason, expected) << path;
  }
  std::string reason;
  auto file = CreateNewFile(folder_ / "folder", reason);
  ASSERT_TRUE(file) << reason;
  EXPECT_EQ(file->Flush(), std::nullopt);
  EXPECT_EQ(file->PutInPlace(), "Is a directory");
  EXPECT_EQ(Names(), (std::set<std::string>{"folder", "plain"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "folder"));
}

}  // namespace
}  // namespace zentara
