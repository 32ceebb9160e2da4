#pragma once

#include <cstdint>
#include <string>

namespace zentara {

// "Jan" to "Dec" for months 1 to 12.
std::string MonthAbbreviation(int month);

// A time stamp (seconds since 1970-01-01 00:00:00 UTC) as the UTC date and time the file-header
// page shows: "Jul  13, 2009   17:18:53", day and time without leading zeros.
std::string TimeStampText(std::uint32_t timeStamp);

}  // namespace zentara
