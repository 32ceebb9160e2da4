/*
 * Builds the pieces of GUI edit tests on PE files. Each UserEdit pairs a Make step, which drives
 * the window as a user would, with a Patch that applies the same change straight to the bytes.
 * Patch finds its offsets through Layout, which reads the PE headers itself, so the bytes the
 * program writes (read with ReadBack) can be held against the original run through Patch.
 * FilesToEdit supplies the files, AddFileRows indexes them for data-driven rows, and OpenCopy
 * loads one into the window.
 */
#include "app/user_edits.h"

#include <QFile>
#include <QTest>
#include <filesystem>

#include "app/main_window/flag_check_box.h"
#include "fields/field_text.h"
#include "real_files/real_files.h"
#include "support/pe_builder.h"

namespace zentara::testing {

// Reads e_lfanew as two little-endian 16-bit halves at 0x3C and 0x3E. The optional header follows
// the 4-byte signature and the 20-byte file header, and the section table follows the optional
// header, whose size is the 16-bit field at Pe + 20. Example: e_lfanew 0x80 and size 0xE0 give Pe
// 0x80, Optional 0x98 and FirstSection 0x178.
Layout::Layout(const std::vector<std::uint8_t>& bytes) {
  const auto u16 = [&](std::size_t at) { return std::size_t{bytes[at]} | bytes[at + 1] << 8; };
  Pe = u16(0x3C) | u16(0x3E) << 16;
  Optional = Pe + 24;
  FirstSection = Optional + u16(Pe + 20);
}

std::vector<std::uint8_t> ReadBack(const GuiFixture& gui) {
  const ByteSource& open = *gui.FileStream();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(open.Size()));
  // Shrunk to the count ReadAt returns, so a short read leaves no zero bytes at the end.
  bytes.resize(open.ReadAt(0, bytes));
  return bytes;
}

void TypeValue(GuiFixture& gui, const char* box, std::uint64_t value, int hexDigits) {
  gui.Type(box, QString::fromStdString(gui.View->HexMode() ? HexDigits(value, hexDigits)
                                                           : std::to_string(value)));
}

void Click(GuiFixture& gui, QCheckBox& box, const char* tab) {
  gui.PageControl("PageControl1").setCurrentIndex(1);
  gui.PageControl("PageControl2")
      .setCurrentWidget(gui.View->findChild<QWidget*>(QString::fromLatin1(tab)));
  // Clicked 8 pixels from the left and halfway down, on the tick mark rather than the label, once
  // both page controls have brought the box's tab to the front.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
}

const std::vector<UserEdit>& Edits() {
  static const std::vector<UserEdit> edits = {
      // 0: the machine, typed
      {[](GuiFixture& gui) { TypeValue(gui, "EdMachine", 0x1234, 4); },
       [](std::vector<std::uint8_t>& bytes, const Layout& at) {
         // Machine is the file header's first field, right after the 4-byte signature, stored low
         // byte first.
         bytes[at.Pe + 4] = 0x34;
         bytes[at.Pe + 5] = 0x12;
       }},
      // 1: the linker's major version, typed
      {[](GuiFixture& gui) { TypeValue(gui, "EdMajorLinker", 0x2C, 2); },
       [](std::vector<std::uint8_t>& bytes, const Layout& at) { bytes[at.Optional + 2] = 0x2C; }},
      // 2: the time stamp, typed
      {[](GuiFixture& gui) { TypeValue(gui, "EdDateStamp", 0x01020304, 8); },
       [](std::vector<std::uint8_t>& bytes, const Layout& at) {
         // Stores 0x01020304 little-endian in the file header's TimeDateStamp, so n = 0 to 3
         // writes 4, 3, 2, 1.
         for (std::size_t n = 0; n < 4; ++n)
           bytes[at.Pe + 8 + n] = static_cast<std::uint8_t>(4 - n);
       }},
      // 3: "Section is writeable" of the first section, clicked
      {[](GuiFixture& gui) { Click(gui, *gui.View->Section(0).Flags[6], "TabSecHd"); },
       [](std::vector<std::uint8_t>& bytes, const Layout& at) {
         // The click toggles IMAGE_SCN_MEM_WRITE, the top bit of Characteristics at offset 36 of
         // the section header, so the expected change is an XOR on that field's highest byte, 39.
         bytes[at.FirstSection + 39] ^= 0x80;
       }},
      // 4: "Large Address Aware", clicked
      {[](GuiFixture& gui) { Click(gui, gui.CheckBox("CheckBoxLargeAddress"), "TabFileHd"); },
       [](std::vector<std::uint8_t>& bytes, const Layout& at) { bytes[at.Pe + 22] ^= 0x20; }},
  };
  return edits;
}

std::vector<std::pair<QString, std::vector<std::uint8_t>>> FilesToEdit() {
  std::vector<std::pair<QString, std::vector<std::uint8_t>>> files = {
      {"crafted",
       PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010).Build()}};
  // A group whose corpus lists no DLL, or whose first DLL can't be opened, adds no row.
  for (const RealFileGroup group : {RealFileGroup::Wine64, RealFileGroup::Wine32}) {
    const std::vector<std::filesystem::path> dlls = RealFiles(group);
    if (dlls.empty()) continue;
    QFile file(QString::fromStdString(dlls.front().string()));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    // Named with its folder, as both word sizes have a DLL of the same name.
    const std::filesystem::path name = dlls.front().parent_path().filename() / dlls.front().filename();
    files.push_back({QString::fromStdString(name.generic_string()),
                     std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  return files;
}

void AddFileRows() {
  QTest::addColumn<int>("file");
  const auto files = FilesToEdit();
  for (std::size_t f = 0; f < files.size(); ++f) {
    QTest::newRow(qPrintable(files[f].first)) << static_cast<int>(f);
  }
}

QString OpenCopy(GuiFixture& gui, const std::vector<std::uint8_t>& bytes) {
  // Yes is queued before Open so a question asked while loading gets answered; both lists are
  // cleared afterwards, so a test sees only the dialogs of its own edits.
  gui.Dialogs.Answers = {DialogAnswer::Yes};
  const QString path = gui.WriteFile(bytes, QStringLiteral("edited.dll"));
  gui.Open(path);
  gui.Dialogs.Answers.clear();
  gui.Dialogs.Shown.clear();
  return path;
}

}  // namespace zentara::testing
