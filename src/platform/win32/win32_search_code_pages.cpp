#include <windows.h>

#include <string>

#include "platform/search_code_pages.h"

namespace zentara {
namespace {

std::wstring Utf16Of(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  result.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), size)));
  return result;
}

std::string BytesOf(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), length, result.data(), size, nullptr, nullptr);
  return result;
}

// The text as a program of the ANSI world holds it (best-fit characters, "?" for the rest), then
// translated from the ANSI to the OEM code page.
class Win32SearchCodePages final : public SearchCodePages {
 public:
  std::vector<std::uint8_t> SearchBytes(std::string_view utf8Text) const override {
    const std::string ansi = BytesOf(Utf16Of(utf8Text, CP_UTF8), CP_ACP);
    const std::string oem = BytesOf(Utf16Of(ansi, CP_ACP), CP_OEMCP);
    return {oem.begin(), oem.end()};
  }
};

}  // namespace

const SearchCodePages& SystemSearchCodePages() {
  static const Win32SearchCodePages pages;
  return pages;
}

}  // namespace zentara
