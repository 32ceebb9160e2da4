#pragma once

#include <string>

#include "image/byte_source.h"
#include "image/reader.h"

namespace zentara {

// What the dump tool prints of one file, as a fresh load in the main window shows it, with the
// export list and every module's function list, which the window reads from the open file.
std::string DumpText(const std::string& path, const ReadResult& result, const ByteSource& file);
// The same as one line of JSON.
std::string DumpJson(const std::string& path, const ReadResult& result, const ByteSource& file);

// "pe32", "dos", "too-many-sections", ...
const char* KindName(const ReadResult& result);

}  // namespace zentara
