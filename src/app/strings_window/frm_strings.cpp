#include "app/strings_window/frm_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "app/services/clipboard_copy.h"
#include "app/services/dialogs.h"
#include "app/services/handler_boundary.h"
#include "app/services/job_progress.h"
#include "app/strings_window/strings_view.h"

namespace zentara {
namespace {

constexpr QSize kStringsWindowSize{520, 440};
constexpr int kScanPollMs = 50;

}  // namespace

TFrmStrings::TFrmStrings(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TFrmStrings"));
  setWindowTitle(QStringLiteral("Strings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  memoStrings_ = new StringsView(this);
  memoStrings_->setObjectName(QStringLiteral("MemoStrings"));
  memoStrings_->SetCopyHandler([this](std::uint64_t first, std::uint64_t count) {
    RunHandler(dialogs_, this, [&] { CopyLines(first, count); });
  });
  layout->addWidget(memoStrings_, 1);

  progressStrip_ = new QWidget(this);
  progressStrip_->setObjectName(QStringLiteral("StringsProgress"));
  auto* strip = new QHBoxLayout(progressStrip_);
  strip->addWidget(new QLabel(QStringLiteral("Searching strings..."), progressStrip_));
  progressBar_ = new QProgressBar(progressStrip_);
  progressBar_->setRange(0, kProgressSteps);
  strip->addWidget(progressBar_, 1);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), progressStrip_);
  cancelButton_->setObjectName(QStringLiteral("StringsCancel"));
  strip->addWidget(cancelButton_);
  layout->addWidget(progressStrip_);
  progressStrip_->hide();
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    if (scan_) scan_->Cancel();
  });
  connect(&scanTimer_, &QTimer::timeout, this, &TFrmStrings::FollowScan);
  resize(kStringsWindowSize);
}

TFrmStrings::~TFrmStrings() = default;

bool TFrmStrings::Scanning() const { return scan_ && !scan_->Finished(); }

void TFrmStrings::ShowStrings(std::shared_ptr<const ByteBlock> block,
                              std::span<const std::uint8_t> bytes, StringsKind kind,
                              std::chrono::milliseconds quietTime) {
  quietTime_ = quietTime;
  listing_ = StringsListing(bytes, block);
  memoStrings_->SetListing(&listing_);
  inbox_ = std::make_shared<StringsInbox>();
  scan_ = StartStringsScan(std::move(block), bytes, kind, inbox_);
  // A short scan is done before the window opens, and the window shows all its lines at once.
  scan_->WaitFor(quietTime);
  FollowScan();
  // A scan that failed before the window would open is told without it.
  if (!scan_->Failed()) {
    if (Scanning()) {
      progressBar_->setValue(0);
      progressStrip_->show();
      scanTimer_.start(kScanPollMs);
    }
    memoStrings_->setFocus();
    dialogs_.ShowModal(*this);
  }
  EndScan();
}

void TFrmStrings::FollowScan() {
  const bool ended = scan_->Finished();  // before the last look, so that no line is left behind
  if (inbox_->MoveInto(listing_)) memoStrings_->LinesAdded();
  progressBar_->setValue(ProgressStep(scan_->Done(), scan_->Total()));
  if (!ended) return;
  scanTimer_.stop();
  progressStrip_->hide();
  // The error is told once the window has closed.
  if (scan_->Failed() && isVisible()) reject();
}

void TFrmStrings::EndScan() {
  scanTimer_.stop();
  progressStrip_->hide();
  std::exception_ptr error;
  if (scan_) {
    scan_->Cancel();
    try {
      scan_->Take();
    } catch (...) {
      error = std::current_exception();
    }
  }
  scan_.reset();
  inbox_.reset();
  memoStrings_->SetListing(nullptr);
  listing_ = StringsListing();
  if (error) std::rethrow_exception(error);
}

void TFrmStrings::CopyLines(std::uint64_t first, std::uint64_t count) {
  const std::uint64_t characters = listing_.CopySize(first, count);
  // The scan goes on adding lines while the copy runs; the copy reads the lines held now.
  const auto write = [listing = listing_.Snapshot(), first, count, characters](
                         CopyText& out, const JobProgress& progress) {
    // Lines go in pieces, so that even a line of gigabytes reports its progress.
    std::uint64_t nextReport = kCopyStep;
    listing.Visit(first, count, [&](const StringsLine& line) {
      if (out.Written() != 0) out.Append("\n");
      for (std::uint64_t from = 0; from < line.Length; from += kCopyStep) {
        out.Append(listing.Text(line, from, kCopyStep));
        if (out.Written() < nextReport) continue;
        nextReport = out.Written() + kCopyStep;
        if (!progress(out.Written(), characters)) return false;
      }
      return true;
    });
  };
  CopyToClipboard(dialogs_, this, characters, write, quietTime_);
}

}  // namespace zentara
