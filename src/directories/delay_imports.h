#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// A program loads a few dozen DLLs late at most; 4,096 descriptors bound a list without its
// closing zero descriptor.
inline constexpr std::uint64_t kMaxDelayImportModules = 4096;
// Functions listed per module, as many as an export table names at most.
inline constexpr std::uint64_t kMaxDelayImportFunctions = 65536;
// A DLL or function name is read no further than this.
inline constexpr std::uint64_t kMaxDelayImportNameLength = 4096;

inline constexpr std::uint64_t kDelayDescriptorSize = 32;

struct DelayImportFunction {
  std::optional<std::uint16_t> Ordinal;  // an import by ordinal
  std::uint16_t Hint = 0;                // an import by name
  std::string Name;
  std::uint32_t IatRva = 0;      // the address table's slot that the helper fills
  std::uint64_t SlotOffset = 0;  // where the name table holds the entry
};

// ImgDelayDescr, its fields as stored: RVAs when Attributes' bit 0 is set, else VAs (the form
// of the first linkers that wrote it).
struct DelayImportModule {
  std::uint32_t Attributes = 0;
  std::uint32_t DllName = 0;
  std::uint32_t ModuleHandle = 0;
  std::uint32_t ImportAddressTable = 0;
  std::uint32_t ImportNameTable = 0;
  std::uint32_t BoundImportAddressTable = 0;
  std::uint32_t UnloadInformationTable = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint64_t FileOffset = 0;  // of the descriptor
  std::optional<std::string> Name;
  std::vector<DelayImportFunction> Functions;
  std::optional<ReportStop> Stopped;  // of the name or the function walk

  bool UsesRvas() const { return (Attributes & 1) != 0; }
};

struct DelayImports {
  DirectoryPlace Place;
  std::vector<DelayImportModule> Modules;
  std::optional<ReportStop> Stopped;
};

// The delay-load descriptors, walked to their zero descriptor within the raw data of the section
// that holds them and the file, for at most kMaxDelayImportModules; and each module's name and
// functions from its name table, walked to its zero entry within its section and the file, for at
// most kMaxDelayImportFunctions. Nothing when the image has no delay-load directory. Every walk
// that ends early says why.
std::optional<DelayImports> ReadDelayImports(const LoadedImage& image, const ByteSource& file);

std::optional<ReportSection> DescribeDelayImports(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
