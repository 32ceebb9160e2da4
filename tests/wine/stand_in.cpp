// Stands in for the program that the extension starts: appends its creation time and its
// arguments, as the program would split them, to "command-lines.txt" beside itself.
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return 1;

  FILETIME created{}, exited{}, kernel{}, user{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  const unsigned long long start =
      (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;

  std::wstring record(MAX_PATH, L'\0');
  record.resize(::GetModuleFileNameW(nullptr, record.data(), MAX_PATH));
  record = record.substr(0, record.rfind(L'\\') + 1) + L"command-lines.txt";

  std::string line = std::to_string(start);
  for (int i = 1; i < count; ++i) {
    line += '\t';
    line += Utf8(arguments[i]);
  }
  line += "\n";
  ::LocalFree(arguments);

  // Several instances start at once: retry while another one holds the file.
  for (int attempt = 0; attempt < 200; ++attempt) {
    const HANDLE file = ::CreateFileW(record.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      ::CloseHandle(file);
      return 0;
    }
    ::Sleep(25);
  }
  return 1;
}
