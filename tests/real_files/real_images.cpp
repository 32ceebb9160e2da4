/*
 * Walks the sample groups for tests. VisitRealImages opens and reads each file and passes it to a
 * callback, and HasDirectoryEntry tells whether a read image has a given data-directory entry.
 */
#include "real_files/real_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/reader.h"
#include "platform/open_file.h"

namespace zentara::testing {

std::optional<std::string> VisitRealImages(const std::function<void(const RealImage&)>& visit,
                                           std::size_t wineStep) {
  for (const RealFileGroup group : kAllRealFileGroups) {
    // All groups are checked before any is visited, so one missing group means the callback never
    // runs.
    if (RealFiles(group).empty()) return RealFilesMissing(group);
  }
  for (const RealFileGroup group : kAllRealFileGroups) {
    const bool isWine = group == RealFileGroup::Wine64 || group == RealFileGroup::Wine32;
    const std::vector<std::filesystem::path> files = RealFiles(group);
    // wineStep thins only the Wine64 and Wine32 groups; with 10, for example, files 0, 10, 20 and
    // so on are read.
    for (std::size_t i = 0; i < files.size(); i += isWine ? wineStep : 1) {
      const std::unique_ptr<ByteSource> file = OpenFileReadOnly(files[i]);
      if (!file) {
        ADD_FAILURE() << "cannot open " << files[i];
        continue;
      }
      const LoadedImage image = ReadImage(*file).Image;
      // The RealImage refers to this iteration's locals, so it is valid only during the call.
      visit({files[i], group, *file, image});
    }
  }
  return std::nullopt;
}

bool HasDirectoryEntry(const LoadedImage& image, std::size_t index) {
  return index < image.Value(HeaderField::NumberOfRvaAndSizes) &&
         image.Directory(index).VirtualAddress != 0;
}

}  // namespace zentara::testing
