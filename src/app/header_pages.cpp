/*
 * Builds the widget pages for the header fields: MZ, file header, standard fields and additional
 * fields. Each page gets a field grid at its top left, filled by AddFieldRows, which returns the
 * grid row of each named field. The builders then place derived labels, the characteristics group
 * and the Dump button next to the rows of the fields they belong to, and hand these widgets back
 * through HeaderPageWidgets. FinishGrid comes last on every page so that its stretch column falls
 * after every column in use.
 */
#include "app/header_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/field_rows.h"
#include "app/field_widgets.h"
#include "app/flag_check_box.h"
#include "fields/characteristics.h"

namespace zentara {
namespace {

// A page whose field grid sits at the top left; the rest of the page stays free.
QWidget* NewPage(QGridLayout*& grid) {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(18, 16, 18, 16);
  grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  outer->addLayout(grid);
  // The stretch below the grid keeps the rows packed at the top instead of spreading them over the
  // page height.
  outer->addStretch(1);
  return page;
}

// Stretches the first unused column so the used ones keep their natural widths and stay at the
// left; with columns 0 to 4 in use, column 5 takes the spare width.
void FinishGrid(QGridLayout& grid) { grid.setColumnStretch(grid.columnCount(), 1); }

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
  // rows.at throws std::out_of_range if the named field is not on this page, so the names must
  // match those AddFieldRows placed.
  grid->addWidget(out.LabelMachineType, rows.at(QStringLiteral("EdMachine")), 2);
  out.LabelDate = MakeDerivedLabel("LabelDate", page);
  grid->addWidget(out.LabelDate, rows.at(QStringLiteral("EdDateStamp")), 2);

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
  grid->setColumnMinimumWidth(3, 24);
  // The group spans every field row in column 4, and column 3 serves as a 24-pixel gap after the
  // derived labels.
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
  FinishGrid(*grid);
  return page;
}

QWidget* BuildAdditionalFieldsPage(FieldWidgets& fields, HeaderPageWidgets& out) {
  QGridLayout* grid = nullptr;
  QWidget* page = NewPage(grid);
  const FieldRowPositions rows = AddFieldRows(fields, FieldPage::AdditionalFields, *grid, page, 2);
  int lastRow = 0;
  // Rows are looked up by name, so the last row is found as the largest row number among them.
  // MetroApp takes the row after it across five columns; with no rows it lands on row 1.
  for (const auto& [name, row] : rows) lastRow = std::max(lastRow, row);
  out.MetroApp = MakeDerivedLabel("MetroApp", page);
  grid->addWidget(out.MetroApp, lastRow + 1, 0, 1, 5);
  FinishGrid(*grid);
  return page;
}

}  // namespace zentara
