#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "platform/new_file.h"
#include "platform/posix/file_locks.h"

namespace zentara {
namespace {

// Names taken by others (a crashed run's leftovers) are stepped over this many times at most.
constexpr int kTemporaryNameAttempts = 100;

std::string SystemReason(int error) { return std::generic_category().message(error); }

// A name in the folder of path that no one else picks: hidden, the path's own name in it.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> next{0};
  std::filesystem::path name = path;
  name.replace_filename("." + path.filename().string() + ".zentara-" +
                        std::to_string(::getpid()) + "-" + std::to_string(next++) + ".tmp");
  return name;
}

class PosixNewFile final : public NewFile {
 public:
  PosixNewFile(int descriptor, std::filesystem::path temporary, std::filesystem::path path)
      : descriptor_(descriptor), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~PosixNewFile() override { Discard(); }
  PosixNewFile(const PosixNewFile&) = delete;
  PosixNewFile& operator=(const PosixNewFile&) = delete;

  std::optional<std::string> Append(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return SystemReason(errno);
      if (count == 0) return SystemReason(EIO);
      done += static_cast<std::size_t>(count);
    }
    return std::nullopt;
  }

  std::optional<std::string> Flush() override {
    if (::fsync(descriptor_) != 0) return SystemReason(errno);
    return std::nullopt;
  }

  std::optional<std::string> PutInPlace() override {
    if (const auto held = HeldByAnother()) {
      Discard();
      return held;
    }
    ::close(descriptor_);
    descriptor_ = -1;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int error = errno;
      Discard();
      return SystemReason(error);
    }
    done_ = true;
    // The rename itself reaches the disk with the folder's entries; a file system that cannot
    // flush a folder has the file in place all the same.
    const std::filesystem::path folder = path_.parent_path().empty() ? "." : path_.parent_path();
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
      ::fsync(folderDescriptor);
      ::close(folderDescriptor);
    }
    return std::nullopt;
  }

 private:
  // A file at the path that another opener holds locked, as the main window holds its file.
  std::optional<std::string> HeldByAnother() const {
    const int target = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (target < 0) return std::nullopt;  // nothing there, or the rename will say why
    const bool locked = LockedByAnother(target);
    ::close(target);
    if (locked) return std::string(kLockedReason);
    return std::nullopt;
  }

  void Discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!done_) ::unlink(temporary_.c_str());
    done_ = true;
  }

  int descriptor_;
  std::filesystem::path temporary_;
  std::filesystem::path path_;
  bool done_ = false;  // put in place, or removed: nothing is left to remove
};

}  // namespace

std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path,
                                       std::string& failureReason) {
  // A file that is replaced keeps its permissions; a new one gets those the user's mask allows.
  struct stat existing {};
  const bool replaces = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::filesystem::path temporary = TemporaryName(path);
    const int descriptor = ::open(temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      failureReason = SystemReason(errno);
      return nullptr;
    }
    if (replaces) ::fchmod(descriptor, existing.st_mode & 0777);
    return std::make_unique<PosixNewFile>(descriptor, std::move(temporary), path);
  }
  failureReason = SystemReason(EEXIST);
  return nullptr;
}

}  // namespace zentara
