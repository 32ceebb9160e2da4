#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zentara {

// A read-only list over rows that the core built: one row per record, cells as the core's exact
// text (file bytes shown as Latin-1), captions from the core's table. Nothing sorts. The rows
// change only through the subclass, which resets the model around the change.
template <typename Row, typename Column, std::size_t ColumnCount>
class RowTableModel : public QAbstractTableModel {
 public:
  using CellTextFunction = std::string (*)(const Row&, Column);

  RowTableModel(const std::array<const char*, ColumnCount>& captions, CellTextFunction cellText,
                QObject* parent)
      : QAbstractTableModel(parent), captions_(captions), cellText_(cellText) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(Rows().size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(ColumnCount);
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
      return {};
    }
    const std::string text = cellText_(Rows()[static_cast<std::size_t>(index.row())],
                                       static_cast<Column>(index.column()));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  }
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(ColumnCount)) {
      return {};
    }
    return QString::fromLatin1(captions_[static_cast<std::size_t>(section)]);
  }

 protected:
  virtual const std::vector<Row>& Rows() const = 0;

  // Runs a change of the rows inside a model reset, so that every view starts over.
  template <typename Change>
  void ResetWith(Change&& change) {
    beginResetModel();
    std::forward<Change>(change)();
    endResetModel();
  }

 private:
  std::array<const char*, ColumnCount> captions_;
  CellTextFunction cellText_;
};

}  // namespace zentara
