#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "real_files/real_files.h"

namespace zentara::testing {

// A real file, opened and read as the program reads it.
struct RealImage {
  const std::filesystem::path& Path;
  RealFileGroup Group;
  const ByteSource& File;
  const LoadedImage& Image;
};

// Opens and reads every real file of every group and hands each to `visit`; of Wine's thousand
// DLLs only every `wineStep`-th, for checks that run a tool per file. Visits nothing and returns
// why the test cannot run when a group is missing.
std::optional<std::string> VisitRealImages(const std::function<void(const RealImage&)>& visit,
                                           std::size_t wineStep = 1);

// Whether NumberOfRvaAndSizes counts data-directory entry `index` and it has an address: the
// files worth asking a tool about that part.
bool HasDirectoryEntry(const LoadedImage& image, std::size_t index);

}  // namespace zentara::testing
