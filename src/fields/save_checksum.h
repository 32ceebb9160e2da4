#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fields/save_plan.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "image/pe_checksum.h"
#include "jobs/job.h"

namespace zentara {

// The image checksum that the file will have once Save has written: the loader's sum over the
// file's bytes with the pending changes put in. The file is read once; each change then only
// takes its old bytes out of the sum and puts its new ones in.
class SaveChecksum {
 public:
  // Nothing when the image has no CheckSum field, or when the file cannot be read to its end.
  static std::optional<SaveChecksum> Of(const LoadedImage& image, const ByteSource& file);
  // The same for a CheckSum field at fieldOffset, reporting the bytes summed as it goes; nothing
  // as well when progress says the sum is cancelled.
  static std::optional<SaveChecksum> Of(std::uint64_t fieldOffset, const ByteSource& file,
                                        const JobProgress& progress);

  std::uint32_t After(const std::vector<PendingChange>& changes) const;
  // The changes have been written: they are the file's bytes now.
  void Written(const std::vector<PendingChange>& changes);

 private:
  SaveChecksum(PeChecksum sum, std::uint64_t fileSize) : sum_(sum), fileSize_(fileSize) {}

  PeChecksum sum_;
  std::uint64_t fileSize_;
};

}  // namespace zentara
