#include <QFile>
#include <QTest>

#include "app/gui_fixture.h"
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
      QCOMPARE(gui.Edit("EdLastPage").text(), decimal ? QStringLiteral("70000") : QStringLiteral("11170"));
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

  void DisabledWhileThePeHeaderOverlapsTheMzHeader() {
    GuiFixture gui;
    gui.Dialogs.Answers = {DialogAnswer::Yes};  // go on loading although it is not valid
    gui.OpenBytes(PeBuilder::Pe32().PeHeaderOffset(4).SectionAlignment(4).AddLaidOutSection("a", 0x10, 0x10).Build());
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
