#include "platform/posix/posix_mapped_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/bus_error_guard.h"
#include "platform/posix/page_size.h"

namespace zentara {
namespace {

// A read-only mapping of length bytes of the file from a page-aligned offset, unmapped when it
// goes; Address is null when the system refused it.
struct Mapping {
  Mapping(int descriptor, std::uint64_t pageStart, std::size_t length)
      : Address(::mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor,
                       static_cast<off_t>(pageStart))),
        Length(length) {
    if (Address == MAP_FAILED) Address = nullptr;
  }
  ~Mapping() {
    if (Address != nullptr) ::munmap(Address, Length);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  void* Address;
  std::size_t Length;
};

// A descriptor of our own, closed when it goes.
struct Descriptor {
  explicit Descriptor(int value) : Value(value) {}
  ~Descriptor() {
    if (Value >= 0) ::close(Value);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Value;
};

class PosixMappedBlock final : public ByteBlock {
 public:
  // Maps the whole pages that hold the count bytes at offset.
  PosixMappedBlock(int descriptor, std::uint64_t offset, std::size_t count)
      : lead_(static_cast<std::size_t>(offset % PageSize())),
        offset_(offset),
        mapping_(descriptor, offset - lead_, lead_ + count),
        sizeDescriptor_(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)),
        guard_(mapping_.Address, mapping_.Address != nullptr ? mapping_.Length : 0) {}

  // Mapped and guarded: without the guard a file cut short would end the program.
  bool Usable() const { return guard_.Active(); }

  std::span<const std::uint8_t> Bytes() const override {
    return {static_cast<const std::uint8_t*>(mapping_.Address) + lead_, Count()};
  }

  std::uint64_t SizeStillInFile() const override {
    const std::size_t intact = guard_.IntactLength();
    std::uint64_t held = intact > lead_ ? intact - lead_ : 0;
    struct stat status {};
    if (::fstat(sizeDescriptor_.Value, &status) == 0) {
      const auto fileSize = static_cast<std::uint64_t>(status.st_size);
      held = std::min(held, fileSize > offset_ ? fileSize - offset_ : 0);
    }
    return held;
  }

  void ReleaseMemory(std::uint64_t offset, std::uint64_t count) const override {
    if (offset >= Count()) return;
    count = std::min<std::uint64_t>(count, Count() - offset);
    // Only whole pages inside the range; their bytes come back from the file when read again.
    const std::uint64_t page = PageSize();
    const std::uint64_t first = (lead_ + offset + page - 1) / page * page;
    const std::uint64_t end = (lead_ + offset + count) / page * page;
    if (end > first) {
      ::madvise(static_cast<std::uint8_t*>(mapping_.Address) + first, end - first, MADV_DONTNEED);
    }
  }

 private:
  std::size_t Count() const { return mapping_.Length - lead_; }

  std::size_t lead_;  // from the page start to the block's first byte
  std::uint64_t offset_;
  // Members go in reverse order: the guard before the range it guards is unmapped, since the
  // addresses may be mapped to something else afterwards.
  Mapping mapping_;
  Descriptor sizeDescriptor_;  // only tells the file's size as it is now
  BusErrorGuard guard_;
};

}  // namespace

std::unique_ptr<ByteBlock> MapFileBlock(int descriptor, std::uint64_t offset, std::size_t count) {
  if (count == 0 || count > SIZE_MAX - PageSize()) return nullptr;
  auto block = std::make_unique<PosixMappedBlock>(descriptor, offset, count);
  if (!block->Usable()) return nullptr;  // read into memory instead
  return block;
}

}  // namespace zentara
