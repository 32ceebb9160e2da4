/*
 * Implements the Windows layers that the shell code runs on: writing and deleting files, checking
 * for functions by name, reading the native processor architecture and the program's own path, and
 * copying resources embedded in the running program.
 */
#include "platform/win32/win32_shell_layers.h"

#include <windows.h>

#include "platform/win32/wide_text.h"
#include "shell/extension_keys.h"

namespace zentara {
namespace {

// GetModuleHandleA only finds modules that are already loaded and never loads one, so a function
// in an unloaded module is reported as missing.
FARPROC LookUp(std::string_view module, std::string_view function) {
  const HMODULE handle = ::GetModuleHandleA(std::string(module).c_str());
  if (handle == nullptr) return nullptr;
  return ::GetProcAddress(handle, std::string(function).c_str());
}

}  // namespace

bool Win32FileSystem::Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  // CREATE_ALWAYS empties an existing file before the write, and writes go in chunks of 1 GiB so
  // each count fits in a DWORD.
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) break;
    done += written;
  }
  const bool closed = ::CloseHandle(file) != 0;
  // Returns true only when every byte was written and the handle closed cleanly; after a short
  // write the partial file stays on disk.
  return done == bytes.size() && closed;
}

bool Win32FileSystem::Delete(const std::string& path) {
  return ::DeleteFileW(WideFromUtf8(path).c_str()) != 0;
}

bool Win32SystemInfo::HasFunction(std::string_view module, std::string_view function) {
  return LookUp(module, function) != nullptr;
}

// Looks up GetNativeSystemInfo at run time and reports PROCESSOR_ARCHITECTURE_UNKNOWN when it
// cannot be found.
std::uint16_t Win32SystemInfo::NativeProcessorArchitecture() {
  using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
  const auto getNativeSystemInfo = reinterpret_cast<GetNativeSystemInfoFunction>(
      reinterpret_cast<void*>(LookUp("kernel32", "GetNativeSystemInfo")));
  if (getNativeSystemInfo == nullptr) return PROCESSOR_ARCHITECTURE_UNKNOWN;
  SYSTEM_INFO info{};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}

std::optional<std::string> Win32SystemInfo::ProgramPath() {
  // Wide, so that the path names the real file in any script; the ANSI call would put a look-alike
  // letter or "?" in place of each character outside the ANSI code page.
  wchar_t buffer[kPathBufferSize] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, kPathBufferSize);
  // A path cut to fit the buffer would name another file: treated as no path at all.
  if (length == 0 || length >= kPathBufferSize) return std::nullopt;
  return Utf8FromWide(std::wstring_view(buffer, length));
}

std::optional<std::vector<std::uint8_t>> Win32ProgramResources::Find(std::string_view type,
                                                                     std::string_view name) {
  // A null module means the running program's own file; FindResourceA takes the name before the
  // type.
  const HRSRC resource =
      ::FindResourceA(nullptr, std::string(name).c_str(), std::string(type).c_str());
  if (resource == nullptr) return std::nullopt;
  const HGLOBAL loaded = ::LoadResource(nullptr, resource);
  const DWORD size = ::SizeofResource(nullptr, resource);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  // A resource with no bytes is reported as absent, and the result is a copy of the resource's
  // bytes.
  if (bytes == nullptr || size == 0) return std::nullopt;
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(first, first + size);
}

}  // namespace zentara
