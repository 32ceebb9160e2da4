/*
 * Carries strings-scan results from a worker job to the window. The job's callback puts each page
 * into a shared inbox under its mutex, and the window later takes the whole batch and adds it to
 * the listing.
 */
#include "hexview/strings_scan.h"

#include <utility>

namespace zentara {

void StringsInbox::Put(StringsPage page) {
  const std::lock_guard lock(mutex_);
  pages_.push_back(std::move(page));
}

bool StringsInbox::MoveInto(StringsListing& listing) {
  std::vector<StringsPage> pages;
  {
    const std::lock_guard lock(mutex_);
    // Swapping under the lock and adding outside it keeps the worker from waiting while the
    // listing grows.
    pages.swap(pages_);
  }
  for (StringsPage& page : pages) listing.Add(std::move(page));
  return !pages.empty();
}

std::unique_ptr<Job<>> StartStringsScan(std::shared_ptr<const ByteBlock> block,
                                        std::span<const std::uint8_t> bytes, StringsKind kind,
                                        std::shared_ptr<StringsInbox> inbox) {
  return std::make_unique<Job<>>(
      [block = std::move(block), bytes, kind, inbox = std::move(inbox)](const JobProgress& progress) {
        ListStrings(
            bytes, kind, [&inbox](StringsPage page) { inbox->Put(std::move(page)); },
            ReleasingScannedBytes(*block, bytes.size(), progress));
      });
}

}  // namespace zentara
