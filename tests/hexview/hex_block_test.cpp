/*
 * Tests building HexBlocks from a ByteSource. ReadSectionBodyBlock reads a section's raw data, and
 * ReadEntryPointBlock reads bytes at an entry point. Each gives either a block of bytes or a
 * Refusal message, while text that is not a number throws ApplicationError. Test files hold each
 * byte's offset mod 256, so the first byte read shows where it came from.
 */
#include "hexview/hex_block.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zentara {
namespace {

MemoryByteSource FileOf(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // std::iota on uint8_t wraps, so byte i holds i mod 256.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return MemoryByteSource(std::move(bytes));
}

// The header is always present. hexMode makes both texts parse as hex, and the error message then
// shows a "0x" prefix.
SectionBodyRequest Section(std::string size, std::string pointer, bool hexMode = false) {
  return {true, ".text", std::move(size), std::move(pointer), hexMode};
}

// An empty string means no refusal.
std::string RefusalOf(const HexBlock& block) { return block.Refusal ? block.Refusal->Text : ""; }
// An absent block counts as size 0.
std::size_t SizeOf(const HexBlock& block) { return block.Block ? block.Block->Bytes().size() : 0; }

TEST(SectionBodyBlock, ChecksInOrder) {
  const MemoryByteSource file = FileOf(0x600);
  struct Case {
    SectionBodyRequest Request;
    const char* Refusal;
    std::size_t Size;
  };
  // The order of checks decides the message. A missing header comes first, then a zero size even
  // with a pointer past EOF, then a pointer beyond 1536 bytes, then a size beyond what remains: 1
  // byte at 1536, or 513 where 512 remain at 1024.
  const Case cases[] = {
      {{false, "", "x", "x", false}, "No Section header!", 0},
      {Section("0", "1536"), "Section size is zero.", 0},
      {Section("0", "99999"), "Section size is zero.", 0},
      {Section("1", "1537"), "Pointer to raw data passes EOF.", 0},
      {Section("1", "1536"), "Section size is to large.", 0},
      {Section("513", "1024"), "Section size is to large.", 0},
      {Section("512", "1024"), "", 512},  // ends exactly at the end of the file
      {Section("00000200", "00000400", true), "", 512},
      // the low 32 bits of the 64-bit parse
      {Section("100000010", "0", true), "", 16},
      {Section("FFFFFFFFFFFFFFFF", "0", true), "Section size is to large.", 0},
  };
  for (const Case& c : cases) {
    const HexBlock block = ReadSectionBodyBlock(file, c.Request);
    EXPECT_EQ(RefusalOf(block), c.Refusal) << c.Request.SizeText << " " << c.Request.PointerText;
    EXPECT_EQ(SizeOf(block), c.Size) << c.Request.SizeText << " " << c.Request.PointerText;
  }
}

TEST(SectionBodyBlock, ReadsTheBodyAndNamesTheTabInTheCaption) {
  const MemoryByteSource file = FileOf(0x600);
  // "10" and "400" in hex mean 16 bytes at 0x400. 0x400 is 1024, a multiple of 256, so the first
  // byte is 0.
  const HexBlock block = ReadSectionBodyBlock(file, {true, ".text (EP)", "10", "400", true});
  EXPECT_EQ(block.Caption, "View Section Body  [.text (EP)]");
  EXPECT_FALSE(block.Refusal);
  ASSERT_EQ(SizeOf(block), 16u);
  EXPECT_EQ(block.Block->Bytes().front(), 0x00);  // file byte 0x400
  EXPECT_EQ(block.Block->Bytes().back(), 0x0F);
}

TEST(SectionBodyBlock, TextThatIsNotANumberThrowsTheConversionErrorAsRead) {
  const MemoryByteSource file = FileOf(64);
  try {
    ReadSectionBodyBlock(file, Section("12G", "0", true));
    FAIL() << "no error";
  } catch (const ApplicationError& error) {
    // Hex-mode text is reported with the "0x" prefix it was parsed with. Decimal text is reported
    // as typed.
    EXPECT_STREQ(error.what(), "'0x12G' is not a valid integer value");
  }
  try {
    ReadSectionBodyBlock(file, Section("1", "", false));
    FAIL() << "no error";
  } catch (const ApplicationError& error) {
    EXPECT_STREQ(error.what(), "'' is not a valid integer value");
  }
}

TEST(EntryPointBlock, ShowsUpTo1024BytesFromTheOffset) {
  const MemoryByteSource file = FileOf(6000);
  struct Case {
    std::string Text;
    bool HexMode;
    const char* Refusal;
    std::size_t Size;
  };
  // In a 6000-byte file, 5900 leaves 100 bytes, and 1000 is capped at 1024 bytes. 0x1770 is 6000,
  // the end itself, which gives an empty block and not a refusal.
  const Case cases[] = {
      {"5900", false, "", 100},
      {"1000", false, "", 1024},
      {"00001770", true, "", 0},  // at the very end: an empty block
      {"6001", false, "Entry point passes EOF. File might be corrupted.", 0},
      {"80000000", true, "Entry point passes EOF. File might be corrupted.", 0},
      {"FFFFFFFF", true, "Entry point passes EOF. File might be corrupted.", 0},
  };
  for (const Case& c : cases) {
    const HexBlock block = ReadEntryPointBlock(file, c.Text, c.HexMode);
    EXPECT_EQ(block.Caption, "Dump of entry point");
    EXPECT_EQ(RefusalOf(block), c.Refusal) << c.Text;
    EXPECT_EQ(SizeOf(block), c.Size) << c.Text;
  }
  // The byte at offset 1000 holds 1000 mod 256.
  EXPECT_EQ(ReadEntryPointBlock(file, "1000", false).Block->Bytes().front(), 1000 % 256);
}

TEST(EntryPointBlock, OffsetsFrom2Pow31AreRefusedEvenInsideAHugeFile) {
  // A 5 GiB source that is never allocated: every read fills with 0xCC and writes fail.
  struct HugeFile : ByteSource {
    std::uint64_t Size() const override { return std::uint64_t{5} << 30; }
    std::size_t ReadAt(std::uint64_t, std::span<std::uint8_t> out) const override {
      std::fill(out.begin(), out.end(), std::uint8_t{0xCC});
      return out.size();
    }
    bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
    bool Flush() override { return true; }
  } file;
  EXPECT_EQ(RefusalOf(ReadEntryPointBlock(file, "7FFFFFFF", true)), "");
  // 0x80000000 lies well inside 5 GiB but is still refused.
  EXPECT_EQ(RefusalOf(ReadEntryPointBlock(file, "80000000", true)),
            "Entry point passes EOF. File might be corrupted.");
  // A section pointer is compared with the whole file size, not its low 32 bits.
  EXPECT_EQ(RefusalOf(ReadSectionBodyBlock(file, Section("10", "FFFFFFF0", true))), "");
}

TEST(EntryPointBlock, TextThatIsNotANumberThrows) {
  const MemoryByteSource file = FileOf(64);
  EXPECT_THROW(ReadEntryPointBlock(file, "1 0", false), ApplicationError);
}

}  // namespace
}  // namespace zentara
