#pragma once

#include <string>
#include <string_view>

namespace zentara {

// Names taken from a file are bytes; the program shows each byte as the Latin-1 character of
// the same value. This writes that character as UTF-8.
inline void AppendLatin1Byte(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else {
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
}

inline std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) AppendLatin1Byte(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace zentara
