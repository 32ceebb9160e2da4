/*
 * Recognises the help and version options shared by the project's programs, formats the version
 * line, and tells options from file names.
 */
#include "command_line/standard_options.h"

#include "build_info/version.h"

namespace zentara {

StandardOption StandardOptionOf(std::string_view argument, bool slashQuestionMarkAsksForHelp) {
  if (argument == "--help" || (slashQuestionMarkAsksForHelp && argument == "/?")) {
    return StandardOption::Help;
  }
  if (argument == "--version") return StandardOption::Version;
  return StandardOption::None;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + kZentaraVersion + "\n";
}

bool LooksLikeOption(std::string_view argument) {
  // For example, "-x" and "--" count as options, while "-" and "" do not.
  return argument.size() > 1 && argument.front() == '-';
}

}  // namespace zentara
