/*
 * Runs command-line tools through the shell with popen and picks values out of llvm-readobj's
 * text. RunTool builds the command line and collects the standard output and the exit status.
 * ToolOutput and LlvmReadobj keep the output only when the run succeeded. The Readobj helpers
 * parse "Key: value" lines, flag lines and parenthesised parts, and write numbers the way the tool
 * does. LlvmReadobjInstalled runs its probe once and keeps the answer in a function-local static.
 */
#include "real_files/llvm_readobj.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace zentara::testing {

ToolRun RunTool(std::string_view tool, std::string_view options,
                const std::filesystem::path& file) {
  std::string command = std::string(tool) + " " + std::string(options);
  if (!file.empty()) {
    // The path is wrapped in single quotes and each quote inside it becomes '\'' so the shell
    // passes it as one argument: a'b becomes 'a'\''b'.
    command += " '";
    for (const char c : file.string())
      command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  // Error text is thrown away, so Output holds only what the tool wrote to standard output.
  command += " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  // When the shell cannot be started, the default ToolRun comes back with empty Output and
  // Succeeded false.
  if (!pipe) return {};
  ToolRun run;
  char buffer[65536];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
    run.Output.append(buffer, count);
  }
  const int status = ::pclose(pipe);
  // Only a normal exit with status 0 counts as success; a tool killed by a signal is a failure.
  run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::optional<std::string> ToolOutput(std::string_view tool, std::string_view options,
                                      const std::filesystem::path& file) {
  ToolRun run = RunTool(tool, options, file);
  if (!run.Succeeded) return std::nullopt;
  return std::move(run.Output);
}

bool LlvmReadobjInstalled() {
  static const bool installed = RunTool("llvm-readobj", "--version", {}).Succeeded;
  return installed;
}

std::optional<std::string> LlvmReadobj(const std::filesystem::path& file,
                                       std::string_view options) {
  return ToolOutput("llvm-readobj", options, file);
}

std::string ReadobjHex(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

std::vector<std::string> ReadobjValues(std::string_view output, std::string_view key) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    // The key must be followed at once by a colon and at least one more character. So "TypeName:
    // x" does not match "Type", and a bare "Type:" line is skipped.
    if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key ||
        line[key.size()] != ':') {
      continue;
    }
    std::string_view value = line.substr(key.size() + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
    values.emplace_back(value);
  }
  return values;
}

std::string ReadobjFlags(std::string_view output, std::string_view key) {
  const std::string opening = std::string(key) + " [ (";
  const std::size_t at = output.find(opening);
  if (at == std::string_view::npos) return "missing";
  const std::size_t start = at + opening.size();
  // When no ')' follows, find gives npos and substr takes the rest of the output.
  return std::string(output.substr(start, output.find(')', start) - start));
}

std::string InParentheses(const std::string& value) {
  const std::size_t open = value.rfind('(');
  // The last '(' is used and the final character is dropped as the closing parenthesis: "CodeView
  // (0x2)" gives "0x2".
  return open == std::string::npos ? value : value.substr(open + 1, value.size() - open - 2);
}

}  // namespace zentara::testing
