/*
 * Exercises ReadLoadConfig and DescribeLoadConfig on images built with PeBuilder. Each test places
 * a load configuration structure in .rdata through TwoSections and opens the built bytes with
 * Opened. It then checks the parsed LoadConfig (its Fields, Tables and Stopped) and the
 * ReportSection made from the same image. Both PE32 and PE32+ layouts are covered: how far fields
 * are read given the structure's own Size, which guard tables are walked and how their entries
 * resolve, and what is kept when the structure or a table is cut short. SectionOf and Keys are
 * lookups over those results that several tests share.
 */
#include "directories/load_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::FieldOf;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::kText;
using testing::LoadConfigContent;
using testing::Opened;
using testing::PeBuilder;
using testing::TwoSections;

// Table addresses in the structure are virtual addresses, so tests build them as one of these plus
// an RVA, e.g. kBase32 + 0x3200 for a table at RVA 0x3200. These must match the bases TwoSections
// gives each layout.
constexpr std::uint64_t kBase32 = 0x400000;
constexpr std::uint64_t kBase64 = 0x140000000;
// The whole structure of the newest layouts.
constexpr std::uint32_t kFullSize32 = 196;
constexpr std::uint32_t kFullSize64 = 328;

// Returns the first direct child with that key, or null; nested sections are not searched.
const ReportSection* SectionOf(const ReportSection& section, std::string_view key) {
  for (const ReportSection& inner : section.Sections) {
    if (inner.Key == key) return &inner;
  }
  return nullptr;
}

// Field keys in the order the reader produced them, so tests can check order and which field was
// read last.
std::vector<std::string> Keys(const LoadConfig& config) {
  std::vector<std::string> keys;
  for (const LoadConfigValue& value : config.Fields) keys.emplace_back(value.Field->Key);
  return keys;
}

TEST(LoadConfig, EveryFieldOfBothLayoutsWhereTheBuilderPutIt) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    // Every field but Size a value of its own, as wide as the field allows.
    LoadConfigContent content{pe32Plus ? kFullSize64 : kFullSize32, {}};
    // Values count up from 0x11, so every field differs and every table address lies far below
    // either image base, which is why every table stops further down.
    std::uint64_t next = 0x11;
    for (const LoadConfigFieldLayout& field : LoadConfigFields()) {
      // Size is skipped because the structure's length comes from content.Size.
      if (std::string_view(field.Key) == "Size") continue;
      content.Fields.emplace_back(field.Key, next++);
    }
    const Opened opened(TwoSections(pe32Plus).LoadConfig(kRdata, content));
    const std::optional<LoadConfig> config = ReadLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->Stopped);
    // A full-size structure yields one field per entry of LoadConfigFields() in both layouts.
    ASSERT_EQ(config->Fields.size(), LoadConfigFields().size());
    EXPECT_EQ(config->Value("Size"), content.Size);
    for (const auto& [key, value] : content.Fields) {
      EXPECT_EQ(config->Value(key), value) << key;
    }
    // In file order, one after the other, the last one ending where the structure does.
    for (std::size_t i = 1; i < config->Fields.size(); ++i) {
      EXPECT_GT(config->Fields[i].FileOffset, config->Fields[i - 1].FileOffset);
    }
    // The last field is 8 bytes wide in PE32+ and 4 in PE32, so its offset plus that width must
    // land on kRdataFile + Size, e.g. kRdataFile + 196 for PE32.
    EXPECT_EQ(config->Fields.back().FileOffset + (pe32Plus ? 8 : 4), kRdataFile + content.Size);
    const std::vector<std::string> keys = Keys(*config);
    const auto heap = std::find(keys.begin(), keys.end(), "ProcessHeapFlags");
    const auto affinity = std::find(keys.begin(), keys.end(), "ProcessAffinityMask");
    // The two layouts order these two fields differently: ProcessHeapFlags comes first only in
    // PE32.
    EXPECT_EQ(heap < affinity, !pe32Plus);
    // No table is walked at these made-up addresses below the image base.
    for (const LoadConfigTable& table : config->Tables) {
      ASSERT_TRUE(table.Stopped) << table.Key;
      EXPECT_EQ(table.Stopped->Reason, "The table's address lies outside the image");
    }
    // PE32 lists one table more, the SEH handler table.
    EXPECT_EQ(config->Tables.size(), pe32Plus ? 4u : 5u);

    const std::optional<ReportSection> report = DescribeLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Key, "load_config");
    // Both the section's offset field and the Size field point at the structure's first byte in
    // the file.
    EXPECT_EQ(FieldOf(*report, "offset")->Value, ReportValue::Hex(kRdataFile));
    EXPECT_EQ(FieldOf(*report, "Size")->FileOffset, kRdataFile);
    // Counts are reported in decimal and addresses in hexadecimal.
    EXPECT_EQ(FieldOf(*report, "SEHandlerCount")->Value.base, ReportValue::Base::Decimal);
    EXPECT_EQ(FieldOf(*report, "SecurityCookie")->Value.base, ReportValue::Base::Hexadecimal);
  }
}

