/*
 * Reads the TLS directory of a PE image and the callback array it points to, and turns them into
 * report text. ReadTlsDirectory locates the directory and reads each field of kTlsFields in turn,
 * at the width the PE32 or PE32+ layout gives it. When the structure is read whole and its
 * callback address is nonzero, WalkCallbacks follows that address to the array of callback VAs
 * that ends with zero. TlsCallbacksBeforeEntryPoint and DescribeTlsDirectory each call
 * ReadTlsDirectory themselves and format its result, one as a single line and one as a section
 * with a row per callback.
 */
#include "directories/tls_directory.h"

#include <algorithm>
#include <array>
#include <string>

#include "fields/field_text.h"
#include "image/little_endian.h"
#include "report/value_names.h"

namespace zentara {
namespace {

constexpr std::size_t kTlsDirectoryIndex = 9;
constexpr std::uint64_t kAlignmentShift = 20;
constexpr std::uint64_t kAlignmentMask = 0xF;
// IMAGE_SCN_ALIGN_8192BYTES; the one value above it has no meaning.
constexpr std::uint64_t kLargestAlignment = 14;

// The fields of both layouts in order: the addresses are four bytes wide in PE32 and eight in
// PE32+, the two counts four bytes in both.
struct TlsField {
  const char* Key;
  const char* Label;
  bool IsAddress;
  // The TlsDirectory member that stores the field, so reading and describing both loop over this
  // one table.
  std::optional<std::uint64_t> TlsDirectory::*Value;
};
constexpr auto kTlsFields = std::to_array<TlsField>({
    {"StartAddressOfRawData", "Raw Data Start", true, &TlsDirectory::StartAddressOfRawData},
    {"EndAddressOfRawData", "Raw Data End", true, &TlsDirectory::EndAddressOfRawData},
    {"AddressOfIndex", "Index Address", true, &TlsDirectory::AddressOfIndex},
    {"AddressOfCallBacks", "Callbacks Address", true, &TlsDirectory::AddressOfCallBacks},
    {"SizeOfZeroFill", "Zero Fill Size", false, &TlsDirectory::SizeOfZeroFill},
    {"Characteristics", "Characteristics", false, &TlsDirectory::Characteristics},
});

std::uint64_t AddressWidth(const LoadedImage& image) { return image.IsPe32Plus ? 8 : 4; }

std::uint64_t FieldWidth(const LoadedImage& image, const TlsField& field) {
  return field.IsAddress ? AddressWidth(image) : 4;
}

// Example: 4 * 4 + 4 + 4 = 24 bytes for PE32, 4 * 8 + 4 + 4 = 40 for PE32+.
std::uint64_t StructureSize(const LoadedImage& image) {
  std::uint64_t size = 0;
  for (const TlsField& field : kTlsFields) size += FieldWidth(image, field);
  return size;
}

void WalkCallbacks(const LoadedImage& image, const ByteSource& file, TlsDirectory& tls) {
  // ReadTlsDirectory calls this only after every field was read and the address is nonzero, so the
  // dereference has a value.
  const std::optional<std::uint32_t> rva = VaToRva(image, *tls.AddressOfCallBacks);
  if (!rva) {
    tls.Stopped = ReportStop{"The callback array's address lies outside the image", std::nullopt};
    return;
  }
  const std::optional<std::uint64_t> start = RvaToFileOffset(image.SectionSpans, *rva);
  if (!start) {
    tls.Stopped = ReportStop{"No section holds the callback array's address", std::nullopt};
    return;
  }
  const std::uint64_t width = AddressWidth(image);
  // Room for the listed entries and the zero that closes them.
  const std::uint64_t extent = ExtentInFile(image, *rva, (kMaxTlsCallbacks + 1) * width, *start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, *start, static_cast<std::size_t>(extent));
  for (std::uint64_t at = 0;; at += width) {
    // Example: on PE32+ with an extent of 20, entries at 0 and 8 are read, and the one at 16 needs
    // bytes up to 24, so the walk stops at start + 16.
    if (at + width > extent) {
      tls.Stopped = ReportStop{
          "The callback array runs past the raw data of its section or the end of the file",
          *start + at};
      return;
    }
    const std::uint64_t va = LoadLittleEndian(bytes, at, static_cast<std::size_t>(width));
    if (va == 0) return;
    // The extent leaves room for one entry past kMaxTlsCallbacks, so a full list closed by zero
    // ends normally while a longer one stops here without keeping the extra entry.
    if (tls.Callbacks.size() == kMaxTlsCallbacks) {
      tls.Stopped = ReportStop{"The callback array holds more entries than the " +
                                   std::to_string(kMaxTlsCallbacks) + " that are listed",
                               *start + at};
      return;
    }
    TlsCallback& callback = tls.Callbacks.emplace_back();
    callback.Va = va;
    callback.SlotOffset = *start + at;
    callback.Rva = VaToRva(image, va);
    // A VA outside the image keeps its entry with only Va and SlotOffset set.
    if (!callback.Rva) continue;
    callback.FileOffset = RvaToFileOffset(image.SectionSpans, *callback.Rva);
    callback.Section = SectionHolding(image.SectionSpans, *callback.Rva);
  }
}

}  // namespace

std::optional<std::uint32_t> TlsAlignment(std::uint64_t characteristics) {
  // Bits 20 to 23 hold a code. Example: 0x00500000 gives code 5 and an alignment of 1 << 4 = 16
  // bytes; codes 0 and 15 give nothing.
  const std::uint64_t code = characteristics >> kAlignmentShift & kAlignmentMask;
  if (code == 0 || code > kLargestAlignment) return std::nullopt;
  return std::uint32_t{1} << (code - 1);
}

std::optional<TlsDirectory> ReadTlsDirectory(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kTlsDirectoryIndex);
  if (!place) return std::nullopt;
  TlsDirectory tls;
  tls.Place = *place;
  if (!place->FileOffset) {
    tls.Stopped = ReportStop{"No section holds the TLS directory's address", std::nullopt};
    return tls;
  }
  const std::uint64_t start = *place->FileOffset;
  const std::uint64_t size = StructureSize(image);
  const std::uint64_t extent = ExtentInFile(image, place->Rva, size, start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, start, static_cast<std::size_t>(extent));
  std::uint64_t at = 0;
  for (const TlsField& field : kTlsFields) {
    const std::uint64_t width = FieldWidth(image, field);
    // The loop stops at the first field that does not fit whole, leaving it and every later field
    // empty.
    if (at + width > extent) break;
    tls.*field.Value = LoadLittleEndian(bytes, at, static_cast<std::size_t>(width));
    at += width;
  }
  // A short directory stops before the callbacks are walked, since AddressOfCallBacks may not have
  // been read.
  if (extent < size) {
    tls.Stopped =
        ReportStop{"The TLS directory runs past the raw data of its section or the end of the file",
                   start + extent};
    return tls;
  }
  if (*tls.AddressOfCallBacks != 0) WalkCallbacks(image, file, tls);
  return tls;
}

