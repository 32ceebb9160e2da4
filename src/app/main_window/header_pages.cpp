/*
 * Builds the four header pages. Each starts from NewPage's grid, which AddFieldRows fills with the
 * rows of one FieldPage. Derived labels and buttons are then placed in column 2 of rows found by
 * widget name, and handed back through HeaderPageWidgets so the window can fill them later.
 * FinishGrid runs last, once each page's columns are in use.
 */
#include "app/main_window/header_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/main_window/field_rows.h"
#include "app/main_window/field_widgets.h"
#include "app/main_window/flag_check_box.h"
#include "fields/characteristics.h"
#include "fields/date_text.h"
#include "fields/header_labels.h"

namespace zentara {
namespace {

// A page whose field grid sits at the top left; the rest of the page stays free.
QWidget* NewPage(QGridLayout*& grid) {
  // The grid is followed by a stretch in the vertical layout, so spare height goes below the
  // fields.
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(18, 16, 18, 16);
  grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  outer->addLayout(grid);
  outer->addStretch(1);
  return page;
}

// The stretch goes to the first empty column, so spare width lands to the right of everything
// placed.
void FinishGrid(QGridLayout& grid) { grid.setColumnStretch(grid.columnCount(), 1); }

// Takes the larger of the advance width and the drawn width, so glyphs that overhang their advance
// are not clipped.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

// The widest date the label can show. Day 28 at 23:58:58 has every place of the date at its
// longest; with the widest digit in every place, no date of that month is wider.
int WidestDateWidth(const QFontMetrics& metrics) {
  // Only a strictly wider digit replaces the current one, so on a tie the lower digit is kept.
  QChar widestDigit = QLatin1Char('0');
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit)) {
      widestDigit = QLatin1Char(digit);
    }
  }
  constexpr std::int64_t kSecondsPerDay = 86400;
  constexpr std::int64_t kLateInTheDay = 23 * 3600 + 58 * 60 + 58;
  int widest = 0;
  for (unsigned month = 1; month <= 12; ++month) {
    const std::chrono::sys_days day{std::chrono::year{2001} / std::chrono::month{month} / 28};
    // sys_days counts days since 1970-01-01. Days times 86400, plus 82800 + 3480 + 58 = 86338
    // seconds, gives 23:58:58 on that day.
    const auto stamp = day.time_since_epoch().count() * kSecondsPerDay + kLateInTheDay;
    QString text = QString::fromStdString(TimeStampText(static_cast<std::uint32_t>(stamp)));
    // Each digit is replaced by the widest one, so the measured width is an upper bound for any
    // date of that month.
    for (QChar& c : text) {
      if (c.isDigit()) c = widestDigit;
    }
    widest = std::max(widest, TextWidth(metrics, text));
  }
  return widest;
}

int WidestMachineNameWidth(const QFontMetrics& metrics) {
  int widest = 0;
  for (const std::string& name : MachineNames()) {
    widest = std::max(widest, TextWidth(metrics, QString::fromStdString(name)));
  }
  return widest;
}

}  // namespace

QWidget* BuildMzPage(FieldWidgets& fields) {
  QGridLayout* grid = nullptr;
  QWidget* page = NewPage(grid);
  AddFieldRows(fields, FieldPage::Mz, *grid, page);
  FinishGrid(*grid);
  return page;
}

