/*
 * Tests how PlanSave turns the text of every header and section box into field writes, and how
 * ApplySave puts them into a file. It also tests PendingChanges, which keeps only the writes whose
 * bytes differ. Boxes stands for the form after a fresh load in either mode, with chosen boxes
 * edited, and Save runs load, edit, plan and apply on one in-memory source. The cases check that
 * unchanged boxes leave every byte alone and that values are cut to their field's width at its
 * offset. They also check that fields beyond a header, directory count or file end are skipped,
 * that one bad text stops the whole save, and how failures are reported.
 */
#include "fields/save_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "fields/field_text.h"
#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;

// The texts of a freshly loaded file in either display mode, with some boxes edited.
class Boxes {
 public:
  // Holds the image by reference, so the image must outlive this object and every FieldTexts it
  // hands out.
  Boxes(const LoadedImage& image, bool hexMode) : image_(image), hexMode_(hexMode) {}

  // Keyed by control name, so a later edit of the same control replaces the earlier text;
  // returning itself lets edits chain.
  Boxes& Edit(const std::string& control, std::string text) {
    edits_[control] = std::move(text);
    return *this;
  }
  // Keyed by section index and an index into SectionFieldTable.
  Boxes& EditSection(std::size_t section, std::size_t box, std::string text) {
    sectionEdits_[{section, box}] = std::move(text);
    return *this;
  }

  // The lambdas capture this and read the edits when called, so edits made afterwards are seen,
  // and the result is valid only while this object lives.
  FieldTexts Texts() const {
    return {[this](std::size_t row) {
              const FieldDefinition& fieldDefinition = HeaderFieldTable()[row];
              const auto edit = edits_.find(fieldDefinition.ControlName);
              return edit != edits_.end()
                         ? edit->second
                         : Show(LoadedFieldValue(image_, fieldDefinition), fieldDefinition.Class);
            },
            [this](std::size_t section, std::size_t box) {
              const auto edit = sectionEdits_.find({section, box});
              if (edit != sectionEdits_.end()) return edit->second;
              return Show(image_.Sections[section].Value(SectionFieldTable()[box].Field),
                          kSectionFieldClass);
            }};
  }

 private:
  // Shows a value as the form would after loading: hexadecimal padded to the class minimum, or the
  // loader's decimal text.
  std::string Show(std::uint64_t value, FieldClass fieldClass) const {
    return hexMode_ ? HexDigits(value, MinimumHexDigits(fieldClass)) : LoadDecimalText(value);
  }

  const LoadedImage& image_;
  bool hexMode_;
  std::map<std::string, std::string> edits_;
  std::map<std::pair<std::size_t, std::size_t>, std::string> sectionEdits_;
};

// Before is the caller's file; After is read back from the source after ApplySave, together with
// the message shown.
struct Saved {
  std::vector<std::uint8_t> Before;
  std::vector<std::uint8_t> After;
  UserMessage Message;
};

// Loads the file, lets `edit` change boxes, then saves into a copy of the file.
Saved Save(
    const std::vector<std::uint8_t>& file, bool hexMode,
    const std::function<void(Boxes&)>& edit = [](Boxes&) {}) {
  // Load, plan and save all use this one source.
  MemoryByteSource source(file);
  const ReadResult loaded = ReadImage(source);
  Boxes boxes(loaded.Image, hexMode);
  edit(boxes);
  const auto plan =
      PlanSave(loaded.Image, loaded.Outcome == LoadOutcome::Loaded, hexMode, boxes.Texts());
  const UserMessage message = ApplySave(source, plan);
  return {file, source.Bytes(), message};
}

// The offsets at which two files differ.
std::vector<std::uint64_t> Differences(const std::vector<std::uint8_t>& a,
                                       const std::vector<std::uint8_t>& b) {
  std::vector<std::uint64_t> offsets;
  // Offsets past the shorter file's end count as differences, so a save that changes the file's
  // size shows up.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
  }
  return offsets;
}

// Builds a PE32 or PE32+ image with two sections, three directory entries, a value at
// optional-header offset 72 with its top bit or all bits set, and two DOS words no box shows. Many
// nonzero fields make any rewrite visible.
PeBuilder RealShaped(bool pe32Plus) {
  PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.ImageBase(pe32Plus ? 0xFFFFFFFF00000000ULL : 0x10000000)  // 64-bit values in full
      .SetOptional(72, pe32Plus ? 8 : 4, pe32Plus ? 0x8000000000000000ULL : 0xFFFFFFFF)
      .EntryPoint(0x1234)
      .AddLaidOutSection(".text", 0x1800, 0x1800)
      .AddLaidOutSection(".data", 0x300, 0x200, 0xC0000040)
      .Directory(0, 0x3000, 0x40)
      .Directory(1, 0x3040, 0x28)
      .Directory(2, 0x3100, 0x10);
  pe.SetDos(6, 2, 0x1234).SetDos(18, 2, 0xBEEF);  // e_crlc and e_csum have no box
  return pe;
}

