#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentara::testing {

// What a command-line tool prints for a file with the given options; nothing when the tool is not
// there or fails on the file.
std::optional<std::string> ToolOutput(std::string_view tool, std::string_view options,
                                      const std::filesystem::path& file);

// What llvm-readobj (Debian's llvm) prints for a file with the given options, such as
// "--coff-debug-directory", "--coff-tls-directory" or "--coff-load-config"; nothing when the tool
// is not there or fails on the file.
std::optional<std::string> LlvmReadobj(const std::filesystem::path& file, std::string_view options);

// The values of every "Key: value" line of its output with this key, in order, trimmed.
std::vector<std::string> ReadobjValues(std::string_view output, std::string_view key);

// The part of a value that llvm-readobj writes in parentheses: "0x61C87560" of
// "2021-12-26 14:00:00 (0x61C87560)", "0x2" of "CodeView (0x2)"; the value itself without them.
std::string InParentheses(const std::string& value);

// Why a test that needs the tool skips.
inline constexpr const char* kLlvmReadobjMissing =
    "llvm-readobj is not installed (Debian package llvm; scripts/setup.sh installs it)";

}  // namespace zentara::testing
