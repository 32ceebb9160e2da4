#pragma once

#include <exception>
#include <utility>

#include "app/services/dialogs.h"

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

// Runs the handlers of one window's parts inside that window's error report.
class HandlerRunner {
 public:
  HandlerRunner(Dialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner) {}

  template <typename Handler>
  void operator()(Handler&& handler) const {
    RunHandler(dialogs_, owner_, std::forward<Handler>(handler));
  }

 private:
  Dialogs& dialogs_;
  QWidget* owner_;
};

}  // namespace zentara
