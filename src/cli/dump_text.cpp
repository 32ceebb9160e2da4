/*
 * Renders a read result as the plain-text dump. A TextDump gathers lines in one string and passes
 * them to the caller's sink through OutputChunks, which flushes after list rows once the buffer
 * has grown past a chunk, and once more in Finish. The constructor writes the file, kind and
 * message lines. Finish then writes the header pages, the data directory table, the export and
 * import lists, the sections, the validation result and the extra image reports, in that order.
 * The load outcome decides how far this goes. The string overload collects every piece the sink
 * receives into one string.
 */
#include <algorithm>
#include <string>

#include "cli/dump.h"
#include "cli/output_chunks.h"
#include "cli/report_dump.h"
#include "directories/export_rows.h"
#include "directories/image_reports.h"
#include "directories/import_rows.h"
#include "fields/characteristics.h"
#include "fields/date_text.h"
#include "fields/field_table.h"
#include "fields/field_text.h"
#include "fields/header_labels.h"
#include "report/latin1.h"

namespace zentara {
namespace {


class TextDump {
 public:
  TextDump(const std::string& path, const ReadResult& result, const ByteSource& file,
           const DumpSink& sink)
      : result_(result), image_(result.Image), file_(file), chunks_(out_, sink) {
    out_ += "File: " + path + "\n";
    out_ += std::string("Kind: ") + KindName(result) + "\n";
    for (const UserMessage& message : result.Messages) out_ += "Message: " + message.Text + "\n";
  }

  void Finish() {
    Pages();
    chunks_.Flush();
  }

 private:
  void Pages() {
    // A file that is not an executable gets only the lines the constructor wrote.
    if (result_.Outcome == LoadOutcome::NotExecutable) return;
    Page("MZ Header", FieldPage::Mz);
    // Any outcome other than Loaded stops after the MZ page. So the validation result is
    // dereferenced below only for a loaded image.
    if (result_.Outcome != LoadOutcome::Loaded) return;
    Page("File Header", FieldPage::FileHeader);
    Page(std::string(image_.IsPe32Plus ? "PE+" : "PE") + " Optional Header: Standard Fields",
         FieldPage::StandardFields);
    Page("Optional Header: Additional Fields", FieldPage::AdditionalFields);
    DirectoryDump();
    Page("Export", FieldPage::Export);
    Exports();
    Page("Import", FieldPage::Import);
    Imports();
    Sections();
    out_ += "\nValidation: ";
    out_ += result_.Validation->Passed ? "passed" : "failed: " + result_.Validation->Message;
    out_ += "\n";
    Reports();
  }

  // The other parts of the image, after everything the header pages show.
  void Reports() {
    for (const ImageReport& report : ImageReports()) {
      if (const auto section = report.Describe(image_, file_)) {
        PrintReportText(*section, out_, chunks_);
      }
    }
  }

  // Pads "  " plus the caption to kCaptionWidth so values line up in one column, and always leaves
  // at least one space. For example, "  Machine" (9 characters) is padded to 30, while a
  // 35-character caption (37 with the indent) becomes 38.
  void Row(const std::string& caption, const std::string& value, const std::string& note = "") {
    std::string line = "  " + caption;
    line.resize(std::max(line.size() + 1, kCaptionWidth), ' ');
    line += value;
    if (!note.empty()) line += "   " + note;
    out_ += line + "\n";
  }

  // The words the page shows beside a field, if any.
  std::string NoteFor(const FieldDefinition& fieldDefinition) const {
    // Only fields read from the header get a note. Fields from any other source return an empty
    // note, so Row adds nothing.
    if (fieldDefinition.Source != ValueSource::Header) return "";
    const std::uint64_t value = image_.Value(fieldDefinition.Field);
    switch (fieldDefinition.Field) {
      case HeaderField::Machine:
        return MachineName(static_cast<std::uint16_t>(value));
      case HeaderField::TimeDateStamp:
        return TimeStampText(static_cast<std::uint32_t>(value));
      case HeaderField::Characteristics:
        return TickedFlags(FileCharacteristicFlags(), value);
      case HeaderField::Magic:
        return MagicLabel(image_.IsPe32Plus);
      case HeaderField::Subsystem:
        return SubsystemHint(static_cast<std::uint16_t>(value));
      case HeaderField::DllCharacteristics:
        return MetroLabel(static_cast<std::uint16_t>(value));
      default:
        return "";
    }
  }

  // Lists, in table order, the caption of each flag whose mask shares a bit with value. With masks
  // 0x0002 and 0x0100 and value 0x0102, both captions are joined as "[a, b]". With no match the
  // result is empty, so no note is printed.
  static std::string TickedFlags(std::span<const CharacteristicFlag> flags, std::uint64_t value) {
    std::string ticked;
    for (const CharacteristicFlag& flag : flags) {
      if ((value & flag.Mask) == 0) continue;
      if (!ticked.empty()) ticked += ", ";
      ticked += flag.Caption;
    }
    return ticked.empty() ? "" : "[" + ticked + "]";
  }

  void Page(const std::string& title, FieldPage page) {
    out_ += "\n[" + title + "]\n";
    for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
      if (fieldDefinition.Page != page) continue;
      // A field is skipped when its placement has zero width for this image's format.
      if (fieldDefinition.Source == ValueSource::Header &&
          PlacementOf(fieldDefinition.Field, image_.IsPe32Plus).Width == 0) {
        continue;  // Base Of Data is hidden for PE32+
      }
      Row(fieldDefinition.Caption,
          FreshLoadText(LoadedFieldValue(image_, fieldDefinition), fieldDefinition.Class),
          NoteFor(fieldDefinition));
    }
  }

