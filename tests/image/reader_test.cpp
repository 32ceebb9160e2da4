/*
 * Tests the image reader on byte buffers. Each file is built in memory, either by hand as a bare
 * MZ header with an e_lfanew and a signature, or through PeBuilder, and is passed through a
 * MemoryByteSource to ReadImage. A parameterised suite checks the LoadOutcome and the exact
 * message list for each kind of file. The single tests check the values read from the headers,
 * what happens when headers overlap or the file ends early, and that every prefix of a valid file
 * gets a defined outcome.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
using ::testing::ElementsAre;

ReadResult Load(std::vector<std::uint8_t> bytes) {
  const MemoryByteSource source(std::move(bytes));
  return ReadImage(source);
}

// Builds a zeroed file of size bytes with "MZ" at the start and lfanew stored little-endian in
// bytes 60 to 63, where they fit. For example, Mz(200, 128) has byte 60 = 0x80 and bytes 61 to 63
// = 0.
std::vector<std::uint8_t> Mz(std::size_t size, std::uint32_t lfanew = 0) {
  std::vector<std::uint8_t> bytes(size, 0);
  if (size >= 2) bytes[0] = 'M', bytes[1] = 'Z';
  for (int i = 0; i < 4 && 60u + i < size; ++i) bytes[60 + i] = static_cast<std::uint8_t>(lfanew >> (8 * i));
  return bytes;
}

// Copies the signature's characters over the buffer starting at offset at; the caller must leave
// room for them.
std::vector<std::uint8_t> WithSignature(std::vector<std::uint8_t> bytes, std::uint32_t at,
                                        std::string signature) {
  std::copy(signature.begin(), signature.end(), bytes.begin() + at);
  return bytes;
}

// A valid PE32 with one .text section whose raw and virtual sizes are both 0x1800, and an entry
// point inside it.
PeBuilder OneSectionPe32() {
  return PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010);
}

// One expected classification: the file to build, its outcome, and the message texts in order.
struct OutcomeCase {
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  LoadOutcome Outcome;
  std::vector<std::string> Messages;
};

constexpr const char* kDos = "The file does not have PE header. It's a DOS executable file";

class Outcomes : public ::testing::TestWithParam<OutcomeCase> {};

// Besides the texts, every message must carry the program's caption, no icon and a single Ok
// button.
TEST_P(Outcomes, ClassifyTheFileWithItsMessages) {
  const ReadResult result = Load(GetParam().File());
  EXPECT_EQ(result.Outcome, GetParam().Outcome);
  std::vector<std::string> texts;
  for (const UserMessage& message : result.Messages) {
    texts.push_back(message.Text);
    EXPECT_EQ(message.Caption, "Zentara");
    EXPECT_EQ(message.Icon, MessageIcon::None);
    EXPECT_EQ(message.Buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(texts, GetParam().Messages);
}

// The DOS cases show the order of checks. A file of 96 bytes or fewer is DOS even with a PE
// signature in it. An e_lfanew at or past the end is also DOS. With 97 bytes and e_lfanew 0, the
// "MZ" itself is read as the signature and fails as NoPeSignature. A signature whose bytes run
// past the end fails the same way.
INSTANTIATE_TEST_SUITE_P(
    Reader, Outcomes,
    ::testing::Values(
        OutcomeCase{"Empty", [] { return std::vector<std::uint8_t>{}; },
                    LoadOutcome::NotExecutable, {"File is not executable. It has no MZ header."}},
        OutcomeCase{"OneByte", [] { return std::vector<std::uint8_t>{'M'}; },
                    LoadOutcome::NotExecutable, {"File is not executable. It has no MZ header."}},
        OutcomeCase{"LowerCaseMz", [] { return std::vector<std::uint8_t>{'m', 'z', 0, 0}; },
                    LoadOutcome::NotExecutable, {"File is not executable. It has no MZ header."}},
        OutcomeCase{"JustMz", [] { return Mz(2); }, LoadOutcome::DosExecutable, {kDos}},
        OutcomeCase{"NinetySixBytesWhateverLfanew",
                    [] { return WithSignature(Mz(96, 64), 64, "PE"); },
                    LoadOutcome::DosExecutable, {kDos}},
        OutcomeCase{"LfanewAtFileSize", [] { return Mz(200, 200); }, LoadOutcome::DosExecutable,
                    {kDos}},
        OutcomeCase{"LfanewZeroReadsMzAsSignature", [] { return Mz(97, 0); },
                    LoadOutcome::NoPeSignature, {kDos}},
        OutcomeCase{"SignatureCutByEndOfFile",
                    [] { return WithSignature(Mz(100, 97), 97, "PE\0"); },
                    LoadOutcome::NoPeSignature, {kDos}},
        OutcomeCase{"Ne", [] { return WithSignature(Mz(200, 128), 128, "NE"); }, LoadOutcome::Ne,
                    {"This is NE(16 bit windows) file."}},
        OutcomeCase{"Le", [] { return WithSignature(Mz(200, 128), 128, "LExx"); },
                    LoadOutcome::Le, {"This is LE(16 bit windows VXD) file."}},
        OutcomeCase{"NoSections", [] { return OneSectionPe32().NumberOfSections(0).Build(); },
                    LoadOutcome::NoSections,
                    {"File contains No sections. File might be corrupted."}},
        OutcomeCase{"NinetySevenSections",
                    [] { return OneSectionPe32().NumberOfSections(97).Build(); },
                    LoadOutcome::TooManySections,
                    {"There is more than 96 sections. File might be corrupted."}},
        OutcomeCase{"Rom", [] { return OneSectionPe32().Magic(0x107).Build(); },
                    LoadOutcome::Rom,
                    {"This is ROM file. Zentara does not support ROM format."}},
        OutcomeCase{"UnknownMagic", [] { return OneSectionPe32().Magic(0x10C).Build(); },
                    LoadOutcome::UnknownMagic,
                    {"This is Unknown PE file. Zentara does not understand the format and will "
                     "not load PE header."}},
        OutcomeCase{"ValidPe32", [] { return OneSectionPe32().Build(); }, LoadOutcome::Loaded,
                    {}},
        OutcomeCase{"ValidPe32Plus",
                    [] {
                      // PE32+ needs no entry point or second section to load.
                      return PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x200, 0x200).Build();
                    },
                    LoadOutcome::Loaded, {}},
        OutcomeCase{"InvalidPeKeepsRuleMessage",
                    [] { return OneSectionPe32().Machine(0).Build(); }, LoadOutcome::Loaded,
                    {"Not a valid PE file. Header machine field is zero"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Outcomes where the file is still shown keep it open; the refusals close it.
TEST(Reader, OnlyRefusalsCloseTheFile) {
  EXPECT_TRUE(KeepsFileOpen(LoadOutcome::DosExecutable));
  EXPECT_TRUE(KeepsFileOpen(LoadOutcome::NoPeSignature));
  EXPECT_TRUE(KeepsFileOpen(LoadOutcome::Ne));
  EXPECT_TRUE(KeepsFileOpen(LoadOutcome::Le));
  EXPECT_TRUE(KeepsFileOpen(LoadOutcome::Loaded));
  for (LoadOutcome refused : {LoadOutcome::NotExecutable, LoadOutcome::NoSections,
                              LoadOutcome::TooManySections, LoadOutcome::Rom,
                              LoadOutcome::UnknownMagic}) {
    EXPECT_FALSE(KeepsFileOpen(refused));
  }
}

TEST(Reader, RefusedAfterFileHeaderLeavesNoSections) {
  // Both a ROM magic and an unknown one stop reading before the section table.
  for (std::uint16_t magic : {0x107, 0x999}) {
    const ReadResult result = Load(OneSectionPe32().Magic(magic).Build());
    EXPECT_EQ(result.Image.SectionCount, 0);
    EXPECT_TRUE(result.Image.Sections.empty());
  }
  EXPECT_EQ(Load(OneSectionPe32().NumberOfSections(97).Build()).Image.SectionCount, 0);
}

TEST(Reader, MzFieldsAndFileSize) {
  std::vector<std::uint8_t> file = Mz(64);
  // Bytes 2 to 23 hold their own offsets, so each MZ field reads back its position: e_cblp at
  // offset 2 is 0x0302 and e_cs at offset 22 is 0x1716 (little-endian).
  for (std::uint8_t i = 2; i < 24; ++i) file[i] = i;
  const ReadResult result = Load(file);
  EXPECT_EQ(result.Outcome, LoadOutcome::DosExecutable);
  EXPECT_EQ(result.Image.FileSize, 64u);
  EXPECT_EQ(result.Image.Value(HeaderField::e_cblp), 0x0302u);
  EXPECT_EQ(result.Image.Value(HeaderField::e_cs), 0x1716u);
  EXPECT_FALSE(result.Image.PeHeaderOverlapsMz);
}

TEST(Reader, PeHeaderInsideMzHeaderLoadsWithOverlapFlag) {
  // e_lfanew at offset 60 lies in the optional header, where SectionAlignment is written.
  const ReadResult result = Load(
      PeBuilder::Pe32().PeHeaderOffset(4).SectionAlignment(4).AddLaidOutSection("a", 0x10, 0x10).Build());
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(result.Image.PeHeaderOffset, 4u);
  EXPECT_TRUE(result.Image.PeHeaderOverlapsMz);
  EXPECT_FALSE(Load(OneSectionPe32().Build()).Image.PeHeaderOverlapsMz);
}

TEST(Reader, Pe32PlusKeepsSixtyFourBitValues) {
  const ReadResult result = Load(PeBuilder::Pe32Plus()
                                     .ImageBase(0x7FF612340000ULL)
                                     .SetOptional(72, 8, 0x123456789ULL)
                                     .AddLaidOutSection(".text", 0x100, 0x200)
                                     .Build());
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  EXPECT_TRUE(result.Image.IsPe32Plus);
  EXPECT_EQ(result.Image.OptionalHeaderReadSize, 240);
  EXPECT_EQ(result.Image.Value(HeaderField::ImageBase), 0x7FF612340000ULL);
  EXPECT_EQ(result.Image.Value(HeaderField::SizeOfStackReserve), 0x123456789ULL);
  // PE32+ has no BaseOfData, so the field reads as zero.
  EXPECT_EQ(result.Image.Value(HeaderField::BaseOfData), 0u);
}

TEST(Reader, Pe32ReadsExactly224BytesOfOptionalHeader) {
  PeBuilder pe = OneSectionPe32();
  // These four bytes lie just past the 224 bytes read, so if the reader took any of them,
  // OptionalHeader[224] would no longer be zero.
  pe.SetU32(pe.OptionalHeaderPosition() + 224, 0xDEADBEEF);  // section table, not header
  const ReadResult result = Load(pe.Build());
  EXPECT_EQ(result.Image.OptionalHeaderReadSize, 224);
  EXPECT_EQ(result.Image.OptionalHeader[224], 0);
}

TEST(Reader, OptionalHeaderCutByEndOfFileReadsAsZero) {
  PeBuilder pe = PeBuilder::Pe32().NumberOfSections(1).SizeOfImage(0x2000);
  // The file ends 40 bytes into the optional header. SectionAlignment (bytes 32 to 35) is still
  // inside, while SizeOfHeaders, NumberOfRvaAndSizes and the section table are past the end and
  // read as zero.
  pe.FileSize(pe.OptionalHeaderPosition() + 40);  // ends inside the optional header
  const ReadResult result = Load(pe.Build());
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(result.Image.Value(HeaderField::SectionAlignment), 0x1000u);
  EXPECT_EQ(result.Image.Value(HeaderField::SizeOfHeaders), 0u);
  EXPECT_EQ(result.Image.Value(HeaderField::NumberOfRvaAndSizes), 0u);
  EXPECT_EQ(result.Image.Sections[0].Name(), "");
}

TEST(Reader, SectionTableStartsAtSizeOfOptionalHeaderNotAtReadSize) {
  // A section table inside the optional header: SizeOfOptionalHeader 96 places it over the
  // data directories.
  PeBuilder pe = PeBuilder::Pe32().SizeOfOptionalHeader(96);
  pe.AddSection({.Name = "inside", .VirtualSize = 0x100, .VirtualAddress = 0x1000});
  const ReadResult result = Load(pe.Build());
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(result.Image.Sections[0].Name(), "inside");
  // 224 bytes of optional header are still read, so directory 0 at offset 96 takes the section
  // name's first four bytes, little-endian.
  EXPECT_EQ(result.Image.Directory(0).VirtualAddress, 0x69736E69u);  // "insi"
}

TEST(Reader, NinetySixSectionsWithTableRunningPastTheEnd) {
  PeBuilder pe = OneSectionPe32().NumberOfSections(96);
  // The file ends 12 bytes into the fourth section header, yet all 96 entries are made; the ones
  // past the end read as zeros.
  pe.FileSize(pe.SectionHeaderPosition(3) + 12);
  const ReadResult result = Load(pe.Build());
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  ASSERT_EQ(result.Image.SectionCount, 96);
  EXPECT_EQ(result.Image.Sections.size(), 96u);
  EXPECT_EQ(result.Image.SectionSpans.size(), 96u);
  EXPECT_EQ(result.Image.Sections[0].Name(), ".text");
  EXPECT_EQ(result.Image.Sections[95].Value(HeaderField::VirtualSize), 0u);
}

TEST(Reader, SectionNames) {
  PeBuilder pe = PeBuilder::Pe32();
  // An eight-byte name fills the field with no terminator and must still come back whole.
  pe.AddSection({.Name = "12345678"});
  // A zero byte ends the name, so "ab" is kept and "cd" is dropped.
  pe.AddSection({.Name = std::string("ab\0cd", 5)});
  // Bytes outside ASCII come back as they are, not converted.
  pe.AddSection({.Name = std::string("\xE9t\xE9", 3)});
  const ReadResult result = Load(pe.Build());
  EXPECT_EQ(result.Image.Sections[0].Name(), "12345678");
  EXPECT_EQ(result.Image.Sections[1].Name(), "ab");
  EXPECT_EQ(result.Image.Sections[2].Name(), "\xE9t\xE9");
}

TEST(Reader, EveryTruncationOfAValidFileHasADefinedOutcome) {
  PeBuilder pe = PeBuilder::Pe32Plus()
                     .AddLaidOutSection(".text", 0x300, 0x200)
                     .AddLaidOutSection(".rdata", 0x100, 0x200)
                     .Directory(0, 0x2000, 0x100)
                     .Directory(1, 0x2010, 0x28);
  const std::vector<std::uint8_t> whole = pe.Build();
  // Every prefix from the empty file up to the whole file is read. Whatever the outcome, FileSize
  // must equal the prefix length, and a prefix that loads must have both section spans and a
  // validation result.
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const ReadResult result = Load({whole.begin(), whole.begin() + size});
    EXPECT_EQ(result.Image.FileSize, size);
    if (result.Outcome == LoadOutcome::Loaded) {
      EXPECT_EQ(result.Image.SectionSpans.size(), 2u);
      EXPECT_TRUE(result.Validation.has_value());
    }
  }
}

}  // namespace
}  // namespace zentara
