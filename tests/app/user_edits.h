#pragma once

#include <QCheckBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/gui_fixture.h"

namespace zentara::testing {

// Where the edited fields lie, read from the bytes without the program's reader.
struct Layout {
  std::size_t Pe = 0;
  std::size_t Optional = 0;
  std::size_t FirstSection = 0;

  explicit Layout(const std::vector<std::uint8_t>& bytes);
};

// The file's bytes as they are now, read through the window's own handle while it holds the
// file: on Windows the open shares the file with nobody.
std::vector<std::uint8_t> ReadBack(const GuiFixture& gui);

// Types a value into a box in the base the boxes show.
void TypeValue(GuiFixture& gui, const char* box, std::uint64_t value, int hexDigits);

// Clicks on a check box's tick mark, its page in front, as a user does.
void Click(GuiFixture& gui, QCheckBox& box, const char* tab);

// One edit a user makes, and the bytes it must change, computed apart from the program.
struct UserEdit {
  std::function<void(GuiFixture&)> Make;
  std::function<void(std::vector<std::uint8_t>&, const Layout&)> Patch;
};

// Typed and clicked edits of the file header, the optional header and the first section.
const std::vector<UserEdit>& Edits();

// The files edited: a crafted one always, and a real DLL of each word size where the corpus is.
std::vector<std::pair<QString, std::vector<std::uint8_t>>> FilesToEdit();

// The rows of a data-driven test over the files edited: column "file" holds the index in
// FilesToEdit().
void AddFileRows();

// Opens a copy of the file, answering Yes should the rules ask whether to go on loading; returns
// the copy's path.
QString OpenCopy(GuiFixture& gui, const std::vector<std::uint8_t>& bytes);

}  // namespace zentara::testing
