/*
 * Checks the text helpers behind the editable fields. It covers hexadecimal display for each field
 * class, the digit validators, and parsing box text into signed values under a 32- or 64-bit width
 * in decimal or hexadecimal mode. It also covers the error a failed parse raises, UTC time stamp
 * text and the fixed header labels. The parse checks run as one parameterized suite, where each
 * row gives text, width, mode and the expected value or none.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fields/date_text.h"
#include "fields/field_text.h"
#include "fields/header_labels.h"
#include "messages/user_message.h"

namespace zentara {
namespace {

// Word16 pads to four digits, Byte8 to two, Wide to eight, and FileSize not at all. No class
// truncates: 70000 (0x11170) keeps five digits in a Word16 box, and 5368709120 shows all nine
// digits of 0x140000000.
TEST(FieldText, HexadecimalFormsPerClass) {
  EXPECT_EQ(HexFieldText(332, FieldClass::Word16), "014C");
  EXPECT_EQ(HexFieldText(9, FieldClass::Byte8), "09");
  EXPECT_EQ(HexFieldText(4096, FieldClass::Wide), "00001000");
  EXPECT_EQ(HexFieldText(5368709120, FieldClass::Wide), "140000000");
  EXPECT_EQ(HexFieldText(1536, FieldClass::FileSize), "600");
  EXPECT_EQ(HexFieldText(0, FieldClass::Word16), "0000");
  EXPECT_EQ(HexFieldText(0, FieldClass::Byte8), "00");
  EXPECT_EQ(HexFieldText(0, FieldClass::FileSize), "0");
  EXPECT_EQ(HexFieldText(0, FieldClass::Wide), "00000000");
  EXPECT_EQ(HexFieldText(70000, FieldClass::Word16), "11170");
  // Negative values show as their two's complement in the parse width.
  EXPECT_EQ(HexFieldText(-1, FieldClass::Word16), "FFFFFFFF");
  // In the Wide class, -2 fills sixteen digits, while Word16 shows -1 in eight.
  EXPECT_EQ(HexFieldText(-2, FieldClass::Wide), "FFFFFFFFFFFFFFFE");
}

// Each validator accepts only bare digits of its base, and hexadecimal case does not matter. Empty
// text, spaces, signs, prefixes and non-ASCII bytes are all rejected.
TEST(FieldText, Validators) {
  EXPECT_TRUE(IsDecimalText("0123"));
  EXPECT_TRUE(IsHexText("0aFf"));
  for (const char* text : {"", " 1", "1 ", "+1", "-1", "1a", "\xB2"}) {
    EXPECT_FALSE(IsDecimalText(text)) << text;
  }
  // '0x1F' fails because the validator takes no prefix, even one that the decimal-mode parser
  // below accepts.
  for (const char* text : {"", "0x1F", "1 F", "G", "-1", "\xC3\xA9"}) {
    EXPECT_FALSE(IsHexText(text)) << text;
  }
}

// One row of the parse table; an empty Value means the text must be rejected.
struct ParseCase {
  const char* Text;
  ParseWidth Width;
  bool HexMode;
  std::optional<std::int64_t> Value;
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

// The optionals are compared whole, so a row expecting nullopt fails if any value comes back, and
// the reverse.
TEST_P(Parse, ReadsTheTextUnderTheMode) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(TryParseFieldText(c.Text, c.Width, c.HexMode), c.Value)
      << '"' << c.Text << "\" hex=" << c.HexMode;
}

constexpr auto k32 = ParseWidth::Bits32;
constexpr auto k64 = ParseWidth::Bits64;

// Decimal mode takes leading spaces, a sign, and the $, 0x, 0X and x prefixes; x works only at 32
// bits, and a negative prefixed value only at 64. Hexadecimal mode reads the text as if it had a
// 0x prefix, so 0x10 becomes 0x0x10 and fails. The unsigned top half wraps: FFFFFFFF at 32 bits
// and 18446744073709551615 at 64 both give -1, while one past either limit fails.
INSTANTIATE_TEST_SUITE_P(
    FieldText, Parse,
    ::testing::Values(
        ParseCase{"332", k32, false, 332}, ParseCase{"014C", k32, true, 332},
        ParseCase{"ff", k32, true, 255}, ParseCase{"  42", k32, false, 42},
        ParseCase{"+7", k32, false, 7}, ParseCase{"-7", k32, false, -7},
        ParseCase{"$1F", k32, false, 31}, ParseCase{"0X1f", k32, false, 31},
        ParseCase{"x10", k32, false, 16}, ParseCase{"x10", k64, false, std::nullopt},
        ParseCase{"-$10", k64, false, -16}, ParseCase{"-$10", k32, false, std::nullopt},
        ParseCase{"2147483647", k32, false, 2147483647},
        ParseCase{"2147483648", k32, false, std::nullopt},
        ParseCase{"-2147483648", k32, false, -2147483648LL},
        ParseCase{"FFFFFFFF", k32, true, -1}, ParseCase{"80000000", k32, true, -2147483648LL},
        ParseCase{"100000000", k32, true, std::nullopt},
        ParseCase{"000000000FFFFFFFF", k32, true, -1},  // leading zeros do not count
        ParseCase{"9223372036854775807", k64, false, INT64_MAX},
        ParseCase{"18446744073709551615", k64, false, -1},  // unsigned text as loaded
        ParseCase{"18446744073709551616", k64, false, std::nullopt},
        ParseCase{"+9223372036854775808", k64, false, std::nullopt},
        ParseCase{"-9223372036854775808", k64, false, INT64_MIN},
        ParseCase{"8000000000000000", k64, true, INT64_MIN},
        ParseCase{"1FFFFFFFFFFFFFFFF", k64, true, std::nullopt},
        ParseCase{"", k32, false, std::nullopt}, ParseCase{"", k32, true, std::nullopt},
        ParseCase{"12 ", k32, false, std::nullopt}, ParseCase{"1 2", k32, false, std::nullopt},
        ParseCase{"0x10", k32, true, std::nullopt},  // "0x0x10"
        ParseCase{"-1", k32, true, std::nullopt}, ParseCase{"+", k32, false, std::nullopt},
        ParseCase{"$", k32, false, std::nullopt}, ParseCase{"1e3", k32, false, std::nullopt}));

// In hexadecimal mode the error quotes the text with the 0x it was read with, so '12G' appears as
// '0x12G'. A valid decimal text returns its plain value, and 70000 is not cut to sixteen bits
// here.
TEST(FieldText, ParseFailureNamesTheTextAsRead) {
  try {
    ParseFieldText("12G", ParseWidth::Bits32, true);
    FAIL() << "no error";
  } catch (const ApplicationError& error) {
    EXPECT_STREQ(error.what(), "'0x12G' is not a valid integer value");
  }
  EXPECT_THROW(ParseFieldText("abc", ParseWidth::Bits64, false), ApplicationError);
  EXPECT_EQ(ParseFieldText("70000", ParseWidth::Bits32, false), 70000);
}

// Seconds since 1970 are shown in UTC, with two spaces after the month, three before the time, and
// no zero padding, so 3900 seconds is 1:5:0. 951782400 shows that a leap day is kept, and
// 4294967295 that the whole unsigned 32-bit range is taken.
TEST(DateText, UtcDateWithoutLeadingZeros) {
  EXPECT_EQ(TimeStampText(1247505533), "Jul  13, 2009   17:18:53");
  EXPECT_EQ(TimeStampText(0), "Jan  1, 1970   0:0:0");
  EXPECT_EQ(TimeStampText(1000000000), "Sep  9, 2001   1:46:40");
  EXPECT_EQ(TimeStampText(3900), "Jan  1, 1970   1:5:0");
  EXPECT_EQ(TimeStampText(951782400), "Feb  29, 2000   0:0:0");
  EXPECT_EQ(TimeStampText(4294967295u), "Feb  7, 2106   6:28:15");
  EXPECT_EQ(MonthAbbreviation(12), "Dec");
}

// An unknown machine code reads 'Unknown', while an unknown subsystem gives empty text. 0x0FFF
// shows that only the 0x1000 bit brings the Metro label, not the bits below it.
TEST(HeaderLabels, NamesAndHints) {
  EXPECT_EQ(MachineName(0x014C), "Intel i386");
  EXPECT_EQ(MachineName(0x8664), "AMD64");
  EXPECT_EQ(MachineName(0x01C4), "ARM");
  EXPECT_EQ(MachineName(0x01C2), "Unknown");
  EXPECT_EQ(SubsystemHint(2), "GUI Application");
  EXPECT_EQ(SubsystemHint(9), "");
  EXPECT_EQ(MetroLabel(0x1000), "Windows Store App. Also known as Metro App");
  EXPECT_EQ(MetroLabel(0x0FFF), "");
  EXPECT_EQ(PeTabCaption(true), "&PE+ Header");
  EXPECT_EQ(MagicLabel(false), "32 bit");
}

}  // namespace
}  // namespace zentara
