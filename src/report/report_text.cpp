/*
 * Turns report values, file offsets and stop records into the UTF-8 strings that the dump and the
 * window print, and counts code points so the dump can pad its columns; all hexadecimal text comes
 * from HexDigits.
 */
#include "report/report_text.h"

#include "fields/field_text.h"
#include "report/latin1.h"

namespace zentara {
namespace {

// Eight digits keep 32-bit addresses in columns; a 64-bit value shows all of its sixteen.
constexpr int kHexDigits32 = 8;
constexpr int kHexDigits64 = 16;

}  // namespace

std::string ReportValueText(const ReportValue& value) {
  switch (value.kind) {
    case ReportValue::Kind::Absent:
      return "-";
    case ReportValue::Kind::Number:
      if (value.base == ReportValue::Base::Decimal) return std::to_string(value.number);
      // Asks for eight digits until the value passes 0xFFFFFFFF: 0x1234 gets eight, while
      // 0x100000000 gets sixteen.
      return HexDigits(value.number, value.number > 0xFFFFFFFFu ? kHexDigits64 : kHexDigits32);
    case ReportValue::Kind::Text:
      return value.text;
    case ReportValue::Kind::Bytes:
      return Latin1ToUtf8(value.text);
    case ReportValue::Kind::Flag:
      return value.number != 0 ? "yes" : "no";
  }
  return {};
}

std::string FileOffsetText(std::uint64_t offset) { return HexDigits(offset, kHexDigits32); }

std::string ReportStopText(const ReportStop& stop) {
  if (!stop.FileOffset) return stop.Reason;
  return stop.Reason + " at file offset " + FileOffsetText(*stop.FileOffset);
}

std::size_t TextWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (const char c : utf8) {
    // Counts each byte that is not a continuation byte (10xxxxxx), so "é", stored as C3 A9, counts
    // as one character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace zentara
