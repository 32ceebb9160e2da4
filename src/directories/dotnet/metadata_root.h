#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

inline constexpr std::uint32_t kMetadataSignature = 0x424A5342;  // "BSJB"
// The version string is at most 255 bytes and its NUL, padded to four.
inline constexpr std::uint64_t kMaxMetadataVersionLength = 256;
// Compilers write five streams (#~ or #-, #Strings, #US, #GUID, #Blob), a few tools one or two
// more; 64 bound the headers a crafted count asks for.
inline constexpr std::uint64_t kMaxMetadataStreams = 64;
// A stream's name is at most 32 bytes with its NUL.
inline constexpr std::uint64_t kMaxStreamNameSize = 32;

// A stream header: where the stream lies from the metadata root's start, and its name.
struct MetadataStream {
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
  std::string Name;
  std::uint64_t HeaderOffset = 0;           // of the stream header
  std::optional<std::uint64_t> FileOffset;  // of the stream; nothing when it starts past the file
};

// The metadata root that the .NET header's MetaData entry points at, as far as it could be read.
struct MetadataRoot {
  std::optional<std::uint64_t> FileOffset;  // nothing when no section holds the address
  std::optional<std::uint32_t> Signature;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
  std::uint32_t Reserved = 0;
  std::uint32_t Length = 0;  // of the version string, as stored
  std::optional<std::string> Version;
  std::optional<std::uint16_t> Flags;
  std::optional<std::uint16_t> StreamCount;
  std::vector<MetadataStream> Streams;
  std::optional<ReportStop> Stopped;
};

// The root at metadata.VirtualAddress within metadata.Size, the raw data of the section that
// holds it and the file: its signature (a root that does not start with BSJB is not read
// further), version string (at most kMaxMetadataVersionLength bytes) and stream headers (at most
// kMaxMetadataStreams, each name up to its NUL within kMaxStreamNameSize bytes).
MetadataRoot ReadMetadataRoot(const LoadedImage& image, const ByteSource& file,
                              DataDirectoryEntry metadata);

}  // namespace zentara
