#include "directories/overlay.h"

#include <algorithm>

namespace zentara {
namespace {

constexpr std::size_t kCertificateDirectory = 4;

// Where the raw data ends: the furthest end of the headers and of any section's raw data, by file
// position (a section table need not be in file order).
std::uint64_t RawDataEnd(const LoadedImage& image) {
  std::uint64_t end = image.Value(HeaderField::SizeOfHeaders);
  for (const SectionHeader& section : image.Sections) {
    const std::uint32_t size = section.Value(HeaderField::SizeOfRawData);
    if (size == 0) continue;
    end = std::max(end, std::uint64_t{section.Value(HeaderField::PointerToRawData)} + size);
  }
  return end;
}

}  // namespace

std::optional<Overlay> FindOverlay(const LoadedImage& image) {
  if (image.Sections.empty()) return std::nullopt;
  Overlay overlay;
  overlay.Offset = RawDataEnd(image);
  std::uint64_t end = image.FileSize;
  // The certificate table's address is a file offset, not an RVA.
  if (kCertificateDirectory < image.Value(HeaderField::NumberOfRvaAndSizes)) {
    const DataDirectoryEntry certificates = image.Directory(kCertificateDirectory);
    const std::uint64_t certificatesEnd =
        std::uint64_t{certificates.VirtualAddress} + certificates.Size;
    if (certificates.Size != 0 && certificates.VirtualAddress >= overlay.Offset &&
        certificates.VirtualAddress < end && certificatesEnd >= end) {
      end = certificates.VirtualAddress;
      overlay.CertificateTableOffset = certificates.VirtualAddress;
    }
  }
  if (end <= overlay.Offset) return std::nullopt;
  overlay.Size = end - overlay.Offset;
  return overlay;
}

std::optional<ReportSection> DescribeOverlay(const LoadedImage& image, const ByteSource&) {
  const std::optional<Overlay> overlay = FindOverlay(image);
  if (!overlay) return std::nullopt;
  ReportSection section;
  section.Key = "overlay";
  section.Title = "Overlay";
  section.Fields = {
      {"offset", "Offset", ReportValue::Hex(overlay->Offset), overlay->Offset},
      {"size", "Size", ReportValue::Hex(overlay->Size), std::nullopt},
  };
  if (overlay->CertificateTableOffset) {
    section.Fields.push_back({"certificate_table_offset", "Certificate Table Left Out At",
                              ReportValue::Hex(*overlay->CertificateTableOffset),
                              overlay->CertificateTableOffset});
  }
  return section;
}

}  // namespace zentara
