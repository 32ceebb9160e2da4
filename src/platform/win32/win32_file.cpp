#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/open_file.h"
#include "platform/win32/guarded_view.h"
#include "platform/win32/system_error_text.h"

namespace zentara {
namespace {

// A read-only view of part of a file. The file cannot be cut short while a view of it is mapped
// (the system refuses to move its end), but a page can still fail to come in from a network share
// or a removable disk: from there on the view reads zeros, as a file cut short does on POSIX.
class Win32MappedBlock final : public ByteBlock {
 public:
  // Maps the count bytes at offset of the open file; Mapped() tells whether the system agreed.
  Win32MappedBlock(HANDLE file, std::uint64_t offset, std::size_t count)
      : lead_(static_cast<std::size_t>(offset % ViewLayout().dwAllocationGranularity)),
        count_(count),
        view_(file, offset - lead_, count <= SIZE_MAX - lead_ ? lead_ + count : 0) {}

  bool Mapped() const { return view_.Data() != nullptr; }

  std::span<const std::uint8_t> Bytes() const override { return {view_.Data() + lead_, count_}; }

  std::uint64_t SizeStillInFile() const override {
    const std::size_t intact = view_.IntactLength();
    return intact > lead_ ? intact - lead_ : 0;
  }

  void ReleaseMemory(std::uint64_t offset, std::uint64_t count) const override {
    if (offset >= count_) return;
    count = std::min<std::uint64_t>(count, count_ - offset);
    const std::uint64_t page = ViewLayout().dwPageSize;
    const std::uint64_t first = (lead_ + offset + page - 1) / page * page;
    const std::uint64_t end = (lead_ + offset + count) / page * page;
    // Unlocking pages that were never locked takes them out of the working set; their bytes come
    // back from the file when read again.
    if (end > first) {
      ::VirtualUnlock(const_cast<std::uint8_t*>(view_.Data()) + first,
                      static_cast<SIZE_T>(end - first));
    }
  }

 private:
  std::size_t lead_;  // from the view's start, on the allocation granularity, to the first byte
  std::size_t count_;
  GuardedView view_;
};

class Win32File final : public ByteSource {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { ::CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  std::uint64_t Size() const override {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(handle_, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    std::size_t done = 0;
    while (done < out.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
      OVERLAPPED at = PositionOf(offset + done);
      DWORD read = 0;
      if (!::ReadFile(handle_, out.data() + done, chunk, &read, &at) || read == 0) break;
      done += read;
    }
    return done;
  }

  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
      OVERLAPPED at = PositionOf(offset + done);
      DWORD written = 0;
      if (!::WriteFile(handle_, data.data() + done, chunk, &written, &at) || written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  bool Flush() override { return ::FlushFileBuffers(handle_) != 0; }

  std::unique_ptr<ByteBlock> MapBlock(std::uint64_t offset, std::size_t count) const override {
    auto block = std::make_unique<Win32MappedBlock>(handle_, offset, count);
    if (!block->Mapped()) return nullptr;
    return block;
  }

 private:
  static OVERLAPPED PositionOf(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  HANDLE handle_;
};

std::unique_ptr<ByteSource> Open(const std::filesystem::path& path, DWORD access, DWORD sharing,
                                 std::string* failureReason) {
  const HANDLE handle = ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (failureReason != nullptr) *failureReason = SystemErrorText(::GetLastError());
    return nullptr;
  }
  // Only disk files: a device or a pipe named as a file could block or never end.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    if (failureReason != nullptr) *failureReason = "not a file on a disk";
    ::CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32File>(handle);
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileExclusive(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  return Open(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr);
}

std::unique_ptr<ByteSource> OpenFileReadOnly(const std::filesystem::path& path,
                                             std::string* failureReason) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, failureReason);
}

}  // namespace zentara
