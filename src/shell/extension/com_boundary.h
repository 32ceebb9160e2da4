#pragma once

#include <new>

#include "shell/extension/com_interfaces.h"

namespace zentara {

// Runs the body of a call that the file manager makes into the module. No exception may cross
// into its process: running out of memory answers E_OUTOFMEMORY, anything else E_UNEXPECTED.
template <typename Body>
com::HResult AnswerAtComBoundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return com::kOutOfMemory;
  } catch (...) {
    return com::kUnexpected;
  }
}

}  // namespace zentara
