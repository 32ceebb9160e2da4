/*
 * Tests the registration that adds or removes the program's desktop-file context menu, and checks
 * that each MnuContextMenuClick switches between writing both desktop files and deleting them. It
 * reports error messages and the caption to show next, with no caption when the state is
 * unchanged. Failure cases run against the in-memory file system double, which can make one path
 * refuse. Content, permission and round-trip cases run on real files in a fresh temporary data
 * home. ParseExec, ExecValue and MainGroupKeys read the written files back the way a desktop
 * would, so the Exec quoting is checked end to end.
 */
#include "shell/freedesktop_context_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/memory/memory_shell_layers.h"
#include "platform/posix/posix_shell_layers.h"
#include "platform/system_context_menu.h"

namespace zentara {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reads an Exec value the way a desktop reads it: string escapes first, then the quoting, then
// the field codes. A lone %f becomes "<file>".
std::vector<std::string> ParseExec(const std::string& value) {
  // First pass resolves string escapes: \s, \n, \t and \r become their characters, and any other
  // escaped character stands for itself. A trailing lone backslash is kept as is; for example a\sb
  // gives "a b".
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    const char next = value[++i];
    unescaped += next == 's'   ? ' '
                 : next == 'n' ? '\n'
                 : next == 't' ? '\t'
                 : next == 'r' ? '\r'
                               : next;
  }
  // Second pass splits on unquoted spaces, so runs of spaces yield no empty arguments.
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < unescaped.size()) {
    if (unescaped[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    const bool quoted = unescaped[i] == '"';
    if (quoted) {
      for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
        if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
        argument += unescaped[i];
      }
      ++i;
    } else {
      for (; i < unescaped.size() && unescaped[i] != ' '; ++i) argument += unescaped[i];
    }
    // Only an unquoted, whole %f is the field code; a quoted "%f" or a path such as /tmp/%f/z
    // stays text.
    if (!quoted && argument == "%f") {
      arguments.push_back("<file>");
      continue;
    }
    std::string expanded;
    // Collapses %% to a single %, so 100%% gives 100%; any other % sequence is kept verbatim.
    for (std::size_t j = 0; j < argument.size(); ++j) {
      expanded += argument[j];
      if (argument[j] == '%' && j + 1 < argument.size() && argument[j + 1] == '%') ++j;
    }
    arguments.push_back(expanded);
  }
  return arguments;
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes exactly as written, with no newline translation.
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

std::string ExecValue(const std::string& entry) {
  // Searching for the key after a newline avoids matching keys that end in Exec, such as TryExec,
  // but misses an Exec on the very first line. The 6 below is the length of "\nExec=".
  const std::size_t start = entry.find("\nExec=");
  if (start == std::string::npos) return "";
  // With no newline after the value, end is npos and substr simply takes the rest of the text.
  const std::size_t end = entry.find('\n', start + 1);
  return entry.substr(start + 6, end - start - 6);
}

// Each path, with spaces, %, quotes, $, backticks, backslashes, tab, newline or UTF-8 bytes, must
// parse back to itself followed by the file code.
TEST(DesktopExecArgument, AnyPathReachesTheProgramUnchanged) {
  for (const std::string path :
       {"/usr/bin/zentara", "/opt/my tools/zentara", "/tmp/100% \"real\"/$HOME/`id`/z",
        "/tmp/back\\slash/z", "/tmp/%f/%%/z", "/tmp/tab\there/new\nline/z", "/tmp/'single'/z",
        "/tmp/\xC3\x9C/z"}) {
    EXPECT_THAT(ParseExec(DesktopExecArgument(path) + " %f"), ElementsAre(path, "<file>")) << path;
  }
  EXPECT_EQ(DesktopExecArgument("/a b/100%"), "\"/a b/100%%\"");
  // /a\$ becomes /a\\\$ under quoting, since both the backslash and the $ get a backslash. String
  // escaping then doubles every backslash, giving six backslashes before the $.
  EXPECT_EQ(DesktopExecArgument("/a\\$"), "\"/a\\\\\\\\\\\\$\"");
}

TEST(FreedesktopDataHome, XdgDataHomeWhenAbsoluteElseHome) {
  // XDG_DATA_HOME counts only when absolute; relative, empty or unset falls back to home plus
  // .local/share. With neither value there is no data home.
  EXPECT_EQ(FreedesktopDataHome("/data", "/home/u"), std::filesystem::path("/data"));
  EXPECT_EQ(FreedesktopDataHome("relative", "/home/u"),
            std::filesystem::path("/home/u/.local/share"));
  EXPECT_EQ(FreedesktopDataHome("", "/home/u"), std::filesystem::path("/home/u/.local/share"));
  EXPECT_EQ(FreedesktopDataHome(std::nullopt, "/home/u"),
            std::filesystem::path("/home/u/.local/share"));
  EXPECT_EQ(FreedesktopDataHome(std::nullopt, std::nullopt), std::nullopt);
}

// Every failure of the files, through the in-memory double: which file or folder refuses, what
// the click shows, the caption it leaves and the entries there afterwards.
struct FileFailureCase {
  // Shown by SCOPED_TRACE to tell the cases apart.
  const char* Name;
  // When true, both files exist before the click, so the click deletes them.
  bool RegisteredBefore;
  // The one path the double makes refuse.
  const char* Busy;
  // The expected error texts; each becomes an Error box with an Ok button.
  std::vector<std::string> Messages;
  // The caption the click returns, or nullopt when the state did not change.
  std::optional<std::string> Caption;
  // Paths left in the double after the click.
  std::vector<std::string> FilesAfter;
};

constexpr const char* kDataHome = "/home/u/.local/share";
constexpr const char* kEntry = "/home/u/.local/share/applications/zentara.desktop";
constexpr const char* kServiceMenu = "/home/u/.local/share/kio/servicemenus/zentara.desktop";

TEST(FreedesktopContextMenu, ReportsEveryFileThatFails) {
  // The table shows that the entry is written before the service menu: a refused entry leaves
  // nothing and no caption. A refused service menu keeps the entry and still switches the caption.
  // A folder that can't be made is reported by the file's path. A refused entry deletion is
  // reported, while a refused service menu deletion is silent and still counts as off.
  const std::vector<FileFailureCase> cases = {
      {"entry folder",
       false,
       "/home/u/.local/share/applications",
       {std::string("Unable to create ") + kEntry},
       std::nullopt,
       {}},
      {"entry", false, kEntry, {std::string("Unable to create ") + kEntry}, std::nullopt, {}},
      {"service menu folder",
       false,
       "/home/u/.local/share/kio/servicemenus",
       {std::string("Unable to create ") + kServiceMenu},
       "Turn Off Context Menu",
       {kEntry}},
      {"service menu",
       false,
       kServiceMenu,
       {std::string("Unable to create ") + kServiceMenu},
       "Turn Off Context Menu",
       {kEntry}},
      {"entry to delete",
       true,
       kEntry,
       {std::string("Unable to delete ") + kEntry},
       std::nullopt,
       {kEntry}},
      {"service menu to delete", true, kServiceMenu, {}, "Turn On Context Menu", {kServiceMenu}},
  };
  for (const FileFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fresh doubles per case, so no files or busy paths carry over.
    MemoryFileSystem files;
    MemorySystemInfo system;
    system.Path = "/opt/zentara/zentara";
    if (c.RegisteredBefore) {
      // Empty contents are enough; only the existence of the files sets up the registered state.
      files.Files()[kEntry] = {};
      files.Files()[kServiceMenu] = {};
    }
    files.MakeBusy(c.Busy);
    FreedesktopContextMenuRegistration registration(kDataHome, files, system);
    const ContextMenuClickResult result = registration.MnuContextMenuClick();
    std::vector<UserMessage> expected;
    for (const std::string& text : c.Messages) {
      expected.push_back({text, "Error", MessageIcon::Error, MessageButtons::Ok});
    }
    EXPECT_EQ(result.Messages, expected);
    EXPECT_EQ(result.Caption, c.Caption);
    std::vector<std::string> after;
    for (const auto& [path, bytes] : files.Files()) after.push_back(path);
    EXPECT_EQ(after, c.FilesAfter);
  }
}

// Only the service menu gets the executable bit, not the application entry.
TEST(FreedesktopContextMenu, TheServiceMenuIsMadeExecutable) {
  MemoryFileSystem files;
  MemorySystemInfo system;
  system.Path = "/opt/zentara/zentara";
  FreedesktopContextMenuRegistration registration(kDataHome, files, system);
  registration.MnuContextMenuClick();
  EXPECT_TRUE(files.IsExecutable(kServiceMenu));
  EXPECT_FALSE(files.IsExecutable(kEntry));
}

// Sets an environment variable for the scope and puts back what it held.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // The value is copied because the pointer getenv returns may be invalidated by the setenv
    // below.
    if (const char* previous = std::getenv(name)) previous_ = previous;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // An absent variable is unset again rather than left empty, since FreedesktopDataHome treats
    // empty and unset alike but other readers may not.
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable twice.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The freedesktop way on real files in a folder of its own.
class FreedesktopContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zentara-xdg-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then names the new folder.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dataHome_ = pattern;
    // The space and % in this path make the real-file tests exercise Exec quoting.
    system_.Path = "/opt/Zentara Tools/100% zentara";
  }
  void TearDown() override {
    std::error_code error;
    // Owner permissions are added back first so remove_all can descend; errors go to the
    // error_code and are ignored.
    std::filesystem::permissions(dataHome_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(dataHome_, error);
  }

  std::filesystem::path dataHome_;
  PosixFileSystem files_;
  MemorySystemInfo system_;
};