  void DirectoryDump() {
    out_ += "\n[Data Directory Table Dump]\n";
    // The empty caption puts the column headings in the value column, above the figures.
    Row("", "RVA        Size       File Offset");
    const auto names = DataDirectoryNames();
    const auto shown = [](std::uint64_t value) { return FreshLoadText(value, FieldClass::Wide); };
    for (std::size_t index = 0; index < names.size(); ++index) {
      // The same index selects the directory entry and its file offset, so both must have at least
      // as many entries as there are names.
      const DataDirectoryEntry entry = image_.ShownDirectory(index);
      Row(names[index].RowLabel, shown(entry.VirtualAddress) + "   " + shown(entry.Size) + "   " +
                                     shown(image_.DirectoryFileOffsets[index]));
    }
    // The managed-code line appears only when the label is not empty.
    const std::string managed = ManagedCodeLabel(image_);
    if (!managed.empty()) out_ += "  " + managed + "\n";
  }

  // One line per export row: ordinal, RVA, file offset, name, and the forwarder if any.
  void Exports() {
    out_ += "\n[Export List]\n";
    out_ += "  Ordinal   RVA       Offset    Name\n";
    VisitExportRows(image_, [&](const ExportRow& row) {
      std::string line = "  " + ExportCellText(row, ExportColumn::Ordinal);
      // The ordinal column is padded to at least 12 characters and leaves at least two spaces. For
      // example, "  5" becomes 12 characters.
      line.resize(std::max<std::size_t>(line.size() + 2, 12), ' ');
      line +=
          ExportCellText(row, ExportColumn::EntryPointRva) + "  " + HexDigits(row.FileOffset, 8);
      if (row.Name) line += "  " + Latin1ToUtf8(*row.Name);
      // The forwarder text follows the name with no separator, so ForwarderText carries its own
      // spacing.
      if (row.Forwarder) line += Latin1ToUtf8(ForwarderText(*row.Forwarder));
      out_ += line + "\n";
      // Pass after every row lets a long export list reach the sink in chunks instead of building
      // up whole.
      chunks_.Pass();
    });
  }

  // Every module with its function rows as the lists show them, and the status text of its
  // listing; a line says where a listing that ran out of its budget stopped.
  void Imports() {
    out_ += "\n[Import List]\n";
    const auto stop = VisitImportListings(
        image_, file_, [&](const ImportModuleRow& module, const ImportFunctionList& listing) {
          // A null status means the module has no completed listing, and the fallback text says
          // so.
          const char* status = ImportStatusText(listing.Source);
          out_ += "  " + Latin1ToUtf8(module.Name) +
                  "   Count: " + ImportModuleCellText(module, ImportModuleColumn::Count) + "   " +
                  (status ? status : "(no completed listing)") + "\n";
          for (const ImportFunctionRow& row : listing.Rows) {
            std::string line = "    " + ImportFunctionCellText(row, ImportFunctionColumn::Index);
            // The index column is set to exactly 10 characters: shorter text is padded and longer
            // text is cut.
            line.resize(10, ' ');
            out_ +=
                line +
                Latin1ToUtf8(ImportFunctionCellText(row, ImportFunctionColumn::ImportedFunction)) +
                "\n";
          }
          chunks_.Pass();
        });
    // stop is set only when the visit ended early. The line then reports where it stopped, against
    // the file size.
    if (!stop) return;
    out_ += "  " + ImportListingStopText(*stop, image_.FileSize) + "\n";
  }

  void Sections() {
    out_ += "\n[Section Header]\n";
    for (std::size_t i = 0; i < image_.Sections.size(); ++i) {
      const SectionHeader& header = image_.Sections[i];
      // SectionSpans is indexed in parallel with Sections, so both hold one entry per section.
      const SectionSpan& span = image_.SectionSpans[i];
      // Sections are numbered from 1, as --section counts them. A trailing "*" marks the section
      // that holds the entry point.
      out_ += "\n Section " + std::to_string(i + 1) + ": " + Latin1ToUtf8(header.Name()) +
              (image_.EntryPointSection == i ? "  *" : "") + "\n";
      for (const SectionFieldDefinition& field : SectionFieldTable()) {
        const std::uint32_t value = header.Value(field.Field);
        // Only the characteristics field gets a note: its ticked section flags.
        Row(field.Caption, FreshLoadText(value, kSectionFieldClass),
            field.Field == HeaderField::SectionCharacteristics
                ? TickedFlags(SectionCharacteristicFlags(), value)
                : "");
      }
      Row("Span:", "VirtualAddress " + HexDigits(span.VirtualAddress, 8) + ", VirtualSize " +
                       HexDigits(span.VirtualSize, 8) + ", RawPointer " +
                       HexDigits(span.RawPointer, 8) + ", RawSize " + HexDigits(span.RawSize, 8));
    }
  }

  const ReadResult& result_;
  const LoadedImage& image_;
  const ByteSource& file_;
  std::string out_;
  // Declared after out_, so out_ already exists when chunks_ binds to it in the constructor.
  OutputChunks chunks_;
};

}  // namespace

void DumpText(const std::string& path, const ReadResult& result, const ByteSource& file,
              const DumpSink& sink) {
  // The sink only needs to outlive this temporary, because Finish flushes everything before it
  // returns.
  TextDump(path, result, file, sink).Finish();
}

std::string DumpText(const std::string& path, const ReadResult& result, const ByteSource& file) {
  std::string whole;
  // Each piece is appended in arrival order, so the result equals what a streaming sink would
  // receive.
  DumpText(path, result, file, [&](std::string_view piece) { whole.append(piece); });
  return whole;
}

}  // namespace zentara