TEST(LoadConfig, NoFieldBeyondTheStructuresOwnSize) {
  // A field is read only if it ends within Size, so 0x46 stops one field before SEHandlerCount,
  // while a Size of 2 still lists Size itself.
  const struct {
    bool Pe32Plus;
    std::uint32_t Size;
    std::size_t Fields;
    const char* Last;
  } cases[] = {
      {false, 2, 1, "Size"},
      {false, 0x40, 18, "SecurityCookie"},
      {false, 0x46, 19, "SEHandlerTable"},  // SEHandlerCount would end at 0x48
      {false, 0x48, 20, "SEHandlerCount"},
      {false, 0x5C, 25, "GuardFlags"},
      {true, 0x70, 20, "SEHandlerCount"},
      {true, 0x94, 25, "GuardFlags"},
      {true, 0x148, 53, "UmaFunctionPointers"},
      {true, 0x1000, 53, "UmaFunctionPointers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    // What follows the structure is not zero, and not read.
    PeBuilder pe =
        TwoSections(c.Pe32Plus).SetBytesAtRva(kRdata, std::vector<std::uint8_t>(0x200, 0xAB));
    // The structure is built no larger than 0x148 bytes (kFullSize64), then its Size is
    // overwritten with the case's value. A Size of 0x1000 thus claims far more than was built, and
    // the reader must still stop at the last layout field, the 53rd, UmaFunctionPointers.
    pe.LoadConfig(kRdata, {std::min<std::uint32_t>(c.Size, 0x148), {}});
    pe.SetU32AtRva(kRdata, c.Size);
    const Opened opened(pe);
    const std::optional<LoadConfig> config = ReadLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->Stopped);
    EXPECT_EQ(config->Fields.size(), c.Fields);
    EXPECT_EQ(Keys(*config).back(), c.Last);
    // No table address was set in the content, so no table is listed.
    EXPECT_TRUE(config->Tables.empty());
  }
}

