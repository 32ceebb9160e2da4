#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <span>

#include "app/main_window/report_pages/report_job.h"
#include "app/main_window/report_pages/report_section_view.h"
#include "compare/comparison.h"
#include "directories/image_reports.h"
#include "report/report.h"

class QVBoxLayout;

namespace zentara {

struct LoadedFile;
class ReportReadingView;

// The page of one image report. Its report is read when the page is first shown while a file is
// open, and dropped when the file closes; an image without that part shows a short line instead.
// The report is read by a job on a worker: what ends at once is shown at once, anything longer
// shows that it is being read until it fills, with Cancel once the wait passes the quiet time.
class ReportPage final : public QWidget {
 public:
  ReportPage(const ImageReport& report, const LoadedFile& file, ReportViewActions actions,
             QWidget* parent = nullptr);

  // The report's key, as the dump writes it.
  const char* Key() const { return report_.Key; }
  // Reads and shows the report if the page is on screen and has not shown it yet: a page that
  // stays in front while one file replaces another gets no new showing.
  void ShowIfVisible();
  // Forgets the report of the file being closed, stopping its reading (waiting for the worker).
  void Clear();
  // Brings the page to the front with the field or the row of its lists that a difference's path
  // (below the report's own key) leads to selected, waiting for a reading that runs (with a
  // progress window and Cancel); false when no list of the page shows it.
  bool PointOut(std::span<const DifferenceStep> path);

 private:
  // Starts reading the report unless it is read or being read.
  void Fill();
  // Polled while the job runs.
  void Follow();
  // Shows the ended job's report, or that the user cancelled it.
  void TakeReport();
  // Puts the content in place of the page's current one (nothing: an empty page).
  void ShowContent(QWidget* content);

  const ImageReport& report_;
  const LoadedFile& file_;
  ReportViewActions actions_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  std::unique_ptr<ReportJob> job_;
  std::chrono::steady_clock::time_point jobStarted_;
  ReportReadingView* reading_ = nullptr;  // the content while the job runs
  QTimer poll_;
  std::optional<ReportSection> section_;
  bool filled_ = false;  // read, being read or cancelled
};

}  // namespace zentara
