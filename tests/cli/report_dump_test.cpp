/*
 * Checks that one report tree comes out both as aligned text and as JSON, and that the output
 * leaves through the chunk writer in pieces. SampleReport builds a section holding every kind of
 * part, and both formats are checked against it. PrintWith gives a printer a fresh buffer and an
 * OutputChunks over a sink that records each piece, then flushes and returns the joined text, the
 * number of pieces and the longest one. The JSON is also held to the syntax check, and a 5000-row
 * table shows that neither format hands the sink the whole table at once.
 */
#include "cli/report_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/json_syntax.h"

namespace zentara {
namespace {

// A report with every kind of part: fields of every value kind, a table whose rows have file
// offsets, details and a missing cell, a subsection, and a walk that stopped.
ReportSection SampleReport() {
  ReportSection section;
  section.Key = "sample";
  section.Title = "Sample Directory";
  // The first string of a field is its JSON key and the second its text label, so "Wide" is a key
  // and "Wide Address" is a label. Hex prints as 8 digits, or 16 when the value is wider
  // (0x140001000 becomes 0000000140001000), and as a plain decimal number in JSON (5368713216).
  section.Fields = {
      {"Characteristics", "Characteristics", ReportValue::Hex(0x10), 0x400},
      {"Wide", "Wide Address", ReportValue::Hex(0x140001000), std::nullopt},
      {"Count", "Count", ReportValue::Decimal(12), std::nullopt},
      {"Name", "Name", ReportValue::Bytes("n\xE9"), std::nullopt},
      {"Kind", "Kind", ReportValue::Text("CodeView"), std::nullopt},
      {"Signed", "Signed", ReportValue::Flag(true), std::nullopt},
      {"Missing", "Missing", ReportValue::Absent(), std::nullopt},
  };
  ReportSection detail;
  detail.Key = "codeview";
  detail.Title = "CodeView";
  detail.Fields = {{"Age", "Age", ReportValue::Decimal(3), std::nullopt}};
  ReportTable table;
  table.Key = "entries";
  table.Label = "Entries";
  // A column is a JSON key, a text heading and a flag; the comparison tests match rows by the
  // column marked true.
  table.Columns = {{"Type", "Type", true}, {"SizeOfData", "Size", false}};
  // A row is its cells, a file offset and detail sections. Offset 0x600 prints as 00000600 in a
  // "File Offset" column of the text and as 1536 in JSON, and the detail is nested under its key
  // "codeview".
  table.Rows.push_back({{ReportValue::Text("CODEVIEW"), ReportValue::Hex(0x24)}, 0x600, {detail}});
  // A single cell against two columns: the missing cell prints "-" in text and null in JSON, and
  // with no offset the text shows "-" while the JSON row gets no file_offset key.
  table.Rows.push_back({{ReportValue::Text("POGO")}, std::nullopt, {}});
  section.Tables = {table};
  ReportSection subsection;
  subsection.Key = "inner";
  subsection.Title = "Inner";
  // A stop without an offset prints only its reason in text, and gives "file_offset":null in JSON.
  subsection.Stopped = ReportStop{"the table ends outside the file", std::nullopt};
  section.Sections = {subsection};
  // 0x1234 appears as "at file offset 00001234" in text and as 4660 in JSON.
  section.Stopped = ReportStop{"entry 3 lies outside the file", 0x1234};
  return section;
}

// What the sink received: every piece joined, how many calls it got and the longest piece.
struct Printed {
  std::string Whole;
  std::size_t Pieces = 0;
  std::size_t LargestPiece = 0;
};

template <typename Print>
Printed PrintWith(Print print) {
  Printed printed;
  std::string out;
  const DumpSink sink = [&](std::string_view piece) {
    printed.Whole.append(piece);
    ++printed.Pieces;
    printed.LargestPiece = std::max(printed.LargestPiece, piece.size());
  };
  // The printers write into out and pass it to the sink through chunks.
  OutputChunks chunks(out, sink);
  print(out, chunks);
  // Whatever the printer left in out goes to the sink here, before the result is read.
  chunks.Flush();
  return printed;
}

TEST(ReportDump, TextHasHeadingFieldsAlignedTablesDetailsAndStops) {
  const Printed printed = PrintWith(
      [](std::string& out, OutputChunks& chunks) { PrintReportText(SampleReport(), out, chunks); });
  // Each nesting level indents by two more spaces. The title goes in brackets, and labels are
  // padded so that values line up.
  EXPECT_EQ(
      printed.Whole,
      "\n[Sample Directory]\n"
      "  Characteristics:            00000010\n"
      "  Wide Address:               0000000140001000\n"
      "  Count:                      12\n"
      "  Name:                       n\xC3\xA9\n"
      "  Kind:                       CodeView\n"
      "  Signed:                     yes\n"
      "  Missing:                    -\n"
      "  Entries\n"
      "    Type      Size      File Offset\n"
      "    CODEVIEW  00000024  00000600\n"
      "      [CodeView]\n"
      "        Age:                        3\n"
      "    POGO      -         -\n"
      "  [Inner]\n"
      "    Stopped:                    the table ends outside the file\n"
      "  Stopped:                    entry 3 lies outside the file at file offset 00001234\n");
}

TEST(ReportDump, JsonKeysFieldsRowsDetailsAndStops) {
  const Printed printed = PrintWith([](std::string& out, OutputChunks& chunks) {
    JsonWriter json(out);
    WriteReportJson(SampleReport(), json, chunks);
  });
  // JSON has no titles or labels. Fields become members under their keys, a table becomes an array
  // under its key, a row's details become objects inside the row, and a stop becomes a "stopped"
  // object.
  EXPECT_EQ(
      printed.Whole,
      R"({"Characteristics":16,"Wide":5368713216,"Count":12,"Name":"n)"
      "\xC3\xA9"
      R"(","Kind":"CodeView","Signed":true,"Missing":null,)"
      R"("entries":[{"Type":"CODEVIEW","SizeOfData":36,"file_offset":1536,"codeview":{"Age":3}},)"
      R"({"Type":"POGO","SizeOfData":null}],)"
      R"("inner":{"stopped":{"reason":"the table ends outside the file","file_offset":null}},)"
      R"("stopped":{"reason":"entry 3 lies outside the file","file_offset":4660}})");
  // FirstJsonError gives nothing when the whole text is JSON.
  EXPECT_FALSE(testing::FirstJsonError(printed.Whole));
}

// A table far larger than a chunk reaches the sink in pieces, not as one string.
TEST(ReportDump, LargeTablesStreamInPieces) {
  ReportSection section;
  section.Key = "big";
  section.Title = "Big";
  ReportTable table{"rows", "Rows", {{"Rva", "RVA", true}}, {}};
  // Each row takes over 20 bytes in either format, for example {"Rva":4096,"file_offset":1024}, in
  // 31 bytes. 5000 rows therefore exceed the 80 KiB bound checked below.
  table.Rows.assign(5000, ReportRow{{ReportValue::Hex(0x1000)}, 0x400, {}});
  section.Tables = {table};
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    const Printed printed = PrintWith([&](std::string& out, OutputChunks& chunks) {
      if (json) {
        JsonWriter writer(out);
        WriteReportJson(section, writer, chunks);
      } else {
        PrintReportText(section, out, chunks);
      }
    });
    EXPECT_GT(printed.Pieces, 1u);
    EXPECT_LT(printed.LargestPiece, 80u * 1024) << "the table was held whole";
  }
}

}  // namespace
}  // namespace zentara
