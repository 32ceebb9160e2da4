#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zentara {
namespace {

// Texts that cross the boundary between UTF-8 and the wide calls of Windows: one a script.
struct Conversion {
  const char* Utf8;
  std::u16string Utf16;
};

TEST(Utf8, ConvertsBothWaysWholeForEveryScript) {
  const Conversion cases[] = {
      {"", u""},
      {"C:\\Tools\\zentara.exe", u"C:\\Tools\\zentara.exe"},
      {"C:\\Tools\\Zent\xC3\xA4ra \xCE\xA9", u"C:\\Tools\\Zent\u00E4ra \u03A9"},
      {"\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82 \xE8\xA1\xA8", u"\u041B\u0438\u0441\u0442 \u8868"},
      {"\xF0\x9F\x94\x8D", u"\U0001F50D"},  // outside the basic plane: a surrogate pair
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.Utf8), c.Utf16) << c.Utf8;
    EXPECT_EQ(Utf8FromUtf16(c.Utf16), c.Utf8) << c.Utf8;
  }
}

TEST(Utf8, TextThatCannotBeDecodedBecomesTheReplacementCharacter) {
  EXPECT_EQ(Utf16FromUtf8("a\xFFz"), u"a\uFFFDz");
  EXPECT_EQ(Utf16FromUtf8("\xE2\x82"), u"\uFFFD\uFFFD");  // cut short: each byte on its own
  EXPECT_EQ(Utf16FromUtf8("\xC3(x"), u"\uFFFD(x");
  EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD");  // a surrogate written as UTF-8
  EXPECT_EQ(Utf8FromUtf16(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(Utf8, ACompleteLengthEndsBeforeASequenceCutShort) {
  struct Case {
    std::string Text;
    std::size_t Complete;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xE2\x82\xAC", 4},      // whole
      {"a\xE2\x82", 1},          // two of three bytes
      {"a\xE2", 1},              // the lead alone
      {"a\xF0\x9F\x94", 1},      // three of four
      {"a\xC3\xA4", 3},          // a two-byte character, whole
      {"a\x82\x82\x82\x82", 5},  // following bytes without a lead are not held back
      {"a\xFF", 2},              // nor is a byte that cannot lead
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteUtf8Length(c.Text), c.Complete) << c.Text;
}

}  // namespace
}  // namespace zentara
