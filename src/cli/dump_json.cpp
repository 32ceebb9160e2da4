/*
 * Writes the JSON dump of one file as a single object on one line, built in out and handed to the
 * sink in pieces through OutputChunks. Path, file size, kind and messages are always written. The
 * DOS header follows for any executable, and the file header when the outcome shows it. Only a
 * fully loaded image adds the optional header, directories, export and import headers, validation,
 * sections, exports, imports and every report that describes something. The long lists call
 * chunks.Pass after each entry, so the text need not be held whole.
 */
#include <string>

#include "cli/dump.h"
#include "cli/json_writer.h"
#include "cli/output_chunks.h"
#include "cli/report_dump.h"
#include "directories/export_rows.h"
#include "directories/image_reports.h"
#include "directories/import_rows.h"
#include "fields/field_table.h"
#include "fields/header_labels.h"

namespace zentara {
namespace {

// Writes the fields of the given pages as members keyed by their dump names.
template <typename PagePredicate>
void WriteFields(JsonWriter& json, const LoadedImage& image, PagePredicate onPage) {
  // Fields follow the table's order, filtered by the predicate; the caller opens and closes the
  // object around them.
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (!onPage(fieldDefinition)) continue;
    json.Key(DumpName(fieldDefinition));
    json.Number(LoadedFieldValue(image, fieldDefinition));
  }
}

// Wraps the members in their own object. The DOS header calls WriteFields directly instead, so
// that e_lfanew can join the same object.
template <typename PagePredicate>
void WriteFieldObject(JsonWriter& json, const LoadedImage& image, PagePredicate onPage) {
  json.BeginObject();
  WriteFields(json, image, onPage);
  json.EndObject();
}

void WriteDataDirectories(JsonWriter& json, const LoadedImage& image) {
  json.BeginArray();
  const auto names = DataDirectoryNames();
  // Each directory name is paired with the directory the image shows at that index and with the
  // file offset at the same index.
  for (std::size_t index = 0; index < names.size(); ++index) {
    const DataDirectoryEntry entry = image.ShownDirectory(index);
    json.BeginObject();
    json.Key("name");
    json.Bytes(names[index].RowLabel);
    json.Key("VirtualAddress");
    json.Number(entry.VirtualAddress);
    json.Key("Size");
    json.Number(entry.Size);
    json.Key("file_offset");
    json.Number(image.DirectoryFileOffsets[index]);
    json.EndObject();
  }
  json.EndArray();
}

void WriteSections(JsonWriter& json, const LoadedImage& image) {
  json.BeginArray();
  for (std::size_t i = 0; i < image.Sections.size(); ++i) {
    const SectionHeader& header = image.Sections[i];
    const SectionSpan& span = image.SectionSpans[i];
    json.BeginObject();
    json.Key("Name");
    json.Bytes(header.Name());
    // The section header's fields are keyed by their published layout names, in the section
    // table's order.
    for (const SectionFieldDefinition& field : SectionFieldTable()) {
      json.Key(LayoutOf(field.Field).PublishedName);
      json.Number(header.Value(field.Field));
    }
    json.Key("entry_point");
    // True for the one section whose index equals EntryPointSection, false for every other.
    json.Bool(image.EntryPointSection == i);
    // The span gives the image's SectionSpans entry alongside the raw header fields above.
    json.Key("span");
    json.BeginObject();
    json.Key("VirtualAddress");
    json.Number(span.VirtualAddress);
    json.Key("VirtualSize");
    json.Number(span.VirtualSize);
    json.Key("RawPointer");
    json.Number(span.RawPointer);
    json.Key("RawSize");
    json.Number(span.RawSize);
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
}

void WriteExports(JsonWriter& json, OutputChunks& chunks, const LoadedImage& image) {
  json.BeginArray();
  VisitExportRows(image, [&](const ExportRow& row) {
    json.BeginObject();
    json.Key("ordinal");
    json.Number(row.Ordinal);
    json.Key("rva");
    json.Number(row.Rva);
    json.Key("file_offset");
    json.Number(row.FileOffset);
    json.Key("name");
    // A missing name or forwarder is written as null, not left out, so every export row has the
    // same keys.
    if (row.Name) {
      json.Bytes(*row.Name);
    } else {
      json.Null();
    }
    json.Key("forwarder");
    if (row.Forwarder) {
      json.Bytes(*row.Forwarder);
    } else {
      json.Null();
    }
    json.EndObject();
    // It is called once per row, between whole objects, so the text so far can go to the sink
    // while a long list is written.
    chunks.Pass();
  });
  json.EndArray();
}

void WriteImports(JsonWriter& json, OutputChunks& chunks, const LoadedImage& image,
                  const ByteSource& file) {
  json.BeginArray();
  const auto stop = VisitImportListings(
      image, file, [&](const ImportModuleRow& module, const ImportFunctionList& listing) {
        json.BeginObject();
        json.Key("module");
        json.Bytes(module.Name);
        json.Key("source");
        // A source with no name is written as null.
        if (const char* source = ImportSourceName(listing.Source)) {
          json.Bytes(source);
        } else {
          json.Null();
        }
        json.Key("functions");
        json.BeginArray();
        for (const ImportFunctionRow& row : listing.Rows) {
          json.BeginObject();
          // An import by ordinal carries only its ordinal; an import by name carries its name and
          // hint instead.
          if (row.Ordinal) {
            json.Key("ordinal");
            json.Number(*row.Ordinal);
          } else {
            json.Key("name");
            json.Bytes(row.Name);
            json.Key("hint");
            json.Number(row.Hint);
          }
          json.EndObject();
        }
        json.EndArray();
        json.EndObject();
        chunks.Pass();
      });
  json.EndArray();
  // imports_stopped is added after the array, as a member of the top object, only when the walk
  // stopped early. It records how far the walk got against its row budget and module limit.
  if (!stop) return;
  json.Key("imports_stopped");
  json.BeginObject();
  json.Key("rows");
  json.Number(stop->RowsListed);
  json.Key("budget");
  json.Number(stop->RowBudget);
  json.Key("modules");
  json.Number(stop->ModulesListed);
  json.Key("module_limit");
  json.Number(stop->ModuleLimit);
  json.Key("modules_not_listed");
  json.Number(stop->ModulesLeft);
  json.EndObject();
}

}  // namespace

void DumpJson(const std::string& path, const ReadResult& result, const ByteSource& file,
              const DumpSink& sink) {
  const LoadedImage& image = result.Image;
  std::string out;
  OutputChunks chunks(out, sink);
  JsonWriter json(out);
  json.BeginObject();
  json.Key("path");
  json.Text(path);
  json.Key("file_size");
  json.Number(image.FileSize);
  json.Key("kind");
  json.Bytes(KindName(result));
  json.Key("messages");
  json.BeginArray();
  for (const UserMessage& message : result.Messages) json.Bytes(message.Text);
  json.EndArray();

  // Every outcome but a non-executable gets the DOS header.
  if (result.Outcome != LoadOutcome::NotExecutable) {
    json.Key("dos_header");
    json.BeginObject();
    WriteFields(json, image, [&](const FieldDefinition& fieldDefinition) {
      return IsHeaderFieldOfPart(fieldDefinition, image, HeaderPart::DosHeader);
    });
    // Not a box on the MZ page, but where the reader looked for the PE header.
    json.Key("e_lfanew");
    json.Number(image.PeHeaderOffset);
    json.EndObject();
  }
  if (ShowsFileHeader(result.Outcome)) {
    json.Key("file_header");
    WriteFieldObject(json, image, [&](const FieldDefinition& fieldDefinition) {
      return IsHeaderFieldOfPart(fieldDefinition, image, HeaderPart::FileHeader);
    });
    json.Key("machine_name");
    // The machine name comes from the low 16 bits of the Machine field.
    json.Bytes(MachineName(static_cast<std::uint16_t>(image.Value(HeaderField::Machine))));
  }
  if (result.Outcome == LoadOutcome::Loaded) {
    json.Key("optional_header");
    WriteFieldObject(json, image, [&](const FieldDefinition& fieldDefinition) {
      return IsHeaderFieldOfPart(fieldDefinition, image, HeaderPart::OptionalHeader);
    });
    json.Key("data_directories");
    WriteDataDirectories(json, image);
    json.Key("export_header");
    WriteFieldObject(json, image, [](const FieldDefinition& fieldDefinition) {
      return fieldDefinition.Page == FieldPage::Export;
    });
    json.Key("import_header");
    WriteFieldObject(json, image, [](const FieldDefinition& fieldDefinition) {
      return fieldDefinition.Page == FieldPage::Import;
    });
    json.Key("entry_point_file_offset");
    json.Number(image.EntryPointFileOffset);
    json.Key("validation");
    json.BeginObject();
    json.Key("passed");
    // A Loaded result must carry Validation, which is read here without a check.
    json.Bool(result.Validation->Passed);
    json.Key("message");
    // The message is null when validation passed and the reader's text otherwise.
    if (result.Validation->Passed) {
      json.Null();
    } else {
      json.Bytes(result.Validation->Message);
    }
    json.EndObject();
    json.Key("sections");
    WriteSections(json, image);
    json.Key("exports");
    WriteExports(json, chunks, image);
    json.Key("imports");
    WriteImports(json, chunks, image, file);
    // A report adds its key only when Describe returns something for this image and file.
    for (const ImageReport& report : ImageReports()) {
      if (const auto section = report.Describe(image, file)) {
        json.Key(report.Key);
        WriteReportJson(*section, json, chunks);
      }
    }
  }
  json.EndObject();
  // The newline ends the single JSON line; Flush then hands whatever remains to the sink, so it
  // must come last.
  out.push_back('\n');
  chunks.Flush();
}

std::string DumpJson(const std::string& path, const ReadResult& result, const ByteSource& file) {
  std::string whole;
  // The whole-string form simply collects every piece the sink receives, in order.
  DumpJson(path, result, file, [&](std::string_view piece) { whole.append(piece); });
  return whole;
}

}  // namespace zentara
