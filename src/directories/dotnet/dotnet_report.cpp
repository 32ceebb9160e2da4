/*
 * Turns the CLR header and its metadata root into report sections. DescribeDotNet reads the header
 * and then lists its offset, each number from Cor20Fields, and the decoded flag names. The entry
 * point is shown either as a token or as an RVA with a file position, chosen by the
 * NATIVE_ENTRYPOINT flag. Then come the table of directories that were read and a nested metadata
 * section when MetaData has a nonzero address. Each section carries the Stopped reason of its own
 * reader.
 */
#include "directories/dotnet/dotnet_report.h"

#include "directories/dotnet/cor20_header.h"
#include "directories/dotnet/metadata_root.h"

namespace zentara {
namespace {

// Attaches the file position only when the value was read, so a field that is nothing never points
// at bytes.
ReportField Located(const char* key, const char* label, const std::optional<std::uint64_t>& value,
                    std::uint64_t at) {
  return {key, label, OptionalHex(value), value ? std::optional(at) : std::nullopt};
}

// Signature is set only once the 16 fixed bytes were read. The plain fields below default to 0, so
// whenRead shows them as absent instead of as zeros that were never read.
ReportSection DescribeMetadata(const MetadataRoot& root) {
  ReportSection section;
  section.Key = "metadata";
  section.Title = "Metadata Root";
  // Falls back to 0 only when FileOffset is nothing. Signature and Version are then nothing too,
  // so no position is built from it.
  const std::uint64_t start = root.FileOffset.value_or(0);
  const bool read = root.Signature.has_value();
  const auto whenRead = [&](ReportValue value) { return read ? value : ReportValue::Absent(); };
  section.Fields = {
      {"offset", "Offset", OptionalHex(root.FileOffset), root.FileOffset},
      Located("Signature", "Signature", root.Signature, start),
      {"signature_matches", "Signature Is BSJB",
       whenRead(ReportValue::Flag(root.Signature == kMetadataSignature)), std::nullopt},
      {"MajorVersion", "Major Version", whenRead(ReportValue::Decimal(root.MajorVersion)),
       std::nullopt},
      {"MinorVersion", "Minor Version", whenRead(ReportValue::Decimal(root.MinorVersion)),
       std::nullopt},
      {"Reserved", "Reserved", whenRead(ReportValue::Hex(root.Reserved)), std::nullopt},
      {"Length", "Version Length", whenRead(ReportValue::Decimal(root.Length)), std::nullopt},
      {"version", "Version",
       root.Version ? ReportValue::Bytes(*root.Version) : ReportValue::Absent(),
       root.Version ? std::optional(start + 16) : std::nullopt},
      {"Flags", "Flags", root.Flags ? ReportValue::Hex(*root.Flags) : ReportValue::Absent(),
       std::nullopt},
      {"Streams", "Streams",
       root.StreamCount ? ReportValue::Decimal(*root.StreamCount) : ReportValue::Absent(),
       std::nullopt},
  };
  // Each stream's name identifies its row. The Offset column is the stored offset from the root's
  // start, and the row's position is the stream's file offset.
  ReportTable streams{
      "streams",
      "Streams",
      {{"name", "Name", true}, {"Offset", "Offset", false}, {"Size", "Size", false}},
      {}};
  for (const MetadataStream& stream : root.Streams) {
    streams.Rows.push_back({{ReportValue::Bytes(stream.Name), ReportValue::Hex(stream.Offset),
                             ReportValue::Hex(stream.Size)},
                            stream.FileOffset,
                            {}});
  }
  section.Tables.push_back(std::move(streams));
  section.Stopped = root.Stopped;
  return section;
}

}  // namespace

// Returns nothing only when the image has no entry 14.
std::optional<ReportSection> DescribeDotNet(const LoadedImage& image, const ByteSource& file) {
  const std::optional<Cor20Header> header = ReadCor20Header(image, file);
  if (!header) return std::nullopt;
  ReportSection section;
  section.Key = "dotnet";
  section.Title = ".NET Header";
  const std::optional<std::uint64_t> offset = header->Place.FileOffset;
  // Falls back to 0 only when no section holds the header. Every number is then nothing, so
  // Located attaches no position.
  const std::uint64_t start = offset.value_or(0);
  section.Fields.push_back({"offset", "Offset", OptionalHex(offset), offset});
  for (const Cor20Field& field : Cor20Fields()) {
    const std::optional<std::uint32_t>& value = (*header).*field.Value;
    ReportField shown = Located(field.Key, field.Label, value, start + field.Offset);
    // Located formats the value in hex. Version numbers are swapped for decimal here.
    if (value && field.IsVersion) shown.Value = ReportValue::Decimal(*value);
    section.Fields.push_back(std::move(shown));
  }
  section.Fields.push_back(
      {"flag_names", "Flags Set",
       header->Flags ? FlagNames(ComImageFlagNames(), *header->Flags) : ReportValue::Absent(),
       std::nullopt});
  // With NATIVE_ENTRYPOINT set, EntryPoint is an RVA, so it is also mapped to a file offset.
  // Otherwise it is shown as a token with no mapping. When Flags was not read, EntryPoint (bytes
  // 20 to 23) was not read either.
  if (header->HasNativeEntryPoint()) {
    section.Fields.push_back(
        Located("EntryPointRVA", "Entry Point RVA", header->EntryPoint, start + kEntryPointOffset));
    const std::optional<std::uint64_t> code =
        header->EntryPoint ? RvaToFileOffset(image.SectionSpans, *header->EntryPoint)
                           : std::nullopt;
    section.Fields.push_back(
        {"entry_point_file_offset", "Entry Point File Offset", OptionalHex(code), code});
  } else {
    section.Fields.push_back(Located("EntryPointToken", "Entry Point Token", header->EntryPoint,
                                     start + kEntryPointOffset));
  }
  ReportTable directories{
      "directories",
      "Directories",
      {{"name", "Directory", true}, {"VirtualAddress", "RVA", false}, {"Size", "Size", false}},
      {}};
  // Lists only the directories read whole. A zero RVA gets no file position, and neither does an
  // RVA that no section holds.
  for (const Cor20Directory& directory : Cor20Directories()) {
    const std::optional<DataDirectoryEntry>& entry = (*header).*directory.Value;
    if (!entry) continue;
    directories.Rows.push_back(
        {{ReportValue::Text(directory.Key), ReportValue::Hex(entry->VirtualAddress),
          ReportValue::Hex(entry->Size)},
         entry->VirtualAddress == 0 ? std::nullopt
                                    : RvaToFileOffset(image.SectionSpans, entry->VirtualAddress),
         {}});
  }
  section.Tables.push_back(std::move(directories));
  // A MetaData entry with a zero address still shows in the table above, but it has no root to
  // read.
  if (header->MetaData && header->MetaData->VirtualAddress != 0) {
    section.Sections.push_back(DescribeMetadata(ReadMetadataRoot(image, file, *header->MetaData)));
  }
  // Holds only the header's own reason. The metadata root's reason goes with its nested section.
  section.Stopped = header->Stopped;
  return section;
}

}  // namespace zentara
