/*
 * Drives ConvertFields, which converts a list of field texts between decimal and hex by each
 * field's class and returns either the new texts or the first refusal. Its second argument says
 * the texts are hex now and go to decimal; its third makes it only check them. A refusal carries a
 * message and the index of the field that refused. A refused pass leaves NewTexts empty, so no
 * field is rewritten partway. The load pass is also tied to FreshLoadText here.
 */
#include "fields/conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "fields/field_text.h"

namespace zentara {
namespace {

using enum FieldClass;

// Each case converts Decimal to hex and expects Hex, then converts Hex back and expects
// BackToDecimal; the two decimals differ only where the signed reading changes the value.
struct RoundTripCase {
  FieldClass Class;
  const char* Decimal;
  const char* Hex;
  const char* BackToDecimal;
  bool Unsigned64 = false;  // a 64-bit field of a PE32+ image
};

TEST(ConversionPass, ConvertsEachClassBothWays) {
  // Hex output pads by class: Word16 to four digits, Byte8 to two, Wide to eight, and FileSize not
  // at all. Longer values keep every digit, as 70000 gives 11170.
  const std::vector<RoundTripCase> cases = {
      {Word16, "332", "014C", "332"},
      {Word16, "70000", "11170", "70000"},
      {Byte8, "9", "09", "9"},
      {FileSize, "1536", "600", "1536"},
      {FileSize, "0", "0", "0"},
      {Wide, "4096", "00001000", "4096"},
      {Wide, "3", "00000003", "3"},
      // PE32+ values as the reader writes them, unsigned and beyond 2^63, still convert; the way
      // back is signed.
      {Wide, "5368709120", "140000000", "5368709120"},
      {Wide, "18446744073709551615", "FFFFFFFFFFFFFFFF", "-1"},
      {FileSize, "3000000000", "B2D05E00", "3000000000"},
      // The 64-bit fields of a PE32+ image read unsigned both ways, so every value a load writes
      // comes back unchanged.
      {Wide, "18446744073709551615", "FFFFFFFFFFFFFFFF", "18446744073709551615", true},
      {Wide, "18446744073709486080", "FFFFFFFFFFFF0000", "18446744073709486080", true},
      {Wide, "9223372036854775808", "8000000000000000", "9223372036854775808", true},
      {Wide, "0", "00000000", "0", true},
  };
  for (const RoundTripCase& c : cases) {
    // A field is its text, class, validated flag and unsigned flag, in that order.
    const std::vector<ConversionField> decimal = {{c.Decimal, c.Class, true, c.Unsigned64}};
    const ConversionResult toHex = ConvertFields(decimal, false, false);
    ASSERT_TRUE(toHex.Passed()) << c.Decimal;
    EXPECT_EQ(toHex.NewTexts, std::vector<std::string>{c.Hex});

    const std::vector<ConversionField> hex = {{c.Hex, c.Class, true, c.Unsigned64}};
    const ConversionResult toDecimal = ConvertFields(hex, true, false);
    ASSERT_TRUE(toDecimal.Passed()) << c.Hex;
    EXPECT_EQ(toDecimal.NewTexts, std::vector<std::string>{c.BackToDecimal});
  }
}

// The window gets its texts from the load's pass over the reader's decimal text, the dump tool
// from FreshLoadText: both agree on every value a field of each class holds.
TEST(ConversionPass, TheLoadPassMakesTheFreshLoadText) {
  struct LoadedValue {
    FieldClass Class;
    std::uint64_t Value;
  };
  const std::vector<LoadedValue> cases = {
      {Byte8, 0},
      {Byte8, 0xFF},
      {Word16, 0x14C},
      {Word16, 0xFFFF},
      {FileSize, 0},
      {FileSize, 0xB2D05E00},
      {FileSize, 0x100000000},
      {Wide, 0},
      {Wide, 0xFFFFFFFF},
      {Wide, 0x140000000},
      {Wide, 0x7FFFFFFFFFFFFFFF},
      {Wide, 0x8000000000000000},
      {Wide, 0xFFFFFFFFFFFFFFFF},
  };
  for (const LoadedValue& c : cases) {
    // LoadDecimalText gives the text the reader writes for a value. Converting that text to hex
    // must give exactly what FreshLoadText builds, including at the top bit and at all ones.
    const std::vector<ConversionField> loaded = {{LoadDecimalText(c.Value), c.Class, true}};
    const ConversionResult pass = ConvertFields(loaded, false, false);
    ASSERT_TRUE(pass.Passed()) << c.Value;
    EXPECT_EQ(pass.NewTexts, std::vector<std::string>{FreshLoadText(c.Value, c.Class)}) << c.Value;
  }
}

TEST(ConversionPass, LowerCaseHexIsAccepted) {
  // "ff" passes the hex check, and 0xFF is 255; converting 255 back, Word16 pads it to four
  // digits.
  const std::vector<ConversionField> fields = {{"ff", Word16, true}};
  const ConversionResult result = ConvertFields(fields, true, false);
  ASSERT_TRUE(result.Passed());
  EXPECT_EQ(result.NewTexts[0], "255");
  EXPECT_EQ(
      ConvertFields(std::vector<ConversionField>{{"255", Word16, true}}, false, false).NewTexts[0],
      "00FF");
}

TEST(ConversionPass, HexAboveTopBitBecomesNegativeAndThenFailsDecimalValidation) {
  // Without the unsigned flag the top bit makes the value the most negative 64-bit number, and its
  // minus sign then fails the decimal check on the way back.
  const ConversionResult toDecimal =
      ConvertFields(std::vector<ConversionField>{{"8000000000000000", Wide, true}}, true, false);
  ASSERT_TRUE(toDecimal.Passed());
  EXPECT_EQ(toDecimal.NewTexts[0], "-9223372036854775808");
  const ConversionResult back = ConvertFields(
      std::vector<ConversionField>{{toDecimal.NewTexts[0], Wide, true}}, false, false);
  ASSERT_FALSE(back.Passed());
  EXPECT_EQ(*back.Refusal, PlainMessage("Invalid Integer value."));
}

struct InvalidCase {
  const char* Text;
  bool HexMode;
  const char* Message;
};

TEST(ConversionPass, TheFirstInvalidValidatedFieldRefusesThePass) {
  // Decimal accepts only digits, so signs, spaces and letters fail. Hex refuses the 0x prefix and
  // letters past F. Empty text fails in both modes.
  const std::vector<InvalidCase> cases = {
      {"", false, "Invalid Integer value."},    {"1 2", false, "Invalid Integer value."},
      {"+5", false, "Invalid Integer value."},  {"-5", false, "Invalid Integer value."},
      {"12a", false, "Invalid Integer value."}, {"", true, "Invalid Hex value."},
      {"0x1F", true, "Invalid Hex value."},     {"1 F", true, "Invalid Hex value."},
      {"-1", true, "Invalid Hex value."},       {"G1", true, "Invalid Hex value."},
  };
  for (const InvalidCase& c : cases) {
    // The invalid field comes after valid ones that would convert, before another invalid one;
    // the message names no field, the result says which one refused the pass.
    const std::vector<ConversionField> fields = {
        {"1", Word16, true}, {"2", Wide, false}, {c.Text, Wide, true}, {"?", Wide, true}};
    const ConversionResult result = ConvertFields(fields, c.HexMode, false);
    ASSERT_FALSE(result.Passed()) << c.Text;
    EXPECT_EQ(*result.Refusal, PlainMessage(c.Message)) << c.Text;
    // Field 1 holds "2" but is not validated, so field 2 is the first to refuse and the later "?"
    // is never reported.
    EXPECT_EQ(result.FailedField, std::optional<std::size_t>(2)) << c.Text;
    EXPECT_TRUE(result.NewTexts.empty());
  }
}

TEST(ConversionPass, FieldsThatAreNotValidatedAreNotChecked) {
  // A label's text is the program's own; it is converted without the character check.
  const std::vector<ConversionField> fields = {{"600", FileSize, false}};
  // In hex mode the unvalidated "600" reads as 0x600, which is 1536.
  const ConversionResult result = ConvertFields(fields, true, false);
  ASSERT_TRUE(result.Passed());
  EXPECT_EQ(result.NewTexts[0], "1536");
}

TEST(ConversionPass, OutOfRangeValueRefusesTheWholePassBeforeAnyRewrite) {
  // Passes the character check, but lies beyond every parse range.
  const std::vector<ConversionField> decimal = {{"332", Word16, true},
                                                {"99999999999999999999", Wide, true}};
  // "99999999999999999999" has twenty digits and exceeds 18446744073709551615, the largest
  // unsigned 64-bit value.
  const ConversionResult result = ConvertFields(decimal, false, false);
  ASSERT_FALSE(result.Passed());
  EXPECT_EQ(result.Refusal->Text, "'99999999999999999999' is not a valid integer value.");
  EXPECT_EQ(result.Refusal->Caption, "Zentara");
  EXPECT_EQ(result.Refusal->Icon, MessageIcon::Error);
  EXPECT_EQ(result.FailedField, std::optional<std::size_t>(1));
  EXPECT_TRUE(result.NewTexts.empty());

  const std::vector<ConversionField> hex = {{"14C", Word16, true},
                                            {"10000000000000000", Wide, true}};
  const ConversionResult hexResult = ConvertFields(hex, true, false);
  ASSERT_FALSE(hexResult.Passed());
  // The hex refusal quotes the value with a 0x prefix; 0x10000000000000000 is 2^64, one past the
  // 64-bit range.
  EXPECT_EQ(hexResult.Refusal->Text, "'0x10000000000000000' is not a valid integer value.");
}

TEST(ConversionPass, CheckOnlyValidatesAndRewritesNothing) {
  // "zz" is not hex, but its field is not validated, so the check passes; NewTexts stays empty
  // even when the check passes.
  const std::vector<ConversionField> valid = {{"014C", Word16, true}, {"zz", Wide, false}};
  const ConversionResult passed = ConvertFields(valid, true, true);
  EXPECT_TRUE(passed.Passed());
  EXPECT_TRUE(passed.NewTexts.empty());

  const std::vector<ConversionField> invalid = {{"014C", Word16, true}, {"", Wide, true}};
  const ConversionResult refused = ConvertFields(invalid, true, true);
  ASSERT_FALSE(refused.Passed());
  EXPECT_EQ(*refused.Refusal, PlainMessage("Invalid Hex value."));
  EXPECT_EQ(refused.FailedField, std::optional<std::size_t>(1));
  // Checks the passing result: a pass names no failed field.
  EXPECT_FALSE(passed.FailedField);
}

}  // namespace
}  // namespace zentara