TEST_F(FreedesktopContextMenuTest, SwitchesTheDesktopAndServiceMenuEntries) {
  FreedesktopContextMenuRegistration registration(dataHome_, files_, system_);
  // Before any click nothing exists, so the caption offers to turn the menu on.
  EXPECT_EQ(ContextMenuCaption(registration), "Turn On Context Menu");

  const ContextMenuClickResult on = registration.MnuContextMenuClick();
  EXPECT_THAT(on.Messages, IsEmpty());
  EXPECT_EQ(on.Caption, "Turn Off Context Menu");
  EXPECT_EQ(ContextMenuCaption(registration), "Turn Off Context Menu");

  const std::string entry = ReadFile(dataHome_ / "applications" / "zentara.desktop");
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n"));
  EXPECT_THAT(entry,
              HasSubstr("\nMimeType=application/x-msdownload;application/x-ms-dos-executable;"
                        "application/vnd.microsoft.portable-executable;"
                        "application/x-dosexec;\n"));
  EXPECT_THAT(ParseExec(ExecValue(entry)), ElementsAre(*system_.Path, "<file>"));

  const std::filesystem::path serviceMenu = dataHome_ / "kio" / "servicemenus" / "zentara.desktop";
  const std::string service = ReadFile(serviceMenu);
  // The service menu matches every file, while the application entry lists only the executable
  // MIME types above.
  EXPECT_THAT(service, HasSubstr("\nMimeType=all/allfiles;\n"));
  EXPECT_THAT(ParseExec(ExecValue(service)), ElementsAre(*system_.Path, "<file>"));
  EXPECT_NE(std::filesystem::status(serviceMenu).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);

  // The second click deletes both files and switches back.
  const ContextMenuClickResult off = registration.MnuContextMenuClick();
  EXPECT_THAT(off.Messages, IsEmpty());
  EXPECT_EQ(off.Caption, "Turn On Context Menu");
  EXPECT_FALSE(std::filesystem::exists(dataHome_ / "applications" / "zentara.desktop"));
  EXPECT_FALSE(std::filesystem::exists(serviceMenu));
  EXPECT_EQ(ContextMenuCaption(registration), "Turn On Context Menu");
}

