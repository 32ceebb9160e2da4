#pragma once

#include <string>

namespace zentara {

// The dump tool's command line, stated in this one place: the usage lines that a usage error
// prints, and the help of --help, from which the man page is made.
std::string DumpUsage();
std::string DumpHelp();

}  // namespace zentara