QWidget* BuildFileHeaderPage(FieldWidgets& fields, HeaderPageWidgets& out) {
  QGridLayout* grid = nullptr;
  QWidget* page = NewPage(grid);
  const FieldRowPositions rows = AddFieldRows(fields, FieldPage::FileHeader, *grid, page);
  out.LabelMachineType = MakeDerivedLabel("LabelMachineType", page);
  // rows maps widget names to grid rows; the label goes in column 2 of the EdMachine row.
  grid->addWidget(out.LabelMachineType, rows.at(QStringLiteral("EdMachine")), 2);
  out.LabelDate = MakeDerivedLabel("LabelDate", page);
  grid->addWidget(out.LabelDate, rows.at(QStringLiteral("EdDateStamp")), 2);
  // The date changes width with every time stamp and the name with every file; their column is
  // as wide as their widest text, so the Characteristics group beside it stays where it is.
  const int widest = std::max(WidestDateWidth(out.LabelDate->fontMetrics()),
                              WidestMachineNameWidth(out.LabelMachineType->fontMetrics()));
  for (QLabel* label : {out.LabelMachineType, out.LabelDate}) {
    const QMargins margins = label->contentsMargins();
    // For example, a widest text of 150 pixels with contents margins of 2 and 2 and margin() 0
    // gives a fixed width of 154 for both labels.
    label->setFixedWidth(widest + margins.left() + margins.right() + 2 * label->margin());
  }

  // Alt+C belongs to the Convert menu.
  auto* group = new QGroupBox(QStringLiteral("Cha&racteristics"), page);
  group->setObjectName(QStringLiteral("GroupBox2"));
  auto* flags = new QVBoxLayout(group);
  for (const CharacteristicFlag& flag : FileCharacteristicFlags()) {
    auto* box = new FlagCheckBox(QString::fromLatin1(flag.Caption), group);
    box->setObjectName(QString::fromLatin1(flag.ControlName));
    box->setToolTip(QString::fromLatin1(flag.Hint));
    flags->addWidget(box);
    out.FileFlags.push_back(box);
  }
  // Column 3 is a 24-pixel gap. The group in column 4 spans as many rows as there are field rows,
  // aligned to the top.
  grid->setColumnMinimumWidth(3, 24);
  grid->addWidget(group, 0, 4, static_cast<int>(rows.size()), 1, Qt::AlignTop);
  FinishGrid(*grid);
  return page;
}

QWidget* BuildStandardFieldsPage(FieldWidgets& fields, HeaderPageWidgets& out) {
  QGridLayout* grid = nullptr;
  QWidget* page = NewPage(grid);
  const FieldRowPositions rows = AddFieldRows(fields, FieldPage::StandardFields, *grid, page);
  out.LabelMagic = MakeDerivedLabel("LabelMagic", page);
  grid->addWidget(out.LabelMagic, rows.at(QStringLiteral("EdMagic")), 2);
  out.ButDump = new QPushButton(QStringLiteral("&Dump"), page);
  out.ButDump->setObjectName(QStringLiteral("ButDump"));
  out.ButDump->setToolTip(QStringLiteral("Dump Entry Point"));
  grid->addWidget(out.ButDump, rows.at(QStringLiteral("LabelFileoffset")), 2, Qt::AlignLeft);
  int lastRow = 0;
  // The highest row any field took; with no rows it stays 0, so the TLS label goes to row 1.
  for (const auto& [name, row] : rows) lastRow = std::max(lastRow, row);
  out.LabelTlsCallbacks = MakeDerivedLabel("LabelTlsCallbacks", page);
  grid->addWidget(out.LabelTlsCallbacks, lastRow + 1, 0, 1, 3);
  FinishGrid(*grid);
  return page;
}

QWidget* BuildAdditionalFieldsPage(FieldWidgets& fields, HeaderPageWidgets& out) {
  QGridLayout* grid = nullptr;
  QWidget* page = NewPage(grid);
  const FieldRowPositions rows = AddFieldRows(fields, FieldPage::AdditionalFields, *grid, page, 2);
  int lastRow = 0;
  for (const auto& [name, row] : rows) lastRow = std::max(lastRow, row);
  out.MetroApp = MakeDerivedLabel("MetroApp", page);
  // The MetroApp label spans five columns below the fields, and the checksum row goes one row
  // further down.
  grid->addWidget(out.MetroApp, lastRow + 1, 0, 1, 5);
  auto* checksum = new QHBoxLayout;
  out.LabelSaveCheckSum = MakeDerivedLabel("LabelSaveCheckSum", page);
  checksum->addWidget(out.LabelSaveCheckSum);
  out.ButPutCheckSum = new QPushButton(QStringLiteral("Put In CheckSum"), page);
  out.ButPutCheckSum->setObjectName(QStringLiteral("ButPutCheckSum"));
  out.ButPutCheckSum->setToolTip(
      QStringLiteral("Puts the checksum the file will have after Save into CheckSum"));
  checksum->addWidget(out.ButPutCheckSum);
  checksum->addStretch(1);
  grid->addLayout(checksum, lastRow + 2, 0, 1, 5);
  FinishGrid(*grid);
  return page;
}

}  // namespace zentara
