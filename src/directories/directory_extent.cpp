/*
 * Places a data-directory entry in the file and bounds how much of it can be read. FindDirectory
 * turns an entry into its RVA, file offset and readable extent, and CountDirectoryEntries turns
 * that extent into a count of whole entries with a stop reason. ExtentInFile clips a length to the
 * raw data of the section holding an RVA and to the file, and VaToRva converts addresses stored as
 * VAs.
 */
#include "directories/directory_extent.h"

#include <algorithm>
#include <limits>

namespace zentara {

std::optional<DirectoryPlace> FindDirectory(const LoadedImage& image, std::size_t index) {
  // Nothing for an image with no sections, an index past NumberOfRvaAndSizes or a zero address; an
  // address that maps to no section still yields a place, with no FileOffset and Extent left as
  // initialized.
  if (image.Sections.empty() || index >= image.Value(HeaderField::NumberOfRvaAndSizes)) {
    return std::nullopt;
  }
  const DataDirectoryEntry entry = image.Directory(index);
  if (entry.VirtualAddress == 0) return std::nullopt;
  DirectoryPlace place;
  place.Rva = entry.VirtualAddress;
  place.Size = entry.Size;
  place.FileOffset = RvaToFileOffset(image.SectionSpans, entry.VirtualAddress);
  if (place.FileOffset) {
    place.Extent = ExtentInFile(image, place.Rva, place.Size, *place.FileOffset);
  }
  return place;
}

DirectoryEntries CountDirectoryEntries(const DirectoryPlace& place, std::uint64_t entrySize,
                                       std::uint64_t limit, const std::string& name) {
  const std::uint64_t declared = place.Size / entrySize;
  const std::uint64_t listed = std::min(declared, limit);
  DirectoryEntries entries;
  // Example: Size 0x70 with 28-byte entries declares 4; an Extent of 0x40 fits 2, so Count is 2
  // and the stop reports the run past the section.
  entries.Count = std::min(listed, place.Extent / entrySize);
  const std::uint64_t end = place.FileOffset.value_or(0) + entries.Count * entrySize;
  // Only the first reason that applies is kept, tried in this order: a short extent, then the
  // limit, then a trailing partial entry.
  if (entries.Count < listed) {
    entries.Stopped = ReportStop{
        "The " + name + " runs past the raw data of its section or the end of the file", end};
  } else if (listed < declared) {
    entries.Stopped = ReportStop{"The " + name + "'s size holds more entries than the " +
                                     std::to_string(limit) + " that are listed",
                                 end};
  } else if (place.Size % entrySize != 0) {
    entries.Stopped = ReportStop{"The " + name + "'s size is not a whole number of " +
                                     std::to_string(entrySize) + "-byte entries",
                                 end};
  }
  return entries;
}

std::uint64_t ExtentInFile(const LoadedImage& image, std::uint32_t rva, std::uint64_t size,
                           std::uint64_t fileOffset) {
  // When no section holds rva, the size is bounded by the file alone. E.g. raw data ending at
  // 0x600, offset 0x5F0 and size 0x100 give an extent of 0x10.
  std::uint64_t extent = size;
  if (const std::optional<std::size_t> section = SectionHolding(image.SectionSpans, rva)) {
    const SectionSpan& span = image.SectionSpans[*section];
    const std::uint64_t rawEnd = std::uint64_t{span.RawPointer} + span.RawSize;
    extent = std::min(extent, rawEnd > fileOffset ? rawEnd - fileOffset : 0);
  }
  return std::min(extent, image.FileSize > fileOffset ? image.FileSize - fileOffset : 0);
}

std::optional<std::uint32_t> VaToRva(const LoadedImage& image, std::uint64_t va) {
  const std::uint64_t base = image.Value(HeaderField::ImageBase);
  // Rejects a VA below ImageBase or one whose distance from it does not fit in 32 bits.
  if (va < base || va - base > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(va - base);
}

}  // namespace zentara
