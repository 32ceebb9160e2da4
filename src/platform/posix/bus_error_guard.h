#pragma once

#include <cstddef>

namespace zentara {

// Keeps the program alive when a file mapped for reading is cut short by another program (the
// file lock is only advisory). A read of a mapped page past the new end of the file raises
// SIGBUS; inside a guarded range the handler puts zero pages in place of the rest of the range
// and lets the read go on. Faults anywhere else go to the handler that was there before.
class BusErrorGuard {
 public:
  // Guards the page-aligned range; Active() tells whether the guard could be set up.
  BusErrorGuard(const void* start, std::size_t length);
  ~BusErrorGuard();
  BusErrorGuard(const BusErrorGuard&) = delete;
  BusErrorGuard& operator=(const BusErrorGuard&) = delete;

  bool Active() const { return slot_ >= 0; }
  // The bytes from the start of the range that still read from the file: the start of the first
  // page the guard replaced, or the whole length when it never had to.
  std::size_t IntactLength() const;

 private:
  int slot_ = -1;
  std::size_t length_ = 0;
};

}  // namespace zentara
