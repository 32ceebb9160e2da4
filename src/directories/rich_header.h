#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// One record of the linker's rich header: a tool (product ID and build) and how many objects it
// made.
struct RichEntry {
  std::uint16_t ProductId = 0;
  std::uint16_t Build = 0;
  std::uint32_t Count = 0;
  std::uint64_t FileOffset = 0;
};

// The block that Microsoft's linker writes between the DOS stub and the PE header, every word
// XOR-ed with a key that is a checksum of the DOS header, the stub and the entries.
struct RichHeader {
  std::uint64_t MarkerOffset = 0;  // where "Rich" stands; the key follows it
  std::uint32_t Key = 0;
  // Where the XOR-ed "DanS" starts the block; nothing when no word before "Rich" decodes to it.
  std::optional<std::uint64_t> StartOffset;
  std::vector<RichEntry> Entries;
  // The checksum recomputed from the file, once the start is known.
  std::optional<std::uint32_t> ComputedChecksum;
  // Why the block could not be read whole.
  std::optional<ReportStop> Stopped;

  bool ChecksumMatches() const { return ComputedChecksum && *ComputedChecksum == Key; }
};

// Linkers put the rich header right after the stub program, a few hundred bytes into the file;
// the search reads no further than this, so an e_lfanew that points gigabytes in costs nothing.
inline constexpr std::uint64_t kRichHeaderSearchEnd = 64 * 1024;

// The rich header of a PE image: the first "Rich" word at a 4-byte boundary after the DOS header
// and before both the PE header and kRichHeaderSearchEnd; nothing when there is none.
std::optional<RichHeader> ReadRichHeader(const LoadedImage& image, const ByteSource& file);

// The checksum the key should equal: the start offset, plus each byte before the start (the
// four bytes of e_lfanew counted as zero) rotated left by its offset, plus each entry's ID word
// rotated left by its count, all modulo 2^32.
std::uint32_t RichHeaderChecksum(std::span<const std::uint8_t> bytesBeforeStart,
                                 const std::vector<RichEntry>& entries);

std::optional<ReportSection> DescribeRichHeader(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
