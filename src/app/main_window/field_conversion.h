#pragma once

#include <QAction>
#include <optional>
#include <vector>

#include "fields/conversion.h"
#include "messages/user_message.h"

namespace zentara {

// Why a pass was refused, and the box whose text refused it (the message names no box).
struct FieldRefusal {
  UserMessage Message;
  QWidget* Field;
};

class FieldReactions;
class FieldWidgets;
class SectionPage;
struct LoadedFile;

// Convert > Hex and the check that Save runs first: every field box of the pages the file has, in
// conversion order, read under the current base and rewritten in the other.
class FieldConversion {
 public:
  FieldConversion(FieldWidgets& fields, const std::vector<SectionPage*>& sections,
                  FieldReactions& reactions, QAction& hexView, const LoadedFile& file);

  // True while the boxes show hexadecimal text: the check mark of Convert > Hex.
  bool HexMode() const { return hexView_.isChecked(); }

  // Rewrites every box in the other base and moves the check mark; the refusal of the first box
  // that does not parse, with nothing rewritten.
  std::optional<FieldRefusal> Convert();
  // Validates every box under the current base and rewrites nothing; the refusal of the first
  // invalid one.
  std::optional<FieldRefusal> Check() const;

 private:
  // Every box a pass reads and rewrites, in conversion order, with its text and class.
  struct Targets {
    std::vector<QWidget*> Widgets;
    std::vector<ConversionField> Fields;
  };
  Targets Gather() const;
  static std::optional<FieldRefusal> Refusal(const Targets& targets, ConversionResult& result);

  FieldWidgets& fields_;
  const std::vector<SectionPage*>& sections_;
  FieldReactions& reactions_;
  QAction& hexView_;
  const LoadedFile& file_;
};

}  // namespace zentara
