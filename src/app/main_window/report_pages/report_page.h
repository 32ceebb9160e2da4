#pragma once

#include <QWidget>
#include <optional>
#include <span>

#include "app/main_window/report_pages/report_section_view.h"
#include "compare/comparison.h"
#include "directories/image_reports.h"
#include "report/report.h"

class QVBoxLayout;

namespace zentara {

struct LoadedFile;

// The page of one image report. Its report is read when the page is first shown while a file is
// open, and dropped when the file closes; an image without that part shows a short line instead.
class ReportPage final : public QWidget {
 public:
  ReportPage(const ImageReport& report, const LoadedFile& file, ReportViewActions actions,
             QWidget* parent = nullptr);

  // The report's key, as the dump writes it.
  const char* Key() const { return report_.Key; }
  // Reads and shows the report if the page is on screen and has not shown it yet: a page that
  // stays in front while one file replaces another gets no new showing.
  void ShowIfVisible();
  // Forgets the report of the file being closed.
  void Clear();
  // Brings the page to the front with the field or the row of its lists that a difference's path
  // (below the report's own key) leads to selected; false when no list of the page shows it.
  bool PointOut(std::span<const DifferenceStep> path);

 private:
  void Fill();

  const ImageReport& report_;
  const LoadedFile& file_;
  ReportViewActions actions_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  std::optional<ReportSection> section_;
  bool filled_ = false;
};

}  // namespace zentara