// The keys of a desktop file's main group, up to the next group.
std::map<std::string, std::string> MainGroupKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  std::string line;
  bool inMainGroup = false;
  while (std::getline(lines, line)) {
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inMainGroup && equals != std::string::npos) {
      keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return keys;
}

// Type and Name are required in the main group of every desktop file, service menus included.
TEST_F(FreedesktopContextMenuTest, EveryWrittenFileCarriesTheKeysEveryDesktopFileNeeds) {
  FreedesktopContextMenuRegistration registration(dataHome_, files_, system_);
  ASSERT_EQ(registration.MnuContextMenuClick().Caption, "Turn Off Context Menu");
  struct WrittenFile {
    std::filesystem::path Path;
    const char* Type;
  };
  for (const WrittenFile& file :
       {WrittenFile{dataHome_ / "applications" / "zentara.desktop", "Application"},
        WrittenFile{dataHome_ / "kio" / "servicemenus" / "zentara.desktop", "Service"}}) {
    const std::map<std::string, std::string> keys = MainGroupKeys(ReadFile(file.Path));
    // The count check keeps at from throwing, so a missing key compares as empty.
    EXPECT_EQ(keys.count("Type") ? keys.at("Type") : "", file.Type) << file.Path;
    EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Zentara") << file.Path;
  }
}

