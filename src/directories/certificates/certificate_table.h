#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// The certificate table's data-directory entry holds a file offset, not an RVA: the table is not
// mapped with the image.
inline constexpr std::size_t kCertificateTableDirectory = 4;
// WIN_CERTIFICATE: dwLength, wRevision, wCertificateType, then the data; each entry starts at an
// 8-byte boundary from the table's start.
inline constexpr std::uint64_t kCertificateHeaderSize = 8;
inline constexpr std::uint64_t kCertificateAlignment = 8;
// Signing tools write one entry (further signatures nest inside it); 64 is far beyond any real
// table and bounds the rows a crafted table asks for.
inline constexpr std::uint64_t kMaxCertificateEntries = 64;

inline constexpr std::uint16_t kCertificateTypePkcsSignedData = 2;

struct CertificateEntry {
  std::uint32_t Length = 0;  // dwLength: the header and the data
  std::uint16_t Revision = 0;
  std::uint16_t Type = 0;
  std::uint64_t FileOffset = 0;  // of the header
  // Whether the data lies whole within the table and the file, so it may be decoded.
  bool DataWhole = false;
};

struct CertificateTable {
  std::uint64_t Offset = 0;
  std::uint32_t Size = 0;
  std::vector<CertificateEntry> Entries;  // in table order
  std::optional<ReportStop> Stopped;
};

// The entries of the certificate table; nothing when the image has none (NumberOfRvaAndSizes does
// not count the entry, or its address is zero). The walk ends with a stated reason where the table
// leaves the file, at an entry shorter than its header or longer than what is left of the table,
// past kMaxCertificateEntries, and at bytes after the last entry too few for a header.
std::optional<CertificateTable> ReadCertificateTable(const LoadedImage& image,
                                                     const ByteSource& file);

}  // namespace zentara
