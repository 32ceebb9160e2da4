#pragma once

#include <string>
#include <vector>

#include "hexview/strings_extract.h"

namespace zentara {

// zentara-dump --strings ascii|unicode|both (--section N | --entry-point) FILE: reads the block
// that the hex view would show for section N (1-based) or for the entry point, with the same
// checks and messages, and gives the lines of the strings window to out as they are found;
// messages go to err. Returns the exit status: 0 when the lines were given, 1 when the view would
// refuse the block, 2 for usage and I/O errors. Arguments come without the program name.
int RunStringsMode(const std::vector<std::string>& arguments, const LineSink& out,
                   const LineSink& err);

// The same, to standard output and standard error.
int RunStringsMode(const std::vector<std::string>& arguments);

}  // namespace zentara
