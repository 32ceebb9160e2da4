#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "fields/field_table.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace zentara {

class FieldEdit;

// The widgets that show the rows of the field table, in table order: an edit box for most, a
// label for the values only the program writes.
class FieldWidgets {
 public:
  FieldWidgets();

  // Creates the widget of table row `index` (and its caption label when the row has a caption)
  // and puts both into `grid` at `row`, starting at `column`.
  void AddRow(std::size_t index, QGridLayout& grid, int row, int column, QWidget* parent);

  QWidget* Widget(std::size_t index) const { return widgets_[index]; }
  QLabel* Caption(std::size_t index) const { return captions_[index]; }
  QString Text(std::size_t index) const;
  void SetText(std::size_t index, const QString& text);

  // The row of the table whose control has this name.
  static std::size_t IndexOf(const char* controlName);

 private:
  std::vector<QWidget*> widgets_;
  std::vector<QLabel*> captions_;
};

// The text of a field's widget, an edit box or a label.
QString WidgetText(const QWidget& widget);
void SetWidgetText(QWidget& widget, const QString& text);

// A caption label as the pages show it: blue, its name the control's name with "Caption" added.
QLabel* MakeCaptionLabel(const QString& text, const QString& controlName, QWidget* parent);
// A label for derived words (machine name, magic, date): green.
QLabel* MakeDerivedLabel(const char* objectName, QWidget* parent);

}  // namespace zentara
