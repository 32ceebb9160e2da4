#pragma once

#include <string>
#include <vector>

namespace zentara {

struct StringsModeRun {
  int Status = 0;
  std::string Out;
  std::string Err;
};

// zentara-dump --strings ascii|unicode|both (--section N | --entry-point) FILE: reads the block
// that the hex view would show for section N (1-based) or for the entry point, with the same
// checks and messages, and gives the lines of the strings window. Status 0 when the lines were
// given, 1 when the view would refuse the block, 2 for usage and I/O errors. Arguments come
// without the program name.
StringsModeRun RunStringsMode(const std::vector<std::string>& arguments);

// The same for main's arguments, written to standard output and standard error.
int RunStringsMode(int argc, char** argv);

}  // namespace zentara
