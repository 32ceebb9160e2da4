// zentara-dump: prints every page of the main window for each file, as text or JSON Lines.
#include <string>
#include <string_view>
#include <vector>

#include "cli/diff_mode.h"
#include "cli/dump.h"
#include "cli/dump_usage.h"
#include "cli/open_failure.h"
#include "cli/output_stream.h"
#include "cli/strings_mode.h"
#include "command_line/standard_options.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "platform/program_arguments.h"
#include "platform/standard_output.h"

namespace {

// Exit statuses: 0 when every file stayed loaded, 1 when a load was refused, 2 for usage, open and
// write errors.
constexpr int kExitLoaded = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void Write(zentara::StandardStream stream, const std::string& text) {
  zentara::WriteStandard(stream, text);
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
  zentara::OutputStream out(zentara::StandardStream::Output, "standard output");
  // Output that cannot be written is an I/O error, whatever was asked: told, and status 2.
  const auto writeFailed = [&out] {
    const auto failure = out.Finish();
    if (failure) Write(zentara::StandardStream::Error, *failure + "\n");
    return failure.has_value();
  };
  switch (StandardOptionAsked(arguments)) {
    case zentara::StandardOption::Help:
      out.Write(zentara::DumpHelp());
      // Help and version still end with status 2 when their output cannot be written.
      return writeFailed() ? kExitUsage : kExitLoaded;
    case zentara::StandardOption::Version:
      out.Write(zentara::VersionText("zentara-dump"));
      return writeFailed() ? kExitUsage : kExitLoaded;
    case zentara::StandardOption::None:
      break;
  }
  // --strings and --diff are found anywhere in the arguments, even after "--". They take the full
  // argument list and do their own parsing.
  for (const std::string& argument : arguments) {
    if (argument == "--strings") return zentara::RunStringsMode(arguments);
    if (argument == "--diff") return zentara::RunDiffMode(arguments);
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
      Write(zentara::StandardStream::Error,
            "zentara-dump: unknown option " + argument + "\n" + zentara::DumpUsage());
      return kExitUsage;
    } else {
      paths.emplace_back(argument);
    }
  }
  if (paths.empty()) {
    Write(zentara::StandardStream::Error, zentara::DumpUsage());
    return kExitUsage;
  }

  int status = kExitLoaded;
  // Both dump formats stream into the same OutputStream, so the first failed write stops all later
  // output.
  const zentara::DumpSink toStdout = [&out](std::string_view piece) { out.Write(piece); };
  for (const std::string& path : paths) {
    std::string reason;
    const auto file = zentara::OpenFileReadOnly(zentara::ArgumentPath(path), &reason);
    if (!file) {
      Write(zentara::StandardStream::Error, zentara::OpenFailureText(path, reason) + "\n");
      // An unopenable file sets status 2 but does not stop the run. The remaining files are still
      // dumped.
      status = kExitUsage;
      continue;
    }
    const zentara::ReadResult result = zentara::ReadImage(*file);
    if (json) {
      zentara::DumpJson(path, result, *file, toStdout);
    } else {
      zentara::DumpText(path, result, *file, toStdout);
    }
    // A refused load only lowers status from 0 to 1, so a status of 2 from an earlier open failure
    // is kept.
    if (!zentara::KeepsFileOpen(result.Outcome) && status == kExitLoaded) status = kExitRefused;
    // Output that cannot be written ends the run: the files after it would fare no better.
    if (writeFailed()) return kExitUsage;
  }
  return status;
}
