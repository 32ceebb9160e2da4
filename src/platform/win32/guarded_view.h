#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace zentara {

// The page size and the allocation granularity that views are laid out by.
SYSTEM_INFO ViewLayout();

// A read-only view of part of a file whose reads cannot end the program. A read of a mapped page
// that the system cannot bring in (a network share gone, a removable disk pulled, a failing
// device) raises EXCEPTION_IN_PAGE_ERROR; Microsoft's guidance is to handle it where the address
// lies in a mapping of one's own and to let every other one pass. A vectored handler does that
// (Wine raises an access violation there instead, which it takes too): it maps the file's part
// of the view again up to the allocation-granularity block that failed and zero pages from there
// to the end, and lets the read go on, which then sees zeros. Faults anywhere else go on to the
// handlers after it.
class GuardedView {
 public:
  // Maps length bytes of the file from offset, which lies on the allocation granularity.
  // Data() is null when the system refused the mapping or the guard.
  GuardedView(HANDLE file, std::uint64_t offset, std::size_t length);
  ~GuardedView();
  GuardedView(const GuardedView&) = delete;
  GuardedView& operator=(const GuardedView&) = delete;

  const std::uint8_t* Data() const { return data_; }
  // The bytes from the start that still read from the file: the start of the block that a
  // failed read put zeros in place of, or the whole length when none failed.
  std::size_t IntactLength() const;

 private:
  int slot_ = -1;
  const std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace zentara
