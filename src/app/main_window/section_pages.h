#pragma once

#include <QTabWidget>
#include <array>

#include "fields/characteristics.h"
#include "fields/field_table.h"

class QLabel;
class QPushButton;

namespace zentara {

class FieldEdit;
class FlagCheckBox;

inline constexpr std::size_t kSectionBoxCount = SectionFieldTable().size();
inline constexpr std::size_t kSectionCharacteristicsBox =
    SectionBoxOf(HeaderField::SectionCharacteristics);

// The page of one section header: nine numeric boxes (in section-table field order) and thirteen
// characteristics check boxes. Built at load and destroyed on close.
class SectionPage final : public QWidget {
  Q_OBJECT

 public:
  explicit SectionPage(QWidget* parent = nullptr);

  std::array<FieldEdit*, kSectionBoxCount> Boxes{};
  std::array<FlagCheckBox*, kSectionFlagCount> Flags{};
};

// `PageControl3`: the section pages, with tab captions drawn by the program: the active one in
// green, the others in black.
class SectionTabWidget final : public QTabWidget {
  Q_OBJECT

 public:
  explicit SectionTabWidget(QWidget* parent);

  // Adds a page with the section's name (bytes shown as Latin-1) as its caption.
  void AddSectionPage(SectionPage* page, const QString& caption);
  // The caption as the user reads it.
  QString Caption(int index) const;
};

// The "Section Header" tab: the section pages and the button that shows the body of the one in
// front.
struct SectionHeaderWidgets {
  SectionTabWidget* PageControl3 = nullptr;
  QPushButton* ButView = nullptr;
};
QWidget* BuildSectionHeaderPage(SectionHeaderWidgets& out);

}  // namespace zentara
