/*
 * Reads the certificate table's entries from the file, stopping at the first one that cannot be
 * read whole. The directory's VirtualAddress is used as a file offset. The walk runs from there to
 * the smaller of the table's end and the file's end. For each entry it reads the 8-byte header,
 * records the entry and steps past its bytes padded to 8. Each early end keeps the entries read so
 * far plus a stop saying why. DataWhole tells the report whether an entry's data may be read.
 */
#include "directories/certificates/certificate_table.h"

#include <algorithm>
#include <string>

#include "image/little_endian.h"

namespace zentara {

std::optional<CertificateTable> ReadCertificateTable(const LoadedImage& image,
                                                     const ByteSource& file) {
  // Without a read optional header, or with too few directory entries to include this one, there
  // is no table.
  if (image.OptionalHeaderReadSize == 0 ||
      kCertificateTableDirectory >= image.Value(HeaderField::NumberOfRvaAndSizes)) {
    return std::nullopt;
  }
  const DataDirectoryEntry entry = image.Directory(kCertificateTableDirectory);
  if (entry.VirtualAddress == 0) return std::nullopt;
  CertificateTable table;
  table.Offset = entry.VirtualAddress;
  table.Size = entry.Size;
  const std::uint64_t fileSize = file.Size();
  // Compared with the file size rather than mapped through sections, since the address is a file
  // offset; a table starting at or past the end gives only this stop.
  if (table.Offset >= fileSize) {
    table.Stopped = ReportStop{"The certificate table lies outside the file", std::nullopt};
    return table;
  }
  const std::uint64_t tableEnd = table.Offset + table.Size;
  const std::uint64_t end = std::min(tableEnd, fileSize);
  std::uint64_t at = table.Offset;
  while (at < end) {
    // Checked before each read, so at most kMaxCertificateEntries entries are listed.
    if (table.Entries.size() == kMaxCertificateEntries) {
      table.Stopped = ReportStop{"The certificate table holds more entries than the " +
                                     std::to_string(kMaxCertificateEntries) + " that are listed",
                                 at};
      return table;
    }
    if (end - at < kCertificateHeaderSize) {
      // end < tableEnd separates a file cut short from a table whose Size leaves 1 to 7 spare
      // bytes.
      table.Stopped = ReportStop{end < tableEnd
                                     ? "The file ends inside the certificate table"
                                     : "The certificate table's last bytes are too few for an "
                                       "entry's 8-byte header",
                                 at};
      return table;
    }
    const std::vector<std::uint8_t> header = ReadBytes(file, at, kCertificateHeaderSize);
    CertificateEntry certificate{LoadU32(header, 0), LoadU16(header, 4), LoadU16(header, 6), at,
                                 false};
    // A length under 8 would not move past its own header, so the walk stops here; the entry is
    // kept so its fields still show.
    if (certificate.Length < kCertificateHeaderSize) {
      table.Entries.push_back(certificate);
      table.Stopped =
          ReportStop{"The entry's length is shorter than its own 8-byte header", at};
      return table;
    }
    const std::uint64_t entryEnd = at + certificate.Length;
    // True only when the entry ends by end, i.e. inside both the table and the file.
    certificate.DataWhole = entryEnd <= end;
    table.Entries.push_back(certificate);
    if (entryEnd > tableEnd) {
      table.Stopped = ReportStop{"The entry runs past the end of the certificate table", at};
      return table;
    }
    if (entryEnd > end) {
      table.Stopped = ReportStop{"The file ends inside the entry", at};
      return table;
    }
    // Entries start at 8-byte boundaries from the table's start.
    const std::uint64_t padding =
        (kCertificateAlignment - certificate.Length % kCertificateAlignment) % kCertificateAlignment;
    // Capped at end, so padding beyond the last byte ends the loop.
    at = std::min(entryEnd + padding, end);
  }
  // Reached only after the walk consumed everything up to end; this marks a table cut by the file.
  if (end < tableEnd) {
    table.Stopped = ReportStop{"The file ends inside the certificate table", end};
  }
  return table;
}

}  // namespace zentara
