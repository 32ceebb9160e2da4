/*
 * Reads the debug directory's 28-byte entries from the file and turns them into a report section
 * with one table row per entry, plus a decoded detail section for the CodeView and
 * extended-DLL-characteristics types. ReadDebugDirectory places the directory with FindDirectory
 * and bounds it with CountDirectoryEntries. DescribeDebugDirectory builds the rows and calls
 * EntryDetails for each entry. EntryDetails picks a decoder from kDataDecoders, finds the data
 * with DataOffset, reads no more than the decoder's MostRead bytes and hands them to its Describe
 * function. Each stage that stops early records a ReportStop with the reason and, when known, the
 * file offset.
 */
#include "directories/debug_directory.h"

#include <algorithm>
#include <string>

#include "directories/resources/utf16_text.h"
#include "fields/field_text.h"
#include "image/little_endian.h"
#include "report/value_names.h"

namespace zentara {
namespace {

// The data-directory slot that FindDirectory is asked for; FindDirectory gives nothing when
// NumberOfRvaAndSizes does not reach it.
constexpr std::size_t kDebugDirectoryIndex = 6;

// Looked up by value through NameOf with the entry's Type as read, so the pairs need not be in
// order.
constexpr auto kDebugTypes = std::to_array<NamedValue>({
    {0, "UNKNOWN"},     {1, "COFF"},         {2, "CODEVIEW"},
    {3, "FPO"},         {4, "MISC"},         {5, "EXCEPTION"},
    {6, "FIXUP"},       {7, "OMAP_TO_SRC"},  {8, "OMAP_FROM_SRC"},
    {9, "BORLAND"},     {10, "RESERVED10"},  {11, "CLSID"},
    {12, "VC_FEATURE"}, {13, "POGO"},        {14, "ILTCG"},
    {15, "MPX"},        {16, "REPRO"},       {17, "EMBEDDED_PORTABLE_PDB"},
    {18, "SPGO"},       {19, "PDBCHECKSUM"}, {20, "EX_DLLCHARACTERISTICS"},
});

// Bit names for the flags word of an EX_DLLCHARACTERISTICS entry, handed to FlagNames in
// DescribeExDllCharacteristics.
constexpr auto kExDllCharacteristics = std::to_array<NamedValue>({
    {0x01, "IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT"},
    {0x02, "IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT_STRICT_MODE"},
    {0x04, "IMAGE_DLLCHARACTERISTICS_EX_CET_SET_CONTEXT_IP_VALIDATION_RELAXED_MODE"},
    {0x08, "IMAGE_DLLCHARACTERISTICS_EX_CET_DYNAMIC_APIS_ALLOW_IN_PROC"},
    {0x10, "IMAGE_DLLCHARACTERISTICS_EX_CET_RESERVED_1"},
    {0x20, "IMAGE_DLLCHARACTERISTICS_EX_CET_RESERVED_2"},
    {0x40, "IMAGE_DLLCHARACTERISTICS_EX_FORWARD_CFI_COMPAT"},
    {0x80, "IMAGE_DLLCHARACTERISTICS_EX_HOTPATCH_COMPATIBLE"},
});

constexpr std::uint32_t kRsds = 0x53445352;  // "RSDS"
constexpr std::uint32_t kNb10 = 0x3031424E;  // "NB10"
// Signature, GUID and age; signature, offset, PDB signature and age.
constexpr std::uint64_t kRsdsFixedSize = 24;
// NB10's fixed part is four 4-byte fields, 16 bytes, against RSDS's 4 + 16 + 4 = 24;
// DecodeCodeView uses whichever applies as PathOffset.
constexpr std::uint64_t kNb10FixedSize = 16;

// Bytes from the file as text when they are UTF-8, as linkers write paths today, else as bytes.
ReportValue FileText(const std::string& bytes) {
  // A span over the string's own bytes lets IsValidUtf8 check them as unsigned bytes.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return IsValidUtf8(std::span(data, bytes.size())) ? ReportValue::Text(bytes)
                                                    : ReportValue::Bytes(bytes);
}

// Fills section from a CodeView record whose first byte is at file offset at; each field's offset
// is at plus its place in the record, e.g. an RSDS age at at + 20, after the 4-byte signature and
// the 16-byte GUID.
void DescribeCodeView(std::span<const std::uint8_t> bytes, std::uint64_t at,
                      ReportSection& section) {
  const std::optional<CodeViewRecord> record = DecodeCodeView(bytes);
  // Read here only to choose the stop reason: a known signature that failed to decode must have
  // been too short.
  const std::uint32_t signature = LoadU32(bytes, 0);
  if (!record) {
    section.Stopped = ReportStop{signature == kRsds || signature == kNb10
                                     ? "The CodeView record is shorter than its fixed part"
                                     : "The CodeView record starts with neither RSDS nor NB10",
                                 at};
    return;
  }
  section.Fields.push_back(
      {"format", "Format",
       ReportValue::Text(record->Kind == CodeViewRecord::Format::Rsds ? "RSDS" : "NB10"), at});
  if (record->Kind == CodeViewRecord::Format::Rsds) {
    section.Fields.push_back({"guid", "GUID", ReportValue::Text(GuidText(record->Guid)), at + 4});
    section.Fields.push_back({"age", "Age", ReportValue::Decimal(record->Age), at + 20});
  } else {
    section.Fields.push_back({"offset", "Offset", ReportValue::Hex(record->Offset), at + 4});
    section.Fields.push_back(
        {"signature", "Signature", ReportValue::Hex(record->Signature), at + 8});
    section.Fields.push_back({"age", "Age", ReportValue::Decimal(record->Age), at + 12});
  }
  // The path is reported even when no NUL ended it, so a cut-off path still shows its bytes before
  // the stop is set.
  section.Fields.push_back({"path", "PDB Path", FileText(record->Path), at + record->PathOffset});
  // A missing NUL means the bytes read ran out first; that read is capped at MostRead, so an RSDS
  // path longer than kMaxPdbPathSize also lands here, with the stop at the byte just past the
  // path.
  if (!record->PathEndsWithNul) {
    section.Stopped = ReportStop{"The PDB path has no terminating NUL within the record",
                                 at + record->PathOffset + record->Path.size()};
  }
}

void DescribeExDllCharacteristics(std::span<const std::uint8_t> bytes, std::uint64_t at,
                                  ReportSection& section) {
  // Fewer than four bytes arrive when SizeOfData or the file's end is below four, since
  // EntryDetails reads the least of SizeOfData, MostRead and what the file has left.
  if (bytes.size() < 4) {
    section.Stopped = ReportStop{"The entry's data is shorter than its four bytes of flags", at};
    return;
  }
  const std::uint32_t flags = LoadU32(bytes, 0);
  section.Fields = {
      {"value", "Value", ReportValue::Hex(flags), at},
      {"flags", "Flags Set", FlagNames(kExDllCharacteristics, flags), at},
  };
}

// The types whose data is decoded as details of their rows.
struct DataDecoder {
  std::uint32_t Type;
  const char* Key;
  const char* Title;
  std::uint64_t MostRead;  // the data is read no further than this
  void (*Describe)(std::span<const std::uint8_t> bytes, std::uint64_t at, ReportSection& section);
};
// Searched linearly by Type in EntryDetails; a type with no row here gets no detail section. The
// CodeView bound lets an RSDS record with a full-length path be read whole: 24 + 32767 bytes.
constexpr auto kDataDecoders = std::to_array<DataDecoder>({
    {kDebugTypeCodeView, "codeview", "CodeView", kRsdsFixedSize + kMaxPdbPathSize,
     DescribeCodeView},
    {kDebugTypeExDllCharacteristics, "ex_dll_characteristics", "Extended DLL Characteristics", 4,
     DescribeExDllCharacteristics},
});

// Where an entry's data lies: at PointerToRawData, or where AddressOfRawData maps for data that
// has no file position of its own.
std::optional<std::uint64_t> DataOffset(const LoadedImage& image, const DebugEntry& entry,
                                        const char*& whyNot) {
  // PointerToRawData wins whenever it is nonzero, whatever AddressOfRawData says.
  if (entry.PointerToRawData != 0) return entry.PointerToRawData;
  if (entry.AddressOfRawData == 0) {
    whyNot = "The entry gives no place for its data";
    return std::nullopt;
  }
  // The reason is set before the lookup so it is in place if RvaToFileOffset finds no section; on
  // success the caller ignores it.
  whyNot = "No section holds the entry's data";
  return RvaToFileOffset(image.SectionSpans, entry.AddressOfRawData);
}

// Gives zero or one detail section for the entry's row: none for types without a decoder,
// otherwise a section holding either decoded fields or the reason they could not be read.
std::vector<ReportSection> EntryDetails(const LoadedImage& image, const ByteSource& file,
                                        const DebugEntry& entry) {
  const auto* decoder =
      std::find_if(kDataDecoders.begin(), kDataDecoders.end(),
                   [&](const DataDecoder& candidate) { return candidate.Type == entry.Type; });
  if (decoder == kDataDecoders.end()) return {};
  ReportSection section;
  section.Key = decoder->Key;
  section.Title = decoder->Title;
  // DataOffset overwrites this on each path that fails, before it is read.
  const char* whyNot = "";
  const std::optional<std::uint64_t> offset = DataOffset(image, entry, whyNot);
  if (!offset) {
    section.Stopped = ReportStop{whyNot, std::nullopt};
    return {std::move(section)};
  }
  // Checked before the size, so an offset past the end is reported as outside the file, with no
  // offset, rather than as empty data.
  if (*offset >= file.Size()) {
    section.Stopped = ReportStop{"The entry's data lies outside the file", std::nullopt};
    return {std::move(section)};
  }
  if (entry.SizeOfData == 0) {
    section.Stopped = ReportStop{"The entry's data is empty", *offset};
    return {std::move(section)};
  }
  // Example: SizeOfData 0x40, CodeView MostRead 32791 and 0x30 bytes left in the file give count
  // 0x30. Since the offset is below the file size here, count is at least one.
  const std::uint64_t count =
      std::min<std::uint64_t>({entry.SizeOfData, decoder->MostRead, file.Size() - *offset});
  const std::vector<std::uint8_t> bytes = ReadBytes(file, *offset, static_cast<std::size_t>(count));
  decoder->Describe(bytes, *offset, section);
  // A record that the file cuts short fails to decode for that reason, which is the one to tell.
  if (count < entry.SizeOfData && count < decoder->MostRead) {
    // Overwrites any stop Describe set; a count held down by MostRead alone is a cap, not a cut,
    // and leaves Describe's reason in place.
    section.Stopped = ReportStop{"The file ends inside the entry's data", *offset + count};
  }
  return {std::move(section)};
}

}  // namespace

// Builds 8-4-4-4-12 hex groups: bytes 0–3, 4–5 and 6–7 as little-endian numbers, then bytes 8–15
// one by one in stored order, with a dash before byte 10.
std::string GuidText(const std::array<std::uint8_t, 16>& guid) {
  const auto hex = [](std::uint64_t value, int digits) { return HexDigits(value, digits); };
  std::string text = "{" + hex(LoadU32(guid, 0), 8) + "-" + hex(LoadU16(guid, 4), 4) + "-" +
                     hex(LoadU16(guid, 6), 4) + "-";
  for (std::size_t i = 8; i < guid.size(); ++i) {
    if (i == 10) text += "-";
    text += hex(guid[i], 2);
  }
  return text + "}";
}

// A signature match with too few bytes falls to the final else, so callers cannot tell a short
// record from an unknown one without checking the signature themselves, as DescribeCodeView does.
std::optional<CodeViewRecord> DecodeCodeView(std::span<const std::uint8_t> bytes) {
  CodeViewRecord record;
  const std::uint32_t signature = LoadU32(bytes, 0);
  if (signature == kRsds && bytes.size() >= kRsdsFixedSize) {
    record.Kind = CodeViewRecord::Format::Rsds;
    std::copy_n(bytes.begin() + 4, record.Guid.size(), record.Guid.begin());
    record.Age = LoadU32(bytes, 20);
    record.PathOffset = kRsdsFixedSize;
  } else if (signature == kNb10 && bytes.size() >= kNb10FixedSize) {
    record.Kind = CodeViewRecord::Format::Nb10;
    record.Offset = LoadU32(bytes, 4);
    record.Signature = LoadU32(bytes, 8);
    record.Age = LoadU32(bytes, 12);
    record.PathOffset = kNb10FixedSize;
  } else {
    return std::nullopt;
  }
  // Each branch checked the fixed size, so PathOffset never exceeds bytes.size(); the subspan may
  // be empty but stays in range.
  const auto path = bytes.subspan(static_cast<std::size_t>(record.PathOffset));
  // The path stops at the first NUL; any bytes after it within the record are ignored.
  const auto end = std::find(path.begin(), path.end(), std::uint8_t{0});
  record.Path.assign(path.begin(), end);
  record.PathEndsWithNul = end != path.end();
  return record;
}

// A directory whose address maps to no section is still returned, with a stop and no entries, so
// the report can show where it pointed.
std::optional<DebugDirectory> ReadDebugDirectory(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kDebugDirectoryIndex);
  if (!place) return std::nullopt;
  DebugDirectory directory;
  directory.Place = *place;
  if (!place->FileOffset) {
    directory.Stopped = ReportStop{"No section holds the debug directory's address", std::nullopt};
    return directory;
  }
  const std::uint64_t start = *place->FileOffset;
  // Count is already limited to what lies within the section's raw data and the file, so the read
  // asks for no bytes past either; e.g. Size 0x54 over 0x38 available bytes gives 2 entries and a
  // stop at start + 0x38.
  const DirectoryEntries whole =
      CountDirectoryEntries(*place, kDebugEntrySize, kMaxDebugEntries, "debug directory");
  const std::vector<std::uint8_t> bytes =
      ReadBytes(file, start, static_cast<std::size_t>(whole.Count * kDebugEntrySize));
  for (std::uint64_t i = 0; i < whole.Count; ++i) {
    const std::uint64_t at = i * kDebugEntrySize;
    // Fields in IMAGE_DEBUG_DIRECTORY order: the two 16-bit versions at 8 and 10, the four 32-bit
    // fields from 12 to 24, then the entry's own file offset.
    directory.Entries.push_back({LoadU32(bytes, at), LoadU32(bytes, at + 4), LoadU16(bytes, at + 8),
                                 LoadU16(bytes, at + 10), LoadU32(bytes, at + 12),
                                 LoadU32(bytes, at + 16), LoadU32(bytes, at + 20),
                                 LoadU32(bytes, at + 24), start + at});
  }
  // Carries the count's stop reason, if any, even though every counted entry was read whole.
  directory.Stopped = whole.Stopped;
  return directory;
}

