/*
 * Tests the go-to and find commands of the edit dialog against a HexDocument. It covers go-to
 * number parsing, moving the cursor to an offset or a line, hex pattern parsing, the
 * PrepareSearch, FindMatch and ShowSearchResult steps, the conversion of typed text into the bytes
 * searched, and the setup of each dialog mode. A SearchState carried between searches decides
 * where the next search starts. After a match it starts one byte past the selection start; after a
 * failure it starts at the selection itself. Refusals and failed searches leave the cursor and
 * selection where they were.
 */
#include "hexview/go_to_find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "hexview/hex_block.h"
#include "hexview/text_search.h"
#include "support/hex_document_helpers.h"

namespace zentara {
namespace {

using testing::BlockOf;
using testing::DocumentOf;
using testing::ErrorOf;

// Each char becomes one byte as it stands, with no encoding applied.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(GoTo, NumberSyntaxIsTheTextAsTyped) {
  struct Case {
    const char* Text;
    std::int32_t Value;
  };
  // "0x", "0X", "$" and a bare "x" all mean hex, and leading spaces and a sign are accepted. Hex
  // values wrap to 32-bit signed, so 0xFFFFFFFF gives -1. Decimal 2147483648 is refused instead of
  // wrapping.
  const Case cases[] = {
      {"16", 16}, {"0x10", 16}, {"0X10", 16}, {"$10", 16},        {"x10", 16},
      {"  7", 7}, {"-3", -3},   {"+3", 3},    {"0xFFFFFFFF", -1}, {"0x80000000", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGoToNumber(c.Text), c.Value) << c.Text;
  // Whatever the display mode, nothing is put in front of the text.
  EXPECT_EQ(ErrorOf([] { ParseGoToNumber("FF"); }), "'FF' is not a valid integer value");
  EXPECT_EQ(ErrorOf([] { ParseGoToNumber("2147483648"); }),
            "'2147483648' is not a valid integer value");
  EXPECT_EQ(ErrorOf([] { ParseGoToNumber(""); }), "'' is not a valid integer value");
}

TEST(GoTo, OffsetMovesTheCursorOrIsRefused) {
  HexDocument document = DocumentOf(std::vector<std::uint8_t>(64));
  GoToOffset(document, "0x10");
  EXPECT_EQ(document.GetCursorPos(), 16u);
  GoToOffset(document, "$11");
  EXPECT_EQ(document.GetCursorPos(), 17u);
  // 64 equals the data size, one past the last byte. 0xFFFFFFFF parses as -1 and is refused the
  // same way.
  EXPECT_EQ(ErrorOf([&] { GoToOffset(document, "64"); }), "Invalid SelStart");
  EXPECT_EQ(ErrorOf([&] { GoToOffset(document, "0xFFFFFFFF"); }), "Invalid SelStart");
  EXPECT_EQ(ErrorOf([&] { GoToOffset(document, "ten"); }), "'ten' is not a valid integer value");
  // None of the three refusals moved the cursor from 17.
  EXPECT_EQ(document.GetCursorPos(), 17u);
}

TEST(GoTo, LinesCountFromOne) {
  HexDocument document = DocumentOf(std::vector<std::uint8_t>(64));
  GoToOffset(document, "5");
  GoToLine(document, "3");
  EXPECT_EQ(document.GetCursorPos(), 37u);
  GoToLine(document, "1");
  EXPECT_EQ(document.GetCursorPos(), 5u);
  for (const char* text : {"0", "5", "-1", "0x80000000"}) {
    EXPECT_EQ(ErrorOf([&] { GoToLine(document, text); }), "Grid index out of range") << text;
  }
  EXPECT_EQ(document.GetCursorPos(), 5u);
}

TEST(HexPattern, TextMustBeEvenCountOfHexDigits) {
  EXPECT_EQ(ParseHexPattern("4d5A"), (std::vector<std::uint8_t>{0x4D, 0x5A}));
  // Each text gives no pattern: empty, an odd digit count, a space, a "0x" prefix, a non-hex
  // digit, and non-ASCII bytes.
  for (const char* text : {"", "4D5", "4D 5A", "0x4D", "4G", "\xC3\xA9"}) {
    EXPECT_FALSE(ParseHexPattern(text)) << text;
  }
}

// One search as the dialog runs it; the message text, or "" when found.
std::string Search(HexDocument& document, std::string_view text, SearchKind kind,
                   SearchState& state) {
  // A refusal (such as invalid hex) returns before any search runs. Otherwise ShowSearchResult
  // applies the match outcome to the document and state and gives a message only when nothing was
  // found.
  std::variant<HexSearch, UserMessage> prepared =
      PrepareSearch(document, text, kind, state, FixedSearchCodePages());
  if (const UserMessage* refusal = std::get_if<UserMessage>(&prepared)) return refusal->Text;
  const HexSearch& search = std::get<HexSearch>(prepared);
  const std::optional<UserMessage> message =
      ShowSearchResult(document, state, search, *FindMatch(search));
  return message ? message->Text : "";
}

TEST(Search, FindsAndSelectsTheMatch) {
  // The hex and case-ignoring searches find "MZ" at 2. The case-sensitive "mz" finds only the
  // lower-case copy at 6.
  HexDocument document = DocumentOf(Bytes("..MZ..mz.."));
  SearchState state;
  struct Case {
    const char* Text;
    SearchKind Kind;
    std::uint64_t Position;
  };
  const Case cases[] = {
      {"4d5A", SearchKind::Hexadecimal, 2},
      {"mz", SearchKind::TextInsensitive, 2},
      {"mz", SearchKind::TextSensitive, 6},
      {"MZ", SearchKind::TextSensitive, 2},
  };
  for (const Case& c : cases) {
    // The selection and flag are reset before each case, so every search starts at byte 0 and not
    // after the previous match.
    document.SetSelStart(0);
    state.LastSearchFound = false;
    EXPECT_EQ(Search(document, c.Text, c.Kind, state), "") << c.Text;
    EXPECT_TRUE(state.LastSearchFound);
    EXPECT_EQ(document.GetSelStart(), c.Position) << c.Text;
    EXPECT_EQ(document.GetSelCount(), 2u);
  }
}

TEST(Search, FailuresReportAndChangeNoSelection) {
  HexDocument document = DocumentOf(Bytes("..MZ....."));
  SearchState state;
  document.SetSelStart(1);
  document.SetSelEnd(2);
  struct Case {
    const char* Text;
    SearchKind Kind;
    const char* Message;
  };
  // Empty hex is invalid, but empty text goes on to the search and reports not found. "4D5A4D" is
  // valid hex that is absent from the data.
  const Case cases[] = {
      {"4D5", SearchKind::Hexadecimal, "Invalid Hex value."},
      {"4D 5A", SearchKind::Hexadecimal, "Invalid Hex value."},
      {"", SearchKind::Hexadecimal, "Invalid Hex value."},
      {"", SearchKind::TextSensitive, "String Not Found."},
      {"", SearchKind::TextInsensitive, "String Not Found."},
      {"mz", SearchKind::TextSensitive, "String Not Found."},
      {"4D5A4D", SearchKind::Hexadecimal, "String Not Found."},
  };
  for (const Case& c : cases) {
    state.LastSearchFound = true;
    const std::string message = Search(document, c.Text, c.Kind, state);
    EXPECT_EQ(message, c.Message) << c.Text;
    // "Invalid Hex value." stops before the search; "String Not Found." lowers the flag.
    EXPECT_EQ(state.LastSearchFound, message == "Invalid Hex value.") << c.Text;
    // Whatever the outcome, the selection 1 to 2 stays.
    EXPECT_EQ(document.GetSelStart(), 1u);
    EXPECT_EQ(document.GetSelCount(), 2u);
  }
}

TEST(Search, FindNextFindsOverlappingMatchesThenStops) {
  HexDocument document = DocumentOf({0x41, 0x41, 0x41, 0x41});
  SearchState state;
  // In "AAAA", each found search restarts one past the last match start, so it finds the
  // overlapping matches at 0, 1 and 2. A fourth would need bytes 3 and 4.
  for (const std::uint64_t expected : {0u, 1u, 2u}) {
    EXPECT_EQ(Search(document, "4141", SearchKind::Hexadecimal, state), "");
    EXPECT_EQ(document.GetSelStart(), expected);
  }
  EXPECT_EQ(Search(document, "4141", SearchKind::Hexadecimal, state), "String Not Found.");
  EXPECT_FALSE(state.LastSearchFound);
  // The flag is down: the next search starts at the selection itself again.
  EXPECT_EQ(Search(document, "4141", SearchKind::Hexadecimal, state), "");
  EXPECT_EQ(document.GetSelStart(), 2u);
}

TEST(Search, OneByteMatchOnTheLastByteThenFindNextFails) {
  HexDocument document = DocumentOf(Bytes("abcZ"));
  SearchState state;
  // The single 'Z' at index 3 is found. The next search starts at 4, past the end, and fails.
  EXPECT_EQ(Search(document, "z", SearchKind::TextInsensitive, state), "");
  EXPECT_EQ(document.GetSelStart(), 3u);
  EXPECT_EQ(document.GetSelCount(), 1u);
  EXPECT_EQ(Search(document, "z", SearchKind::TextInsensitive, state), "String Not Found.");
}

TEST(Search, StateSurvivesANewBlockSoTheSearchStartsOneFurther) {
  HexDocument document = DocumentOf(Bytes("xxAB"));
  SearchState state;
  EXPECT_EQ(Search(document, "AB", SearchKind::TextSensitive, state), "");
  ShowBlock(document, BlockOf(Bytes("ABxx")));
  // ShowBlock resets the cursor to 0 but keeps the raised flag. The search therefore starts at 1
  // and misses the "AB" at 0.
  EXPECT_EQ(Search(document, "AB", SearchKind::TextSensitive, state), "String Not Found.");
}

TEST(Search, LongestPatternAndTextAreHandled) {
  std::vector<std::uint8_t> bytes(40000, 0x11);
  bytes.back() = 0x22;
  HexDocument document = DocumentOf(bytes);
  SearchState state;
  // 16383 bytes of 0x11 then 0x22 can only match the end of the 40000-byte data.
  const std::string pattern = std::string(32766, '1') + "22";  // 16384 bytes
  EXPECT_EQ(Search(document, pattern, SearchKind::Hexadecimal, state), "");
  EXPECT_EQ(document.GetSelStart(), 40000u - 16384u);
  EXPECT_EQ(document.GetSelCount(), 16384u);
  const std::string text(32768, 'a');
  // The data holds no 'a' or 'A' byte, so this long text is not found.
  EXPECT_EQ(Search(document, text, SearchKind::TextInsensitive, state), "String Not Found.");
}

// A block that notes the ranges a search gave back, in order.
class ReleaseNotingBlock final : public ByteBlock {
 public:
  explicit ReleaseNotingBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }
  // ReleaseMemory is const in the interface, so the log it appends to is mutable.
  void ReleaseMemory(std::uint64_t offset, std::uint64_t count) const override {
    Released.emplace_back(offset, count);
  }
  mutable std::vector<std::pair<std::uint64_t, std::uint64_t>> Released;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A search goes through a large block a piece at a time: matches where one piece ends and the
// next begins are found in order, and the memory of every piece passed is given back.
TEST(Search, ThroughALargeBlockPieceByPiece) {
  constexpr std::uint64_t kPiece = std::uint64_t{16} << 20;  // as the search takes them
  constexpr std::uint64_t kSize = 2 * kPiece + 1000;
  // Matches straddle the first piece boundary, start just past it, straddle the second boundary at
  // 2 * kPiece - 1, and end on the last byte.
  const std::uint64_t matches[] = {kPiece - 2, kPiece + 8, 2 * kPiece - 1, kSize - 4};
  std::vector<std::uint8_t> bytes(kSize, '.');
  // The hex pattern and the mixed-case text below both describe these four bytes.
  for (const std::uint64_t at : matches) std::copy_n("Abcd", 4, bytes.begin() + at);
  auto owned = std::make_unique<ReleaseNotingBlock>(bytes);
  // A reference is kept before ownership moves into the document, so the log can be read
  // afterwards. It stays valid while the document holds the block.
  const ReleaseNotingBlock& block = *owned;
  HexDocument document;
  ShowBlock(document, std::move(owned));
  for (const auto& [text, kind] : {std::pair{"41626364", SearchKind::Hexadecimal},
                                   std::pair{"abCD", SearchKind::TextInsensitive}}) {
    // Each kind starts from byte 0 with fresh state, so both walk the same four matches in order.
    document.SetSelStart(0);
    SearchState state;
    for (const std::uint64_t at : matches) {
      ASSERT_EQ(Search(document, text, kind, state), "") << text << " " << at;
      EXPECT_EQ(document.GetSelStart(), at) << text;
    }
    EXPECT_EQ(Search(document, text, kind, state), "String Not Found.") << text;
  }

  // A search that finds nothing has given back every byte it passed.
  block.Released.clear();
  document.SetSelStart(0);
  SearchState state;
  // The pattern is absent, so the search passes every byte of the block.
  EXPECT_EQ(Search(document, "2E2E2D", SearchKind::Hexadecimal, state), "String Not Found.");
  std::uint64_t covered = 0;
  // Each range must begin no later than the end of those before it, so together they leave no gap.
  // The final check makes them reach kSize.
  for (const auto& [offset, count] : block.Released) {
    EXPECT_LE(offset, covered);
    covered = std::max(covered, offset + count);
  }
  EXPECT_GE(covered, kSize);
}

// Typed UTF-8 is turned into one byte per character, as the character column shows them. A
// character with no byte, and malformed UTF-8, each become '?'.
TEST(SearchText, TypedTextIsComparedAsTheCharacterColumnShowsIt) {
  struct Case {
    const char* Utf8;
    std::vector<std::uint8_t> Bytes;
  };
  const Case cases[] = {
      {"MZ", {'M', 'Z'}},
      {"\xC3\xA9", {0x82}},     // é: 1252 E9, 437 82
      {"\xC3\x84", {0x8E}},     // Ä
      {"\xC2\xA0", {0xFF}},     // no-break space
      {"\xE2\x82\xAC", {'?'}},  // € is in 1252 but not in 437
      {"\xE2\x94\x80", {'?'}},  // box drawing: in 437 but not in 1252
      {"\xE4\xB8\xAD"
       "a",
       {'?', 'a'}},  // a character of neither
      {"\xFF"
       "b",
       {'?', 'b'}},  // malformed UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(SearchTextBytes(c.Utf8), c.Bytes) << c.Utf8;
}

TEST(SearchText, IgnoringCaseFoldsAsciiLettersOnly) {
  const std::vector<std::uint8_t> data = {'[', 'A', 0x82, 0x90, '{', 'a'};
  EXPECT_EQ(FindText(data, Bytes("a"), 0, true), 1);
  // "{A" matches "{a" at 4 only when case is ignored. '{' is compared as it stands.
  EXPECT_EQ(FindText(data, Bytes("{A"), 0, true), 4);
  EXPECT_EQ(FindText(data, Bytes("{A"), 0, false), -1);
  EXPECT_EQ(FindText(data, Bytes("["), 0, true), 0);  // '[' is not a letter: no fold with '{'
  EXPECT_EQ(FindText(data, Bytes("{"), 0, true), 4);
  EXPECT_EQ(FindText(data, std::vector<std::uint8_t>{0x82}, 0, true), 2);  // é vs É (0x90)
  // A start equal to the data size gives -1, as does any start beyond it.
  EXPECT_EQ(FindText(data, Bytes("a"), 6, true), -1);
  EXPECT_EQ(FindText(data, Bytes("a"), 99, true), -1);
}

TEST(EditDialog, EachCommandSetsItsCaptionHeightAndPrompt) {
  struct Case {
    EditDialogMode Mode;
    const char* Caption;
    int Height;
    const char* Prompt;
  };
  // Go-to modes share one height, and the search dialog is taller.
  const Case cases[] = {
      {EditDialogMode::JumpToOffset, "Go To Offset", 90,
       "Go To Offset (use prefix \"0x\" for hex.)"},
      {EditDialogMode::JumpToLine, "Go To Line", 90,
       "Go To Line Number (use prefix \"0x\" for hex.)"},
      {EditDialogMode::Search, "Find", 170, "Find String"},
  };
  for (const Case& c : cases) {
    const EditDialogSetup& setup = EditDialogSetupFor(c.Mode);
    EXPECT_STREQ(setup.Caption, c.Caption);
    EXPECT_EQ(setup.Height, c.Height);
    EXPECT_STREQ(setup.Prompt, c.Prompt);
  }
}

TEST(EditDialog, GoToAndSearchShareTheDocumentButNotTheSearchState) {
  HexDocument document = DocumentOf(Bytes("0123456789abcdefMZ"));
  SearchState state;
  GoToOffset(document, "0x11");
  EXPECT_EQ(document.GetCursorPos(), 17u);
  GoToLine(document, "1");
  EXPECT_EQ(document.GetCursorPos(), 1u);
  EXPECT_FALSE(state.LastSearchFound);  // go-to leaves the search state alone
  EXPECT_EQ(Search(document, "4D5A", SearchKind::Hexadecimal, state), "");
  EXPECT_EQ(document.GetSelStart(), 16u);
  // An invalid hex pattern is still refused after a successful search.
  EXPECT_EQ(Search(document, "4D5", SearchKind::Hexadecimal, state), "Invalid Hex value.");
  // 18 is the data size, one past the last byte, so it throws.
  EXPECT_THROW(GoToOffset(document, "18"), ApplicationError);
}

}  // namespace
}  // namespace zentara
