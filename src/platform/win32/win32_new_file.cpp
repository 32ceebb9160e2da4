#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/new_file.h"
#include "platform/win32/system_error_text.h"

namespace zentara {
namespace {

// Names taken by others (a crashed run's leftovers) are stepped over this many times at most.
constexpr int kTemporaryNameAttempts = 100;

// A name in the folder of path that no one else picks, the path's own name in it.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> next{0};
  std::filesystem::path name = path;
  name.replace_filename(L"." + path.filename().wstring() + L".zentara-" +
                        std::to_wstring(::GetCurrentProcessId()) + L"-" +
                        std::to_wstring(next++) + L".tmp");
  return name;
}

class Win32NewFile final : public NewFile {
 public:
  Win32NewFile(HANDLE handle, std::filesystem::path temporary, std::filesystem::path path)
      : handle_(handle), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~Win32NewFile() override { Discard(); }
  Win32NewFile(const Win32NewFile&) = delete;
  Win32NewFile& operator=(const Win32NewFile&) = delete;

  std::optional<std::string> Append(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr)) {
        return SystemErrorText(::GetLastError());
      }
      if (written == 0) return SystemErrorText(ERROR_WRITE_FAULT);
      done += written;
    }
    return std::nullopt;
  }

  std::optional<std::string> Flush() override {
    if (!::FlushFileBuffers(handle_)) return SystemErrorText(::GetLastError());
    return std::nullopt;
  }

  // One move over the file at the path, written through to the disk before it returns. A file
  // there that another program has open without sharing its deletion refuses the move.
  std::optional<std::string> PutInPlace() override {
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!::MoveFileExW(temporary_.c_str(), path_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = ::GetLastError();
      Discard();
      return SystemErrorText(error);
    }
    done_ = true;
    return std::nullopt;
  }

 private:
  void Discard() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!done_) ::DeleteFileW(temporary_.c_str());
    done_ = true;
  }

  HANDLE handle_;
  std::filesystem::path temporary_;
  std::filesystem::path path_;
  bool done_ = false;  // put in place, or removed: nothing is left to remove
};

}  // namespace

std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path,
                                       std::string& failureReason) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::filesystem::path temporary = TemporaryName(path);
    const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32NewFile>(handle, std::move(temporary), path);
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS) continue;
    failureReason = SystemErrorText(error);
    return nullptr;
  }
  failureReason = SystemErrorText(ERROR_FILE_EXISTS);
  return nullptr;
}

}  // namespace zentara