// Gives nothing only when the image has no debug directory; otherwise a section with the offset
// field, the entries table and any stop from the walk.
std::optional<ReportSection> DescribeDebugDirectory(const LoadedImage& image,
                                                    const ByteSource& file) {
  const std::optional<DebugDirectory> directory = ReadDebugDirectory(image, file);
  if (!directory) return std::nullopt;
  ReportSection section;
  section.Key = "debug";
  section.Title = "Debug Directory";
  const std::optional<std::uint64_t> offset = directory->Place.FileOffset;
  // The field's own location is that same offset, absent when no section held the directory.
  section.Fields.push_back(
      {"offset", "Offset", offset ? ReportValue::Hex(*offset) : ReportValue::Absent(), offset});
  // Columns are in the same order as the cells pushed for each row below; the two must stay
  // aligned.
  ReportTable entries{"entries",
                      "Entries",
                      {{"Characteristics", "Characteristics", false},
                       {"TimeDateStamp", "Time Stamp", false},
                       {"MajorVersion", "Major", false},
                       {"MinorVersion", "Minor", false},
                       {"Type", "Type", true},
                       {"type_name", "Type Name", false},
                       {"SizeOfData", "Size", false},
                       {"AddressOfRawData", "RVA", false},
                       {"PointerToRawData", "File Pointer", false}},
                      {}};
  // Each row carries its entry's file offset and its EntryDetails sections, so a decode failure
  // shows under that row rather than on the whole directory.
  for (const DebugEntry& entry : directory->Entries) {
    entries.Rows.push_back(
        {{ReportValue::Hex(entry.Characteristics), ReportValue::Hex(entry.TimeDateStamp),
          ReportValue::Decimal(entry.MajorVersion), ReportValue::Decimal(entry.MinorVersion),
          ReportValue::Decimal(entry.Type), NameOf(kDebugTypes, entry.Type),
          ReportValue::Hex(entry.SizeOfData), ReportValue::Hex(entry.AddressOfRawData),
          ReportValue::Hex(entry.PointerToRawData)},
         entry.FileOffset,
         EntryDetails(image, file, entry)});
  }
  section.Tables.push_back(std::move(entries));
  section.Stopped = directory->Stopped;
  return section;
}

}  // namespace zentara
