#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTest>
#include <functional>

#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/flag_check_box.h"
#include "app/message_printing.h"
#include "fields/save_plan.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// The file's bytes as they are now. While the window holds the file, they are read through its
// handle: on Windows the open shares the file with nobody, not even the test.
std::vector<std::uint8_t> ReadBack(const GuiFixture& gui, const QString& path) {
  if (const ByteSource* open = gui.FileStream()) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(open->Size()));
    bytes.resize(open->ReadAt(0, bytes));
    return bytes;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

PeBuilder Pe32Plus() {
  return PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010);
}

const UserMessage kComplete{"Save complete!", "Saved All", MessageIcon::Information,
                            MessageButtons::Ok};

// A file with fields that Save leaves out, and the boxes that show them.
struct UnsavedCase {
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  std::vector<const char*> Locked;  // header boxes that cannot be edited
  std::vector<const char*> Open;    // header boxes next to them that still can
  int LockedSection;                // -1, or the section whose boxes from LockedFrom on are locked
  std::size_t LockedFrom;
  const char* Reason;  // what the hint of every locked box says
};

const std::vector<UnsavedCase>& UnsavedCases() {
  static const std::vector<UnsavedCase> cases = {
      {"import entry past NumberOfRvaAndSizes",
       [] { return Pe32Plus().NumberOfRvaAndSizes(1).Build(); },
       {"EditImpVA", "EditImpSize"},
       {"EditExpVA", "EditExpSize", "EdRva"},
       -1,
       0,
       "Not saved: the header as loaded has 1 data-directory entries (Number Of Rva And Sizes), "
       "not entry 1."},
      {"directories past SizeOfOptionalHeader",
       [] {
         return PeBuilder::Pe32()
             .SizeOfOptionalHeader(96)
             .AddSection({.Name = ".text",
                          .VirtualSize = 0x100,
                          .VirtualAddress = 0x1000,
                          .SizeOfRawData = 0x200,
                          .PointerToRawData = 0x400})
             .Build();
       },
       {"EditExpVA", "EditExpSize", "EditImpVA", "EditImpSize"},
       {"EdLoaderFlags", "EdRva"},
       -1,
       0,
       "Not saved: the optional header as loaded ends after 96 bytes (Size Of Optional Header), "
       "before this field."},
      {"section table cut by the end of the file",
       [] {
         PeBuilder pe = Pe32Plus().AddLaidOutSection(".data", 0x200, 0x200);
         return pe.FileSize(pe.SectionHeaderPosition(1) + 20).Build();
       },
       {},
       {"EdRva", "EditImpVA"},
       1,
       3,  // PointerToRawData, at byte 20 of the header, onwards
       "Not saved: this field lies past the end of the file."},
      {"MZ file shorter than its header",
       [] {
         std::vector<std::uint8_t> file(17, 0x11);
         file[0] = 'M';
         file[1] = 'Z';
         return file;
       },
       {"Ed_SP", "Ed_IP", "Ed_CS"},
       {"Ed_SS", "EdLastPage"},
       -1,
       0,
       "Not saved: this field lies past the end of the file."},
  };
  return cases;
}

class SaveGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void AnsweringNoWritesNothingAndAsksNothingMore() {
    GuiFixture gui;
    const std::vector<std::uint8_t> original = Pe32Plus().Build();
    const QString path = gui.WriteFile(original);
    gui.Open(path);
    gui.Type("EdMachine", "014C");
    gui.Dialogs.Answers = {DialogAnswer::No};
    gui.Trigger("MnuSave");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{SaveConfirmation()});
    QCOMPARE(gui.Dialogs.Shown[0].Owner, gui.View.get());
    QVERIFY(ReadBack(gui, path) == original);
  }

  void EditsLandInBothModesAndTheBoxesStay() {
    for (const bool decimal : {false, true}) {
      GuiFixture gui;
      const PeBuilder pe = Pe32Plus();
      const std::vector<std::uint8_t> original = pe.Build();
      const QString path = gui.WriteFile(original);
      gui.Open(path);
      if (decimal) gui.Trigger("MnuHexView");
      gui.Type("EdLastPage", decimal ? "70000" : "11170");
      gui.Type("EdImageBase", decimal ? "5368709121" : "140000001");
      gui.Type("EdMajorLinker", decimal ? "300" : "12c");
      gui.Dialogs.Answers = {DialogAnswer::Yes};
      gui.Trigger("MnuSave");

      QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), kComplete}));
      QCOMPARE(gui.Dialogs.Shown[1].Owner, gui.View.get());
      std::vector<std::uint8_t> expected = original;
      expected[2] = 0x70;
      expected[3] = 0x11;
      const std::size_t optional = pe.OptionalHeaderPosition();
      expected[optional + 2] = 0x2C;
      expected[optional + 24] = 0x01;
      QVERIFY(ReadBack(gui, path) == expected);
      QCOMPARE(gui.Edit("EdLastPage").text(),
               decimal ? QStringLiteral("70000") : QStringLiteral("11170"));
      QCOMPARE(gui.Action("MnuHexView").isChecked(), !decimal);
    }
  }

  void AnInvalidFieldStopsBeforeAnyWrite() {
    GuiFixture gui;
    const std::vector<std::uint8_t> original = Pe32Plus().Build();
    const QString path = gui.WriteFile(original);
    gui.Open(path);
    gui.Trigger("MnuHexView");  // decimal
    gui.Type("EdMachine", "1");
    gui.Type("EditImpVA", "12A");
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSave");
    const UserMessage invalid = PlainMessage("Invalid Integer value.");
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), invalid}));
    QVERIFY(ReadBack(gui, path) == original);

    // A value the character check lets through but the parse cannot take: refused before the
    // first write too, through the error report.
    gui.Dialogs.Shown.clear();
    gui.Type("EditImpVA", "0");
    gui.Type("EdStackRes", "99999999999999999999");
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSave");
    QCOMPARE(gui.Dialogs.Messages().back().Icon, MessageIcon::Error);
    QCOMPARE(gui.Dialogs.Messages().back().Text,
             std::string("'99999999999999999999' is not a valid integer value."));
    QVERIFY(ReadBack(gui, path) == original);
  }

  void MzOnlyFilesWriteTheMzGroup() {
    GuiFixture gui;
    std::vector<std::uint8_t> original(120, 0xAA);
    original[0] = 'M';
    original[1] = 'Z';
    const QString path = gui.WriteFile(original);
    gui.Open(path);
    gui.Dialogs.Shown.clear();
    gui.Type("Ed_CS", "0102");
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSave");
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), kComplete}));
    std::vector<std::uint8_t> expected = original;
    expected[22] = 0x02;
    expected[23] = 0x01;
    QVERIFY(ReadBack(gui, path) == expected);
  }

  // A section check box disabled because its header is cut short is grey, as every disabled
  // control: drawn unlike an enabled box of the same caption and tick.
  void DisabledSectionCheckBoxesLookDisabled() {
    GuiFixture gui;
    gui.Dialogs.Answers = {DialogAnswer::Yes};  // go on loading whatever the rules say
    PeBuilder pe = Pe32Plus().AddLaidOutSection(".data", 0x200, 0x200);
    gui.OpenBytes(pe.FileSize(pe.SectionHeaderPosition(1) + 20).Build());
    QCOMPARE(gui.Sections().count(), 2);
    const auto& enabled = gui.View->Section(0).Flags;
    const auto& disabled = gui.View->Section(1).Flags;
    const QPalette& program = QApplication::palette();
    std::size_t compared = 0;
    for (std::size_t k = 0; k < disabled.size(); ++k) {
      QVERIFY(enabled[k]->isEnabled() && !disabled[k]->isEnabled());
      QCOMPARE(disabled[k]->palette().color(QPalette::Disabled, QPalette::WindowText),
               program.color(QPalette::Disabled, QPalette::WindowText));
      if (enabled[k]->isChecked() != disabled[k]->isChecked()) continue;
      QVERIFY(enabled[k]->grab().toImage() != disabled[k]->grab().toImage());
      ++compared;
    }
    QVERIFY(compared > 0);
  }

  // What Save would not write cannot be edited, and says why; Save then never reports an edit
  // it left out, and the next file's boxes are editable again.
  void BoxesThatSaveLeavesOutAreLockedAndSayWhy_data() { AddCaseRows(UnsavedCases()); }

  void BoxesThatSaveLeavesOutAreLockedAndSayWhy() {
    QFETCH(int, index);
    const UnsavedCase& c = UnsavedCases()[index];
    GuiFixture gui;
    gui.Dialogs.Answers = {DialogAnswer::Yes};  // go on loading whatever the rules say
    const std::vector<std::uint8_t> original = c.File();
    const QString path = gui.WriteFile(original);
    gui.Open(path);
    QVERIFY(gui.FileStream());
    const QString reason = QString::fromLatin1(c.Reason);
    std::vector<QLineEdit*> locked;
    for (const char* name : c.Locked) locked.push_back(&gui.Edit(name));
    if (c.LockedSection >= 0) {
      SectionPage& page = gui.View->Section(c.LockedSection);
      for (std::size_t k = c.LockedFrom; k < kSectionBoxCount; ++k) locked.push_back(page.Boxes[k]);
      for (const QCheckBox* flag : page.Flags) {
        QVERIFY(!flag->isEnabled());
        QCOMPARE(flag->toolTip(), reason);
      }
      QVERIFY(!page.Boxes[c.LockedFrom - 1]->isReadOnly());
    }
    for (QLineEdit* box : locked) {
      QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
      QCOMPARE(box->toolTip(), reason);
      const QString before = box->text();
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("1"));
      QCOMPARE(box->text(), before);
    }
    for (const char* name : c.Open) {
      QVERIFY2(!gui.Edit(name).isReadOnly(), name);
      QCOMPARE(gui.Edit(name).toolTip(), QString());
    }

    gui.Dialogs.Shown.clear();
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSave");
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), kComplete}));
    QVERIFY(ReadBack(gui, path) == original);

    gui.Trigger("MnuCloseFile");
    gui.OpenBytes(Pe32Plus().AddLaidOutSection(".data", 0x200, 0x200).Build());
    for (const char* name : c.Locked) {
      QVERIFY2(!gui.Edit(name).isReadOnly(), name);
      QCOMPARE(gui.Edit(name).toolTip(), QString());
    }
  }

  // A locked box keeps the hint it has anyway, with the reason below it.
  void ALockedBoxKeepsItsHint() {
    GuiFixture gui;
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    PeBuilder pe =
        PeBuilder::Pe32().SizeOfOptionalHeader(64).AddLaidOutSection(".text", 0x1800, 0x1800);
    // The section table now starts over the subsystem; the raw write lands over both.
    gui.OpenBytes(pe.SetU16(pe.OptionalHeaderPosition() + 68, 2).Build());
    QVERIFY(gui.Edit("EdSubsystem").isReadOnly());
    QCOMPARE(gui.Edit("EdSubsystem").toolTip(),
             QStringLiteral("GUI Application\nNot saved: the optional header as loaded ends "
                            "after 64 bytes (Size Of Optional Header), before this field."));
    QCOMPARE(gui.Edit("EdMagic").toolTip(), QStringLiteral("Windows 32 bit Application"));
  }

  void DisabledWhileThePeHeaderOverlapsTheMzHeader() {
    GuiFixture gui;
    gui.Dialogs.Answers = {DialogAnswer::Yes};  // go on loading although it is not valid
    gui.OpenBytes(PeBuilder::Pe32()
                      .PeHeaderOffset(4)
                      .SectionAlignment(4)
                      .AddLaidOutSection("a", 0x10, 0x10)
                      .Build());
    QVERIFY(gui.Action("MnuCloseFile").isEnabled());
    QVERIFY(!gui.Action("MnuSave").isEnabled());
    gui.Trigger("MnuCloseFile");
    gui.OpenBytes(Pe32Plus().Build());
    QVERIFY(gui.Action("MnuSave").isEnabled());
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::SaveGuiTest)
#include "save_gui_test.moc"
