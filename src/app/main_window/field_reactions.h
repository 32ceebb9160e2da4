#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class QAction;
class QLineEdit;

namespace zentara {

class FieldWidgets;
class FlagCheckBox;
class SectionPage;
struct HeaderPageWidgets;

// The boxes that answer a change of their text: the file header's and every section's
// Characteristics keep their check boxes in step, and the date stamp keeps the date label. A tick
// by the user writes the value back.
class FieldReactions {
 public:
  // `hexView` is Convert > Hex, whose check mark says in which base the boxes are read.
  FieldReactions(FieldWidgets& fields, HeaderPageWidgets& header,
                 const std::vector<SectionPage*>& sections, const QAction& hexView);

  // Event handlers.
  void EdCharChange(QLineEdit& box);
  void CheckBoxExecMouseUp(FlagCheckBox& box);
  void EdDateStampChange();

  // Puts a text into a box that has a change reaction; the reaction runs also when the text is
  // the one the box already holds.
  void WriteBoxWithReaction(QLineEdit& box, const QString& text);
  bool HasChangeReaction(const QLineEdit& box) const;
  // The next change reaction is skipped: the conversion rewrites a box in the other base, which
  // the reaction must not read in the old one.
  void SkipNextReaction() { skipNextReaction_ = true; }

  void SetSectionFlagTicks(SectionPage& page, std::uint32_t characteristics);

  QLineEdit& EdChar() const;
  QLineEdit& EdDateStamp() const;

 private:
  bool HexMode() const;
  void SetFileFlagTicks(std::uint16_t characteristics);

  FieldWidgets& fields_;
  HeaderPageWidgets& header_;
  const std::vector<SectionPage*>& sections_;
  const QAction& hexView_;
  bool skipNextReaction_ = false;
};

}  // namespace zentara