// The entry that the packages install and the Shell item's entry in the user's folder, which
// stands in for it while it exists, offer the same program for the same types under one name.
TEST_F(FreedesktopContextMenuTest, TheInstalledEntryMatchesTheShellItemsEntry) {
  FreedesktopContextMenuRegistration registration(dataHome_, files_, system_);
  ASSERT_EQ(registration.MnuContextMenuClick().Caption, "Turn Off Context Menu");
  std::map<std::string, std::string> user =
      MainGroupKeys(ReadFile(dataHome_ / "applications" / "zentara.desktop"));
  std::map<std::string, std::string> installed =
      MainGroupKeys(ReadFile(std::filesystem::path(ZENTARA_INSTALLED_DESKTOP_ENTRY)));
  // Exec is left out because the packaged entry names the program by bare name while the user's
  // entry uses the absolute path.
  for (const char* key : {"Type", "Name", "MimeType", "Terminal"}) {
    EXPECT_EQ(installed[key], user[key]) << key;
  }
  EXPECT_FALSE(installed["MimeType"].empty());
  EXPECT_THAT(ParseExec(installed["Exec"]), ElementsAre("zentara", "<file>"));
}

TEST_F(FreedesktopContextMenuTest, WithoutProgramPathNothingHappens) {
  // With no program path there is nothing to put in Exec, so the click writes nothing, reports
  // nothing and returns no caption.
  system_.Path.reset();
  FreedesktopContextMenuRegistration registration(dataHome_, files_, system_);
  const ContextMenuClickResult result = registration.MnuContextMenuClick();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(dataHome_));
}

TEST_F(FreedesktopContextMenuTest, ReportsAnEntryItCannotCreate) {
  // A plain file where the applications folder belongs makes the entry impossible to create, so
  // the state stays off.
  std::ofstream(dataHome_ / "applications") << "a file where the folder belongs";
  FreedesktopContextMenuRegistration registration(dataHome_, files_, system_);
  const ContextMenuClickResult result = registration.MnuContextMenuClick();
  const std::string entryPath = (dataHome_ / "applications" / "zentara.desktop").string();
  EXPECT_THAT(result.Messages, ElementsAre(UserMessage{"Unable to create " + entryPath, "Error",
                                                       MessageIcon::Error, MessageButtons::Ok}));
  EXPECT_EQ(result.Caption, std::nullopt);
  EXPECT_EQ(ContextMenuCaption(registration), "Turn On Context Menu");
}

TEST_F(FreedesktopContextMenuTest, SystemRegistrationFollowsXdgDataHome) {
  const ScopedEnvironment dataHome("XDG_DATA_HOME", dataHome_.string());
  // The system registration reads XDG_DATA_HOME from the environment, so its files land in the
  // temporary folder.
  const auto registration = SystemContextMenuRegistration();
  EXPECT_EQ(registration->MnuContextMenuClick().Caption, "Turn Off Context Menu");
  const std::string entry = ReadFile(dataHome_ / "applications" / "zentara.desktop");
  const std::vector<std::string> exec = ParseExec(ExecValue(entry));
  ASSERT_EQ(exec.size(), 2u);
  // Exec points at the running test binary, resolved through /proc/self/exe.
  EXPECT_EQ(std::filesystem::path(exec[0]), std::filesystem::canonical("/proc/self/exe"));
  // The second click removes the files again, leaving the folder as it was.
  EXPECT_EQ(registration->MnuContextMenuClick().Caption, "Turn On Context Menu");
}

}  // namespace
}  // namespace zentara
