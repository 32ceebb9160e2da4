// zentara-dump: prints every page of the main window for each file, as text or JSON Lines.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/dump.h"
#include "cli/dump_usage.h"
#include "cli/program_arguments.h"
#include "cli/strings_mode.h"
#include "command_line/standard_options.h"
#include "image/open_file.h"
#include "image/reader.h"

namespace {

constexpr int kExitLoaded = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void Write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The first --help or --version among the options, which answers alone.
zentara::StandardOption StandardOptionAsked(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    const zentara::StandardOption option = zentara::StandardOptionOf(argument);
    if (option != zentara::StandardOption::None) return option;
  }
  return zentara::StandardOption::None;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = zentara::ProgramArguments(argc, argv);
  switch (StandardOptionAsked(arguments)) {
    case zentara::StandardOption::Help:
      Write(stdout, zentara::DumpHelp());
      return kExitLoaded;
    case zentara::StandardOption::Version:
      Write(stdout, zentara::VersionText("zentara-dump"));
      return kExitLoaded;
    case zentara::StandardOption::None:
      break;
  }
  for (const std::string& argument : arguments) {
    if (argument == "--strings") return zentara::RunStringsMode(arguments);
  }
  bool json = false;
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.starts_with("-") && argument != "-") {
      Write(stderr, "zentara-dump: unknown option " + argument + "\n" + zentara::DumpUsage());
      return kExitUsage;
    } else {
      paths.emplace_back(argument);
    }
  }
  if (paths.empty()) {
    Write(stderr, zentara::DumpUsage());
    return kExitUsage;
  }

  int status = kExitLoaded;
  for (const std::string& path : paths) {
    const auto file = zentara::OpenFileReadOnly(zentara::ArgumentPath(path));
    if (!file) {
      Write(stderr, "Can't open file " + path + "\n");
      status = kExitUsage;
      continue;
    }
    const zentara::ReadResult result = zentara::ReadImage(*file);
    const zentara::DumpSink toStdout = [](std::string_view piece) {
      std::fwrite(piece.data(), 1, piece.size(), stdout);
    };
    if (json) {
      zentara::DumpJson(path, result, *file, toStdout);
    } else {
      zentara::DumpText(path, result, *file, toStdout);
    }
    if (!zentara::KeepsFileOpen(result.Outcome) && status == kExitLoaded) status = kExitRefused;
  }
  return status;
}
