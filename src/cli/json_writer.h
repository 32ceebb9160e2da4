#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentara {

// A small streaming JSON writer: it places the commas and colons, the caller the structure.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key);

  // Bytes taken from a file: each byte from 0x80 up is written as the code point of the same
  // value, so the output is valid UTF-8 whatever the file holds.
  void Bytes(std::string_view bytes);
  // Text that is already meant as UTF-8 (a path); bytes that are not valid UTF-8 are written as
  // above.
  void Text(std::string_view text);
  void Number(std::uint64_t value);
  void Bool(bool value);
  void Null();

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void Quoted(std::string_view bytes, bool keepUtf8);

  std::string& out_;
  std::vector<bool> needsComma_;
  bool afterKey_ = false;
};

}  // namespace zentara
