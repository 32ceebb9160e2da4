#pragma once

#include <cstddef>
#include <string>

#include "cli/json_writer.h"
#include "cli/output_chunks.h"
#include "report/report.h"

namespace zentara {

// The text dump writes values in a column this many characters from a caption's start.
inline constexpr std::size_t kCaptionWidth = 30;

// One report as a part of the text dump: its title as a heading, a "Label: value" line per
// field, each table as its label, a line of column captions and a line per row (the row's details
// indented under it), its subsections indented, and a last line saying where and why its walk
// stopped. The output passes to the sink row by row.
void PrintReportText(const ReportSection& section, std::string& out, OutputChunks& chunks);

// One value as JSON: a number, a string (bytes from the file as code points), true or false, or
// null when absent.
void WriteReportValue(const ReportValue& value, JsonWriter& json);

// One report as the JSON value of its key: an object with a member per field, an array per table
// (one object per row, keyed by the column keys, with "file_offset" where the row has one and its
// details as members), an object per subsection, and "stopped": {"reason", "file_offset"}.
void WriteReportJson(const ReportSection& section, JsonWriter& json, OutputChunks& chunks);

}  // namespace zentara
