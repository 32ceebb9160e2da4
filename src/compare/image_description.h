#pragma once

#include <vector>

#include "image/byte_source.h"
#include "image/reader.h"
#include "report/report.h"

namespace zentara {

// Everything the dump tells of one file, as reports keyed as the dump's JSON keys them: the load
// itself ("file"), each header page, the data directories, sections, exports and imports, then
// every report of ImageReports(). Lists carry the columns that tell their rows apart, so two files
// can be compared row by row. Without wholeFileReports, the reports that read every byte of the
// file (the digests) are left out.
std::vector<ReportSection> DescribeImage(const ReadResult& result, const ByteSource& file,
                                         bool wholeFileReports = true);

}  // namespace zentara
