/*
 * Opens regular files through POSIX descriptors and wraps each one in PosixFile, a ByteSource that
 * reads and writes at explicit offsets, maps blocks and skips holes. OpenFileExclusive opens for
 * reading and writing under the whole-file write lock, first adding the owner's write permission.
 * OpenFileReadOnly opens under a shared lock and can report why it failed. A PosixFile owns its
 * descriptor, closes it when destroyed, and cannot be copied.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "platform/open_file.h"
#include "platform/posix/file_locks.h"
#include "platform/posix/posix_mapped_block.h"

namespace zentara {
namespace {

class PosixFile final : public ByteSource {
 public:
  explicit PosixFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixFile() override { ::close(descriptor_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t Size() const override {
    struct stat status {};
    // A failed fstat reports size 0, the same as an empty file.
    return ::fstat(descriptor_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so this loops. EINTR retries, while end of file or
    // an error stops the loop, so a short count means the file ended or failed there.
    while (done < out.size()) {
      const ssize_t count = ::pread(descriptor_, out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    return done;
  }

  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t count = ::pwrite(descriptor_, data.data() + done, data.size() - done,
                                     static_cast<off_t>(offset + done));
      if (count < 0 && errno == EINTR) continue;
      // Unlike ReadAt, any short stop fails the whole write, though the bytes already written stay
      // in the file.
      if (count <= 0) return false;
      done += static_cast<std::size_t>(count);
    }
    return true;
  }

  bool Flush() override { return ::fsync(descriptor_) == 0; }

  // Huge pages where the system offers them on request: a section of a gigabyte then fills with
  // a few hundred page faults instead of a quarter of a million.
  void PrepareBuffer(void* address, std::size_t size) const override {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePageSize = std::size_t{2} << 20;
    // A 2 MiB huge page; buffers smaller than one are left alone.
    if (size < kHugePageSize) return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    // The range shrinks to the whole pages inside the buffer. With 4096-byte pages, a buffer at
    // 0x1010 of 0x300000 bytes gives 0x2000 up to 0x301000.
    const std::uintptr_t start = (first + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (first + size) & ~(pageSize - 1);
    // Only advice: where it is refused the buffer works the same, with ordinary pages.
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)address;
    (void)size;
#endif
  }

  std::unique_ptr<ByteBlock> MapBlock(std::uint64_t offset, std::size_t count) const override {
    return MapFileBlock(descriptor_, offset, count);
  }

  // The file position that SEEK_DATA moves is not used: every read and write says its offset.
  std::uint64_t DataFrom(std::uint64_t offset) const override {
#ifdef SEEK_DATA
    // Finds the first offset at or after offset that holds data.
    const off_t data = ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    if (errno == ENXIO) return std::max(offset, Size());  // a hole to the end, or past it
#endif
    // Without SEEK_DATA, or on any other error, every offset counts as data.
    return offset;
  }

 private:
  int descriptor_;
};

// Lets the owner open a read-only file for writing, keeping the other mode bits. A failed stat or
// chmod is ignored, and the open that follows then fails on its own.
void AddOwnerWritePermission(const char* path) {
  struct stat status {};
  if (::stat(path, &status) == 0 && (status.st_mode & S_IWUSR) == 0) {
    ::chmod(path, (status.st_mode & 07777) | S_IWUSR);
  }
}

void Explain(std::string* failureReason, std::string reason) {
  if (failureReason != nullptr) *failureReason = std::move(reason);
}

// Opens only regular files; non-blocking, so that naming a FIFO cannot hang the program.
int OpenRegularFile(const char* path, int access, std::string* failureReason) {
  const int descriptor = ::open(path, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    Explain(failureReason, std::generic_category().message(errno));
    return -1;
  }
  struct stat status {};
  // fstat checks the file that was actually opened rather than looking up the name again.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    // status stays zeroed when fstat fails, so that case reports "not a regular file".
    Explain(failureReason, S_ISDIR(status.st_mode) ? std::generic_category().message(EISDIR)
                                                   : "not a regular file");
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

// Gives no reason on failure: a missing file and a refused lock both return null.
std::unique_ptr<ByteSource> OpenFileExclusive(const std::filesystem::path& path) {
  AddOwnerWritePermission(path.c_str());
  const int descriptor = OpenRegularFile(path.c_str(), O_RDWR, nullptr);
  if (descriptor < 0) return nullptr;
  if (!LockExclusively(descriptor)) {
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor);
}

std::unique_ptr<ByteSource> OpenFileReadOnly(const std::filesystem::path& path,
                                             std::string* failureReason) {
  const int descriptor = OpenRegularFile(path.c_str(), O_RDONLY, failureReason);
  if (descriptor < 0) return nullptr;
  if (!LockShared(descriptor)) {
    Explain(failureReason, kLockedReason);
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor);
}

}  // namespace zentara
