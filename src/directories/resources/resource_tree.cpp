/*
 * Reads the resource directory into a flat list of leaves, each carrying its type, name and
 * language. ReadResourceTree locates the directory and then starts a TreeWalk at the root table,
 * at level 0. Walk descends depth first through the type, name and language levels, keeping the
 * IDs of the current path in path_ and the tables above it in ancestors_. Each data entry it
 * reaches becomes a ResourceLeaf. The first failure records one Stopped reason with its file
 * offset and ends the walk, keeping the leaves found before it. Tree offsets are relative to the
 * directory's start, checked by Fits against Extent, and read at FileOffset plus the offset.
 */
#include "directories/resources/resource_tree.h"

#include <algorithm>
#include <array>

#include "directories/directory_extent.h"
#include "directories/resources/utf16_text.h"
#include "directories/windowed_reader.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// The resource directory's index among the data directories.
constexpr std::size_t kResourceDirectory = 2;
// IMAGE_RESOURCE_DIRECTORY, IMAGE_RESOURCE_DIRECTORY_ENTRY, IMAGE_RESOURCE_DATA_ENTRY.
constexpr std::uint64_t kTableHeaderSize = 16;
constexpr std::uint64_t kResourceEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;
// In an entry's name: a string at the offset below; in its target: a subdirectory.
constexpr std::uint32_t kHighBit = 0x80000000;
// Every entry takes eight bytes of the directory, so a walk that visits more entries than that
// reuses subdirectories, which only a crafted file does. Past this many the rows alone would
// take hundreds of megabytes; the largest system libraries hold a few tens of thousands.
constexpr std::uint64_t kMaxResourceEntries = 262'144;

struct TypeName {
  std::uint32_t Number;
  const char* Name;
};
constexpr std::array kStandardTypes = std::to_array<TypeName>({
    {1, "RT_CURSOR"},      {2, "RT_BITMAP"},     {3, "RT_ICON"},          {4, "RT_MENU"},
    {5, "RT_DIALOG"},      {6, "RT_STRING"},     {7, "RT_FONTDIR"},       {8, "RT_FONT"},
    {9, "RT_ACCELERATOR"}, {10, "RT_RCDATA"},    {11, "RT_MESSAGETABLE"}, {12, "RT_GROUP_CURSOR"},
    {14, "RT_GROUP_ICON"}, {16, "RT_VERSION"},   {17, "RT_DLGINCLUDE"},   {19, "RT_PLUGPLAY"},
    {20, "RT_VXD"},        {21, "RT_ANICURSOR"}, {22, "RT_ANIICON"},      {23, "RT_HTML"},
    {24, "RT_MANIFEST"},
});

// Walks the tables of one tree. Offsets inside the tree are relative to the root; every table,
// string and data entry must lie within the tree's extent, where the file holds it contiguously.
class TreeWalk {
 public:
  TreeWalk(const ByteSource& file, const LoadedImage& image, ResourceTree& tree)
      : reader_(file),
        image_(image),
        tree_(tree),
        budget_(std::min(tree.Extent / kResourceEntrySize, kMaxResourceEntries)) {}

  void Walk(std::uint32_t table, int level) {
    if (!Fits(table, kTableHeaderSize)) {
      return Stop("A directory table lies outside the resource directory", table);
    }
    const auto header = Read<kTableHeaderSize>(table);
    if (level == 0) {
      tree_.Root = ResourceDirectoryHeader{LoadU32(header, 0), LoadU32(header, 4),
                                           LoadU16(header, 8), LoadU16(header, 10)};
    }
    // The entries named by strings and those named by numbers are counted separately in the
    // header, at bytes 12 and 14.
    const std::uint64_t declared = std::uint64_t{LoadU16(header, 12)} + LoadU16(header, 14);
    // Fits has already checked table + 16 ≤ Extent, so this subtraction cannot wrap.
    const std::uint64_t room = (tree_.Extent - table - kTableHeaderSize) / kResourceEntrySize;
    // The table is recorded at its level before its entries are walked, so IsAncestor sees the
    // chain from the root down to this table.
    ancestors_[static_cast<std::size_t>(level)] = table;
    for (std::uint64_t i = 0; i < std::min(declared, room); ++i) {
      const std::uint64_t entry = table + kTableHeaderSize + i * kResourceEntrySize;
      // The budget is checked before the entry is read, so a walk that revisits subdirectories
      // ends after at most budget_ entries.
      if (visited_ == budget_) {
        return Stop("The walk visited as many entries as the resource directory has room for",
                    entry);
      }
      ++visited_;
      const auto bytes = Read<kResourceEntrySize>(entry);
      std::optional<ResourceId> id = ReadId(LoadU32(bytes, 0));
      // ReadId has already recorded the stop.
      if (!id) return;
      path_[static_cast<std::size_t>(level)] = std::move(*id);
      const std::uint32_t target = LoadU32(bytes, 4);
      // A clear high bit means a data entry, which becomes a leaf; a set bit means a subdirectory.
      if ((target & kHighBit) == 0) {
        ReadLeaf(target, level);
      } else if (IsAncestor(target & ~kHighBit, level)) {
        return Stop("A subdirectory refers to its own table or to one above it", entry);
      } else if (level + 1 == kResourceLevels) {
        return Stop("A language entry points to a further directory; the tree has three levels",
                    entry);
      } else {
        Walk(target & ~kHighBit, level + 1);
      }
      // One stop ends every level of the recursion, not just the current table.
      if (tree_.Stopped) return;
    }
    // Entries that would lie past the extent were skipped; the stop names the first of them.
    if (declared > room) {
      Stop("A directory table declares more entries than the resource directory has room for",
           table + kTableHeaderSize + room * kResourceEntrySize);
    }
  }

