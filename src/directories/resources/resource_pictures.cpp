/*
 * Turns one picture leaf of a resource tree into picture files. A lone RT_ICON, RT_CURSOR or
 * RT_BITMAP leaf becomes one picture, and a group leaf becomes one picture per listed member.
 * ReadResourcePictures makes a fresh PictureReader for each call, so the byte and pixel budgets
 * are shared by the group's own data and all of its members, and start full again on the next
 * call. GroupPictures bounds the group's entry count, resolves each entry's ID through
 * MembersById, and passes each found leaf to PictureReader::Picture. Picture reads the leaf
 * through Data and then converts it. Failures come back as text in a picture's Problem or in
 * Stopped, never as exceptions.
 */
#include "directories/resources/resource_pictures.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "directories/directory_extent.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// GRPICONDIR (reserved, type, count) and its 14-byte entries, whose last two bytes are the ID of
// the RT_ICON or RT_CURSOR that holds the image; a cursor group's entries have the same size.
constexpr std::uint64_t kGroupHeaderSize = 6;
// Entry i starts at 6 + 14·i, and its ID lies 12 bytes further on; for example, entry 1's ID is
// read at byte 32 of the group's data.
constexpr std::uint64_t kGroupEntrySize = 14;
constexpr std::uint64_t kGroupEntryIdOffset = 12;

// Reads the resources of one leaf's pictures, holding them together to the byte and pixel limits.
class PictureReader {
 public:
  PictureReader(const LoadedImage& image, const ByteSource& file) : image_(image), file_(file) {}

  // The leaf's data, or nothing with the problem set.
  std::optional<std::vector<std::uint8_t>> Data(const ResourceLeaf& leaf, std::string& problem) {
    if (!leaf.DataFileOffset) {
      problem = "No section holds the resource's data";
      return std::nullopt;
    }
    // The data must be held whole; a resource that the file or its section cuts short is refused
    // rather than read in part.
    const std::uint64_t held = ExtentInFile(image_, leaf.DataRva, leaf.Size, *leaf.DataFileOffset);
    if (held < leaf.Size) {
      problem =
          "The resource's data runs past the raw data of its section or the end of the "
          "file: " +
          std::to_string(held) + " of its " + std::to_string(leaf.Size) + " bytes are there";
      return std::nullopt;
    }
    // bytesLeft_ counts down across every Data call on this reader, the group's own data included,
    // so a group that names the same large member many times runs out here.
    if (leaf.Size > bytesLeft_) {
      problem = "Not shown: the pictures of this resource would take more than " +
                std::to_string(kMaxPictureBytes >> 20) + " MiB";
      return std::nullopt;
    }
    // The budget is charged before the read, so the refusal depends only on the declared sizes.
    bytesLeft_ -= leaf.Size;
    return ReadBytes(file_, *leaf.DataFileOffset, leaf.Size);
  }

  // The picture of an icon, a cursor or a bitmap leaf.
  PictureFile Picture(const ResourceLeaf& leaf, PictureFile::Format kind) {
    PictureFile picture;
    picture.Kind = kind;
    const std::optional<std::vector<std::uint8_t>> data = Data(leaf, picture.Problem);
    // On failure, picture keeps the Kind set above and the Problem set by Data.
    if (!data) return picture;
    switch (kind) {
      case PictureFile::Format::Icon:
        // The converted file replaces the whole picture, so only the converter's own Problem, if
        // any, remains.
        picture = IconFile(*data);
        break;
      case PictureFile::Format::Cursor:
        picture = CursorFile(*data);
        break;
      case PictureFile::Format::Bitmap:
        picture = BitmapFile(*data);
        break;
    }
    // Only pictures that converted cleanly are measured; a refused one loses its bytes but keeps
    // its size fields for the caption.
    if (picture.Problem.empty() && picture.Pixels() > pixelsLeft_) {
      picture.Bytes = {};
      picture.Problem = "Not shown: the pictures of this resource would have more than " +
                        std::to_string(kMaxPicturePixels) + " pixels";
    }
    // The test is strictly greater, so 256 icons of 256×256 (65,536 pixels each) use exactly the
    // 16,777,216 budget and are all shown.
    if (picture.Problem.empty()) pixelsLeft_ -= picture.Pixels();
    return picture;
  }

 private:
  const LoadedImage& image_;
  const ByteSource& file_;
  std::uint64_t bytesLeft_ = kMaxPictureBytes;
  std::uint64_t pixelsLeft_ = kMaxPicturePixels;
};

