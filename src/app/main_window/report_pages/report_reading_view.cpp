/*
 * Builds the two notices a report page shows around a worker's reading. One is a reading view with
 * a label, a progress bar and a Cancel button that starts hidden; Follow updates it. The other is
 * a cancelled notice with a Read Again button. Both use a helper that puts the label on top and a
 * left-aligned button row below it. A trailing stretch keeps the whole notice at the top left.
 */
#include "app/main_window/report_pages/report_reading_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/services/job_progress.h"

namespace zentara {
namespace {

// Lays out a line of text at the top left of the widget; what is added to the layout goes below.
QVBoxLayout* NoticeLayout(QWidget& widget, const QString& text, const char* labelName) {
  auto* layout = new QVBoxLayout(&widget);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(text, &widget);
  label->setObjectName(QString::fromLatin1(labelName));
  layout->addWidget(label);
  return layout;
}

QPushButton* AddButton(QVBoxLayout& layout, const QString& caption, const char* name,
                       QWidget* parent) {
  auto* row = new QHBoxLayout;
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  row->addWidget(button);
  // The stretch holds the button at its own width on the left.
  row->addStretch(1);
  layout.addLayout(row);
  // Pushes the label, bar and button up to the top.
  layout.addStretch(1);
  return button;
}

}  // namespace

ReportReadingView::ReportReadingView(bool progressKnown, std::function<void()> cancel,
                                     QWidget* parent)
    : QWidget(parent), progressKnown_(progressKnown) {
  setObjectName(QStringLiteral("ReportReading"));
  QVBoxLayout* layout = NoticeLayout(*this, QStringLiteral("Reading from the file..."), "LabelReading");
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ReadingProgress"));
  // Without a known total the bar only says that work goes on.
  bar_->setRange(0, progressKnown ? kProgressSteps : 0);
  bar_->setMaximumWidth(360);
  layout->addWidget(bar_);
  cancel_ = AddButton(*layout, QStringLiteral("Cancel"), "ButCancelReading", this);
  // Stays hidden until Follow is asked to offer it.
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [this, cancel = std::move(cancel)] {
    // Disabled first, so the button takes only one click while the job winds down.
    cancel_->setEnabled(false);
    cancel();
  });
}

void ReportReadingView::Follow(const JobControl& job, bool offerCancel) {
  // The bar moves only when the total is known; its step comes from the job's done and total
  // counts.
  if (progressKnown_) bar_->setValue(ProgressStep(job.Done(), job.Total()));
  // Once shown, the button stays shown, because a false offerCancel never hides it.
  if (offerCancel) cancel_->show();
}

QWidget* BuildReadingCancelledView(QObject& receiver, std::function<void()> readAgain) {
  auto* notice = new QWidget;
  QVBoxLayout* layout =
      NoticeLayout(*notice, QStringLiteral("Reading was cancelled."), "LabelReadingCancelled");
  QPushButton* again = AddButton(*layout, QStringLiteral("Read Again"), "ButReadAgain", notice);
  // Queued: reading again replaces this view, button and all.
  QObject::connect(again, &QPushButton::clicked, &receiver, std::move(readAgain),
                   Qt::QueuedConnection);
  return notice;
}

}  // namespace zentara
