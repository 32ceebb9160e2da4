/*
 * Reads header fields from the byte copies the reader kept, and converts RVAs to file offsets
 * through the section spans. Field reads go through the layout table and LoadLittleEndian, so a
 * placement past the copied bytes gives zero. Every RVA lookup goes through SectionHolding, which
 * takes the first span in table order.
 */
#include "image/loaded_image.h"

#include <algorithm>

#include "image/little_endian.h"

namespace zentara {

std::string SectionHeader::Name() const {
  // Stops at the first NUL within the eight name bytes; without one, all eight are kept.
  const auto nameEnd = std::find(Bytes.begin(), Bytes.begin() + kSectionNameSize, std::uint8_t{0});
  return std::string(Bytes.begin(), nameEnd);
}

std::uint32_t SectionHeader::Value(HeaderField field) const {
  // Section fields sit at the same place in both layouts, so the PE32 column serves.
  const FieldPlacement place = PlacementOf(field, false);
  return static_cast<std::uint32_t>(LoadLittleEndian(Bytes, place.Offset, place.Width));
}

std::uint32_t ExportDirectoryCopy::U32At(std::uint32_t offset) const {
  if (offset >= Size) return 0;
  return LoadU32(Bytes, offset);
}

std::uint64_t LoadedImage::Value(HeaderField field) const {
  const HeaderFieldLayout& layout = LayoutOf(field);
  const FieldPlacement place = IsPe32Plus ? layout.Pe32Plus : layout.Pe32;
  switch (layout.Part) {
    case HeaderPart::DosHeader:
      return LoadLittleEndian(DosHeader, place.Offset, place.Width);
    case HeaderPart::FileHeader:
      return LoadLittleEndian(FileHeader, place.Offset, place.Width);
    case HeaderPart::OptionalHeader:
      return LoadLittleEndian(OptionalHeader, place.Offset, place.Width);
    case HeaderPart::SectionHeader:
      // Section fields belong to each section, not to the image, so asking the image for one gives
      // 0.
      break;
  }
  return 0;
}

std::uint32_t LoadedImage::SectionHeaderOffset(std::size_t index) const {
  const auto optionalSize = static_cast<std::uint32_t>(Value(HeaderField::SizeOfOptionalHeader));
  // Example: PeHeaderOffset 0x80, SizeOfOptionalHeader 224 and index 2 give 128 + 24 + 224 + 80 =
  // 456 (0x1C8).
  return PeHeaderOffset + kOptionalHeaderPosition + optionalSize +
         static_cast<std::uint32_t>(kSectionHeaderSize * index);
}

DataDirectoryEntry LoadedImage::Directory(std::size_t index) const {
  const std::uint16_t offset = DataDirectoryOffset(index, IsPe32Plus);
  return {LoadU32(OptionalHeader, offset),
          LoadU32(OptionalHeader, offset + kDataDirectorySizeOffset)};
}

DataDirectoryEntry LoadedImage::ShownDirectory(std::size_t index) const {
  // Entries 0 and 1 come from the reader's own export and import values, not straight from the
  // optional header.
  if (index == 0) return {ExportRva, ExportSize};
  if (index == 1) return {ImportRva, ImportSize};
  return Directory(index);
}

std::optional<std::size_t> SectionHolding(const std::vector<SectionSpan>& spans,
                                          std::uint64_t rva) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].Holds(rva)) return i;
  }
  return std::nullopt;
}

namespace {

const SectionSpan* SpanHolding(const std::vector<SectionSpan>& spans, std::uint32_t rva) {
  const std::optional<std::size_t> index = SectionHolding(spans, rva);
  return index ? &spans[*index] : nullptr;
}

}  // namespace

std::optional<std::uint64_t> RvaToFileOffset(const std::vector<SectionSpan>& spans,
                                             std::uint32_t rva) {
  const SectionSpan* span = SpanHolding(spans, rva);
  if (!span) return std::nullopt;
  // The subtraction cannot wrap because the span holds rva. The sum is taken in 64 bits, so a
  // large RawPointer does not wrap.
  return std::uint64_t{rva - span->VirtualAddress} + span->RawPointer;
}

std::uint32_t SectionDelta(const std::vector<SectionSpan>& spans, std::uint32_t rva) {
  const SectionSpan* span = SpanHolding(spans, rva);
  return span ? span->VirtualAddress - span->RawPointer : 0;
}

}  // namespace zentara
