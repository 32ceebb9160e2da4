#pragma once

#include <QWidget>
#include <functional>

#include "jobs/job.h"

class QProgressBar;
class QPushButton;

namespace zentara {

// What a report's page shows while the report is read on a worker: that it is being read, how
// far where that is known (a report that reads the whole file), and Cancel once the wait has
// passed the quiet time.
class ReportReadingView final : public QWidget {
 public:
  ReportReadingView(bool progressKnown, std::function<void()> cancel, QWidget* parent = nullptr);

  // Shows how far the job has come; offerCancel shows the Cancel button.
  void Follow(const JobControl& job, bool offerCancel);

 private:
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool progressKnown_ = false;
};

// What the page shows once the user cancelled the reading: a line saying so and a button that
// has the receiver read the report again.
QWidget* BuildReadingCancelledView(QObject& receiver, std::function<void()> readAgain);

}  // namespace zentara
