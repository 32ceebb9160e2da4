/*
 * Checks how desktop command lines are read and answered. StandardOptionOf decides on a single
 * argument, with a flag for whether the system accepts "/?". ParseDesktopCommandLine turns a list
 * of arguments into an action, a file index, a switch value and an error. AnswerWithoutWindow then
 * acts on that result for help, version, the context-menu switch and usage errors, writing through
 * two output callbacks. A FakeContextMenu stands in for the registry and counts how often it is
 * switched.
 */
#include <gtest/gtest.h>

#include "command_line/desktop_command_line.h"
#include "command_line/desktop_options.h"
#include "command_line/standard_options.h"

namespace zentara {
namespace {

using Action = DesktopCommandLine::Action;

// "/?" counts as help only when the flag is true; "-h", "--helpme" and "help" are never options.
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
    // Argument and flag are both printed, since "/?" appears in two cases.
    EXPECT_EQ(StandardOptionOf(c.Argument, c.Windows), c.Expected) << c.Argument << c.Windows;
  }
}

TEST(DesktopCommandLine, TheFirstArgumentIsTheFileOrAnOption) {
  struct Case {
    std::vector<std::string> Arguments;
    Action What;
    // An index into Arguments: after "--", the next argument is the file even when it starts with
    // a dash, so the index is 1.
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
    // Each failure is labelled by its first argument only, or "(none)" for an empty line.
    const std::string shown = c.Arguments.empty() ? "(none)" : c.Arguments[0];
    // Parsed with the flag true, which is why "/?" gives ShowHelp.
    const DesktopCommandLine line = ParseDesktopCommandLine(c.Arguments, true);
    EXPECT_EQ(line.What, c.What) << shown;
    EXPECT_EQ(line.FileArgument, c.File) << shown;
    EXPECT_EQ(line.ContextMenuOn, c.On) << shown;
    EXPECT_EQ(line.Error, c.Error) << shown;
  }
}

// The context-menu entry as the system would keep it; a refusing system leaves it as it is.
class FakeContextMenu final : public ContextMenuRegistration {
 public:
  FakeContextMenu(bool on, bool refuses) : on_(on), refuses_(refuses) {}
  bool IsContextMenuRegistered() override { return on_; }
  ContextMenuClickResult MnuContextMenuClick() override {
    // Refused calls count too, so a refusal still shows up as one click.
    ++Clicks;
    // A refusal leaves on_ unchanged and returns only the message.
    if (refuses_) return {{PlainMessage("Access denied")}, std::nullopt};
    on_ = !on_;
    return {{PlainMessage(on_ ? "Turned on" : "Turned off")}, std::nullopt};
  }
  int Clicks = 0;

 private:
  bool on_;
  bool refuses_;
};

// A click happens only when the requested state differs from the current one. Asking for a state
// already set gives status 0, prints nothing and makes no click. A refusal gives status 1, usage
// errors give 2 followed by the usage, and a plain file argument gets no status and no output.
TEST(DesktopCommandLine, HelpVersionAndTheSwitchAnswerWithoutAWindow) {
  struct Case {
    std::vector<std::string> Arguments;
    bool On;
    bool Refuses;
    std::optional<int> Status;
    std::string Out;
    std::string Err;
    int Clicks;
  };
  const std::string usage = DesktopUsage();
  const std::vector<Case> cases = {
      {{"a.exe"}, false, false, std::nullopt, "", "", 0},
      {{"--help"}, false, false, 0, DesktopHelp(), "", 0},
      {{"--version"}, false, false, 0, VersionText("zentara"), "", 0},
      {{"--bogus"}, false, false, 2, "", "zentara: unknown option --bogus\n" + usage, 0},
      {{"--context-menu", "on"}, false, false, 0, "", "Turned on\n", 1},
      {{"--context-menu", "on"}, true, false, 0, "", "", 0},
      {{"--context-menu", "off"}, true, false, 0, "", "Turned off\n", 1},
      {{"--context-menu", "off"}, false, false, 0, "", "", 0},
      {{"--context-menu", "on"}, false, true, 1, "", "Access denied\n", 1},
  };
  for (const Case& c : cases) {
    // The trace shows at most the first two arguments, enough to tell the switch cases apart.
    SCOPED_TRACE(c.Arguments[0] + (c.Arguments.size() > 1 ? " " + c.Arguments[1] : ""));
    FakeContextMenu contextMenu(c.On, c.Refuses);
    std::string out;
    std::string err;
    // Parsed with the flag false; every message goes to err with a closing newline, while help and
    // version go to out.
    const std::optional<int> status = AnswerWithoutWindow(
        ParseDesktopCommandLine(c.Arguments, false), contextMenu,
        [&](std::string_view text) { out += text; }, [&](std::string_view text) { err += text; });
    EXPECT_EQ(status, c.Status);
    EXPECT_EQ(out, c.Out);
    EXPECT_EQ(err, c.Err);
    EXPECT_EQ(contextMenu.Clicks, c.Clicks);
  }
}

}  // namespace
}  // namespace zentara
