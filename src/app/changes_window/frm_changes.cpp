/*
 * Fills the Pending Changes dialog: a summary line above a six-column list with one row per
 * pending change. ShowChanges replaces both the summary and every row on each call, so nothing
 * from an earlier showing remains. Byte values are shown as two-digit hex pairs separated by
 * spaces, and offsets as eight hex digits.
 */
#include "app/changes_window/frm_changes.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/widgets/app_style.h"
#include "fields/field_text.h"

namespace zentara {
namespace {

// An initial size only; resize leaves the window resizable.
constexpr QSize kChangesWindowSize{860, 360};

// Bytes in file order as upper-case digit pairs.
QString ByteText(const std::vector<std::uint8_t>& bytes) {
  QStringList pairs;
  // For bytes {0x4D, 0x5A} this gives two two-digit pairs joined by one space. An empty vector
  // gives an empty string.
  for (const std::uint8_t byte : bytes) pairs << QString::fromStdString(HexDigits(byte, 2));
  return pairs.join(QLatin1Char(' '));
}

// A count and its noun, in the singular for one: "1 field", "2 fields".
QString Counted(std::size_t count, const char* singular, const char* plural) {
  return QString::number(count) + QLatin1Char(' ') +
         QString::fromLatin1(count == 1 ? singular : plural);
}

// For two changes writing 4 and 2 bytes, this reads "Save writes 2 fields, 6 bytes, as listed, and
// no other byte." With no changes it reads the nothing-to-write sentence.
QString SummaryText(const std::vector<PendingChange>& changes) {
  if (changes.empty())
    return QStringLiteral("Save writes nothing: every field holds the bytes in the file.");
  std::size_t bytes = 0;
  // Only the bytes Save writes are counted, not the bytes the file holds now.
  for (const PendingChange& change : changes) bytes += change.Write.Bytes.size();
  return QStringLiteral("Save writes %1, %2, as listed, and no other byte.")
      .arg(Counted(changes.size(), "field", "fields"), Counted(bytes, "byte", "bytes"));
}

}  // namespace

TFrmChanges::TFrmChanges(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmChanges"));
  setWindowTitle(QStringLiteral("Pending Changes"));
  resize(kChangesWindowSize);

  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("LabelChanges"));
  summary_->setTextFormat(Qt::PlainText);
  layout->addWidget(summary_);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListViewChanges"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Page"),
                          QStringLiteral("File Offset"), QStringLiteral("Width"),
                          QStringLiteral("In the File"), QStringLiteral("Save Writes")});
  list_->setFont(NumberFont());
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(list_);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("ButClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(close, 0, Qt::AlignRight);
}

void TFrmChanges::ShowChanges(const std::vector<PendingChange>& changes) {
  summary_->setText(SummaryText(changes));
  // The list is cleared first, so a refill never keeps rows from the previous call.
  list_->clear();
  for (const PendingChange& change : changes) {
    const FieldWrite& write = change.Write;
    // Constructing the item with list_ adds it as a top-level row that the list owns.
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, QString::fromLatin1(write.FieldName.data(),
                                        static_cast<qsizetype>(write.FieldName.size())));
    row->setText(1,
                 QString::fromLatin1(write.Page.data(), static_cast<qsizetype>(write.Page.size())));
    row->setText(2, QString::fromStdString(HexDigits(write.Offset, 8)));
    // The Width column is the number of bytes Save writes for this field.
    row->setText(3, QString::number(write.Bytes.size()));
    row->setText(4, ByteText(change.InFile));
    row->setText(5, ByteText(write.Bytes));
  }
}

}  // namespace zentara
