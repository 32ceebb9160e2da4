/*
 * Works out how much memory copying a selection's text would take, and turns a copy that would not
 * fit into a message so the caller can refuse it before allocating anything.
 */
#include "hexview/copy_fit.h"

#include <cstddef>
#include <limits>
#include <string>

namespace zentara {
namespace {

constexpr std::uint64_t kBytesPerCopiedCharacter = 4;
constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

// The most characters one text can hold in this program's address space.
constexpr std::uint64_t kLongestText =
    static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
    kBytesPerCopiedCharacter;

}  // namespace

std::uint64_t MemoryForCopy(std::uint64_t characters) {
  // Saturates at the largest value instead of wrapping, so a huge count still compares as too
  // large.
  if (characters > std::numeric_limits<std::uint64_t>::max() / kBytesPerCopiedCharacter) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return characters * kBytesPerCopiedCharacter;
}

std::optional<UserMessage> RefuseCopyThatCannotFit(std::uint64_t characters,
                                                   std::uint64_t available) {
  const std::uint64_t needed = MemoryForCopy(characters);
  // Both tests matter: a count above kLongestText is refused even when the available figure is
  // large enough.
  if (characters <= kLongestText && needed <= available) return std::nullopt;
  // Needed megabytes round up and available ones round down: 300000 characters need 1200000 bytes,
  // shown as 2 MB.
  const std::uint64_t neededMegabytes = needed / kMegabyte + (needed % kMegabyte != 0 ? 1 : 0);
  return PlainMessage("The selection is too large to copy: its text would take " +
                      std::to_string(neededMegabytes) + " MB of memory, and " +
                      std::to_string(available / kMegabyte) + " MB are available.");
}

}  // namespace zentara
