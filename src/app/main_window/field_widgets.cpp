/*
 * Builds and keeps, by field-table index, the widget of each header row and its caption. AddRow
 * makes a selectable QLabel for label rows and a FieldEdit limited to the row's MaxLength
 * otherwise. It names the widget after the control and places caption and widget side by side in
 * the grid. Text and SetText reach a widget through free helpers that tell a label from an edit
 * box. Slots stay null until AddRow fills them.
 */
#include "app/main_window/field_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <stdexcept>
#include <string_view>

#include "app/main_window/field_edit.h"
#include "app/widgets/app_style.h"

namespace zentara {

// Both vectors are sized to the table once, with a null for each row not yet added.
FieldWidgets::FieldWidgets()
    : widgets_(HeaderFieldTable().size(), nullptr), captions_(HeaderFieldTable().size(), nullptr) {}

void FieldWidgets::AddRow(std::size_t index, QGridLayout& grid, int row, int column,
                          QWidget* parent) {
  const FieldDefinition& fieldDefinition = HeaderFieldTable()[index];
  const QString name = QString::fromStdString(fieldDefinition.ControlName);
  QWidget* widget = nullptr;
  if (fieldDefinition.IsLabel) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(120);
    SetTextColor(*label, kValueColor);
    widget = label;
  } else {
    // MaxLength limits only what the user types; program-set text may be longer.
    auto* edit = new FieldEdit(fieldDefinition.MaxLength, parent);
    edit->setReadOnly(fieldDefinition.ReadOnly);
    // The export counts are shown, not edited.
    const bool exportCount = fieldDefinition.Source == ValueSource::NumberOfFunctions ||
                             fieldDefinition.Source == ValueSource::NumberOfNames;
    edit->setEnabled(!exportCount);
    // Rows allowing more than 10 characters get the wider box.
    edit->setMinimumWidth(fieldDefinition.MaxLength > 10 ? 190 : 120);
    widget = edit;
  }
  widget->setObjectName(name);
  widget->setFont(NumberFont());
  // Adding the same index twice replaces the stored pointer; the older widget stays in the grid.
  widgets_[index] = widget;
  if (!fieldDefinition.Caption.empty()) {
    QLabel* caption =
        MakeCaptionLabel(QString::fromStdString(fieldDefinition.Caption), name, parent);
    // The buddy makes the caption's shortcut move focus to the widget.
    caption->setBuddy(widget);
    captions_[index] = caption;
    grid.addWidget(caption, row, column);
  }
  grid.addWidget(widget, row, column + 1);
}

// The row must have been added, since a null slot is dereferenced.
QString FieldWidgets::Text(std::size_t index) const { return WidgetText(*widgets_[index]); }

void FieldWidgets::SetText(std::size_t index, const QString& text) {
  SetWidgetText(*widgets_[index], text);
}

QString WidgetText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  // Anything that is not a QLabel is taken to be a QLineEdit, so only these two kinds may be
  // passed.
  return static_cast<const QLineEdit&>(widget).text();
}

void SetWidgetText(QWidget& widget, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(text);
  } else {
    static_cast<QLineEdit&>(widget).setText(text);
  }
}

std::size_t FieldWidgets::IndexOf(const char* controlName) {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].ControlName == std::string_view(controlName)) return i;
  }
  // A name missing from the table is a programming error; callers such as EdChar cache the index
  // after the first lookup.
  throw std::logic_error(std::string("no field named ") + controlName);
}

QLabel* MakeCaptionLabel(const QString& text, const QString& controlName, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  caption->setObjectName(controlName + QStringLiteral("Caption"));
  caption->setTextFormat(Qt::PlainText);
  SetTextColor(*caption, kCaptionColor);
  return caption;
}

QLabel* MakeDerivedLabel(const char* objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setTextFormat(Qt::PlainText);
  SetTextColor(*label, kDerivedColor);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace zentara
