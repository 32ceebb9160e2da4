#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentara {

// The arguments after the program's name. Where the system keeps a Unicode command line, they
// are taken from it as UTF-8, so that any file name can be given; elsewhere they are argv as is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The file an argument from ProgramArguments names.
std::filesystem::path ArgumentPath(const std::string& argument);

}  // namespace zentara
