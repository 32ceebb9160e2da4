/*
 * Builds the reports DescribeImage returns, one ReportSection per page of the dump, with fields
 * and tables whose identifying columns let the comparison match rows. DescribeImage calls the
 * helpers in a fixed order, so the order of the reports follows the order of its pushes. Header
 * pages come from filtering the shared header field table with a predicate. The lists come from
 * the directory walkers' visitors, each row becoming a ReportRow with its cells in column order. A
 * nested list, such as an import module's functions, hangs from its row's Details.
 */
#include "compare/image_description.h"

#include "directories/export_rows.h"
#include "directories/image_reports.h"
#include "directories/import_rows.h"
#include "fields/field_table.h"
#include "fields/header_labels.h"

namespace zentara {
namespace {

// The title repeats the key; nothing here needs a title of its own.
ReportSection NewSection(const char* key) {
  ReportSection section;
  section.Key = key;
  section.Title = key;
  return section;
}

// A column's third member marks it as one of the columns that identify a row, and the comparison
// matches rows by these.
ReportTable NewTable(const char* key, std::vector<ReportColumn> columns) {
  ReportTable table;
  table.Key = key;
  table.Label = key;
  table.Columns = std::move(columns);
  return table;
}

// A name the directory lacks becomes Absent rather than an empty byte string, so a missing name
// stays a different value from an empty one.
ReportValue BytesOrAbsent(const std::optional<std::string_view>& bytes) {
  return bytes ? ReportValue::Bytes(std::string(*bytes)) : ReportValue::Absent();
}

// Gives one hexadecimal field per entry of the header field table that onPage accepts, keyed and
// labelled by its dump name, in the table's order; that order carries through to the order in
// which fields are compared.
template <typename PagePredicate>
ReportSection FieldsOnPage(const char* key, const LoadedImage& image, PagePredicate onPage) {
  ReportSection page = NewSection(key);
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (!onPage(fieldDefinition)) continue;
    page.Fields.push_back({DumpName(fieldDefinition), DumpName(fieldDefinition),
                           ReportValue::Hex(LoadedFieldValue(image, fieldDefinition)),
                           std::nullopt});
  }
  return page;
}

// The image goes to IsHeaderFieldOfPart along with the field, so which fields belong to a part can
// depend on the file being read.
ReportSection HeaderPartPage(const char* key, const LoadedImage& image, HeaderPart part) {
  return FieldsOnPage(key, image, [&](const FieldDefinition& fieldDefinition) {
    return IsHeaderFieldOfPart(fieldDefinition, image, part);
  });
}

// The "file" report comes first and is built whatever the outcome, so even two files that failed
// to load still compare by size, kind and messages. Validation appears only when the result
// carries one, and the entry point's offset only for a Loaded image.
ReportSection LoadSection(const ReadResult& result) {
  const LoadedImage& image = result.Image;
  ReportSection load = NewSection("file");
  load.Fields.push_back({"file_size", "file_size", ReportValue::Decimal(image.FileSize), {}});
  load.Fields.push_back({"kind", "kind", ReportValue::Text(KindName(result)), {}});
  if (result.Validation) {
    load.Fields.push_back(
        {"validation_passed", "validation_passed", ReportValue::Flag(result.Validation->Passed), {}});
  }
  if (result.Outcome == LoadOutcome::Loaded) {
    load.Fields.push_back({"entry_point_file_offset", "entry_point_file_offset",
                           ReportValue::Hex(image.EntryPointFileOffset), {}});
  }
  // The text is the only column and identifies its row, so a message in both files matches, and
  // one that only a single file has is a row only in that file.
  ReportTable messages = NewTable("messages", {{"text", "text", true}});
  for (const UserMessage& message : result.Messages) {
    messages.Rows.push_back({{ReportValue::Bytes(message.Text)}, std::nullopt, {}});
  }
  load.Tables.push_back(std::move(messages));
  return load;
}

// One row per name from DataDirectoryNames, in that order, holding the entry ShownDirectory gives
// for the same index; the name identifies the row, so directories match by name.
ReportSection DataDirectories(const LoadedImage& image) {
  ReportSection page = NewSection("data_directories");
  ReportTable table = NewTable("data_directories", {{"name", "name", true},
                   {"VirtualAddress", "VirtualAddress", false},
                   {"Size", "Size", false},
                   {"file_offset", "file_offset", false}});
  const auto names = DataDirectoryNames();
  for (std::size_t index = 0; index < names.size(); ++index) {
    const DataDirectoryEntry entry = image.ShownDirectory(index);
    table.Rows.push_back({{ReportValue::Bytes(names[index].RowLabel),
                           ReportValue::Hex(entry.VirtualAddress), ReportValue::Hex(entry.Size),
                           ReportValue::Hex(image.DirectoryFileOffsets[index])},
                          std::nullopt,
                          {}});
  }
  page.Tables.push_back(std::move(table));
  return page;
}

// The columns come from SectionFieldTable in the same order the cells are pushed below, so cell k
// falls under column k; changing one loop without the other shifts every cell that follows.
ReportSection Sections(const LoadedImage& image) {
  ReportSection page = NewSection("sections");
  ReportTable table = NewTable("sections", {{"Name", "Name", true}});
  for (const SectionFieldDefinition& field : SectionFieldTable()) {
    const char* name = LayoutOf(field.Field).PublishedName;
    table.Columns.push_back({name, name, false});
  }
  // These five columns must stay in the order of the five cells pushed after the header fields.
  for (const char* key : {"entry_point", "span_VirtualAddress", "span_VirtualSize",
                          "span_RawPointer", "span_RawSize"}) {
    table.Columns.push_back({key, key, false});
  }
  for (std::size_t i = 0; i < image.Sections.size(); ++i) {
    const SectionHeader& header = image.Sections[i];
    const SectionSpan& span = image.SectionSpans[i];
    ReportRow row;
    // The name is the only identifying column; two sections with the same name are told apart by
    // the comparison's numbering, as in ".text#2".
    row.Cells.push_back(ReportValue::Bytes(header.Name()));
    for (const SectionFieldDefinition& field : SectionFieldTable()) {
      row.Cells.push_back(ReportValue::Hex(header.Value(field.Field)));
    }
    // Flags the row whose index equals EntryPointSection.
    row.Cells.push_back(ReportValue::Flag(image.EntryPointSection == i));
    row.Cells.push_back(ReportValue::Hex(span.VirtualAddress));
    row.Cells.push_back(ReportValue::Hex(span.VirtualSize));
    row.Cells.push_back(ReportValue::Hex(span.RawPointer));
    row.Cells.push_back(ReportValue::Hex(span.RawSize));
    // A difference in this row carries the section's PointerToRawData as its place in the file.
    row.FileOffset = header.Value(HeaderField::PointerToRawData);
    table.Rows.push_back(std::move(row));
  }
  page.Tables.push_back(std::move(table));
  return page;
}

// Ordinal and name together identify an export, so an export known by ordinal alone, whose name is
// Absent, still matches by its ordinal.
ReportSection Exports(const LoadedImage& image) {
  ReportSection page = NewSection("exports");
  ReportTable table = NewTable("exports", {{"ordinal", "ordinal", true},
                                           {"name", "name", true},
                                           {"rva", "rva", false},
                                           {"forwarder", "forwarder", false}});
  VisitExportRows(image, [&](const ExportRow& row) {
    table.Rows.push_back({{ReportValue::Decimal(row.Ordinal), BytesOrAbsent(row.Name),
                           ReportValue::Hex(row.Rva), BytesOrAbsent(row.Forwarder)},
                          row.FileOffset,
                          {}});
  });
  page.Tables.push_back(std::move(table));
  return page;
}

// One row per imported module, identified by its name, with its functions as a nested "functions"
// report in the row's Details, giving paths such as imports[KERNEL32.dll].functions[CreateFileW].
ReportSection Imports(const LoadedImage& image, const ByteSource& file) {
  ReportSection page = NewSection("imports");
  ReportTable modules =
      NewTable("imports", {{"module", "module", true}, {"source", "source", false}});
  const auto stop = VisitImportListings(
      image, file, [&](const ImportModuleRow& module, const ImportFunctionList& listing) {
        const char* source = ImportSourceName(listing.Source);
        ReportSection functions = NewSection("functions");
        ReportTable rows = NewTable(
            "functions", {{"name", "name", true}, {"ordinal", "ordinal", true}, {"hint", "hint", false}});
        for (const ImportFunctionRow& function : listing.Rows) {
          // A function imported by ordinal has Absent name and hint, and one imported by name has
          // Absent ordinal; with both columns identifying, the two kinds never match each other.
          if (function.Ordinal) {
            rows.Rows.push_back({{ReportValue::Absent(), ReportValue::Decimal(*function.Ordinal),
                                  ReportValue::Absent()},
                                 std::nullopt,
                                 {}});
          } else {
            rows.Rows.push_back({{ReportValue::Bytes(function.Name), ReportValue::Absent(),
                                  ReportValue::Hex(function.Hint)},
                                 std::nullopt,
                                 {}});
          }
        }
        functions.Tables.push_back(std::move(rows));
        // When ImportSourceName gives null, the source cell is Absent.
        ReportRow row{{ReportValue::Bytes(module.Name),
                       source ? ReportValue::Text(source) : ReportValue::Absent()},
                      std::nullopt,
                      {}};
        row.Details.push_back(std::move(functions));
        modules.Rows.push_back(std::move(row));
      });
  page.Tables.push_back(std::move(modules));
  // When VisitImportListings stops early, the modules already read stay in the table and the
  // report carries the stop's reason.
  if (stop) {
    page.Stopped = ReportStop{ImportListingStopText(*stop, image.FileSize), std::nullopt};
  }
  return page;
}

}  // namespace

