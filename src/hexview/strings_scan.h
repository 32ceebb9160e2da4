#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "hexview/strings_listing.h"
#include "image/byte_block.h"
#include "jobs/job.h"

namespace zentara {

// The pages a strings scan has found and its listing has not yet taken: the scan puts them on
// its worker, the window takes them on its own thread.
class StringsInbox {
 public:
  void Put(StringsPage page);
  // Moves the pages put since the last call into the listing; true when there were any.
  bool MoveInto(StringsListing& listing);

 private:
  std::mutex mutex_;
  std::vector<StringsPage> pages_;  // under mutex_
};

// The strings passes over bytes of the block as a job: the lines go to the inbox in pages as the
// scan finds them, and the memory of the bytes read is given back behind it. The job shares the
// block and the inbox, so the window may let go of either first. Cancel keeps the lines found.
std::unique_ptr<Job<>> StartStringsScan(std::shared_ptr<const ByteBlock> block,
                                        std::span<const std::uint8_t> bytes, StringsKind kind,
                                        std::shared_ptr<StringsInbox> inbox);

}  // namespace zentara
