// Files crafted to break PE tools. Each must load to a defined outcome, give every page's values,
// and survive an unedited save byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/dump.h"
#include "fields/field_text.h"
#include "fields/save_plan.h"
#include "image/reader.h"
#include "support/json_syntax.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;

// One test parameter: a name for output, a function that builds the file, and the LoadOutcome
// ReadImage must give.
struct HostileCase {
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  LoadOutcome Outcome;

  // Makes gtest print only the case name rather than the struct's bytes.
  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.Name; }
};

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

// Counts matches that do not overlap: the search resumes after each match, so "aaaa" holds "aa"
// twice.
std::size_t Occurrences(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

// Both dumps run to their end with every section the reader took, and the JSON stays one valid
// line whatever bytes the file's names hold.
void ExpectWholeDumps(const ReadResult& result, const ByteSource& file) {
  const std::size_t sections = result.Image.Sections.size();
  const std::string text = DumpText("f", result, file);
  if (result.Outcome == LoadOutcome::Loaded) {
    // Only a Loaded image is held to one "\n Section " heading per section in the text dump.
    EXPECT_EQ(Occurrences(text, "\n Section "), sections);
    // The header pages end with the validation line; only the image's reports follow it.
    const std::string validation =
        result.Validation->Passed ? "\nValidation: passed\n"
                                  : "\nValidation: failed: " + result.Validation->Message + "\n";
    const std::size_t at = text.find(validation);
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
    const std::string_view reports = std::string_view(text).substr(at + validation.size());
    // After the validation line there must be nothing, or report blocks that start on a new line
    // with '[' and end with a line feed. The assert above prints at most the text's last 200
    // characters.
    EXPECT_TRUE(reports.empty() || (reports.starts_with("\n[") && reports.ends_with("\n")))
        << reports.substr(0, 200);
  }
  const std::string json = DumpJson("f", result, file);
  // The JSON dump must be a single line: its only line feed is the final character.
  EXPECT_EQ(json.find('\n'), json.size() - 1);
  const std::optional<std::size_t> error = testing::FirstJsonError(json);
  // *error is only read inside the message, which gtest evaluates only when the check fails, that
  // is, when error holds a value.
  EXPECT_FALSE(error) << "invalid JSON at " << *error << ": " << json.substr(*error, 40);
  // One entry_point key per kept section, whatever the outcome, including outcomes whose text
  // headings go unchecked.
  EXPECT_EQ(Occurrences(json, "\"entry_point\":"), sections);
}

TEST_P(HostileFiles, LoadShowAndSaveUnchanged) {
  const std::vector<std::uint8_t> original = GetParam().File();
  MemoryByteSource file(original);
  const ReadResult result = ReadImage(file);
  EXPECT_EQ(result.Outcome, GetParam().Outcome);
  ExpectWholeDumps(result, file);

  // Outcomes that do not keep the file open end the test after the dumps.
  if (!KeepsFileOpen(result.Outcome)) return;
  const LoadedImage& image = result.Image;
  // Gives each header row and section box the text of its loaded value, so the plan sees every
  // field unedited.
  const FieldTexts unedited{
      [&](std::size_t row) {
        return LoadDecimalText(LoadedFieldValue(image, HeaderFieldTable()[row]));
      },
      [&](std::size_t section, std::size_t box) {
        return LoadDecimalText(image.Sections[section].Value(SectionFieldTable()[box].Field));
      }};
  // The second argument is true only for a fully Loaded image. A save of unchanged text must
  // succeed and leave the file's bytes identical to the built ones.
  const UserMessage message =
      ApplySave(file, PlanSave(image, result.Outcome == LoadOutcome::Loaded, false, unedited));
  EXPECT_EQ(message.Text, "Save complete!");
  EXPECT_EQ(file.Bytes(), original);
}

// The smallest PE: 97 bytes, the PE header at offset 4 inside the MZ header, e_lfanew doubling as
// SectionAlignment, the one section header running past the end of the file.
std::vector<std::uint8_t> TinyPe() {
  return PeBuilder::Pe32()
      .PeHeaderOffset(4)
      .SectionAlignment(4)
      .FileAlignment(4)
      .NumberOfSections(1)
      .FileSize(97)
      .Build();
}

// A PE32 with one laid-out .text section, the base most cases alter.
PeBuilder Small() { return PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200); }

