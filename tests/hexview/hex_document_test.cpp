/*
 * Tests HexDocument as a view over one shown block. It covers showing and replacing blocks, a
 * selection anchored where it began, range checks with their error texts, reading and seeking,
 * trimming when the file under the block shrinks, row and offset text, and listener notifications.
 * Every refused call leaves the cursor, selection and notification count as they were.
 */
#include "hexview/hex_document.h"

#include <gtest/gtest.h>

#include <numeric>

#include "hexview/hex_block.h"
#include "messages/user_message.h"
#include "support/hex_document_helpers.h"

namespace zentara {
namespace {

using testing::BlockOf;
using testing::DocumentOf;
using testing::ErrorOf;

std::vector<std::uint8_t> Sequence(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(HexDocument, ShowBlockPutsCursorOnFirstByteWithNothingSelected) {
  HexDocument document = DocumentOf(Sequence(40));
  EXPECT_EQ(document.GetDataSize(), 40u);
  EXPECT_EQ(document.GetCursorPos(), 0u);
  EXPECT_EQ(document.GetSelCount(), 0u);
  EXPECT_EQ(SelectionStatusText(document), "Selection: 0");
  // 40 bytes at 16 a row make 3 rows, the last holding 8.
  EXPECT_EQ(document.RowCount(), 3u);
}

TEST(HexDocument, SecondBlockReplacesTheFirstWhole) {
  HexDocument document = DocumentOf(Sequence(40));
  document.SetSelStart(30);
  document.SetSelEnd(35);
  ShowBlock(document, BlockOf({0xAA, 0xBB}));
  // The count of 10 is cut to the 2 bytes of the new block.
  EXPECT_EQ(document.BufferFromFile(0, 10), (std::vector<std::uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(document.GetCursorPos(), 0u);
  EXPECT_EQ(document.GetSelCount(), 0u);
}

TEST(HexDocument, EmptyBlockIsRefusedWithInvalidSelStartAndLeavesViewEmpty) {
  HexDocument document = DocumentOf(Sequence(4));
  // Showing an empty block throws, and the document is left empty.
  EXPECT_EQ(ErrorOf([&] { ShowBlock(document, BlockOf({})); }), "Invalid SelStart");
  EXPECT_EQ(document.GetDataSize(), 0u);
  EXPECT_EQ(document.GetCursorPos(), 0u);
  EXPECT_EQ(document.RowCount(), 0u);
}

TEST(HexDocument, SelectionKeepsWhereItWasBegunAndCountsBothDirections) {
  HexDocument document = DocumentOf(Sequence(32));
  document.SetSelStart(10);
  document.SetSelEnd(4);
  EXPECT_EQ(document.GetSelStart(), 10u);
  EXPECT_EQ(document.GetSelEnd(), 4u);
  // Anchor 10 and end 4 cover 4 to 10 inclusive: 7 bytes, read from the lower end.
  EXPECT_EQ(document.GetSelCount(), 7u);
  EXPECT_EQ(document.SelectedBytes().front(), 4);
  document.SetSelEnd(12);  // extending keeps the anchor
  EXPECT_EQ(document.GetSelStart(), 10u);
  EXPECT_EQ(document.GetSelCount(), 3u);
  document.SetSelEnd(10);
  EXPECT_EQ(document.GetSelCount(), 1u);
  EXPECT_EQ(SelectionStatusText(document), "Selection: 1");
  document.SetSelStart(20);
  // SetSelStart drops the selection and puts both ends at the new position.
  EXPECT_EQ(document.GetSelCount(), 0u);
  EXPECT_EQ(document.GetSelStart(), 20u);
  EXPECT_EQ(document.GetSelEnd(), 20u);
}

TEST(HexDocument, PositionsOutsideTheBytesAreRefusedAndChangeNothing) {
  HexDocument document = DocumentOf(Sequence(16));
  document.SetSelStart(3);
  document.SetSelEnd(5);
  struct Case {
    std::function<void()> Call;
    const char* Error;
  };
  // 16 bytes form one row, so only row 0 exists. Negative values are refused too.
  const Case cases[] = {
      {[&] { document.SetSelStart(16); }, "Invalid SelStart"},
      {[&] { document.SetSelStart(-1); }, "Invalid SelStart"},
      {[&] { document.SetSelEnd(16); }, "Invalid SelEnd"},
      {[&] { document.SetSelEnd(-5); }, "Invalid SelEnd"},
      {[&] { document.BufferFromFile(16, 1); }, "Invalid BufferFromFile argument"},
      {[&] { document.BufferFromFile(-1, 1); }, "Invalid BufferFromFile argument"},
      {[&] { document.SetRow(1); }, "Grid index out of range"},
      {[&] { document.SetRow(-1); }, "Grid index out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.Call), c.Error);
    EXPECT_EQ(document.GetSelStart(), 3u);
    EXPECT_EQ(document.GetSelEnd(), 5u);
    EXPECT_EQ(document.GetSelCount(), 3u);
  }
}

TEST(HexDocument, BufferFromFileCopiesFromStartCutAtTheEnd) {
  HexDocument document = DocumentOf(Sequence(20));
  EXPECT_EQ(document.BufferFromFile(18, 10), (std::vector<std::uint8_t>{18, 19}));
  EXPECT_EQ(document.BufferFromFile(0, 20), Sequence(20));
}

TEST(HexDocument, SeekFromEachOrigin) {
  HexDocument document = DocumentOf(Sequence(20));
  // End with 0 lands on the last byte, 19, and Current with -4 then gives 15.
  EXPECT_TRUE(document.Seek(0, SeekOrigin::End, true));
  EXPECT_EQ(document.GetCursorPos(), 19u);
  EXPECT_TRUE(document.Seek(-4, SeekOrigin::Current, true));
  EXPECT_EQ(document.GetCursorPos(), 15u);
  // A strict seek past the end fails and leaves the cursor. A non-strict one clamps 99 to 19.
  EXPECT_FALSE(document.Seek(20, SeekOrigin::Begin, true));
  EXPECT_EQ(document.GetCursorPos(), 15u);
  EXPECT_TRUE(document.Seek(99, SeekOrigin::Begin, false));
  EXPECT_EQ(document.GetCursorPos(), 19u);
  document.SetSelEnd(17);
  // A successful seek drops the selection.
  EXPECT_TRUE(document.Seek(2, SeekOrigin::Begin, true));
  EXPECT_EQ(document.GetSelCount(), 0u);

  HexDocument empty;
  EXPECT_FALSE(empty.Seek(0, SeekOrigin::End, false));
  EXPECT_EQ(empty.GetCursorPos(), 0u);
}

// A block whose file is cut short under it, as a mapping of a file another program truncates.
class CutBlock final : public ByteBlock {
 public:
  // held is a reference, so the test can shrink the reported size after the block is shown. The
  // variable must outlive the block.
  CutBlock(std::size_t size, const std::uint64_t& held) : bytes_(Sequence(size)), held_(held) {}
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }
  std::uint64_t SizeStillInFile() const override { return held_; }

 private:
  std::vector<std::uint8_t> bytes_;
  const std::uint64_t& held_;
};

TEST(HexDocument, TrimToFileKeepsOnlyWhatTheFileHoldsWithCursorAndSelectionInside) {
  std::uint64_t held = 40;
  HexDocument document;
  ShowBlock(document, std::make_unique<CutBlock>(40, held));
  int changes = 0;
  document.SetStateListener([&] { ++changes; });
  // Nothing to trim gives false and no notification.
  EXPECT_FALSE(document.TrimToFile());
  EXPECT_EQ(changes, 0);

  document.SetSelStart(30);
  document.SetSelEnd(38);
  held = 33;
  // At 33 bytes the selection end 38 is clipped to the last byte, 32, leaving 30 to 32. 33 bytes
  // still make 3 rows.
  EXPECT_TRUE(document.TrimToFile());
  EXPECT_EQ(document.GetDataSize(), 33u);
  EXPECT_EQ(document.Bytes().size(), 33u);
  EXPECT_EQ(document.RowCount(), 3u);
  EXPECT_EQ(document.GetSelStart(), 30u);
  EXPECT_EQ(document.GetSelEnd(), 32u);
  EXPECT_EQ(document.GetSelCount(), 3u);
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(document.TrimToFile());

  held = 0;
  // A file cut to nothing empties the document, so even position 0 is refused.
  EXPECT_TRUE(document.TrimToFile());
  EXPECT_EQ(document.GetDataSize(), 0u);
  EXPECT_FALSE(document.HasSelection());
  EXPECT_EQ(document.GetCursorPos(), 0u);
  EXPECT_EQ(ErrorOf([&] { document.SetSelStart(0); }), "Invalid SelStart");
}

TEST(HexDocument, GoingToALineKeepsTheColumnWithinShortLastLine) {
  HexDocument document = DocumentOf(Sequence(36));  // lines 0-2, the last holds 4 bytes
  // 0x1A is row 1, column 10, so row 0 gives 0x0A.
  document.SetSelStart(0x1A);
  EXPECT_EQ(document.Row(), 1u);
  document.SetRow(0);
  EXPECT_EQ(document.GetCursorPos(), 0x0Au);
  document.SetRow(2);
  // Row 2 holds only bytes 32 to 35, so column 10 is clamped to the last byte.
  EXPECT_EQ(document.GetCursorPos(), 35u);
  EXPECT_EQ(ErrorOf([&] { document.SetRow(3); }), "Grid index out of range");
}

TEST(HexDocument, OffsetNotationsArePaddedToTheLargestOffset) {
  struct Case {
    std::size_t Size;
    OffsetNotation Notation;
    std::uint64_t Offset;
    const char* Text;
  };
  // Widths follow the start of the last row: 0x3F0 (1008) for 1024 bytes, 0 for 16, and 0x10000
  // for 0x10001. Octal shows one more leading 0 in both sizes.
  const Case cases[] = {
      {1024, OffsetNotation::Hexadecimal, 0, "0x000:"},
      {1024, OffsetNotation::Hexadecimal, 0x3F0, "0x3F0:"},
      {1024, OffsetNotation::Decimal, 0, "   0:"},
      {1024, OffsetNotation::Decimal, 16, "  16:"},
      {1024, OffsetNotation::Decimal, 1008, "1008:"},
      {1024, OffsetNotation::Octal, 0, "o 00000:"},
      {1024, OffsetNotation::Octal, 1008, "o 01760:"},
      {16, OffsetNotation::Hexadecimal, 0, "0x0:"},
      {16, OffsetNotation::Decimal, 0, "0:"},
      {16, OffsetNotation::Octal, 0, "o 00:"},
      {0x10001, OffsetNotation::Hexadecimal, 0xAB0, "0x00AB0:"},
  };
  for (const Case& c : cases) {
    HexDocument document = DocumentOf(std::vector<std::uint8_t>(c.Size));
    document.SetOffsetDisplay(c.Notation);
    EXPECT_EQ(document.OffsetText(c.Offset), c.Text) << c.Size << " " << c.Offset;
  }
}

TEST(HexDocument, RowsShowHexPairsAndTheCharacterColumn) {
  std::vector<std::uint8_t> bytes = {'M', 'Z', 0x00, 0x7F, 0x80, 0xFF, ' ', '~', 0x1F};
  // 18 bytes put 2 on row 1, and row 2 lies beyond the data.
  bytes.resize(18, 'A');
  HexDocument document = DocumentOf(bytes);
  EXPECT_EQ(document.RowHexText(0), "4D 5A 00 7F 80 FF 20 7E 1F 41 41 41 41 41 41 41");
  // 0x00, 0x7F, 0x80, 0xFF and 0x1F show as '.', while space and '~' show as themselves.
  EXPECT_EQ(document.RowCharacterText(0), "MZ.... ~.AAAAAAA");
  EXPECT_EQ(document.RowHexText(1), "41 41");
  EXPECT_EQ(document.RowBytes(2).size(), 0u);
}

TEST(HexDocument, CopyTextIsUpperCasePairsWithoutSeparators) {
  HexDocument document = DocumentOf({0x00, 0xAB, 0xCD, 0xEF, 0x7F});
  // With nothing selected the text is empty.
  EXPECT_EQ(HexPairsText(document.SelectedBytes()), "");
  document.SetSelStart(3);
  document.SetSelEnd(1);
  EXPECT_EQ(HexPairsText(document.SelectedBytes()), "ABCDEF");
  EXPECT_EQ(HexPairsText(std::vector<std::uint8_t>{0x00, 0x7F, 0xA0}), "007FA0");
}

TEST(HexDocument, EveryChangeTellsTheListener) {
  HexDocument document;
  int changes = 0;
  document.SetStateListener([&] { ++changes; });
  ShowBlock(document, BlockOf(Sequence(8)));
  document.SetSelEnd(3);
  document.SetOffsetDisplay(OffsetNotation::Octal);
  EXPECT_EQ(changes, 4);  // content, cursor, selection, notation
  // A refused call adds no notification.
  EXPECT_EQ(ErrorOf([&] { document.SetSelEnd(9); }), "Invalid SelEnd");
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace zentara
