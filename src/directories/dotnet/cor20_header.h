#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"
#include "report/value_names.h"

namespace zentara {

inline constexpr std::uint64_t kCor20HeaderSize = 72;
inline constexpr std::uint32_t kComImageNativeEntryPoint = 0x10;
inline constexpr std::uint32_t kEntryPointOffset = 20;

// IMAGE_COR20_HEADER, as far as the file holds it: a field it does not hold whole is nothing.
struct Cor20Header {
  DirectoryPlace Place;
  std::optional<std::uint32_t> Cb;
  std::optional<std::uint32_t> MajorRuntimeVersion;
  std::optional<std::uint32_t> MinorRuntimeVersion;
  std::optional<DataDirectoryEntry> MetaData;
  std::optional<std::uint32_t> Flags;
  // A metadata token (the method that starts the program), or with NATIVE_ENTRYPOINT an RVA.
  std::optional<std::uint32_t> EntryPoint;
  std::optional<DataDirectoryEntry> Resources;
  std::optional<DataDirectoryEntry> StrongNameSignature;
  std::optional<DataDirectoryEntry> CodeManagerTable;
  std::optional<DataDirectoryEntry> VTableFixups;
  std::optional<DataDirectoryEntry> ExportAddressTableJumps;
  std::optional<DataDirectoryEntry> ManagedNativeHeader;
  std::optional<ReportStop> Stopped;

  bool HasNativeEntryPoint() const { return Flags && (*Flags & kComImageNativeEntryPoint) != 0; }
};

// The header's numbers but the entry point, and its directories, in file order with their
// published names, as the reader reads them and the report shows them.
struct Cor20Field {
  const char* Key;
  const char* Label;
  std::uint32_t Offset;
  std::uint32_t Width;
  bool IsVersion;  // shown in decimal
  std::optional<std::uint32_t> Cor20Header::*Value;
};
struct Cor20Directory {
  const char* Key;
  const char* Label;
  std::uint32_t Offset;
  std::optional<DataDirectoryEntry> Cor20Header::*Value;
};
std::span<const Cor20Field> Cor20Fields();
std::span<const Cor20Directory> Cor20Directories();
// COMIMAGE_FLAGS_*.
std::span<const NamedValue> ComImageFlagNames();

// The .NET header that data-directory entry 14 points at, read whole whatever the entry's Size
// says, within the raw data of the section that holds it and the file. Nothing when the image has
// no such entry.
std::optional<Cor20Header> ReadCor20Header(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
