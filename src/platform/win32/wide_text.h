#pragma once

#include <string>
#include <string_view>

#include "text/utf8.h"

namespace zentara {

// The program's UTF-8 text as the wide calls take it, and back.
inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace zentara
