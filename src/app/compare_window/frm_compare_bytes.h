#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "hexview/hex_block.h"

class QLabel;

namespace zentara {

class Dialogs;
class HexEditor;

// One side of a byte comparison: the bytes a hex view opening read (or why it read none), and
// the last byte of the range that starts at its cursor.
struct ComparedBytes {
  HexBlock Opening;
  std::uint64_t Last = 0;
};

// Two hex views side by side, each on its own file with a range of it selected: the bytes where
// two files differ. Shown modally; the files' blocks are let go of once it closes.
class TFrmCompareBytes final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmCompareBytes(Dialogs& dialogs, QWidget* parent = nullptr);

  // The views of file A (0) and file B (1).
  HexEditor& Editor(std::size_t side) const { return *editors_[side]; }

  void ShowSideBySide(std::array<ComparedBytes, 2> sides);

 private:
  Dialogs& dialogs_;
  std::array<QLabel*, 2> captions_{};
  std::array<HexEditor*, 2> editors_{};
};

}  // namespace zentara