// Every mix of PE32 or PE32+ with decimal or hexadecimal must write back exactly the bytes loaded
// and report success with the information icon.
TEST(Save, UnchangedBoxesLeaveEveryByteAsItWas) {
  for (bool pe32Plus : {false, true}) {
    for (bool hexMode : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "pe32+=" << pe32Plus << " hex=" << hexMode);
      const Saved saved = Save(RealShaped(pe32Plus).Build(), hexMode);
      EXPECT_EQ(saved.After, saved.Before);
      EXPECT_EQ(saved.Message.Text, "Save complete!");
      EXPECT_EQ(saved.Message.Caption, "Saved All");
      EXPECT_EQ(saved.Message.Icon, MessageIcon::Information);
    }
  }
}

// Bytes holds the field's expected little-endian bytes after the edit.
struct EditCase {
  const char* Name;
  bool Pe32Plus;
  bool HexMode;
  const char* Control;
  const char* Text;
  std::uint64_t OffsetFromPeHeader;  // where the bytes land, or from the file start for MZ
  bool FromFileStart;
  std::vector<std::uint8_t> Bytes;
};

class SavedEdit : public ::testing::TestWithParam<EditCase> {};

// Only the edited field's bytes that actually change may differ; the expected set is built here
// because an edit can leave some bytes as they were.
TEST_P(SavedEdit, WritesTheLowBytesAtTheFieldsPlace) {
  const EditCase& c = GetParam();
  const PeBuilder pe = RealShaped(c.Pe32Plus);
  const Saved saved = Save(pe.Build(), c.HexMode, [&](Boxes& b) { b.Edit(c.Control, c.Text); });
  // FromFileStart marks DOS header fields, whose offset counts from byte 0 rather than from the PE
  // signature.
  const std::uint64_t at =
      c.FromFileStart ? c.OffsetFromPeHeader : pe.PeOffset() + c.OffsetFromPeHeader;
  std::vector<std::uint64_t> expectedChanges;
  for (std::size_t i = 0; i < c.Bytes.size(); ++i) {
    EXPECT_EQ(saved.After[at + i], c.Bytes[i]) << "byte " << i;
    if (saved.Before[at + i] != c.Bytes[i]) expectedChanges.push_back(at + i);
  }
  EXPECT_EQ(Differences(saved.Before, saved.After), expectedChanges);
}

