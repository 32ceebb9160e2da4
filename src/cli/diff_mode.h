#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compare/comparison.h"

namespace zentara {

// The differences as the text report: one line each, then a count.
std::string DiffText(const std::string& pathA, const std::string& pathB,
                     const std::vector<Difference>& differences);
// The differences as JSON Lines: one object per difference with "path" (a list of keys), "kind"
// ("changed", "only in A", "only in B"), "a" and "b"; a section body adds "differing_bytes",
// "first" and "last".
std::string DiffJson(const std::vector<Difference>& differences);

// zentara-dump --diff [--json] A B: every difference between the dumps of two files. Returns 0
// when they are equal, 1 when they differ, 2 on a usage error or a file that cannot be opened.
// Arguments come without the program name.
int RunDiffMode(const std::vector<std::string>& arguments);

}  // namespace zentara
