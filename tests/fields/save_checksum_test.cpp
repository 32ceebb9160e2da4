/*
 * Checks SaveChecksum, which predicts the header checksum a file will have once pending changes
 * are saved. Each case builds a PE image, loads it, and plans a hexadecimal save with some boxes
 * edited. It then compares the prediction with LoaderChecksum over the bytes actually written.
 * After Written takes in the changes, a prediction with no further changes must equal that same
 * value. A file with only an MZ header yields no SaveChecksum.
 */
#include "fields/save_checksum.h"

#include <gtest/gtest.h>

#include <map>

#include "fields/field_table.h"
#include "fields/field_text.h"
#include "image/reader.h"
#include "support/loader_checksum.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::LoaderChecksum;
using testing::PeBuilder;

// The boxes of a fresh load in hexadecimal, with some edited.
FieldTexts Texts(const LoadedImage& image, const std::map<std::string, std::string>& edits) {
  // Boxes not named in edits show their loaded value as a fresh load would, so only edited
  // controls can yield changes.
  return {[&image, edits](std::size_t row) {
            const FieldDefinition& definition = HeaderFieldTable()[row];
            const auto edit = edits.find(definition.ControlName);
            return edit != edits.end()
                       ? edit->second
                       : FreshLoadText(LoadedFieldValue(image, definition), definition.Class);
          },
          [&image](std::size_t section, std::size_t box) {
            // Section boxes are never edited here; each shows its loaded value.
            return FreshLoadText(image.Sections[section].Value(SectionFieldTable()[box].Field),
                                 kSectionFieldClass);
          }};
}

struct ChecksumCase {
  const char* Name;
  bool Pe32Plus;
  std::map<std::string, std::string> Edits;
};

class SaveChecksumCases : public ::testing::TestWithParam<ChecksumCase> {};

// After any edits the sum is the one of the file as Save leaves it; once they are written, the
// file's own.
TEST_P(SaveChecksumCases, IsTheChecksumOfTheSavedFile) {
  const PeBuilder pe = (GetParam().Pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32())
                           .AddLaidOutSection(".text", 0x1801, 0x1800)
                           .FileSize(0x2001);  // an odd size: the last word has one byte
  MemoryByteSource file(pe.Build());
  const LoadedImage image = ReadImage(file).Image;
  // The checksum field lies 64 bytes into the optional header in both PE32 and PE32+; this
  // position is passed to LoaderChecksum.
  const std::size_t field = pe.OptionalHeaderPosition() + 64;
  std::optional<SaveChecksum> checksum = SaveChecksum::Of(image, file);
  ASSERT_TRUE(checksum);
  // With no changes, the prediction must match the checksum of the file as built.
  EXPECT_EQ(checksum->After({}), LoaderChecksum(file.Bytes(), field));

  const auto changes =
      PendingChanges(file, PlanSave(image, true, true, Texts(image, GetParam().Edits)));
  // The unedited case must plan no change and each edited case at least one, including an edit of
  // the checksum field itself.
  ASSERT_EQ(changes.empty(), GetParam().Edits.empty());
  // The prediction is taken before ApplySave touches the file, so it can come only from the
  // changes.
  const std::uint32_t after = checksum->After(changes);
  ApplySave(file, WritesOf(changes));
  EXPECT_EQ(after, LoaderChecksum(file.Bytes(), field));
  // After Written, the changes are part of the baseline, so predicting with no further changes
  // returns the checksum of the file as now written.
  checksum->Written(changes);
  EXPECT_EQ(checksum->After({}), after);
}

// Case names become test names. The carry case sets two 64-bit fields and Machine to all ones, so
// the 16-bit additions carry many times. The linker case edits single bytes at an even and an odd
// offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveChecksumCases,
    ::testing::Values(ChecksumCase{"unedited", false, {}},
                      ChecksumCase{"an_even_byte_and_an_odd_one",
                                   false,
                                   {{"EdMajorLinker", "FF"}, {"EdMinorLinker", "EE"}}},
                      ChecksumCase{"many_carries",
                                   true,
                                   {{"EdImageBase", "FFFFFFFFFFFFFFFF"},
                                    {"EdStackRes", "FFFFFFFFFFFFFFFF"},
                                    {"EdMachine", "FFFF"}}},
                      // The field itself never counts: the sum does not move.
                      ChecksumCase{"the_checksum_itself", true, {{"EdCheckSum", "12345678"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A 128-byte file holding only the MZ signature has no optional header, so Of returns no value.
TEST(SaveChecksum, NeedsAnOptionalHeader) {
  std::vector<std::uint8_t> mz(128, 0);
  mz[0] = 'M';
  mz[1] = 'Z';
  MemoryByteSource file(mz);
  EXPECT_FALSE(SaveChecksum::Of(ReadImage(file).Image, file));
}

}  // namespace
}  // namespace zentara
