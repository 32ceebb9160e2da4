/*
 * Reads the .NET (CLR) header that data-directory entry 14 points at and fills a Cor20Header from
 * it. It reads up to kCor20HeaderSize bytes, cut to the raw data of the section and to the end of
 * the file, and then fills each number and each directory from tables of offsets, using member
 * pointers. Any field the read bytes do not hold whole stays nothing. The same tables are handed
 * to the report through spans, so the report walks the fields in this order.
 */
#include "directories/dotnet/cor20_header.h"

#include <array>
#include <vector>

#include "image/little_endian.h"

namespace zentara {
namespace {

constexpr std::size_t kClrHeaderDirectoryIndex = 14;

// Offset and width of each number in the header. Flags sits at 16 because bytes 8 to 15 hold the
// MetaData directory. EntryPoint, at kEntryPointOffset, is left out of this table and read on its
// own below.
constexpr auto kFields = std::to_array<Cor20Field>({
    {"cb", "Size", 0, 4, false, &Cor20Header::Cb},
    {"MajorRuntimeVersion", "Major Runtime Version", 4, 2, true, &Cor20Header::MajorRuntimeVersion},
    {"MinorRuntimeVersion", "Minor Runtime Version", 6, 2, true, &Cor20Header::MinorRuntimeVersion},
    {"Flags", "Flags", 16, 4, false, &Cor20Header::Flags},
});

// Each directory is 8 bytes, a VirtualAddress and then a Size. The last one ends at 64 + 8 = 72,
// which is kCor20HeaderSize.
constexpr auto kDirectories = std::to_array<Cor20Directory>({
    {"MetaData", "Metadata", 8, &Cor20Header::MetaData},
    {"Resources", "Resources", 24, &Cor20Header::Resources},
    {"StrongNameSignature", "Strong-Name Signature", 32, &Cor20Header::StrongNameSignature},
    {"CodeManagerTable", "Code Manager Table", 40, &Cor20Header::CodeManagerTable},
    {"VTableFixups", "VTable Fixups", 48, &Cor20Header::VTableFixups},
    {"ExportAddressTableJumps", "Export Address Table Jumps", 56,
     &Cor20Header::ExportAddressTableJumps},
    {"ManagedNativeHeader", "Managed Native Header", 64, &Cor20Header::ManagedNativeHeader},
});

// Uses kComImageNativeEntryPoint so that the bit named here is the same one HasNativeEntryPoint
// tests.
constexpr auto kComImageFlags = std::to_array<NamedValue>({
    {0x00001, "COMIMAGE_FLAGS_ILONLY"},
    {0x00002, "COMIMAGE_FLAGS_32BITREQUIRED"},
    {0x00004, "COMIMAGE_FLAGS_IL_LIBRARY"},
    {0x00008, "COMIMAGE_FLAGS_STRONGNAMESIGNED"},
    {kComImageNativeEntryPoint, "COMIMAGE_FLAGS_NATIVE_ENTRYPOINT"},
    {0x10000, "COMIMAGE_FLAGS_TRACKDEBUGDATA"},
    {0x20000, "COMIMAGE_FLAGS_32BITPREFERRED"},
});

constexpr std::uint32_t kDirectorySize = 8;

}  // namespace

// Each span views a constexpr array at namespace scope, so it stays valid for the whole run.
std::span<const Cor20Field> Cor20Fields() { return kFields; }
std::span<const Cor20Directory> Cor20Directories() { return kDirectories; }
std::span<const NamedValue> ComImageFlagNames() { return kComImageFlags; }

std::optional<Cor20Header> ReadCor20Header(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kClrHeaderDirectoryIndex);
  if (!place) return std::nullopt;
  Cor20Header header;
  header.Place = *place;
  if (!place->FileOffset) {
    header.Stopped = ReportStop{"No section holds the .NET header's address", std::nullopt};
    return header;
  }
  const std::uint64_t start = *place->FileOffset;
  // Asks for the full header size, not place->Size, so a Size below 72 still lets the whole header
  // be read when the section holds it.
  const std::uint64_t extent = ExtentInFile(image, place->Rva, kCor20HeaderSize, start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, start, static_cast<std::size_t>(extent));
  for (const Cor20Field& field : kFields) {
    // The checks go by bytes.size(). With 18 bytes read, cb and both versions are set, while Flags
    // (bytes 16 to 19) needs 20 and stays nothing.
    if (field.Offset + field.Width <= bytes.size()) {
      header.*field.Value =
          static_cast<std::uint32_t>(LoadLittleEndian(bytes, field.Offset, field.Width));
    }
  }
  if (kEntryPointOffset + 4 <= bytes.size()) header.EntryPoint = LoadU32(bytes, kEntryPointOffset);
  for (const Cor20Directory& directory : kDirectories) {
    // With 50 bytes read, the directories at 8, 24, 32 and 40 are set, and VTableFixups (bytes 48
    // to 55) and the ones after it stay nothing.
    if (directory.Offset + kDirectorySize <= bytes.size()) {
      header.*directory.Value = DataDirectoryEntry{LoadU32(bytes, directory.Offset),
                                                   LoadU32(bytes, directory.Offset + 4)};
    }
  }
  // The reported offset, start + bytes.size(), is the first byte that could not be read.
  if (bytes.size() < kCor20HeaderSize) {
    header.Stopped =
        ReportStop{"The .NET header runs past the raw data of its section or the end of the file",
                   start + bytes.size()};
  }
  return header;
}

}  // namespace zentara
