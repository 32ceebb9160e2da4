#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "image/byte_source.h"
#include "image/reader.h"

namespace zentara {

// Takes the output of a dump piece by piece, in order, so that a dump of a large list never has to
// be held whole.
using DumpSink = std::function<void(std::string_view)>;

// What the dump tool prints of one file, as a fresh load in the main window shows it, with the
// export list and every module's function list, which the window reads from the open file.
void DumpText(const std::string& path, const ReadResult& result, const ByteSource& file,
              const DumpSink& sink);
// The same as one line of JSON.
void DumpJson(const std::string& path, const ReadResult& result, const ByteSource& file,
              const DumpSink& sink);

// The same, whole.
std::string DumpText(const std::string& path, const ReadResult& result, const ByteSource& file);
std::string DumpJson(const std::string& path, const ReadResult& result, const ByteSource& file);

}  // namespace zentara