std::string TlsCallbacksBeforeEntryPoint(const LoadedImage& image, const ByteSource& file) {
  const std::optional<TlsDirectory> tls = ReadTlsDirectory(image, file);
  if (!tls || tls->Callbacks.empty()) return {};
  std::string line = "Run before it, TLS callbacks at";
  // Example: with 5 callbacks and a limit of 3, three are listed and the line ends with "and 2
  // more".
  const std::size_t shown = std::min(tls->Callbacks.size(), kTlsCallbacksShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const TlsCallback& callback = tls->Callbacks[i];
    line += i == 0 ? " " : ", ";
    // A callback whose VA lies outside the image is shown by VA, padded to the image's address
    // width.
    line += callback.Rva ? "RVA " + HexDigits(*callback.Rva, 8)
                         : "VA " + HexDigits(callback.Va, image.IsPe32Plus ? 16 : 8);
  }
  if (shown < tls->Callbacks.size()) {
    line += " and " + std::to_string(tls->Callbacks.size() - shown) + " more";
  }
  return line;
}

std::optional<ReportSection> DescribeTlsDirectory(const LoadedImage& image,
                                                  const ByteSource& file) {
  const std::optional<TlsDirectory> tls = ReadTlsDirectory(image, file);
  if (!tls) return std::nullopt;
  ReportSection section;
  section.Key = "tls";
  section.Title = "TLS Directory";
  const std::optional<std::uint64_t> start = tls->Place.FileOffset;
  section.Fields.push_back({"offset", "Offset", OptionalHex(start), start});
  // Offsets are rebuilt by adding each field's width from the directory start, matching where
  // ReadTlsDirectory read them. An empty field gets no offset but still advances the position.
  std::uint64_t at = start.value_or(0);
  for (const TlsField& field : kTlsFields) {
    const std::optional<std::uint64_t>& value = (*tls).*field.Value;
    section.Fields.push_back(
        {field.Key, field.Label, OptionalHex(value), value ? std::optional(at) : std::nullopt});
    at += FieldWidth(image, field);
  }
  const std::optional<std::uint32_t> alignment =
      tls->Characteristics ? TlsAlignment(*tls->Characteristics) : std::nullopt;
  section.Fields.push_back({"alignment", "Alignment",
                            alignment ? ReportValue::Decimal(*alignment) : ReportValue::Absent(),
                            std::nullopt});
  ReportTable callbacks{"callbacks",
                        "Callbacks",
                        {{"va", "VA", false}, {"rva", "RVA", false}, {"section", "Section", false}},
                        {}};
  for (const TlsCallback& callback : tls->Callbacks) {
    callbacks.Rows.push_back(
        {{ReportValue::Hex(callback.Va),
          callback.Rva ? ReportValue::Hex(*callback.Rva) : ReportValue::Absent(),
          callback.Section ? ReportValue::Bytes(image.Sections[*callback.Section].Name())
                           : ReportValue::Absent()},
         callback.FileOffset,
         {}});
  }
  section.Tables.push_back(std::move(callbacks));
  section.Stopped = tls->Stopped;
  return section;
}

}  // namespace zentara
