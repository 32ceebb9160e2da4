#include "app/main_window/report_pages/report_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "app/main_window/loaded_file.h"
#include "app/widgets/show_hook.h"

namespace zentara {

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
}

void ReportPage::ShowIfVisible() {
  if (isVisible()) Fill();
}

void ReportPage::Clear() {
  delete content_;
  content_ = nullptr;
  section_.reset();
  filled_ = false;
}

void ReportPage::Fill() {
  if (filled_ || !file_.Image || !file_.Stream) return;
  filled_ = true;
  section_ = report_.Describe(*file_.Image, *file_.Stream);
  if (section_) {
    content_ = BuildReportSectionView(*section_, actions_);
  } else {
    auto* absent = new QLabel(QStringLiteral("Not present in this file."));
    absent->setObjectName(QStringLiteral("LabelNotPresent"));
    absent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content_ = absent;
  }
  layout_->addWidget(content_);
}

}  // namespace zentara
