#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories/resources/picture_files.h"
#include "directories/resources/resource_tree.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"

namespace zentara {

// Real groups hold a dozen sizes; more than this many only a crafted file lists.
inline constexpr std::size_t kMaxGroupMembers = 256;
// What the pictures of one resource may take together: the bytes read from the file, and the
// pixels a reader makes of them (4096×4096). A hostile header or a group that names one large
// icon many times stops here, with its reason, before anything is read or decoded.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{4096} * 4096;

// One picture of a resource; a group's member says which RT_ICON or RT_CURSOR it names.
struct ResourcePicture {
  std::optional<std::uint16_t> MemberId;
  PictureFile File;
};

struct ResourcePictures {
  std::vector<ResourcePicture> Pictures;
  // Why a group lists fewer members than it declares.
  std::optional<std::string> Stopped;
};

// RT_ICON, RT_CURSOR, RT_BITMAP and their groups: the leaves shown as pictures.
bool IsPictureResource(const ResourceLeaf& leaf);

// The pictures of the tree's leaf at `leaf`: one for an icon, a cursor or a bitmap; one per
// member for a group, each resolved by its ID to the RT_ICON or RT_CURSOR leaf of the group's
// language (else of any language). Every resource's data is read only where the raw data of its
// section and the file hold it whole; a member that is missing or broken is a picture whose
// problem says so. Nothing for other leaves.
ResourcePictures ReadResourcePictures(const LoadedImage& image, const ByteSource& file,
                                      const ResourceTree& tree, std::size_t leaf);

}  // namespace zentara