 private:
  bool Fits(std::uint64_t offset, std::uint64_t size) const {
    // Written as a subtraction so that offset + size cannot overflow.
    return offset <= tree_.Extent && size <= tree_.Extent - offset;
  }

  template <std::uint64_t N>
  std::array<std::uint8_t, N> Read(std::uint64_t offset) {
    std::array<std::uint8_t, N> bytes{};
    reader_.ReadAt(*tree_.FileOffset + offset, bytes);
    return bytes;
  }

  void Stop(const char* reason, std::uint64_t offset) {
    tree_.Stopped = ReportStop{reason, *tree_.FileOffset + offset};
  }

  bool IsAncestor(std::uint32_t table, int level) const {
    return std::any_of(ancestors_.begin(), ancestors_.begin() + level + 1,
                       [&](std::uint64_t ancestor) { return ancestor == table; });
  }

  std::optional<ResourceId> ReadId(std::uint32_t field) {
    // A numbered ID has no name; a string ID keeps Number at 0.
    if ((field & kHighBit) == 0) return ResourceId{field, std::nullopt};
    const std::uint64_t at = field & ~kHighBit;
    if (!Fits(at, 2)) {
      Stop("A name string lies outside the resource directory", at);
      return std::nullopt;
    }
    const auto length = Read<2>(at);
    // The length counts UTF-16 units, so a length of 5 means 10 bytes after the 2-byte length.
    const std::uint64_t size = std::uint64_t{LoadU16(length, 0)} * 2;
    if (!Fits(at + 2, size)) {
      Stop("A name string runs past the end of the resource directory", at);
      return std::nullopt;
    }
    std::vector<std::uint8_t> text(static_cast<std::size_t>(size));
    reader_.ReadAt(*tree_.FileOffset + at + 2, text);
    return ResourceId{0, Utf16LeToUtf8(text)};
  }

  void ReadLeaf(std::uint32_t at, int level) {
    if (!Fits(at, kDataEntrySize)) {
      return Stop("A data entry lies outside the resource directory", at);
    }
    const auto bytes = Read<kDataEntrySize>(at);
    ResourceLeaf leaf;
    leaf.Type = path_[0];
    // A data entry reached at a shallower level has no Name or Language; those fields stay empty.
    if (level >= 1) leaf.Name = path_[1];
    if (level >= 2) leaf.Language = path_[2];
    leaf.DataRva = LoadU32(bytes, 0);
    leaf.Size = LoadU32(bytes, 4);
    leaf.CodePage = LoadU32(bytes, 8);
    leaf.EntryFileOffset = *tree_.FileOffset + at;
    // The RVA is mapped through the section spans; when no section covers it, the leaf stays in
    // the list and its readers report that no section holds its data.
    leaf.DataFileOffset = RvaToFileOffset(image_.SectionSpans, leaf.DataRva);
    tree_.Leaves.push_back(std::move(leaf));
  }

  WindowedReader reader_;
  const LoadedImage& image_;
  ResourceTree& tree_;
  std::uint64_t budget_;
  std::uint64_t visited_ = 0;
  std::array<std::uint64_t, kResourceLevels> ancestors_{};
  std::array<ResourceId, kResourceLevels> path_{};
};

}  // namespace

// A linear search; numbers missing from the table, such as 13, give nullptr.
const char* StandardResourceTypeName(std::uint32_t number) {
  const auto* found = std::find_if(kStandardTypes.begin(), kStandardTypes.end(),
                                   [&](const TypeName& type) { return type.Number == number; });
  return found == kStandardTypes.end() ? nullptr : found->Name;
}

std::optional<ResourceTree> ReadResourceTree(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kResourceDirectory);
  if (!place) return std::nullopt;

  ResourceTree tree;
  tree.Rva = place->Rva;
  tree.FileOffset = place->FileOffset;
  // Without a file offset, nothing can be read: the tree has no root and no leaves, only this
  // stop, which has no offset.
  if (!tree.FileOffset) {
    tree.Stopped = ReportStop{"No section holds the resource directory's address", std::nullopt};
    return tree;
  }
  tree.Extent = place->Extent;
  TreeWalk(file, image, tree).Walk(0, 0);
  return tree;
}

}  // namespace zentara
