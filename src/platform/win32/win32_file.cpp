#include <windows.h>

#include "image/open_file.h"

namespace zentara {
namespace {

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

 private:
  static OVERLAPPED PositionOf(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  HANDLE handle_;
};

std::unique_ptr<ByteSource> Open(const std::filesystem::path& path, DWORD access, DWORD sharing) {
  const HANDLE handle = ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Only disk files: a device or a pipe named as a file could block or never end.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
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
  return Open(path, GENERIC_READ | GENERIC_WRITE, 0);
}

std::unique_ptr<ByteSource> OpenFileReadOnly(const std::filesystem::path& path) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

}  // namespace zentara
