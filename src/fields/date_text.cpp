/*
 * Turns a 32-bit time stamp into UTC date and time text using std::chrono's civil calendar. It
 * splits the instant into whole days and the seconds left in that day.
 */
#include "fields/date_text.h"

#include <array>
#include <chrono>

namespace zentara {

std::string MonthAbbreviation(int month) {
  static constexpr std::array<const char*, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 gives an empty string instead of indexing past the array.
  return (month >= 1 && month <= 12) ? kMonths[static_cast<std::size_t>(month - 1)] : "";
}

std::string TimeStampText(std::uint32_t timeStamp) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{timeStamp}};
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  // Gives the time since midnight. For example, 3,661 seconds prints as 1:1:1, because no part is
  // zero-padded.
  const hh_mm_ss time{instant - day};
  return MonthAbbreviation(static_cast<int>(static_cast<unsigned>(date.month()))) + "  " +
         std::to_string(static_cast<unsigned>(date.day())) + ", " +
         std::to_string(static_cast<int>(date.year())) + "   " +
         std::to_string(time.hours().count()) + ":" + std::to_string(time.minutes().count()) +
         ":" + std::to_string(time.seconds().count());
}

}  // namespace zentara
