/*
 * Reads the metadata root that the .NET header's MetaData entry points at. It maps the RVA to a
 * file offset and reads at most kLargestRoot bytes, cut to Size, to the section's raw data and to
 * the file. Then it takes the 16 fixed bytes, checks for BSJB, takes the version string of its
 * stored Length, then Flags and the stream count, and walks the stream headers. Each failure
 * records a reason with the file offset where reading ended and returns what was read so far, so
 * later fields stay nothing or zero.
 */
#include "directories/dotnet/metadata_root.h"

#include <algorithm>

#include "directories/directory_extent.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// Signature, MajorVersion, MinorVersion, Reserved and Length; then after the version string
// Flags and Streams; a stream header's Offset and Size before its name.
constexpr std::uint64_t kFixedSize = 16;
// Flags and Streams are two 16-bit values. A stream header starts with 32-bit Offset and Size.
constexpr std::uint64_t kFlagsAndStreamsSize = 4;
constexpr std::uint64_t kStreamHeaderFixedSize = 8;
// Stream names, with their NUL, are padded to a multiple of this.
constexpr std::uint64_t kNameAlignment = 4;
// The most a root can take up to the end of its last stream header, however large Size says.
constexpr std::uint64_t kLargestRoot =
    kFixedSize + kMaxMetadataVersionLength + kFlagsAndStreamsSize +
    kMaxMetadataStreams * (kStreamHeaderFixedSize + kMaxStreamNameSize);

const char* const kPastTheMetadata =
    "The metadata root runs past the metadata's size, the raw data of its section or the end of "
    "the file";

// Stops at the first NUL or at the span's end, so the padding NULs after a version string are
// dropped.
std::string TextUpToNul(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
}

// `at` indexes `bytes` at the next header, and `start` is the file offset of bytes[0]. This needs
// root.StreamCount to be set and appends to root.Streams.
void ReadStreamHeaders(std::span<const std::uint8_t> bytes, std::uint64_t start,
                       std::uint64_t fileSize, std::uint64_t at, MetadataRoot& root) {
  for (std::uint16_t i = 0; i < *root.StreamCount; ++i) {
    // Checked at the top of each pass, so counts up to 64 are read in full. A 65th header stops
    // the walk at its own offset.
    if (i == kMaxMetadataStreams) {
      root.Stopped = ReportStop{"The metadata root holds more streams than the " +
                                    std::to_string(kMaxMetadataStreams) + " that are listed",
                                start + at};
      return;
    }
    // The header's name window begins at nameAt, which this check keeps within bytes.size().
    if (at + kStreamHeaderFixedSize > bytes.size()) {
      root.Stopped = ReportStop{kPastTheMetadata, start + at};
      return;
    }
    const std::uint64_t nameAt = at + kStreamHeaderFixedSize;
    // The window is 32 bytes, or less where `bytes` ends first.
    const auto name = bytes.subspan(
        static_cast<std::size_t>(nameAt),
        static_cast<std::size_t>(std::min(kMaxStreamNameSize, bytes.size() - nameAt)));
    const auto nul = std::find(name.begin(), name.end(), std::uint8_t{0});
    // A full 32-byte window without a NUL means the name is too long. A shorter window without one
    // means the read bytes ran out.
    if (nul == name.end()) {
      root.Stopped = ReportStop{name.size() == kMaxStreamNameSize
                                    ? "A stream's name has no NUL within its " +
                                          std::to_string(kMaxStreamNameSize) + " bytes"
                                    : kPastTheMetadata,
                                start + nameAt};
      return;
    }
    MetadataStream& stream = root.Streams.emplace_back();
    stream.Offset = LoadU32(bytes, at);
    stream.Size = LoadU32(bytes, at + 4);
    stream.Name.assign(name.begin(), nul);
    stream.HeaderOffset = start + at;
    // Offset counts from the root's start. A stream that starts at or past the end of the file
    // gets no file position.
    if (start + stream.Offset < fileSize) stream.FileOffset = start + stream.Offset;
    const std::uint64_t nameSize = stream.Name.size() + 1;
    // Rounds the name and its NUL up to 4 bytes. "#~" takes 3 bytes and so 4, while "#Strings"
    // takes 9 and so 12.
    at = nameAt + (nameSize + kNameAlignment - 1) / kNameAlignment * kNameAlignment;
  }
}

}  // namespace

MetadataRoot ReadMetadataRoot(const LoadedImage& image, const ByteSource& file,
                              DataDirectoryEntry metadata) {
  MetadataRoot root;
  // Maps the RVA directly, since this entry comes from the .NET header, not from the data
  // directories.
  root.FileOffset = RvaToFileOffset(image.SectionSpans, metadata.VirtualAddress);
  if (!root.FileOffset) {
    root.Stopped = ReportStop{"No section holds the metadata's address", std::nullopt};
    return root;
  }
  const std::uint64_t start = *root.FileOffset;
  // kLargestRoot is 16 + 256 + 4 + 64 × (8 + 32) = 2836 bytes, so a huge Size never reads more
  // than that.
  const std::uint64_t extent = ExtentInFile(
      image, metadata.VirtualAddress, std::min<std::uint64_t>(metadata.Size, kLargestRoot), start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, start, static_cast<std::size_t>(extent));
  // Fewer than 16 bytes leaves Signature nothing, which the report takes to mean that no fixed
  // field was read.
  if (bytes.size() < kFixedSize) {
    root.Stopped = ReportStop{kPastTheMetadata, start + bytes.size()};
    return root;
  }
  root.Signature = LoadU32(bytes, 0);
  root.MajorVersion = LoadU16(bytes, 4);
  root.MinorVersion = LoadU16(bytes, 6);
  root.Reserved = LoadU32(bytes, 8);
  root.Length = LoadU32(bytes, 12);
  // The fixed fields stay set, so a wrong signature is still shown with its neighbours.
  if (*root.Signature != kMetadataSignature) {
    root.Stopped = ReportStop{"The metadata root does not start with the signature BSJB", start};
    return root;
  }
  // A Length of exactly 256 is still accepted.
  if (root.Length > kMaxMetadataVersionLength) {
    root.Stopped = ReportStop{"The version string's length, " + std::to_string(root.Length) +
                                  ", is above the " + std::to_string(kMaxMetadataVersionLength) +
                                  " bytes that are read",
                              start + 12};
    return root;
  }
  // With Length 12, Flags is at 28, the stream count at 30 and the first stream header at 32.
  const std::uint64_t flagsAt = kFixedSize + root.Length;
  if (flagsAt + kFlagsAndStreamsSize > bytes.size()) {
    // If the version string itself runs past the read bytes, the offset points at their end and
    // not at flagsAt.
    root.Stopped =
        ReportStop{kPastTheMetadata, start + std::min<std::uint64_t>(flagsAt, bytes.size())};
    return root;
  }
  // Version is set only once Flags and Streams fit, so the three are either all set or all
  // nothing.
  root.Version = TextUpToNul(std::span(bytes).subspan(kFixedSize, root.Length));
  root.Flags = LoadU16(bytes, flagsAt);
  root.StreamCount = LoadU16(bytes, flagsAt + 2);
  ReadStreamHeaders(bytes, start, file.Size(), flagsAt + kFlagsAndStreamsSize, root);
  return root;
}

}  // namespace zentara
