#pragma once

#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "app/services/job_progress.h"
#include "hexview/strings_listing.h"
#include "hexview/strings_scan.h"
#include "image/byte_block.h"
#include "jobs/job.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zentara {

class Dialogs;
class StringsView;

// The strings found in the block the hex view shows. Created once at start-up and reused; it is
// empty while hidden.
class TFrmStrings final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmStrings(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TFrmStrings() override;

  // Lists the strings of the bytes, which the block holds: the passes run as a job while the
  // window is shown modally, and the lines show as the scan finds them. A scan that outlasts
  // quietTime shows its progress with a Cancel button, which stops it and keeps the lines found;
  // a shorter one shows all its lines at once. A copy of lines is a job with the same quiet time.
  // Closing the window ends the scan and empties the window.
  void ShowStrings(std::shared_ptr<const ByteBlock> block, std::span<const std::uint8_t> bytes,
                   StringsKind kind, std::chrono::milliseconds quietTime = kQuietWorkTime);

 private:
  // True while a scan is still finding lines.
  bool Scanning() const;
  // Takes the lines found since the last look and follows the scan's progress and end.
  void FollowScan();
  void CopyLines(std::uint64_t first, std::uint64_t count);
  // Ends the scan and empties the window; throws the error that ended the scan, if one did.
  void EndScan();

  Dialogs& dialogs_;
  StringsView* memoStrings_ = nullptr;
  QWidget* progressStrip_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer scanTimer_;
  std::chrono::milliseconds quietTime_ = kQuietWorkTime;
  StringsListing listing_;
  std::shared_ptr<StringsInbox> inbox_;
  std::unique_ptr<Job<>> scan_;
};

}  // namespace zentara
