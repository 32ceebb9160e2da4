// The rich headers and overlays of real files, against what an independent reader (pefile, by
// hand) finds in them.
#include <gtest/gtest.h>

#include "directories/overlay.h"
#include "directories/rich_header.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

struct KnownRichHeader {
  const char* File;  // the end of its path
  std::uint32_t Key;
  std::size_t Entries;
  RichEntry First;
  RichEntry Last;
};

// Every one was linked by Microsoft's linker, which writes the checksum as the key.
constexpr KnownRichHeader kKnown[] = {
    {"7zip-bin-5.2.0/win/arm64/7za.exe",
     0xE89D8E04,
     12,
     {0x0103, 27412, 2, 0},
     {0x0102, 29913, 1, 0}},
    {"7zip-bin-5.2.0/win/ia32/7za.exe", 0x3C630AAE, 13, {0x000C, 7291, 2, 0}, {0x0006, 1735, 1, 0}},
    {"7zip-bin-5.2.0/win/x64/7za.exe", 0xBCDE16BD, 9, {0x007D, 40310, 1, 0}, {0x0078, 40310, 1, 0}},
    {"notifu/notifu.exe", 0x8FF775A1, 11, {0x00DF, 21005, 26, 0}, {0x00DE, 40629, 1, 0}},
    {"notifu/notifu64.exe", 0xDD455EF8, 10, {0x00DF, 20806, 11, 0}, {0x00DE, 40629, 1, 0}},
    {"snoretoast-x64.exe", 0x0CD9850A, 14, {0x0103, 26213, 10, 0}, {0x0102, 27031, 1, 0}},
    {"snoretoast-x86.exe", 0x152A4B42, 14, {0x0103, 26213, 13, 0}, {0x0102, 27031, 1, 0}},
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(RealFiles, RichHeadersOfMicrosoftBuiltFilesWithTheirChecksums) {
  const auto files = testing::RealFiles(RealFileGroup::MicrosoftBuilt);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::MicrosoftBuilt);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const KnownRichHeader* known = nullptr;
    for (const KnownRichHeader& k : kKnown) {
      if (EndsWith(path.generic_string(), k.File)) known = &k;
    }
    ASSERT_TRUE(known);
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    const std::optional<RichHeader> header = ReadRichHeader(ReadImage(*file).Image, *file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->StartOffset, 0x80u);
    EXPECT_EQ(header->Key, known->Key);
    EXPECT_TRUE(header->ChecksumMatches());
    EXPECT_FALSE(header->Stopped);
    ASSERT_EQ(header->Entries.size(), known->Entries);
    for (const auto& [got, expected] : {std::pair{header->Entries.front(), known->First},
                                        std::pair{header->Entries.back(), known->Last}}) {
      EXPECT_EQ(got.ProductId, expected.ProductId);
      EXPECT_EQ(got.Build, expected.Build);
      EXPECT_EQ(got.Count, expected.Count);
    }
  }
}

// None of them has an overlay: the signed snoretoast programs end with their certificate table
// right after their raw data, which pefile counts as an overlay and this program leaves out.
TEST(RealFiles, MicrosoftBuiltFilesHaveNoOverlayBeyondTheirSignature) {
  const auto files = testing::RealFiles(RealFileGroup::MicrosoftBuilt);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::MicrosoftBuilt);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(FindOverlay(ReadImage(*file).Image));
  }
}

// Wine's DLLs keep their COFF symbol table after their sections: exactly where pefile finds an
// overlay in each of them, and where none has a symbol table, neither it nor this program finds
// one.
TEST(RealFiles, WineDllOverlaysAreTheirSymbolTables) {
  for (const RealFileGroup group : {RealFileGroup::Wine64, RealFileGroup::Wine32}) {
    const auto files = testing::RealFiles(group);
    if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(group);
    for (const auto& path : files) {
      SCOPED_TRACE(path.string());
      const auto file = OpenFileReadOnly(path);
      ASSERT_TRUE(file);
      const LoadedImage image = ReadImage(*file).Image;
      const std::optional<Overlay> overlay = FindOverlay(image);
      const std::uint64_t symbols = image.Value(HeaderField::PointerToSymbolTable);
      ASSERT_EQ(overlay.has_value(), symbols != 0);
      if (!overlay) continue;
      EXPECT_EQ(overlay->Offset, symbols);
      EXPECT_EQ(overlay->Size, image.FileSize - symbols);
      EXPECT_FALSE(overlay->CertificateTableOffset);
    }
  }
}

}  // namespace
}  // namespace zentara
