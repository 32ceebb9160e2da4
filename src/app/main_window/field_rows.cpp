/*
 * Places the rows of one page of the field table into a grid, column by column, spreading them
 * evenly over the column pairs. It returns the grid row of each control by name.
 */
#include "app/main_window/field_rows.h"

#include <QGridLayout>
#include <vector>

#include "app/main_window/field_widgets.h"

namespace zentara {

FieldRowPositions AddFieldRows(FieldWidgets& widgets, FieldPage page, QGridLayout& grid,
                               QWidget* parent, int columnPairs) {
  const auto table = HeaderFieldTable();
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Page == page) rows.push_back(i);
  }
  // A rounded-up division. For example, 10 rows over 3 pairs give 4 per column: rows 0 to 3 go in
  // grid column 0, rows 4 to 7 in column 3, and rows 8 and 9 in column 6.
  const std::size_t perColumn = (rows.size() + columnPairs - 1) / columnPairs;
  FieldRowPositions positions;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const int row = static_cast<int>(n % perColumn);
    const int column = static_cast<int>(n / perColumn) * 3;
    widgets.AddRow(rows[n], grid, row, column, parent);
    positions[QString::fromStdString(table[rows[n]].ControlName)] = row;
  }
  // Column 2 of each pair is the free one; it keeps at least 24 pixels.
  for (int pair = 0; pair < columnPairs; ++pair) grid.setColumnMinimumWidth(pair * 3 + 2, 24);
  return positions;
}

}  // namespace zentara
