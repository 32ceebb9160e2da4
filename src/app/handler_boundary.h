#pragma once

#include <exception>
#include <utility>

#include "app/dialogs.h"

namespace zentara {

// Runs one event handler to completion. An error that ends it is shown by the application's
// error report; nothing escapes into the toolkit's event loop.
template <typename Handler>
void RunHandler(Dialogs& dialogs, QWidget* owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    try {
      dialogs.ShowErrorReport(owner, error.what());
    } catch (...) {
      // Showing the report failed as well (out of memory); there is nothing left to tell.
    }
  } catch (...) {
    try {
      dialogs.ShowErrorReport(owner, "Unknown error");
    } catch (...) {
    }
  }
}

}  // namespace zentara
