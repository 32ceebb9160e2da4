#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "compare/comparison.h"
#include "image/byte_source.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zentara {

class Dialogs;
class TFrmCompareBytes;

// A file of a comparison: its path as shown and its handle.
struct ComparedFile {
  QString Path;
  std::shared_ptr<const ByteSource> Stream;
};

// The differences between the main window's file (A) and another (B), grouped by the page (the
// report) they lie on, each with its path, kind and both values. Choosing one shows its place on
// the main window's page; one with places in the files shows both byte ranges side by side. The
// window holds both files until it closes or the main window lets them go.
class TFrmCompare final : public QDialog {
  Q_OBJECT

 public:
  // Shows on a page of the main window where a path leads in A's description; false when no
  // page shows that place.
  using PointOutDifference = std::function<bool(const std::vector<DifferenceStep>& path,
                                                const std::vector<ReportSection>& descriptionA)>;

  TFrmCompare(Dialogs& dialogs, PointOutDifference pointOut, QWidget* parent = nullptr);

  // Lists the comparison and shows the window.
  void ShowComparison(ComparedFile a, ComparedFile b, ImageComparison comparison);
  // Hides the window and lets go of both files and the comparison.
  void ReleaseFiles();
  bool HoldsFiles() const { return a_.Stream || b_.Stream; }

  // Event handlers.
  // Show In Page (or a double-click, or Enter, on a difference).
  void ButShowPageClick();
  // Show Bytes: the two byte ranges of the difference in front, side by side.
  void ButShowBytesClick();

 private:
  // The difference of the current row; null on a page's heading.
  const Difference* Current() const;
  void CurrentChanged();

  Dialogs& dialogs_;
  PointOutDifference pointOut_;
  TFrmCompareBytes* bytesWindow_ = nullptr;
  QLabel* files_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* showPage_ = nullptr;
  QPushButton* showBytes_ = nullptr;
  ComparedFile a_;
  ComparedFile b_;
  ImageComparison comparison_;
};

}  // namespace zentara
