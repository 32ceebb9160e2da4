#include "app/main_window/report_pages/report_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/main_window/loaded_file.h"
#include "app/main_window/report_pages/report_list_model.h"
#include "app/main_window/report_pages/report_reading_view.h"
#include "app/services/job_progress.h"
#include "app/widgets/field_focus.h"
#include "app/widgets/show_hook.h"

namespace zentara {
namespace {

// How long showing a page waits for its report before it says that the report is being read: a
// wait this short goes unnoticed, and the small reports of most files end within it.
constexpr std::chrono::milliseconds kReportAtOnceTime{30};
// How often a running reading is looked at.
constexpr int kReportPollMs = 15;

}  // namespace

ReportPage::ReportPage(const ImageReport& report, const LoadedFile& file, ReportViewActions actions,
                       QWidget* parent)
    : QWidget(parent), report_(report), file_(file), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("Report_") + QString::fromLatin1(report.Key));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget(scroll);
  layout_ = new QVBoxLayout(holder);
  layout_->setContentsMargins(6, 6, 6, 6);
  scroll->setWidget(holder);
  outer->addWidget(scroll);
  new ShowHook(*this, [this] { actions_.Guarded([&] { Fill(); }); });
  connect(&poll_, &QTimer::timeout, this, [this] { actions_.Guarded([&] { Follow(); }); });
}

void ReportPage::ShowIfVisible() {
  if (isVisible()) Fill();
}

void ReportPage::Clear() {
  poll_.stop();
  job_.reset();
  ShowContent(nullptr);
  section_.reset();
  filled_ = false;
}

void ReportPage::Fill() {
  if (filled_ || !file_.Image || !file_.Stream) return;
  filled_ = true;
  job_ = StartReportJob(report_, *file_.Image, file_.Stream);
  jobStarted_ = std::chrono::steady_clock::now();
  if (job_->WaitFor(kReportAtOnceTime)) {
    TakeReport();
    return;
  }
  auto* reading = new ReportReadingView(report_.ReadsWholeFile, [this] {
    if (job_) job_->Cancel();
  });
  ShowContent(reading);
  reading_ = reading;
  poll_.start(kReportPollMs);
}

void ReportPage::Follow() {
  if (!job_) return;
  if (job_->Finished()) {
    TakeReport();
    return;
  }
  reading_->Follow(*job_, std::chrono::steady_clock::now() - jobStarted_ >= kQuietWorkTime);
}

void ReportPage::TakeReport() {
  poll_.stop();
  const std::unique_ptr<ReportJob> job = std::move(job_);
  ShowContent(nullptr);
  if (job->Cancelled()) {
    ShowContent(BuildReadingCancelledView(*this, [this] {
      actions_.Guarded([&] {
        filled_ = false;
        Fill();
      });
    }));
    return;
  }
  // A reading that failed (out of memory) is tried again when the page is next shown.
  filled_ = false;
  section_ = job->Take();
  filled_ = true;
  if (section_) {
    ShowContent(BuildReportSectionView(*section_, actions_));
  } else {
    auto* absent = new QLabel(QStringLiteral("Not present in this file."));
    absent->setObjectName(QStringLiteral("LabelNotPresent"));
    absent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ShowContent(absent);
  }
}

void ReportPage::ShowContent(QWidget* content) {
  delete content_;
  reading_ = nullptr;
  content_ = content;
  if (content_) layout_->addWidget(content_);
}

}  // namespace zentara

namespace zentara {
namespace {

// The position of the item with the key, if one has it.
template <typename Items, typename KeyOf>
std::optional<std::size_t> PositionOf(const Items& items, const std::string& key, KeyOf keyOf) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const auto& item) { return keyOf(item) == key; });
  if (found == items.end()) return std::nullopt;
  return static_cast<std::size_t>(found - items.begin());
}

}  // namespace

bool ReportPage::PointOut(std::span<const DifferenceStep> path) {
  PointOutField(*this);
  Fill();
  if (job_) {
    // The wait is the job's alone: no poll may take it meanwhile.
    poll_.stop();
    WaitWithProgress(this, QString::fromLatin1(report_.PageTitle),
                     QStringLiteral("Reading from the file..."), *job_);
    TakeReport();
  }
  if (!section_ || !content_ || path.empty()) return false;
  // The report's own lists stand right in the page; what rows' details hold is not shown here.
  const auto pointOut = [&](const QString& listName, std::size_t reportRow) {
    auto* list = content_->findChild<QTreeView*>(listName, Qt::FindDirectChildrenOnly);
    const int row =
        list ? static_cast<const ReportListModel*>(list->model())->ShownRow(reportRow) : -1;
    if (row < 0) return false;
    PointOutRow(*list, row);
    return true;
  };
  const DifferenceStep& first = path.front();
  if (!first.IsRow) {
    const auto field = PositionOf(section_->Fields, first.Key,
                                  [](const ReportField& item) { return item.Key; });
    if (field) return pointOut(QStringLiteral("ReportFields_") + QString::fromStdString(section_->Key), *field);
  }
  // The rows of the table named as the report stand right below the report's key.
  const std::string tableKey = first.IsRow ? std::string(report_.Key) : first.Key;
  const DifferenceStep* rowStep = first.IsRow ? &first : path.size() > 1 ? &path[1] : nullptr;
  const auto table =
      PositionOf(section_->Tables, tableKey, [](const ReportTable& item) { return item.Key; });
  if (!table || !rowStep || !rowStep->IsRow) return false;
  const auto row = PositionOf(RowIdentities(section_->Tables[*table]), rowStep->Key,
                              [](const std::string& identity) { return identity; });
  return row && pointOut(QStringLiteral("ReportTable_") + QString::fromStdString(tableKey), *row);
}

}  // namespace zentara
