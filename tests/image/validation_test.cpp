/*
 * Checks the validation that ReadImage attaches to a loaded image: a reference image passes, and
 * each rule, broken alone, gives its own message. Every case starts from ValidImage or a small
 * builder image, changes header fields through PeBuilder, and reads the result through Validate.
 * Because only the first failing rule is reported, each change must leave the rules checked before
 * it intact, so some cases adjust a second field as well.
 */
#include <gtest/gtest.h>

#include <functional>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
using testing::SectionContent;

// SectionAlignment 0x1000, FileAlignment 0x200, SizeOfHeaders 0x400, no import directory, one
// section at 0x1000 of virtual size 0x1800 with its raw data inside the file, SizeOfImage 0x3000.
PeBuilder ValidImage() {
  // The section's 0x1800 rounds up to 0x2000 and ends at 0x3000, exactly SizeOfImage.
  return PeBuilder::Pe32().SizeOfImage(0x3000).AddLaidOutSection(".text", 0x1800, 0x1800);
}

// A file the reader rejects fails the EXPECT here, and an absent validation gives a default
// ValidationResult.
ValidationResult Validate(const PeBuilder& pe) {
  const MemoryByteSource source(pe.Build());
  const ReadResult result = ReadImage(source);
  EXPECT_EQ(result.Outcome, LoadOutcome::Loaded);
  return result.Validation.value_or(ValidationResult{});
}

TEST(Validation, ReferenceImagesPass) {
  EXPECT_TRUE(Validate(ValidImage()).Passed);
  EXPECT_TRUE(Validate(PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x1800, 0x1800)
                           .AddLaidOutSection(".data", 0x10, 0x200))
                  .Passed);
  // Equal small alignments are exempt from the 512 rule; sections must then sit at their raw
  // offsets.
  PeBuilder small = PeBuilder::Pe32().SectionAlignment(0x100).FileAlignment(0x100).SizeOfHeaders(0x200);
  // SectionAlignment 0x100 is below 4096, so VirtualAddress must equal PointerToRawData; both are
  // 0x200 here.
  small.AddSection({.Name = "a", .VirtualSize = 0x100, .VirtualAddress = 0x200,
                    .SizeOfRawData = 0x100, .PointerToRawData = 0x200,
                    .Data = std::vector<std::uint8_t>(0x100)});
  EXPECT_TRUE(Validate(small).Passed);
}

