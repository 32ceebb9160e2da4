// Reads a program's resources through the Win32 API, as Explorer's Properties does: its version
// information, its icon and its application manifest, and any further resources it must keep.
// Usage: program_resources PROGRAM VERSION DESCRIPTION [TYPE/NAME...]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Count of failed checks over the whole run; main prints it and turns it into the exit code.
int failures = 0;

// Prints one "ok" or "FAIL" line per check and goes on, so one run reports every failed check
// rather than stopping at the first.
void Check(bool condition, const std::string& what) {
  std::printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
  if (!condition) ++failures;
}

std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // A failed conversion returns 0, and the buffer then holds one NUL, so the resize below yields
  // an empty string.
  std::string result(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  // The converted size counts the terminating NUL, which this trims from the string's length.
  result.resize(result.find('\0'));
  return result;
}

// A string of the version information's English, Unicode block; "<missing>" when there is none.
std::wstring VersionString(std::vector<unsigned char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  // A name that exists with an empty value is reported as missing too.
  if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
    return L"<missing>";
  }
  // The value points into info, so it is copied into the returned string while info is still
  // alive.
  return static_cast<const wchar_t*>(value);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Exit code 2 is kept for a bad command line, apart from 1 for failed checks.
  if (arguments == nullptr || count < 4) {
    std::fputs("usage: program_resources PROGRAM VERSION DESCRIPTION [TYPE/NAME...]\n", stderr);
    return 2;
  }
  const std::wstring program = arguments[1];
  const std::wstring version = arguments[2];
  const std::wstring description = arguments[3];

  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &handle);
  Check(size != 0, "the program carries version information");
  // Without version information the remaining checks have nothing to read, so the run stops here.
  if (size == 0) return 1;
  std::vector<unsigned char> info(size);
  Check(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()) != 0, "it reads");

  void* fixedValue = nullptr;
  UINT fixedLength = 0;
  // The root path "\\" yields the fixed block; one shorter than VS_FIXEDFILEINFO is treated like a
  // missing one.
  if (::VerQueryValueW(info.data(), L"\\", &fixedValue, &fixedLength) &&
      fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedValue);
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    Check(numbers == version, "file version numbers " + Utf8(numbers));
    Check(fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
              fixed->dwProductVersionLS == fixed->dwFileVersionLS,
          "product version numbers as the file's");
    Check(fixed->dwFileType == VFT_APP, "an application");
  } else {
    Check(false, "the fixed version information reads");
  }
  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    const std::wstring text = VersionString(info, name);
    Check(text == version, Utf8(name) + " " + Utf8(text));
  }
  Check(VersionString(info, L"ProductName") == L"Zentara", "ProductName");
  Check(VersionString(info, L"FileDescription") == description,
        "FileDescription " + Utf8(VersionString(info, L"FileDescription")));

  // Loaded as a data file, the program is mapped for its resources only and none of its code runs.
  const HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the program loads as data");
  if (module == nullptr) return 1;
  Check(::LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0) != nullptr,
        "its first icon loads at 32x32");
  // Type 24 is RT_MANIFEST; the program's manifest is its resource with identifier 1.
  const HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  const char* text = nullptr;
  DWORD length = 0;
  if (manifest != nullptr) {
    text = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
    length = ::SizeofResource(module, manifest);
  }
  // The resource carries no terminating NUL, so its size bounds the copy; with no manifest the
  // string stays empty and all three manifest checks fail.
  const std::string xml = text != nullptr ? std::string(text, length) : std::string();
  Check(xml.find("<dpiAwareness") != std::string::npos &&
            xml.find("PerMonitorV2") != std::string::npos,
        "the manifest asks for per-monitor DPI awareness");
  Check(xml.find("<longPathAware") != std::string::npos, "the manifest is long-path aware");
  Check(xml.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
            xml.find("version=\"6.0.0.0\"") != std::string::npos,
        "the manifest asks for the common controls version 6");
  // Each further argument names a resource as TYPE/NAME; an argument without a slash becomes a
  // type with an empty name.
  for (int i = 4; i < count; ++i) {
    const std::wstring typeAndName = arguments[i];
    const std::size_t slash = typeAndName.find(L'/');
    const std::wstring type = typeAndName.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? L"" : typeAndName.substr(slash + 1);
    // FindResourceW looks up a type or name written as "#" and digits as an integer identifier, so
    // numbered resources can be named that way.
    Check(::FindResourceW(module, name.c_str(), type.c_str()) != nullptr,
          "it keeps resource " + Utf8(typeAndName));
  }
  ::FreeLibrary(module);
  std::printf("%d failed\n", failures);
  // Exit code 1 means at least one check failed.
  return failures == 0 ? 0 : 1;
}