TEST(LoadConfig, TheTablesItPointsAtWithTheirEntriesAndFlags) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const std::uint64_t base = pe32Plus ? kBase64 : kBase32;
    // One metadata byte after each RVA of the guard tables.
    const std::uint32_t guardFlags = 0x10417500;
    PeBuilder pe = TwoSections(pe32Plus);
    pe.LoadConfig(kRdata, {pe32Plus ? kFullSize64 : kFullSize32,
                           {{"SecurityCookie", base + 0x3000},
                            {"SEHandlerTable", base + 0x3100},
                            {"SEHandlerCount", 2},
                            {"GuardCFFunctionTable", base + 0x3200},
                            {"GuardCFFunctionCount", 3},
                            {"GuardFlags", guardFlags},
                            {"GuardAddressTakenIatEntryTable", base + 0x3300},
                            {"GuardAddressTakenIatEntryCount", 1},
                            {"GuardLongJumpTargetTable", base + 0x3400},
                            {"GuardLongJumpTargetCount", 1},
                            {"GuardEHContinuationTable", base + 0x3500},
                            {"GuardEHContinuationCount", 2}}});
    // The cookie slot gets 8 bytes; PE32 reads only the low 4, so the report expects 0x2DDFA232
    // there and the whole value for PE32+.
    pe.SetU64AtRva(0x3000, 0x2B992DDFA232);
    // Two SEH handler RVAs into .text; only PE32 reads this table.
    pe.SetU32AtRva(0x3100, kText + 0x10).SetU32AtRva(0x3104, kText + 0x20);
    // Each guard CF entry is a 4-byte RVA followed by one flag byte, so the entries start 5 bytes
    // apart, at 0x3200, 0x3205 and 0x320A.
    pe.SetBytesAtRva(0x3200,
                     {0x00, 0x10, 0, 0, 0x00, 0x40, 0x10, 0, 0, 0x03, 0x00, 0x90, 0, 0, 0x0C});
    pe.SetBytesAtRva(0x3300, {0x08, 0x20, 0, 0, 0x00});
    pe.SetBytesAtRva(0x3400, {0x30, 0x10, 0, 0, 0x00});
    pe.SetBytesAtRva(0x3500, {0x40, 0x10, 0, 0, 0x00, 0x50, 0x10, 0, 0, 0x00});
    const Opened opened(pe);
    const std::optional<LoadConfig> config = ReadLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->Stopped);
    std::vector<std::string> keys;
    for (const LoadConfigTable& table : config->Tables) {
      keys.emplace_back(table.Key);
      EXPECT_FALSE(table.Stopped) << table.Key;
    }
    // The SEH handler table is PE32's alone.
    std::vector<std::string> expected{"guard_cf_functions", "guard_address_taken_iat_entries",
                                      "guard_long_jump_targets", "guard_eh_continuations"};
    if (!pe32Plus) expected.insert(expected.begin(), "se_handlers");
    EXPECT_EQ(keys, expected);
    // Without the SEH table in PE32+, the CF function table moves up to index 0.
    const LoadConfigTable& functions = config->Tables[pe32Plus ? 0 : 1];
    ASSERT_EQ(functions.Entries.size(), 3u);
    EXPECT_EQ(functions.Entries[1].Rva, 0x1040u);
    EXPECT_EQ(functions.Entries[1].Flags, 0x03u);
    // The cookie at RVA 0x3000 maps to kRdataFile + 0x1000, so the table at 0x3200 starts at
    // kRdataFile + 0x1200, and the second 5-byte slot at kRdataFile + 0x1205.
    EXPECT_EQ(functions.Entries[1].SlotOffset, kRdataFile + 0x1205);
    // FileOffset is where the entry's target RVA 0x1040 lies in the file, resolved through .text,
    // not where the slot lies.
    EXPECT_EQ(functions.Entries[1].FileOffset, 0x440u);
    EXPECT_EQ(functions.Entries[2].Rva, 0x9000u);
    // RVA 0x9000 lies in no section, so the entry keeps its RVA but gets no file offset or
    // section.
    EXPECT_FALSE(functions.Entries[2].FileOffset);
    EXPECT_FALSE(functions.Entries[2].Section);

    const std::optional<ReportSection> report = DescribeLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(FieldOf(*report, "security_cookie_value")->Value,
              ReportValue::Hex(pe32Plus ? 0x2B992DDFA232 : 0x2DDFA232));
    EXPECT_EQ(FieldOf(*report, "security_cookie_value")->FileOffset, kRdataFile + 0x1000);
    EXPECT_EQ(
        FieldOf(*report, "guard_flags")->Value,
        ReportValue::Text("IMAGE_GUARD_CF_INSTRUMENTED | IMAGE_GUARD_CF_FUNCTION_TABLE_PRESENT "
                          "| IMAGE_GUARD_PROTECT_DELAYLOAD_IAT | "
                          "IMAGE_GUARD_DELAYLOAD_IAT_IN_ITS_OWN_SECTION | "
                          "IMAGE_GUARD_CF_EXPORT_SUPPRESSION_INFO_PRESENT | "
                          "IMAGE_GUARD_CF_LONGJUMP_TABLE_PRESENT | "
                          "IMAGE_GUARD_EH_CONTINUATION_TABLE_PRESENT"));
    // The metadata size of 1 is taken from guardFlags, and it is what spaces the entries 5 bytes
    // apart.
    EXPECT_EQ(FieldOf(*report, "guard_entry_metadata_size")->Value, ReportValue::Decimal(1));
    const ReportSection* cf = SectionOf(*report, "guard_cf_functions");
    ASSERT_TRUE(cf);
    ASSERT_EQ(cf->Tables.size(), 1u);
    // A row holds the RVA, the VA (base + RVA), the section name, the raw flag byte and its flag
    // names.
    EXPECT_EQ(cf->Tables[0].Rows[1].Cells,
              (std::vector{ReportValue::Hex(0x1040), ReportValue::Hex(base + 0x1040),
                           ReportValue::Bytes(".text"), ReportValue::Hex(3),
                           ReportValue::Text("IMAGE_GUARD_FLAG_FID_SUPPRESSED | "
                                             "IMAGE_GUARD_FLAG_EXPORT_SUPPRESSED")}));
    EXPECT_EQ(cf->Tables[0].Rows[1].FileOffset, 0x440u);
    // The third entry's flags are still named, although its RVA lies in no section.
    EXPECT_EQ(
        cf->Tables[0].Rows[2].Cells[4],
        ReportValue::Text("IMAGE_GUARD_FLAG_FID_LANGEXCPTHANDLER | IMAGE_GUARD_FLAG_FID_XFG"));
    if (!pe32Plus) {
      const ReportSection* seh = SectionOf(*report, "se_handlers");
      ASSERT_TRUE(seh);
      // SEH rows have only three columns; the second holds the handler's VA.
      EXPECT_EQ(seh->Tables[0].Columns.size(), 3u);
      EXPECT_EQ(seh->Tables[0].Rows[1].Cells[1], ReportValue::Hex(base + kText + 0x20));
    }
  }
}

