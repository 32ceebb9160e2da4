#pragma once

#include <string>
#include <string_view>

namespace zentara {

// "/?" asks for help where the system's own programs take it so; elsewhere it names a file.
#if defined(_WIN32)
inline constexpr bool kSlashQuestionMarkAsksForHelp = true;
#else
inline constexpr bool kSlashQuestionMarkAsksForHelp = false;
#endif

// The options every program of the project answers alike: its help or its version on standard
// output, and nothing else done.
enum class StandardOption { None, Help, Version };

StandardOption StandardOptionOf(std::string_view argument,
                                bool slashQuestionMarkAsksForHelp = kSlashQuestionMarkAsksForHelp);

// The first line of --version: the program's name and the project's version.
std::string VersionText(std::string_view program);

// An argument that is to be read as an option rather than a file name: it begins with "-" and
// is not "-" alone.
bool LooksLikeOption(std::string_view argument);

}  // namespace zentara
