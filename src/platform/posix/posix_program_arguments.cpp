#include "platform/program_arguments.h"

namespace zentara {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

// File names are bytes here; the argument's bytes name the file whatever their encoding.
std::filesystem::path ArgumentPath(const std::string& argument) { return argument; }

}  // namespace zentara
