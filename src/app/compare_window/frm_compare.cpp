/*
 * Drives the Compare With window. ShowComparison takes both files and the comparison, then builds
 * a two-level tree: one heading per first path step's key, and one row per difference storing its
 * index into comparison_.Differences. Current maps the current row back to its Difference through
 * that index. The buttons, row activation and current-row changes all act on that Difference
 * through a HandlerRunner. Show In Page asks the pointOut_ callback; Show Bytes reads each side's
 * bytes from its file and hands them to the modal TFrmCompareBytes. ReleaseFiles runs whenever the
 * dialog finishes and drops the files and the comparison.
 */
#include "app/compare_window/frm_compare.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <map>
#include <utility>

#include "app/compare_window/frm_compare_bytes.h"
#include "app/services/handler_boundary.h"
#include "app/widgets/app_style.h"
#include "compare/difference_text.h"
#include "report/latin1.h"

namespace zentara {
namespace {

constexpr QSize kCompareWindowSize{960, 560};
// Holds the difference's index as a qulonglong. Only difference rows carry it; page headings have
// none.
constexpr int kDifferenceRole = Qt::UserRole;
// Only the first three columns get a fixed width; column B keeps its default.
constexpr std::array<int, 3> kColumnWidths{400, 180, 160};  // the difference, its kind, A

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString CountText(std::size_t count) {
  // For example: 0 gives "No differences", 1 gives "1 difference", 7 gives "7 differences".
  if (count == 0) return QStringLiteral("No differences");
  return count == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(count);
}

// One side of the bytes of a difference: the whole file with the cursor where the difference
// starts in it, and for a section body the range from its first to its last differing byte.
ComparedBytes BytesOf(const Difference& difference, const std::optional<std::uint64_t>& offset,
                      const ByteSource* file) {
  // With no offset or no file, the side carries only the caption and no block, and the bytes
  // window shows that caption over an empty view.
  ComparedBytes side;
  if (!offset || !file) {
    side.Opening.Caption = "not in this file";
    return side;
  }
  // For a difference at offset 0x400 whose body differs from 0x10 to 0x1F, the cursor lands at
  // 0x410 and Last is 0x41F. Without a body, Last equals first, a single byte.
  const std::uint64_t first = *offset + (difference.Body ? difference.Body->First : 0);
  side.Opening = ReadFileAtOffsetBlock(*file, first, Latin1ToUtf8(PathText(difference.Path)));
  side.Last = difference.Body ? *offset + difference.Body->Last : first;
  return side;
}

}  // namespace

TFrmCompare::TFrmCompare(Dialogs& dialogs, PointOutDifference pointOut, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), pointOut_(std::move(pointOut)) {
  setObjectName(QStringLiteral("TFrmCompare"));
  setWindowTitle(QStringLiteral("Compare With"));
  resize(kCompareWindowSize);
  // Created once as a child of this dialog and reused for every Show Bytes.
  bytesWindow_ = new TFrmCompareBytes(dialogs_, this);

  auto* layout = new QVBoxLayout(this);
  files_ = new QLabel(this);
  files_->setObjectName(QStringLiteral("LabelFiles"));
  files_->setTextFormat(Qt::PlainText);
  files_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(files_);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListViewDifferences"));
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("Difference"), QStringLiteral("Kind"), QStringLiteral("A"),
                          QStringLiteral("B")});
  list_->setFont(NumberFont());
  // Widths set once: fitting them to tens of thousands of rows would take longer than the list.
  for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
    list_->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
  }
  layout->addWidget(list_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("LabelStatus"));
  status_->setTextFormat(Qt::PlainText);
  layout->addWidget(status_);

  auto* buttons = new QHBoxLayout;
  showPage_ = new QPushButton(QStringLiteral("Show In Page"), this);
  showPage_->setObjectName(QStringLiteral("ButShowPage"));
  showBytes_ = new QPushButton(QStringLiteral("Show Bytes"), this);
  showBytes_->setObjectName(QStringLiteral("ButShowBytes"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("ButClose"));
  buttons->addWidget(showPage_);
  buttons->addWidget(showBytes_);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Each connection captures its own copy of the runner, and the handler runs inside it.
  const HandlerRunner guarded(dialogs_, this);
  connect(showPage_, &QPushButton::clicked, this, [this, guarded] { guarded([&] { ButShowPageClick(); }); });
  connect(showBytes_, &QPushButton::clicked, this, [this, guarded] { guarded([&] { ButShowBytesClick(); }); });
  connect(list_, &QTreeWidget::itemActivated, this, [this, guarded] { guarded([&] { ButShowPageClick(); }); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this, guarded] { guarded([&] { CurrentChanged(); }); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // However the window closes, the files go with it.
  connect(this, &QDialog::finished, this, &TFrmCompare::ReleaseFiles);
}

void TFrmCompare::ShowComparison(ComparedFile a, ComparedFile b, ImageComparison comparison) {
  // The comparison must be stored before the rows are built, because each row keeps an index into
  // this vector, not a copy of the difference.
  a_ = std::move(a);
  b_ = std::move(b);
  comparison_ = std::move(comparison);
  files_->setText(QStringLiteral("A: ") + a_.Path + QStringLiteral("\nB: ") + b_.Path);
  list_->clear();
  // Grouped by the report, in the order the differences come. The groups are filled before the
  // list takes them, so that tens of thousands of rows go in at once.
  std::map<std::string, QTreeWidgetItem*> groupOf;
  QList<QTreeWidgetItem*> groups;
  for (std::size_t i = 0; i < comparison_.Differences.size(); ++i) {
    const Difference& difference = comparison_.Differences[i];
    // Every difference's path needs at least one step, since front() is read. operator[] inserts a
    // null entry the first time a key appears, so that difference creates the heading. The groups
    // list keeps first-appearance order; the sorted map is used only for lookup.
    QTreeWidgetItem*& group = groupOf[difference.Path.front().Key];
    if (!group) {
      // The heading has no parent or view until addTopLevelItems takes the whole batch.
      group = new QTreeWidgetItem;
      group->setText(0, Text(Latin1ToUtf8(difference.Path.front().Key)));
      groups.push_back(group);
    }
    auto* row = new QTreeWidgetItem(group);
    row->setData(0, kDifferenceRole, static_cast<qulonglong>(i));
    row->setText(0, Text(Latin1ToUtf8(PathText(difference.Path))));
    std::string kind = DifferenceKindText(difference.Kind);
    // A section body difference adds the description of its differing range to the kind text.
    if (difference.Body) kind += ": " + BodyDifferenceText(*difference.Body);
    row->setText(1, Text(kind));
    row->setText(2, Text(DifferenceValueText(difference.A)));
    row->setText(3, Text(DifferenceValueText(difference.B)));
  }
  list_->addTopLevelItems(groups);
  for (QTreeWidgetItem* group : groups) {
    // Spanning and expanding act only on items that are already in a view, so they run after the
    // headings are added.
    group->setFirstColumnSpanned(true);
    group->setExpanded(true);
  }
  status_->setText(CountText(comparison_.Differences.size()));
  // clear() removed the current row, so the button states are recomputed here.
  CurrentChanged();
  // Raising and activating bring the window to the front even when it is already open behind the
  // main window.
  show();
  raise();
  activateWindow();
}

void TFrmCompare::ReleaseFiles() {
  // The window is hidden before the rows go, so no empty list is painted while visible.
  hide();
  list_->clear();
  // Resetting both ComparedFile values drops this window's handles on the two files. After this,
  // HoldsFiles is false.
  comparison_ = {};
  a_ = {};
  b_ = {};
}

const Difference* TFrmCompare::Current() const {
  const QTreeWidgetItem* item = list_->currentItem();
  // A heading row has no parent and gives null. The bounds check turns a stale or missing index
  // into null too.
  if (!item || !item->parent()) return nullptr;
  const auto index = item->data(0, kDifferenceRole).toULongLong();
  return index < comparison_.Differences.size() ? &comparison_.Differences[index] : nullptr;
}

void TFrmCompare::CurrentChanged() {
  const Difference* difference = Current();
  showPage_->setEnabled(difference != nullptr);
  // Show Bytes needs a place in at least one file; a difference with neither offset can only be
  // shown in the page.
  showBytes_->setEnabled(difference && (difference->OffsetA || difference->OffsetB));
}

void TFrmCompare::ButShowPageClick() {
  const Difference* difference = Current();
  if (!difference) return;
  // The path is looked up in A's description, the main window's file. When no page shows it, the
  // status line replaces the difference count with the message.
  if (!pointOut_(difference->Path, comparison_.DescriptionA)) {
    status_->setText(QStringLiteral("No box or list row of the open file shows ") +
                     Text(Latin1ToUtf8(PathText(difference->Path))) + QStringLiteral("."));
  }
}

void TFrmCompare::ButShowBytesClick() {
  const Difference* difference = Current();
  // The same test as the button's enabled state, since the handler is public and can be called
  // while the button is disabled.
  if (!difference || !(difference->OffsetA || difference->OffsetB)) return;
  // Both sides are always built. A side without an offset carries only its caption.
  bytesWindow_->ShowSideBySide({BytesOf(*difference, difference->OffsetA, a_.Stream.get()),
                                BytesOf(*difference, difference->OffsetB, b_.Stream.get())});
}

}  // namespace zentara
