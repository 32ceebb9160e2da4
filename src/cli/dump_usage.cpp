/*
 * Keeps the dump tool's usage lines and help body as constant text. DumpUsage returns the usage
 * lines alone, as printed after a usage error. DumpHelp returns the same lines followed by the
 * body, so help always begins with the usage.
 */
#include "cli/dump_usage.h"

namespace zentara {
namespace {

// One line each for the plain dump, the strings mode and the diff mode, then the rule that section
// numbers start at 1, matching the numbering the text dump prints.
constexpr const char* kUsage =
    "Usage: zentara-dump [--json] FILE...\n"
    "  or:  zentara-dump --strings ascii|unicode|both (--section N | --entry-point) FILE\n"
    "  or:  zentara-dump --diff [--json] FILE_A FILE_B\n"
    "Sections count from 1: --section 1 is the first in the section table.\n";

// The exit statuses listed here are the values main uses as kExitLoaded (0), kExitRefused (1) and
// kExitUsage (2).
constexpr const char* kHelpBody =
    "Print every page of the desktop program's main window for each FILE, as a fresh\n"
    "load shows it (hexadecimal), with the labels beside the values, the sections\n"
    "with their adjusted spans and the validation result. Files are opened read-only.\n"
    "\n"
    "Options:\n"
    "  --json          one JSON object per file per line (JSON Lines); its keys are\n"
    "                  listed in the README\n"
    "  --strings KIND  print instead the lines of the strings window for one block:\n"
    "                  ascii, unicode (UTF-16 little-endian) or both\n"
    "  --section N     with --strings: the raw data of section N (1 is the first)\n"
    "  --entry-point   with --strings: up to 1024 bytes at the entry point\n"
    "  --diff          print instead every difference between the dumps of two files,\n"
    "                  lists matched by what identifies their rows; with --json one\n"
    "                  JSON object per difference\n"
    "  --              take every later argument as a FILE\n"
    "  --help, /?      print this help and exit (/? on Windows)\n"
    "  --version       print the version and exit\n"
    "\n"
    "Output:\n"
    "  UTF-8 to a file or a pipe, byte for byte. A Windows console is given the text\n"
    "  through its wide calls, so that every character shows whole in any code page.\n"
    "  Messages, and the system's reason when a file cannot be opened, go to standard\n"
    "  error.\n"
    "\n"
    "Exit status:\n"
    "  0  every file stays loaded (a failed validation counts as answered Yes); with\n"
    "     --strings, the lines were printed\n"
    "  1  a load is refused; with --strings, the view would refuse the block\n"
    "  2  usage errors, files that cannot be opened and files cut short while read\n"
    "  With --diff: 0 the dumps are equal, 1 they differ, 2 an error\n";

}  // namespace

std::string DumpUsage() { return kUsage; }

// The usage lines come first, so --help output opens with the same text a usage error prints.
std::string DumpHelp() { return std::string(kUsage) + kHelpBody; }

}  // namespace zentara