// The leaves of `type` by the number they are named with: the first in the language where one
// has it, else the first of any language.
std::unordered_map<std::uint32_t, const ResourceLeaf*> MembersById(
    const ResourceTree& tree, std::uint32_t type, const std::optional<ResourceId>& language) {
  std::unordered_map<std::uint32_t, const ResourceLeaf*> members;
  for (const ResourceLeaf& leaf : tree.Leaves) {
    // Only leaves of the wanted type that are named by a number take part; string-named leaves
    // cannot match a group entry's 16-bit ID.
    if (!leaf.Type.Is(type) || !leaf.Name || leaf.Name->Name) continue;
    const auto [at, added] = members.emplace(leaf.Name->Number, &leaf);
    // The first leaf with a given ID is kept unless a later one has the group's language and the
    // kept one does not. With ID 1 in languages 0x409 then 0x407 and the group in 0x407, the
    // second leaf replaces the first.
    if (!added && leaf.Language == language && at->second->Language != language) at->second = &leaf;
  }
  return members;
}

ResourcePictures GroupPictures(const ResourceTree& tree, const ResourceLeaf& group,
                               PictureReader& reader) {
  const bool cursors = group.Type.Is(kResourceGroupCursor);
  const std::uint32_t memberType = cursors ? kResourceCursor : kResourceIcon;
  const char* memberTypeName = StandardResourceTypeName(memberType);
  const PictureFile::Format kind =
      cursors ? PictureFile::Format::Cursor : PictureFile::Format::Icon;
  ResourcePictures pictures;
  std::string problem;
  const std::optional<std::vector<std::uint8_t>> data = reader.Data(group, problem);
  if (!data) {
    pictures.Stopped = problem;
    return pictures;
  }
  if (data->size() < kGroupHeaderSize) {
    pictures.Stopped = "The group's data is shorter than its 6-byte header";
    return pictures;
  }
  // The count is the header's third 16-bit field.
  const std::uint64_t declared = LoadU16(*data, 4);
  // room is how many whole entries the data holds; for example, 48 bytes give (48 − 6) / 14 = 3.
  const std::uint64_t room = (data->size() - kGroupHeaderSize) / kGroupEntrySize;
  const std::uint64_t listed = std::min({declared, room, std::uint64_t{kMaxGroupMembers}});
  // Only one reason is kept, and a short data block takes precedence. A group that declares 300
  // entries with room for all 300 lists 256 and gets the second message.
  if (declared > room) {
    pictures.Stopped = "The group lists " + std::to_string(declared) + " sizes; its data holds " +
                       std::to_string(room);
  } else if (declared > listed) {
    pictures.Stopped = "The group lists " + std::to_string(declared) + " sizes; the first " +
                       std::to_string(kMaxGroupMembers) + " are shown";
  }
  const auto members = MembersById(tree, memberType, group.Language);
  for (std::uint64_t i = 0; i < listed; ++i) {
    const std::uint16_t id =
        LoadU16(*data, kGroupHeaderSize + i * kGroupEntrySize + kGroupEntryIdOffset);
    ResourcePicture picture{id, {}};
    picture.File.Kind = kind;
    // A missing member still yields a picture, with its ID and a Problem, so the member list keeps
    // the group's order and count.
    if (const auto member = members.find(id); member != members.end()) {
      picture.File = reader.Picture(*member->second, kind);
    } else {
      picture.File.Problem =
          std::string("No ") + memberTypeName + " resource has ID " + std::to_string(id);
    }
    pictures.Pictures.push_back(std::move(picture));
  }
  return pictures;
}

}  // namespace

bool IsPictureResource(const ResourceLeaf& leaf) {
  return leaf.Type.Is(kResourceIcon) || leaf.Type.Is(kResourceCursor) ||
         leaf.Type.Is(kResourceBitmap) || leaf.Type.Is(kResourceGroupIcon) ||
         leaf.Type.Is(kResourceGroupCursor);
}

ResourcePictures ReadResourcePictures(const LoadedImage& image, const ByteSource& file,
                                      const ResourceTree& tree, std::size_t leaf) {
  // An index past the end or a leaf of another type gives an empty result with no Stopped reason.
  if (leaf >= tree.Leaves.size() || !IsPictureResource(tree.Leaves[leaf])) return {};
  const ResourceLeaf& at = tree.Leaves[leaf];
  PictureReader reader(image, file);
  if (at.Type.Is(kResourceGroupIcon) || at.Type.Is(kResourceGroupCursor)) {
    return GroupPictures(tree, at, reader);
  }
  // After the group and icon and cursor tests, the only picture type left is RT_BITMAP.
  const PictureFile::Format kind = at.Type.Is(kResourceIcon)     ? PictureFile::Format::Icon
                                   : at.Type.Is(kResourceCursor) ? PictureFile::Format::Cursor
                                                                 : PictureFile::Format::Bitmap;
  ResourcePictures pictures;
  pictures.Pictures.push_back({std::nullopt, reader.Picture(at, kind)});
  return pictures;
}

}  // namespace zentara
