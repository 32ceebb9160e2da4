#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/report.h"

namespace zentara {

// The text of a value as the dump and the window show it (UTF-8): hexadecimal numbers in upper
// case with at least eight digits (sixteen once the value needs more than eight), decimal numbers
// as they are, flags as "yes" or "no", bytes from the file as their Latin-1 characters, and an
// absent value as "-".
std::string ReportValueText(const ReportValue& value);

// The caption of the column that tells where each row lies in the file.
inline constexpr const char* kFileOffsetCaption = "File Offset";

// A place in the file as every report shows it: hexadecimal, eight digits at least.
std::string FileOffsetText(std::uint64_t offset);

// The one line that says where and why a walk stopped, without its "Stopped: " caption:
// "reason at file offset 00000400", or the reason alone when the place is not in the file.
std::string ReportStopText(const ReportStop& stop);

// Characters of UTF-8 text (code points), what the dump's columns are aligned by.
std::size_t TextWidth(std::string_view utf8);

}  // namespace zentara