// With these GuardFlags no flag byte follows each RVA, so entries are 4 bytes apart: the second is
// read from 0x3204 and has no Flags.
TEST(LoadConfig, GuardTablesWithoutMetadataAreBareRvas) {
  PeBuilder pe = TwoSections();
  pe.LoadConfig(kRdata, {kFullSize32,
                         {{"GuardCFFunctionTable", kBase32 + 0x3200},
                          {"GuardCFFunctionCount", 2},
                          {"GuardFlags", 0x500}}});
  pe.SetU32AtRva(0x3200, 0x1010).SetU32AtRva(0x3204, 0x1020);
  const Opened opened(pe);
  const std::optional<LoadConfig> config = ReadLoadConfig(opened.Image, opened.File);
  ASSERT_TRUE(config);
  // Only the CF function table has an address, so exactly one table is listed.
  ASSERT_EQ(config->Tables.size(), 1u);
  ASSERT_EQ(config->Tables[0].Entries.size(), 2u);
  EXPECT_EQ(config->Tables[0].Entries[1].Rva, 0x1020u);
  EXPECT_FALSE(config->Tables[0].Entries[1].Flags);
}

TEST(LoadConfig, NoneWithoutADirectory) {
  const Opened none(TwoSections());
  EXPECT_FALSE(ReadLoadConfig(none.Image, none.File));
  // The load configuration is directory 10, as Directory(10, ...) further down shows, so a
  // NumberOfRvaAndSizes of 10 leaves it uncounted and there is nothing to describe.
  const Opened uncounted(TwoSections().LoadConfig(kRdata, {0x48, {}}).NumberOfRvaAndSizes(10));
  EXPECT_FALSE(DescribeLoadConfig(uncounted.Image, uncounted.File));
}

