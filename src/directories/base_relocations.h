#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// A block covers one 4 KiB page; 262,144 blocks cover an image of 1 GiB, beyond any real one.
inline constexpr std::uint64_t kMaxRelocationBlocks = 262144;
// The largest programs have some hundreds of thousands of relocations; 1,048,576 bounds the rows
// a crafted directory asks for.
inline constexpr std::uint64_t kMaxRelocationEntries = 1048576;

inline constexpr std::uint8_t kRelocationAbsolute = 0;
inline constexpr std::uint8_t kRelocationHighAdjust = 4;

// One 16-bit entry: the type in its top four bits, the offset within the page in the rest.
struct RelocationEntry {
  std::uint8_t Type = 0;
  std::uint16_t Offset = 0;
  std::uint32_t Rva = 0;  // the page's RVA plus Offset: the place the loader patches
  // HIGHADJ takes the entry after it as the low half of the value it adjusts by.
  std::optional<std::uint16_t> Parameter;
  std::uint64_t SlotOffset = 0;  // where the block holds the entry
  std::optional<std::uint64_t>
      FileOffset;  // of the patched place; nothing when no section holds it
};

// IMAGE_BASE_RELOCATION and its entries.
struct RelocationBlock {
  std::uint32_t PageRva = 0;
  std::uint32_t BlockSize = 0;
  std::uint64_t FileOffset = 0;  // of the block's header
  std::vector<RelocationEntry> Entries;
};

struct BaseRelocations {
  DirectoryPlace Place;
  std::vector<RelocationBlock> Blocks;  // in directory order
  std::optional<ReportStop> Stopped;
};

// The blocks of the base relocation directory, walked through its Size within the raw data of
// the section that holds it and the file. The walk ends with a stated reason at a block whose
// size is below 8 or odd or that runs past the directory, its section or the file, and past
// kMaxRelocationBlocks blocks or kMaxRelocationEntries entries. Nothing when the image has no
// base relocation directory.
std::optional<BaseRelocations> ReadBaseRelocations(const LoadedImage& image,
                                                   const ByteSource& file);

// The published name of a relocation type (IMAGE_REL_BASED_* without its prefix) for the image's
// machine: types 5, 7, 8 and 9 mean different things on different machines. Nothing for a type
// without a name on this machine.
std::optional<const char*> RelocationTypeName(std::uint8_t type, std::uint16_t machine);

std::optional<ReportSection> DescribeBaseRelocations(const LoadedImage& image,
                                                     const ByteSource& file);

}  // namespace zentara
