#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "hexview/strings_extract.h"

class QWidget;

namespace zentara {

class Dialogs;

// A copy builds its text in pieces of at most this many bytes, reporting its progress after each.
inline constexpr std::size_t kCopyStep = std::size_t{1} << 20;

// Fills a text of a length known beforehand, piece by piece.
class CopyText {
 public:
  explicit CopyText(QString& text) : to_(text.data()) {}

  // Appends single-byte characters (as the views show them: Latin-1).
  void Append(std::string_view piece);
  std::uint64_t Written() const { return written_; }

 private:
  QChar* to_;
  std::uint64_t written_ = 0;
};

// Puts a text of so many characters on the clipboard, written by write on a worker thread with the
// progress window and Cancel of RunWithProgress (write calls progress now and then and stops when
// it returns false). A text that cannot fit in the memory available is refused with a message
// before anything is allocated.
void CopyToClipboard(Dialogs& dialogs, QWidget* owner, std::uint64_t characters,
                     const std::function<void(CopyText& out, const ScanProgress& progress)>& write);

}  // namespace zentara