// Each directory's entry reaches into the other, the export names are the import descriptors and
// the import lookup table is the export address table.
std::vector<std::uint8_t> ExportAndImportIntoEachOther() {
  testing::ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  exportContent.Names = {{"Alpha", 0}, {"Beta", 1}};
  testing::ExportLayout exports;
  testing::ImportLayout imports;
  PeBuilder pe = Small()
                     .Exports(0x1000, exportContent, &exports)
                     .Imports(0x1080, {{"A.dll", {{std::nullopt, 1, "One"}}}}, &imports);
  // Offset 32 in an export directory is AddressOfNames, so the name pointers now read the import
  // descriptors.
  pe.SetU32AtRva(exports.Rva + 32, imports.Rva);
  // A descriptor's first field is the import lookup table RVA; it now points at the export address
  // table.
  pe.SetU32AtRva(imports.Modules[0].Descriptor, exports.AddressOfFunctions);
  // Both directories get size 0xC0, so each entry's range reaches into the other.
  return pe.Directory(0, exports.Rva, 0xC0).Directory(1, imports.Rva, 0xC0).Build();
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileFiles,
    ::testing::Values(
        HostileCase{"TinyPeInsideMzHeader", TinyPe, LoadOutcome::Loaded},
        HostileCase{"LfanewAtLastFourBytes",
                    [] {
                      std::vector<std::uint8_t> f = Small().Build();
                      const std::uint32_t at = static_cast<std::uint32_t>(f.size() - 4);
                      for (int i = 0; i < 4; ++i)
                        f[60 + i] = static_cast<std::uint8_t>(at >> (8 * i));
                      f[at] = 'P', f[at + 1] = 'E', f[at + 2] = 0, f[at + 3] = 0;
                      return f;
                    },
                    LoadOutcome::NoSections},
        HostileCase{"LfanewAtLastByte",
                    [] {
                      std::vector<std::uint8_t> f = Small().Build();
                      // With e_lfanew at the last byte, the four-byte signature cannot fit, giving
                      // NoPeSignature.
                      const std::uint32_t at = static_cast<std::uint32_t>(f.size() - 1);
                      for (int i = 0; i < 4; ++i)
                        f[60 + i] = static_cast<std::uint8_t>(at >> (8 * i));
                      return f;
                    },
                    LoadOutcome::NoPeSignature},
        HostileCase{"FileHeaderCutByEndOfFile",
                    [] {
                      PeBuilder pe = Small();
                      // The file ends 10 bytes past the PE header's offset, cutting the file
                      // header short.
                      return pe.FileSize(pe.PeOffset() + 10).Build();
                    },
                    LoadOutcome::UnknownMagic},  // the magic reads as 0 past the end
        HostileCase{"OptionalHeaderCut",
                    [] {
                      PeBuilder pe = Small();
                      // Three bytes of the optional header remain, enough for its two-byte magic,
                      // and the load still ends Loaded.
                      return pe.FileSize(pe.OptionalHeaderPosition() + 3).Build();
                    },
                    LoadOutcome::Loaded},
        HostileCase{"NinetySixSectionsPastTheEnd",
                    [] {
                      PeBuilder pe = Small().NumberOfSections(96);
                      // The header claims 96 sections, but the file ends 7 bytes into the second
                      // section header.
                      return pe.FileSize(pe.SectionHeaderPosition(1) + 7).Build();
                    },
                    LoadOutcome::Loaded},
        HostileCase{"SectionTableOverOptionalHeader",
                    [] {
                      // SizeOfOptionalHeader 8 places the section table inside the optional
                      // header, so the section's bytes are read as both.
                      PeBuilder pe = PeBuilder::Pe32().SizeOfOptionalHeader(8);
                      pe.AddSection({.Name = "\x0b\x01\x0e",
                                     .VirtualSize = 0x1000,
                                     .VirtualAddress = 0x1000});
                      return pe.Build();
                    },
                    LoadOutcome::Loaded},
        HostileCase{"SectionTableFarPastTheOptionalHeader",
                    [] {
                      // SizeOfOptionalHeader 0xFFEC: the table lies 64 KiB on, in zeros.
                      PeBuilder pe = Small().PeHeaderOffset(0x80).SizeOfOptionalHeader(0xFFEC);
                      return pe.FileSize(0x20000).Build();
                    },
                    LoadOutcome::Loaded},
        HostileCase{
            "AllOnesEverywhere",
            [] {
              // Alignments, all 16 directories, the directory count, entry point, image size and
              // every section field become 0xFFFFFFFF, so any sum or rounding of them exceeds 32
              // bits.
              PeBuilder pe = Small().SectionAlignment(0xFFFFFFFF).FileAlignment(0xFFFFFFFF);
              for (int i = 0; i < 16; ++i) pe.Directory(i, 0xFFFFFFFF, 0xFFFFFFFF);
              pe.NumberOfRvaAndSizes(0xFFFFFFFF).EntryPoint(0xFFFFFFFF).SizeOfImage(0xFFFFFFFF);
              pe.AddSection({.Name = "ones",
                             .VirtualSize = 0xFFFFFFFF,
                             .VirtualAddress = 0xFFFFFFFF,
                             .SizeOfRawData = 0xFFFFFFFF,
                             .PointerToRawData = 0xFFFFFFFF});
              return pe.Build();
            },
            LoadOutcome::Loaded},
        HostileCase{"ExportAndImportPointIntoEachOther", ExportAndImportIntoEachOther,
                    LoadOutcome::Loaded},
        HostileCase{"ExportDirectoryLargerThanTheFile",
                    [] { return Small().Directory(0, 0x1000, 0xFFFFFFFF).Build(); },
                    LoadOutcome::Loaded}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zentara
