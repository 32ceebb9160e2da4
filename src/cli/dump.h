#pragma once

#include <string>

#include "image/reader.h"

namespace zentara {

// What the dump tool prints of one file, as a fresh load in the main window shows it.
std::string DumpText(const std::string& path, const ReadResult& result);
// The same as one line of JSON.
std::string DumpJson(const std::string& path, const ReadResult& result);

// "pe32", "dos", "too-many-sections", ...
const char* KindName(const ReadResult& result);

}  // namespace zentara