// NotExecutable ends the list after the "file" report, an outcome for which ShowsFileHeader is
// false ends it after the DOS header, and any outcome but Loaded ends it after the file header.
std::vector<ReportSection> DescribeImage(const ReadResult& result, const ByteSource& file,
                                         bool wholeFileReports) {
  const LoadedImage& image = result.Image;
  std::vector<ReportSection> sections;
  sections.push_back(LoadSection(result));
  if (result.Outcome != LoadOutcome::NotExecutable) {
    ReportSection dos = HeaderPartPage("dos_header", image, HeaderPart::DosHeader);
    // e_lfanew comes from the image's PeHeaderOffset and follows the DOS header fields taken from
    // the table.
    dos.Fields.push_back({"e_lfanew", "e_lfanew", ReportValue::Hex(image.PeHeaderOffset), {}});
    sections.push_back(std::move(dos));
  }
  if (ShowsFileHeader(result.Outcome)) {
    ReportSection header = HeaderPartPage("file_header", image, HeaderPart::FileHeader);
    // Machine is narrowed to 16 bits for MachineName; the page's hex Machine field is kept, and
    // this adds its name beside it.
    header.Fields.push_back(
        {"machine_name", "machine_name",
         ReportValue::Text(MachineName(static_cast<std::uint16_t>(image.Value(HeaderField::Machine)))),
         {}});
    sections.push_back(std::move(header));
  }
  if (result.Outcome != LoadOutcome::Loaded) return sections;
  sections.push_back(HeaderPartPage("optional_header", image, HeaderPart::OptionalHeader));
  sections.push_back(DataDirectories(image));
  sections.push_back(
      FieldsOnPage("export_header", image, [](const FieldDefinition& fieldDefinition) {
        return fieldDefinition.Page == FieldPage::Export;
      }));
  sections.push_back(
      FieldsOnPage("import_header", image, [](const FieldDefinition& fieldDefinition) {
        return fieldDefinition.Page == FieldPage::Import;
      }));
  sections.push_back(Sections(image));
  sections.push_back(Exports(image));
  sections.push_back(Imports(image, file));
  for (const ImageReport& report : ImageReports()) {
    // A report flagged ReadsWholeFile is skipped when wholeFileReports is false; the others follow
    // in ImageReports order.
    if (report.ReadsWholeFile && !wholeFileReports) continue;
    // A report with nothing to tell returns nothing and is left out; its key is overwritten with
    // the registry's key, so reports match by that key whatever Describe set.
    if (auto section = report.Describe(image, file)) {
      section->Key = report.Key;
      sections.push_back(std::move(*section));
    }
  }
  return sections;
}

}  // namespace zentara
