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

// A program binds to a few dozen DLLs at most; 4,096 descriptors bound a list without its closing
// zero descriptor.
inline constexpr std::uint64_t kMaxBoundImportModules = 4096;
// Forwarder references over all modules, as many as a module's 16-bit count allows for one.
inline constexpr std::uint64_t kMaxBoundImportForwarders = 65536;
// A DLL name is read no further than this.
inline constexpr std::uint64_t kMaxBoundImportNameLength = 4096;

// IMAGE_BOUND_FORWARDER_REF.
struct BoundForwarder {
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t OffsetModuleName = 0;
  std::uint16_t Reserved = 0;
  std::optional<std::string> Name;  // nothing when it does not lie whole in the directory
  std::uint64_t FileOffset = 0;     // of the reference
};

// IMAGE_BOUND_IMPORT_DESCRIPTOR and the forwarder references that follow it.
struct BoundModule {
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t OffsetModuleName = 0;
  std::uint16_t NumberOfModuleForwarderRefs = 0;
  std::optional<std::string> Name;
  std::uint64_t FileOffset = 0;  // of the descriptor
  std::vector<BoundForwarder> Forwarders;
};

struct BoundImports {
  DirectoryPlace Place;
  bool InHeaders = false;  // outside every section, below SizeOfHeaders: FileOffset is the RVA
  std::vector<BoundModule> Modules;
  std::optional<ReportStop> Stopped;
};

// The bound import descriptors, each followed by its forwarder references, walked to the zero
// descriptor within the directory's Size, the raw data of the section that holds it and the file;
// for at most kMaxBoundImportModules descriptors and kMaxBoundImportForwarders references. The
// directory usually lies in the headers, outside every section: an RVA below SizeOfHeaders is read
// at the same file offset, as the loader maps the headers. Names are offsets from the directory's
// start, read to their NUL within it. Nothing when the image has no bound import directory.
std::optional<BoundImports> ReadBoundImports(const LoadedImage& image, const ByteSource& file);

std::optional<ReportSection> DescribeBoundImports(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