struct RuleCase {
  const char* Name;
  std::function<void(PeBuilder&)> Break;
  std::string Message;
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

// Only the message of the first rule that fails is compared, so each break must not also trip an
// earlier rule.
TEST_P(Rules, FirstFailingRuleGivesItsMessage) {
  PeBuilder pe = ValidImage();
  GetParam().Break(pe);
  const ValidationResult result = Validate(pe);
  EXPECT_FALSE(result.Passed);
  EXPECT_EQ(result.Message, GetParam().Message);
}

const std::string kPrefix = "Not a valid PE file. ";

INSTANTIATE_TEST_SUITE_P(
    Validation, Rules,
    ::testing::Values(
        RuleCase{"Machine", [](PeBuilder& pe) { pe.Machine(0).Characteristics(0); },
                 kPrefix + "Header machine field is zero"},
        RuleCase{"SizeOfOptionalHeader",
                 [](PeBuilder& pe) {
                   // The section table now lies over the optional header; keep its magic.
                   pe.SizeOfOptionalHeader(0).Characteristics(0);
                   pe.SetU16(pe.OptionalHeaderPosition(), 0x10B);
                 },
                 kPrefix + "Size of optional header is zero"},
        RuleCase{"Executable", [](PeBuilder& pe) { pe.Characteristics(0x2100); },
                 kPrefix + "Does not contain executable image"},
        RuleCase{"DwordAlignedPeOffset", [](PeBuilder& pe) { pe.PeHeaderOffset(0x82); },
                 kPrefix + "PE offset is not dword aligned"},
        RuleCase{"ImageSize", [](PeBuilder& pe) { pe.SizeOfImage(0x77000001); },
                 kPrefix + "Image size is greater than 0x77000000"},
        RuleCase{"ZeroFileAlignment", [](PeBuilder& pe) { pe.FileAlignment(0); },
                 kPrefix + "File or Section alignment is zero"},
        RuleCase{"ZeroSectionAlignment", [](PeBuilder& pe) { pe.SectionAlignment(0); },
                 kPrefix + "File or Section alignment is zero"},
        RuleCase{"FileAboveSectionAlignment", [](PeBuilder& pe) { pe.FileAlignment(0x2000); },
                 kPrefix + "Section alignment is less than file alignment"},
        RuleCase{"Not512Aligned", [](PeBuilder& pe) { pe.FileAlignment(0x100); },
                 kPrefix + "File alignment is not 512 aligned since file alignment is not equal "
                           "to section alignment"},
        RuleCase{"NotPowerOfTwo",
                 [](PeBuilder& pe) { pe.FileAlignment(0x600).SectionAlignment(0x600); },
                 kPrefix + "File alignment is not power of 2"},
        RuleCase{"ImageBase64K", [](PeBuilder& pe) { pe.ImageBase(0x401000); },
                 kPrefix + "Image Base is not 64K aligned"},
        RuleCase{"FileAlignmentAbove64K",
                 [](PeBuilder& pe) { pe.FileAlignment(0x20000).SectionAlignment(0x20000); },
                 kPrefix + "File alignment is greater than 64K"},
        RuleCase{"AllHeadNoBody",
                 [](PeBuilder& pe) { pe.SizeOfHeaders(0x2001).SizeOfImage(0x2000); },
                 kPrefix + "All head but no body"},
        RuleCase{"SectionPastEndOfFile",
                 [](PeBuilder& pe) { pe.FileSize(0x1000); },  // raw data 0x400..0x1C00
                 kPrefix + "Section 1 cannot pass outside of file"},
        RuleCase{"SectionWithGap",
                 [](PeBuilder& pe) {
                   pe.SetU32(pe.SectionHeaderPosition(0) + 12, 0x2000).SizeOfImage(0x4000);
                 },
                 kPrefix + "Section 1 not valid"},
        RuleCase{"SectionBeyondSizeOfImage", [](PeBuilder& pe) { pe.SizeOfImage(0x2000); },
                 kPrefix + "Section 1 not valid"},
        RuleCase{"PagesLeftOver", [](PeBuilder& pe) { pe.SizeOfImage(0x4000); },
                 kPrefix + "Section alignment divided 4096 is less or equal to image pages"},
        RuleCase{"ImportInVirtualTail",
                 [](PeBuilder& pe) {
                   pe.SetU32(pe.SectionHeaderPosition(0) + 16, 0x200).Directory(1, 0x1300, 0x28);
                 },
                 kPrefix + "Import table RVA not found in any of the sections."},
        RuleCase{"ImportInNoSection", [](PeBuilder& pe) { pe.Directory(1, 0x8000, 0x28); },
                 kPrefix + "Import table RVA not found in any of the sections."}),
    [](const auto& info) { return std::string(info.param.Name); });

// Both sections are laid out validly, then the second's header words at offsets 8 and 16 are set
// to zero; the message counts sections from one, so it names section 2.
TEST(Validation, SecondSectionMessagesCountFromOne) {
  PeBuilder pe = PeBuilder::Pe32().SizeOfImage(0x4000).AddLaidOutSection(".text", 0x1000, 0x200);
  pe.AddLaidOutSection(".data", 0x1000, 0x200);
  pe.SetU32(pe.SectionHeaderPosition(1) + 8, 0);  // VirtualSize 0 and SizeOfRawData 0x200
  pe.SetU32(pe.SectionHeaderPosition(1) + 16, 0);
  EXPECT_EQ(Validate(pe).Message, kPrefix + "Section 2 not valid");
}

TEST(Validation, SmallSectionAlignmentNeedsVaAtRawPointer) {
  // The section sits at VA 0x400 but raw 0x200, which alignment 0x200 does not allow.
  PeBuilder pe = PeBuilder::Pe32().SectionAlignment(0x200).SizeOfHeaders(0x200);
  pe.AddSection({.Name = "a", .VirtualSize = 0x200, .VirtualAddress = 0x400,
                 .SizeOfRawData = 0x200, .PointerToRawData = 0x200,
                 .Data = std::vector<std::uint8_t>(0x200)});
  EXPECT_EQ(Validate(pe).Message,
            kPrefix + " Section 1 VA not equal to Pointer Raw Data or Size of Raw Data is less "
                      "than section Virtual Size since section alignment is less than 4096");
}

TEST(Validation, Pe32PlusImageBaseAboveFourGigabytes) {
  // PE32+ bases are 64-bit: 0x7FF600000000 is a multiple of 0x10000, and adding 0x1000 breaks only
  // that rule.
  const auto image = [](std::uint64_t base) {
    return PeBuilder::Pe32Plus().ImageBase(base).AddLaidOutSection(".text", 0x1000, 0x200);
  };
  EXPECT_TRUE(Validate(image(0x7FF600000000ULL)).Passed);
  EXPECT_EQ(Validate(image(0x7FF600001000ULL)).Message, kPrefix + "Image Base is not 64K aligned");
}

TEST(Validation, RawSizeTrimmedByTheReaderPasses) {
  // The last section's rounded raw size would run past the end; the reader trims it to the file.
  PeBuilder pe = PeBuilder::Pe32().SizeOfImage(0x2000);
  // The raw size 0x180 rounds to 0x200, and 0x400 + 0x200 passes the 0x500 file; the trim to 0x100
  // keeps it inside, so the past-end rule holds.
  pe.AddSection({.Name = "a", .VirtualSize = 0x1000, .VirtualAddress = 0x1000,
                 .SizeOfRawData = 0x180, .PointerToRawData = 0x400});
  EXPECT_TRUE(Validate(pe.FileSize(0x500)).Passed);
}

TEST(Validation, ContinueQuestion) {
  const UserMessage question = ContinueLoadingQuestion();
  EXPECT_EQ(question.Text, "File is not valid PE. Do you want to continue loading?");
  EXPECT_EQ(question.Caption, "Invalid PE file");
  EXPECT_EQ(question.Icon, MessageIcon::Warning);
  EXPECT_EQ(question.Buttons, MessageButtons::YesNo);
}

}  // namespace
}  // namespace zentara
