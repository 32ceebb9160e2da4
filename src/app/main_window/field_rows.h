#pragma once

#include <QString>
#include <map>

#include "fields/field_table.h"

class QGridLayout;
class QWidget;

namespace zentara {

class FieldWidgets;

// Where the rows of one page landed: grid row by control name.
using FieldRowPositions = std::map<QString, int>;

// Lays out the rows of the field table that belong to `page`, in table order, filling
// `columnPairs` caption-and-box column pairs one after the other. Each pair takes three grid
// columns: caption, box and a free column for the row's companion widget.
FieldRowPositions AddFieldRows(FieldWidgets& widgets, FieldPage page, QGridLayout& grid,
                               QWidget* parent, int columnPairs = 1);

}  // namespace zentara
