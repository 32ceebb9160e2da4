/*
 * Finds, decodes and describes the linker's rich header in the bytes before the PE header.
 * ReadRichHeader reads the file up to the least of the PE header offset, the file size and
 * kRichHeaderSearchEnd. It scans forward for the Rich word, takes the key after it, then scans
 * backward for the word that XORs with the key to DanS. The eight-byte entries between the start's
 * padding and the marker are XOR-decoded, and the checksum is recomputed over the bytes before the
 * start and the entries so it can be compared with the key. DescribeRichHeader turns the result
 * into a report section with one row per entry.
 */
#include "directories/rich_header.h"

#include <algorithm>
#include <bit>

#include "image/little_endian.h"

namespace zentara {
namespace {

constexpr std::uint32_t kRichMarker = 0x68636952;   // "Rich"
constexpr std::uint32_t kStartMarker = 0x536E6144;  // "DanS"
// "DanS" is followed by three words of padding, zero once decoded, before the first entry.
constexpr std::uint64_t kEntriesFromStart = 16;
constexpr std::uint64_t kRichEntrySize = 8;
constexpr std::uint64_t kWordSize = 4;
constexpr std::uint64_t kMarkerAndKeySize = 8;

std::optional<std::uint64_t> FindRichMarker(std::span<const std::uint8_t> stub) {
  // The scan needs room for the marker and the key word after it, so a Rich in the last four bytes
  // read is not taken.
  for (std::uint64_t at = kDosHeaderSize; at + kMarkerAndKeySize <= stub.size(); at += kWordSize) {
    if (LoadU32(stub, at) == kRichMarker) return at;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> FindStart(std::span<const std::uint8_t> stub, std::uint64_t marker,
                                       std::uint32_t key) {
  // The condition keeps at no lower than kDosHeaderSize after the subtraction, so the unsigned
  // offset never wraps and the DOS header is never searched.
  for (std::uint64_t at = marker; at >= kDosHeaderSize + kWordSize;) {
    at -= kWordSize;
    if ((LoadU32(stub, at) ^ key) == kStartMarker) return at;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t RichHeaderChecksum(std::span<const std::uint8_t> bytesBeforeStart,
                                 const std::vector<RichEntry>& entries) {
  // Seeded with the count of bytes before the start, which equals the start offset.
  auto checksum = static_cast<std::uint32_t>(bytesBeforeStart.size());
  for (std::size_t i = 0; i < bytesBeforeStart.size(); ++i) {
    if (i >= kPeHeaderOffsetPosition && i < kPeHeaderOffsetPosition + kWordSize) continue;
    checksum += std::rotl(std::uint32_t{bytesBeforeStart[i]}, static_cast<int>(i % 32));
  }
  for (const RichEntry& entry : entries) {
    const std::uint32_t id = std::uint32_t{entry.ProductId} << 16 | entry.Build;
    // Example: product 0x0105, build 0x7809, count 35 gives ID 0x01057809 rotated left by 35 % 32
    // = 3.
    checksum += std::rotl(id, static_cast<int>(entry.Count % 32));
  }
  return checksum;
}

std::optional<RichHeader> ReadRichHeader(const LoadedImage& image, const ByteSource& file) {
  const std::uint64_t end =
      std::min({std::uint64_t{image.PeHeaderOffset}, file.Size(), kRichHeaderSearchEnd});
  // With the end at or below the DOS header there is nothing to scan.
  if (end <= kDosHeaderSize) return std::nullopt;
  const std::vector<std::uint8_t> stub = ReadBytes(file, 0, static_cast<std::size_t>(end));
  const std::optional<std::uint64_t> marker = FindRichMarker(stub);
  if (!marker) return std::nullopt;

  RichHeader header;
  header.MarkerOffset = *marker;
  header.Key = LoadU32(stub, *marker + kWordSize);
  header.StartOffset = FindStart(stub, *marker, header.Key);
  if (!header.StartOffset) {
    header.Stopped =
        ReportStop{"No word before the Rich marker decodes to DanS with this key", *marker};
    return header;
  }
  const std::uint64_t first = *header.StartOffset + kEntriesFromStart;
  // Example: DanS at 0x80 puts the first entry at 0x90. A marker at 0xB0 leaves 0x20 bytes, four
  // entries; a marker at 0xB4 leaves a remainder of 4 and stops.
  if (first > *marker || (*marker - first) % kRichEntrySize != 0) {
    header.Stopped =
        ReportStop{"The space between DanS and the Rich marker does not hold whole entries", first};
    return header;
  }
  for (std::uint64_t at = first; at < *marker; at += kRichEntrySize) {
    const std::uint32_t id = LoadU32(stub, at) ^ header.Key;
    header.Entries.push_back({static_cast<std::uint16_t>(id >> 16),
                              static_cast<std::uint16_t>(id & 0xFFFF),
                              LoadU32(stub, at + kWordSize) ^ header.Key, at});
  }
  // Only bytes before the start feed the checksum; the entries contribute their decoded IDs and
  // counts, not their stored words.
  header.ComputedChecksum = RichHeaderChecksum(
      std::span(stub).first(static_cast<std::size_t>(*header.StartOffset)), header.Entries);
  return header;
}

std::optional<ReportSection> DescribeRichHeader(const LoadedImage& image, const ByteSource& file) {
  const std::optional<RichHeader> header = ReadRichHeader(image, file);
  if (!header) return std::nullopt;

  ReportSection section;
  section.Key = "rich_header";
  section.Title = "Rich Header";
  const auto optionalHex = [](const std::optional<std::uint64_t>& value) {
    return value ? ReportValue::Hex(*value) : ReportValue::Absent();
  };
  // The key's offset is the word after the marker; the two checksum fields are computed, so they
  // carry no file offset.
  section.Fields = {
      {"offset", "Offset", optionalHex(header->StartOffset), header->StartOffset},
      {"marker_offset", "Rich Marker Offset", ReportValue::Hex(header->MarkerOffset),
       header->MarkerOffset},
      {"key", "XOR Key", ReportValue::Hex(header->Key), header->MarkerOffset + kWordSize},
      {"checksum", "Computed Checksum", optionalHex(header->ComputedChecksum), std::nullopt},
      {"checksum_matches", "Key Equals Checksum", ReportValue::Flag(header->ChecksumMatches()),
       std::nullopt},
  };
  ReportTable entries{
      "entries",
      "Entries",
      {{"product_id", "Product ID", true}, {"build", "Build", true}, {"count", "Use Count", false}},
      {}};
  for (const RichEntry& entry : header->Entries) {
    entries.Rows.push_back({{ReportValue::Hex(entry.ProductId), ReportValue::Decimal(entry.Build),
                             ReportValue::Decimal(entry.Count)},
                            entry.FileOffset,
                            {}});
  }
  section.Tables.push_back(std::move(entries));
  section.Stopped = header->Stopped;
  return section;
}

}  // namespace zentara
