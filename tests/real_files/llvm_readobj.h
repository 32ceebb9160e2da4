#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentara::testing {

// What a command-line tool printed for a file with the given options, and whether it ended well.
struct ToolRun {
  std::string Output;
  bool Succeeded = false;
};
ToolRun RunTool(std::string_view tool, std::string_view options, const std::filesystem::path& file);

// What a command-line tool prints for a file with the given options; nothing when the tool is not
// there or fails on the file.
std::optional<std::string> ToolOutput(std::string_view tool, std::string_view options,
                                      const std::filesystem::path& file);

// Whether llvm-readobj runs here.
bool LlvmReadobjInstalled();

// What llvm-readobj (Debian's llvm) prints for a file with the given options, such as
// "--coff-debug-directory", "--coff-tls-directory" or "--coff-load-config"; nothing when the tool
// is not there or fails on the file.
std::optional<std::string> LlvmReadobj(const std::filesystem::path& file, std::string_view options);

// A number as llvm-readobj writes it: "0x" and upper-case hexadecimal digits.
std::string ReadobjHex(std::uint64_t value);

// The values of every "Key: value" line of its output with this key, in order, trimmed.
std::vector<std::string> ReadobjValues(std::string_view output, std::string_view key);

// The value of the first flags line with this key, which has no colon: "0x300000" of
// "Characteristics [ (0x300000)"; "missing" when there is none.
std::string ReadobjFlags(std::string_view output, std::string_view key);

// The part of a value that llvm-readobj writes in parentheses: "0x61C87560" of
// "2021-12-26 14:00:00 (0x61C87560)", "0x2" of "CodeView (0x2)"; the value itself without them.
std::string InParentheses(const std::string& value);

// Why a test that needs the tool skips.
inline constexpr const char* kLlvmReadobjMissing =
    "llvm-readobj is not installed (Debian package llvm; scripts/setup.sh installs it)";

}  // namespace zentara::testing
