#include <gtest/gtest.h>

#include "command_line/desktop_command_line.h"
#include "command_line/standard_options.h"

namespace zentara {
namespace {

using Action = DesktopCommandLine::Action;

TEST(StandardOption, HelpAndVersionAndSlashQuestionMarkOnlyWhereTheSystemTakesIt) {
  struct Case {
    const char* Argument;
    bool Windows;
    StandardOption Expected;
  };
  for (const Case& c : {Case{"--help", false, StandardOption::Help},
                        Case{"--version", true, StandardOption::Version},
                        Case{"/?", true, StandardOption::Help},
                        Case{"/?", false, StandardOption::None},
                        Case{"-h", false, StandardOption::None},
                        Case{"--helpme", false, StandardOption::None},
                        Case{"help", true, StandardOption::None}}) {
    EXPECT_EQ(StandardOptionOf(c.Argument, c.Windows), c.Expected) << c.Argument << c.Windows;
  }
}

TEST(DesktopCommandLine, TheFirstArgumentIsTheFileOrAnOption) {
  struct Case {
    std::vector<std::string> Arguments;
    Action What;
    std::optional<std::size_t> File;
    bool On = false;
    std::string Error = {};
  };
  const std::vector<Case> cases = {
      {{}, Action::OpenWindow, std::nullopt},
      {{"a.exe"}, Action::OpenWindow, 0},
      // Later arguments are ignored, options among them too.
      {{"a.exe", "--help", "--bogus"}, Action::OpenWindow, 0},
      {{"-"}, Action::OpenWindow, 0},
      {{"\"C:\\a b\\c.dll\""}, Action::OpenWindow, 0},
      {{"--", "-odd.exe", "b.exe"}, Action::OpenWindow, 1},
      {{"--"}, Action::OpenWindow, std::nullopt},
      {{"--help", "a.exe"}, Action::ShowHelp, std::nullopt},
      {{"/?"}, Action::ShowHelp, std::nullopt},
      {{"--version"}, Action::ShowVersion, std::nullopt},
      {{"--context-menu", "on"}, Action::SwitchContextMenu, std::nullopt, true},
      {{"--context-menu", "off"}, Action::SwitchContextMenu, std::nullopt, false},
      {{"--context-menu"}, Action::UsageError, std::nullopt, false,
       "zentara: --context-menu takes on or off"},
      {{"--context-menu", "yes"}, Action::UsageError, std::nullopt, false,
       "zentara: --context-menu takes on or off"},
      {{"--context-menu", "on", "a.exe"}, Action::UsageError, std::nullopt, false,
       "zentara: --context-menu takes on or off"},
      {{"--bogus", "a.exe"}, Action::UsageError, std::nullopt, false,
       "zentara: unknown option --bogus"},
      {{"-x"}, Action::UsageError, std::nullopt, false, "zentara: unknown option -x"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.Arguments.empty() ? "(none)" : c.Arguments[0];
    const DesktopCommandLine line = ParseDesktopCommandLine(c.Arguments, true);
    EXPECT_EQ(line.What, c.What) << shown;
    EXPECT_EQ(line.FileArgument, c.File) << shown;
    EXPECT_EQ(line.ContextMenuOn, c.On) << shown;
    EXPECT_EQ(line.Error, c.Error) << shown;
  }
}

}  // namespace
}  // namespace zentara