TEST(LoadConfig, AFaultyStructureOrTableKeepsWhatWasReadBeforeItsStop) {
  // A PE32 structure that points its CFG function table at `va` with `count` entries.
  const auto withTable = [](std::uint64_t va, std::uint64_t count) {
    return TwoSections().LoadConfig(
        kRdata, {kFullSize32, {{"GuardCFFunctionTable", va}, {"GuardCFFunctionCount", count}}});
  };
  // Its .rdata has enough raw data to hold 65537 4-byte entries from RVA 0x3000, so the table can
  // stop only at the entry limit, not at the raw end.
  PeBuilder large = PeBuilder::Pe32();
  large.AddLaidOutSection(".text", 0x1000, 0x200)
      .AddLaidOutSection(".rdata", 0x50000, 0x50000)
      .LoadConfig(kRdata, {kFullSize32,
                           {{"GuardCFFunctionTable", kBase32 + 0x3000},
                            {"GuardCFFunctionCount", kMaxLoadConfigTableEntries + 1}}});
  // Each case names the fields kept, the structure's stop reason and file offset, and for the CF
  // function table the entries kept and its stop. Empty optionals mean no stop.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Fields;
    std::optional<std::string> Stop;
    std::optional<std::uint64_t> At;
    std::size_t Entries;  // of the one table
    std::optional<std::string> TableStop;
    std::optional<std::uint64_t> TableAt;
  } cases[] = {
      {"a structure that no section holds", TwoSections().Directory(10, 0x9000, 0x48), 0,
       "No section holds the load configuration's address", std::nullopt, 0, std::nullopt,
       std::nullopt},
      {"a Size cut by its section's raw end", TwoSections().LoadConfig(kRdataEnd - 2, {2, {}}), 0,
       "The load configuration's Size runs past the raw data of its section or the end of the "
       "file",
       kRdataFile + 0x3000 - 2, 0, std::nullopt, std::nullopt},
      {"a structure cut by its section's raw end",
       TwoSections().LoadConfig(kRdataEnd - 0x30, {0x30, {}}).SetU32AtRva(kRdataEnd - 0x30, 0x48),
       13, "The load configuration runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000, 0, std::nullopt, std::nullopt},
      {"a table below the image base", withTable(0x1000, 1), 53, std::nullopt, std::nullopt, 0,
       "The table's address lies outside the image", std::nullopt},
      {"a table that no section holds", withTable(kBase32 + 0x9000, 1), 53, std::nullopt,
       std::nullopt, 0, "No section holds the table's address", std::nullopt},
      {"a table past its section's raw end", withTable(kBase32 + kRdataEnd - 8, 3), 53,
       std::nullopt, std::nullopt, 2,
       "The table runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000},
      {"more entries than are listed", large, 53, std::nullopt, std::nullopt,
       kMaxLoadConfigTableEntries,
       "The table's count is more than the 65536 entries that are listed",
       kRdataFile + 0x1000 + 4 * kMaxLoadConfigTableEntries},
  };
  // For example, three 4-byte entries starting 8 bytes before .rdata's raw end keep two and stop
  // at that end, kRdataFile + 0x3000; a structure 0x30 bytes before it keeps 13 fields, though its
  // Size says 0x48.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<LoadConfig> config = ReadLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Fields.size(), c.Fields);
    ASSERT_EQ(config->Stopped.has_value(), c.Stop.has_value());
    if (c.Stop) {
      EXPECT_EQ(config->Stopped->Reason, *c.Stop);
      EXPECT_EQ(config->Stopped->FileOffset, c.At);
    }
    // A stopped structure walks no table, and each table-stop case lists exactly the one table it
    // set.
    ASSERT_EQ(config->Tables.size(), c.TableStop ? 1u : 0u);
    // A report is made in every case, whether the structure stopped or not.
    const std::optional<ReportSection> report = DescribeLoadConfig(opened.Image, opened.File);
    ASSERT_TRUE(report);
    if (!c.TableStop) continue;
    const LoadConfigTable& table = config->Tables[0];
    EXPECT_EQ(table.Entries.size(), c.Entries);
    ASSERT_TRUE(table.Stopped);
    EXPECT_EQ(table.Stopped->Reason, *c.TableStop);
    EXPECT_EQ(table.Stopped->FileOffset, c.TableAt);
    const ReportSection* section = SectionOf(*report, "guard_cf_functions");
    ASSERT_TRUE(section);
    // The report lists the same entries that were kept and carries the table's stop reason.
    EXPECT_EQ(section->Tables[0].Rows.size(), c.Entries);
    EXPECT_EQ(section->Stopped->Reason, *c.TableStop);
  }
}

}  // namespace
}  // namespace zentara
