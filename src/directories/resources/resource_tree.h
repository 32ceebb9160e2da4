#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// A type, a name or a language in the resource tree: a number, or a string of the file's own.
struct ResourceId {
  std::uint32_t Number = 0;
  std::optional<std::string> Name;  // UTF-8; present when the entry is named by a string

  bool Is(std::uint32_t number) const { return !Name && Number == number; }
  bool operator==(const ResourceId&) const = default;
};

// A leaf of the tree: the path to it and its IMAGE_RESOURCE_DATA_ENTRY. A leaf met above the
// third level has no name or no language.
struct ResourceLeaf {
  ResourceId Type;
  std::optional<ResourceId> Name;
  std::optional<ResourceId> Language;
  std::uint32_t DataRva = 0;
  std::uint32_t Size = 0;
  std::uint32_t CodePage = 0;
  std::uint64_t EntryFileOffset = 0;  // of the data entry
  // Where the data lies; nothing when no section holds DataRva.
  std::optional<std::uint64_t> DataFileOffset;
};

// The root table's header, IMAGE_RESOURCE_DIRECTORY.
struct ResourceDirectoryHeader {
  std::uint32_t Characteristics = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
};

struct ResourceTree {
  std::uint32_t Rva = 0;
  std::optional<std::uint64_t> FileOffset;  // of the root table
  // How far the tables and strings may reach from the root: the directory's Size, cut to the
  // raw data of the section that holds the root and to the file.
  std::uint64_t Extent = 0;
  std::optional<ResourceDirectoryHeader> Root;
  std::vector<ResourceLeaf> Leaves;  // in the order of the walk
  std::optional<ReportStop> Stopped;
};

// The published types, and the levels of the tree.
inline constexpr std::uint32_t kResourceCursor = 1;
inline constexpr std::uint32_t kResourceBitmap = 2;
inline constexpr std::uint32_t kResourceIcon = 3;
inline constexpr std::uint32_t kResourceGroupCursor = 12;
inline constexpr std::uint32_t kResourceGroupIcon = 14;
inline constexpr std::uint32_t kResourceVersion = 16;
inline constexpr std::uint32_t kResourceManifest = 24;
// Type, name, language: the loader looks no deeper.
inline constexpr int kResourceLevels = 3;

// The resource tree of a PE image, walked depth first in table order; nothing when the image has
// no resource directory. The walk ends with a stated reason at the first table, string or entry
// that lies outside the directory, at a subdirectory that is its own ancestor or below the third
// level, and once it has visited as many entries as the directory has room for.
std::optional<ResourceTree> ReadResourceTree(const LoadedImage& image, const ByteSource& file);

// "RT_ICON" and the other published names of type numbers; nothing for other numbers.
const char* StandardResourceTypeName(std::uint32_t number);

}  // namespace zentara