// The 24 skips the PE signature and file header to reach the optional header. Wider numbers keep
// their low bytes: 70000 is 0x11170, so a 16-bit field keeps 70 11, 300 keeps 0x2C, and 4294967296
// is all zero in 32 bits. 5368709121 is 0x140000001, written as eight bytes at 24 in PE32+. -1
// fills StackCommit to its width: eight bytes at 80 in PE32+ and four at 76 in PE32.
INSTANTIATE_TEST_SUITE_P(
    Save, SavedEdit,
    ::testing::Values(
        EditCase{"SixteenBitBoxKeepsLow16Bits",
                 false,
                 false,
                 "EdLastPage",
                 "70000",
                 2,
                 true,
                 {0x70, 0x11}},
        EditCase{"SameInHexadecimal", false, true, "EdLastPage", "11170", 2, true, {0x70, 0x11}},
        EditCase{
            "LinkerVersionIsOneByte", false, false, "EdMajorLinker", "300", 24 + 2, false, {0x2C}},
        EditCase{"Pe32ImageBaseKeepsLow32Bits",
                 false,
                 false,
                 "EdImageBase",
                 "4294967296",
                 24 + 28,
                 false,
                 {0, 0, 0, 0}},
        EditCase{"Pe32PlusImageBaseIsEightBytesAt24",
                 true,
                 false,
                 "EdImageBase",
                 "5368709121",
                 24 + 24,
                 false,
                 {0x01, 0, 0, 0x40, 0x01, 0, 0, 0}},
        EditCase{"Pe32PlusImageBaseInHexadecimal",
                 true,
                 true,
                 "EdImageBase",
                 "140000001",
                 24 + 24,
                 false,
                 {0x01, 0, 0, 0x40, 0x01, 0, 0, 0}},
        EditCase{"LowerCaseHexadecimal", false, true, "EdChar", "2fff", 22, false, {0xFF, 0x2F}},
        EditCase{"Pe32PlusStackCommitAt80",
                 true,
                 false,
                 "EdStackCom",
                 "-1",
                 24 + 80,
                 false,
                 {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        EditCase{"Pe32StackCommitAt76",
                 false,
                 false,
                 "EdStackCom",
                 "-1",
                 24 + 76,
                 false,
                 {0xFF, 0xFF, 0xFF, 0xFF}},
        EditCase{"ExportAddressIntoEntryZero",
                 false,
                 true,
                 "EditExpVA",
                 "abcd",
                 24 + 96,
                 false,
                 {0xCD, 0xAB, 0, 0}},
        EditCase{"ImportSizeIntoEntryOnePe32Plus",
                 true,
                 false,
                 "EditImpSize",
                 "7",
                 24 + 112 + 12,
                 false,
                 {7, 0, 0, 0}},
        EditCase{
            "EditedSectionCountIsWrittenAsIs", false, false, "EdSections", "5", 6, false, {5, 0}},
        EditCase{"SizeOfOptionalHeaderIsWritten",
                 false,
                 false,
                 "EdSizeOptHd",
                 "224",
                 20,
                 false,
                 {0xE0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// BaseOfData does not exist in PE32+, and the other two boxes belong to the dump page and the
// counts, so none of these edits is written.
TEST(Save, NothingForBaseOfDataInPe32PlusNorForTheDumpPageOrCounts) {
  const Saved saved = Save(RealShaped(true).Build(), false, [](Boxes& b) {
    b.Edit("EdBaseData", "77").Edit("EditNumFunc", "99").Edit("EditDDTRES_RVA", "1");
  });
  EXPECT_EQ(saved.After, saved.Before);
}

// Three hexadecimal edits of the second section header. Box 0 lands at offset 8 as 78 56 34 12,
// and box 6 puts FF FF at offsets 32 and 33. Box 8 turns the byte at 39 from C0 into E0. That
// gives seven differing bytes in all, because every other byte matches what was there.
TEST(Save, SectionBoxesGoToTheirHeaders) {
  const PeBuilder pe = RealShaped(false);
  const Saved saved = Save(pe.Build(), true, [](Boxes& b) {
    b.EditSection(1, 0, "12345678").EditSection(1, 6, "FFFF").EditSection(1, 8, "E0000040");
  });
  const std::uint64_t header = pe.SectionHeaderPosition(1);
  EXPECT_EQ(saved.After[header + 8], 0x78);
  EXPECT_EQ(saved.After[header + 11], 0x12);
  EXPECT_EQ(saved.After[header + 32], 0xFF);
  EXPECT_EQ(saved.After[header + 33], 0xFF);
  EXPECT_EQ(saved.After[header + 39], 0xE0);
  EXPECT_EQ(Differences(saved.Before, saved.After).size(), 7u);
}

// PlanSave must throw for each of these texts, so nothing is planned and the source read here
// keeps its loaded bytes.
TEST(Save, AnInvalidTextAnywhereWritesNothing) {
  const std::vector<std::uint8_t> file = RealShaped(false).Build();
  MemoryByteSource source(file);
  const ReadResult loaded = ReadImage(source);
  // Values the character check lets through but the parse cannot take, at the start and the end.
  for (auto [control, section, text, hexMode] :
       {std::tuple{"EditImpVA", -1, "12G", false}, std::tuple{"", 1, "99999999999999999999", false},
        std::tuple{"EdMachine", -1, "1FFFFFFFF", true}, std::tuple{"", 0, "", true}}) {
    Boxes boxes(loaded.Image, hexMode);
    // A negative section marks a header box; otherwise the text goes into box 6 of that section.
    if (section < 0)
      boxes.Edit(control, text);
    else
      boxes.EditSection(static_cast<std::size_t>(section), 6, text);
    EXPECT_THROW(PlanSave(loaded.Image, true, hexMode, boxes.Texts()), ApplicationError) << text;
  }
  EXPECT_EQ(source.Bytes(), file);
}

// The file is filled with 0xAA, and e_lfanew points to offset 150, where no PE signature is.
// EdLastPage writes 01 00 at offsets 2 and 3, while the other two edits leave the file alone.
TEST(Save, MzOnlyFilesWriteOnlyTheMzGroup) {
  std::vector<std::uint8_t> file(200, 0xAA);
  file[0] = 'M';
  file[1] = 'Z';
  file[60] = 150;  // e_lfanew inside the file, but no "PE" there
  const Saved saved = Save(file, false, [](Boxes& b) {
    b.Edit("EdLastPage", "1").Edit("EdMachine", "0").Edit("EdRva", "0");
  });
  EXPECT_EQ(Differences(saved.Before, saved.After), (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(saved.Message.Text, "Save complete!");
  // A file that ends inside the MZ header keeps its size.
  const Saved tiny = Save({'M', 'Z', 1, 2, 3}, false);
  EXPECT_EQ(tiny.After, tiny.Before);
}

TEST(Save, FieldsOutsideTheirHeaderAsLoadedAreSkipped) {
  // The section table starts 96 bytes into the optional header, over the data directories.
  PeBuilder pe = PeBuilder::Pe32().SizeOfOptionalHeader(96).NumberOfRvaAndSizes(16);
  // One section header placed right after the 96-byte optional header sits where data directories
  // would otherwise be.
  pe.AddSection({.Name = ".text",
                 .VirtualSize = 0x100,
                 .VirtualAddress = 0x1000,
                 .SizeOfRawData = 0x200,
                 .PointerToRawData = 0x400});
  const std::vector<std::uint8_t> file = pe.Build();
  // The export address would land at optional offset 96 and the import size at 108, both inside
  // the section table, so both must be skipped.
  const Saved saved = Save(file, false, [](Boxes& b) {
    b.Edit("EditExpVA", "1").Edit("EditImpSize", "2").Edit("EdLoaderFlags", "3").Edit("EdRva", "4");
  });
  // Only LoaderFlags and NumberOfRvaAndSizes, the last fields inside 96 bytes, changed; the
  // section table is intact.
  EXPECT_EQ(Differences(saved.Before, saved.After),
            (std::vector<std::uint64_t>{pe.OptionalHeaderPosition() + 88,
                                        pe.OptionalHeaderPosition() + 92}));
}

// With NumberOfRvaAndSizes at 1, only entry zero is written, with its size at optional offset 100.
// The import entry is skipped even though it lies within the header.
TEST(Save, DirectoryEntriesPastNumberOfRvaAndSizesAreSkipped) {
  PeBuilder pe = RealShaped(false).NumberOfRvaAndSizes(1);
  const Saved saved = Save(pe.Build(), false, [](Boxes& b) {
    b.Edit("EditExpSize", "1").Edit("EditImpVA", "2").Edit("EditImpSize", "3");
  });
  EXPECT_EQ(Differences(saved.Before, saved.After),
            (std::vector<std::uint64_t>{pe.OptionalHeaderPosition() + 100}));
}

// The file ends 20 bytes into the second section header, and Save may not extend it to hold the
// edited box.
TEST(Save, NeverGrowsAFileCutInsideTheSectionTable) {
  PeBuilder pe = RealShaped(true);
  pe.FileSize(pe.SectionHeaderPosition(1) + 20);  // the second header ends early
  const std::vector<std::uint8_t> file = pe.Build();
  const Saved saved = Save(file, true, [](Boxes& b) { b.EditSection(1, 4, "00000001"); });
  EXPECT_EQ(saved.After.size(), file.size());
  EXPECT_EQ(saved.After, saved.Before);  // the box's bytes would lie past the end
}

// Wraps an in-memory file for the failure tests. With failWrite set, any write at offset 0x80 or
// later fails and Flush succeeds; without it, writes succeed and Flush fails.
class FailingFile final : public ByteSource {
 public:
  explicit FailingFile(std::vector<std::uint8_t> bytes, bool failWrite)
      : inner_(std::move(bytes)), failWrite_(failWrite) {}
  std::uint64_t Size() const override { return inner_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    return inner_.ReadAt(offset, out);
  }
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    return !(failWrite_ && offset >= 0x80) && inner_.WriteAt(offset, data);
  }
  bool Flush() override { return failWrite_; }

 private:
  MemoryByteSource inner_;
  bool failWrite_;
};

// The plan writes every field even when unchanged, so the DOS header writes below 0x80 succeed.
// The failure is reported for Machine at 0x84 with the error icon and the program's caption.
TEST(Save, FailuresAreReportedNeverCompleted) {
  const std::vector<std::uint8_t> file = RealShaped(false).Build();
  const ReadResult loaded = ReadImage(MemoryByteSource(file));
  const Boxes boxes(loaded.Image, false);
  const auto plan = PlanSave(loaded.Image, true, false, boxes.Texts());

  FailingFile failingWrite(file, true);
  const UserMessage writeFailure = ApplySave(failingWrite, plan);
  EXPECT_EQ(writeFailure.Text, "Save failed: could not write Machine at file offset 0x84.");
  EXPECT_EQ(writeFailure.Icon, MessageIcon::Error);
  EXPECT_EQ(writeFailure.Caption, "Zentara");

  // Every write succeeds here, but a failing flush still turns the save into a failure.
  FailingFile failingFlush(file, false);
  EXPECT_EQ(ApplySave(failingFlush, plan).Text,
            "Save failed: the file could not be flushed to disk.");
}

// The save asks for Yes or No under a warning; only part of its text is pinned.
TEST(Save, Confirmation) {
  const UserMessage question = SaveConfirmation();
  EXPECT_EQ(question.Caption, "Save All");
  EXPECT_EQ(question.Icon, MessageIcon::Warning);
  EXPECT_EQ(question.Buttons, MessageButtons::YesNo);
  EXPECT_THAT(question.Text, ::testing::HasSubstr("fields.\nYou should"));
}

// The changes list exactly the fields whose bytes differ, with the bytes they replace, and
// writing them alone leaves the file as writing every field does.
TEST(PendingChanges, AreTheEditedFieldsAndWriteWhatTheWholePlanWrites) {
  // In each mode, an unedited form gives no changes. Then Machine becomes 0x8664 (34404),
  // ImageBase is retyped as loaded, and the .data characteristics gain 0x20. Only the first and
  // last edits yield changes, in plan order, each carrying the bytes it replaces.
  for (const bool hexMode : {false, true}) {
    SCOPED_TRACE(hexMode);
    const std::vector<std::uint8_t> file = RealShaped(false).Build();
    MemoryByteSource source(file);
    const ReadResult loaded = ReadImage(source);
    Boxes boxes(loaded.Image, hexMode);
    EXPECT_TRUE(
        PendingChanges(source, PlanSave(loaded.Image, true, hexMode, boxes.Texts())).empty());

    boxes.Edit("EdMachine", hexMode ? "8664" : "34404")
        .Edit("EdImageBase", hexMode ? "10000000" : "268435456")  // as loaded: no change
        .EditSection(1, 8, hexMode ? "C0000060" : "3221225568");
    const std::vector<FieldWrite> plan = PlanSave(loaded.Image, true, hexMode, boxes.Texts());
    const std::vector<PendingChange> changes = PendingChanges(source, plan);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Write.FieldName, "Machine");
    EXPECT_EQ(changes[0].Write.Page, "File Header");
    EXPECT_EQ(changes[0].InFile, (std::vector<std::uint8_t>{0x4C, 0x01}));
    EXPECT_EQ(changes[0].Write.Bytes, (std::vector<std::uint8_t>{0x64, 0x86}));
    EXPECT_EQ(changes[1].Write.FieldName, "Characteristics of section 2");
    EXPECT_EQ(changes[1].Write.Page, "Section Header: .data");
    EXPECT_EQ(changes[1].InFile, (std::vector<std::uint8_t>{0x40, 0x00, 0x00, 0xC0}));
    EXPECT_EQ(changes[1].Write.Bytes, (std::vector<std::uint8_t>{0x60, 0x00, 0x00, 0xC0}));

    // Applying only the changes must leave the same bytes as applying the whole plan.
    MemoryByteSource whole(file);
    MemoryByteSource changed(file);
    EXPECT_EQ(ApplySave(whole, plan), SaveComplete());
    EXPECT_EQ(ApplySave(changed, WritesOf(changes)), SaveComplete());
    EXPECT_EQ(changed.Bytes(), whole.Bytes());
  }
}

// A write over bytes that an earlier write changed is compared with what that write left, not
// with the file: skipping it would leave the earlier bytes standing.
TEST(PendingChanges, AWriteOverAnEarlierOneIsComparedWithWhatThatLeft) {
  const MemoryByteSource file(std::vector<std::uint8_t>{0, 0, 0});
  // A writes 1 1 at offsets 0 and 1, B writes 0 at offset 1, and C writes 0 at offset 2. C matches
  // the file and is dropped. B is kept with InFile 1, the byte A left, so the result is 1 0 0.
  const std::vector<FieldWrite> plan = {{"A", "", 0, {1, 1}}, {"B", "", 1, {0}}, {"C", "", 2, {0}}};
  const std::vector<PendingChange> changes = PendingChanges(file, plan);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].Write.FieldName, "B");
  EXPECT_EQ(changes[1].InFile, std::vector<std::uint8_t>{1});
  MemoryByteSource written(file.Bytes());
  ApplySave(written, WritesOf(changes));
  EXPECT_EQ(written.Bytes(), (std::vector<std::uint8_t>{1, 0, 0}));
}

}  // namespace
}  // namespace zentara
