/*
 * Drives the main window through clicks, typing and menu actions on a small PE32 image. It checks
 * that the file and section characteristics boxes and their check boxes stay in step both ways,
 * and that the date label follows the time stamp box. Each test builds a fresh GuiFixture, opens
 * the image through the scripted open dialog, and reads state back by control name. A load shows
 * hexadecimal and MnuHexView toggles the boxes, so a test that wants decimal triggers it once.
 * Ticks are compared by caption, in the order of FileCharacteristicFlags or of the section's
 * Flags.
 */
#include <QCheckBox>
#include <QTest>

#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/flag_check_box.h"
#include "app/message_printing.h"
#include "fields/characteristics.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// Builds a PE32 image whose file characteristics are 0x0102, which the load test shows as "File is
// executable" and "Supports 32 bit words". Its one .text section takes the given characteristics;
// the default 0x60000020 ticks executable, readable and code.
std::vector<std::uint8_t> Image(std::uint32_t sectionCharacteristics = 0x60000020) {
  return PeBuilder::Pe32()
      .Characteristics(0x0102)
      .AddLaidOutSection(".text", 0x1800, 0x1800, sectionCharacteristics)
      .EntryPoint(0x1010)
      .Build();
}

// The captions of the ticked boxes among these.
template <typename Boxes>
QStringList Ticked(const Boxes& boxes) {
  QStringList ticked;
  for (const QCheckBox* box : boxes) {
    if (box->isChecked()) ticked << box->text();
  }
  return ticked;
}

// Gathers the file-header check boxes in the order of FileCharacteristicFlags, so every expected
// list in the tests must follow that order.
QStringList FileTicks(const GuiFixture& gui) {
  std::vector<QCheckBox*> boxes;
  for (const CharacteristicFlag& flag : FileCharacteristicFlags()) {
    boxes.push_back(&gui.CheckBox(flag.ControlName));
  }
  return Ticked(boxes);
}

// Index 6 of the first section's Flags is "Section is writeable", as the click test notes, and
// index 8 of its Boxes is the characteristics edit that the section tests read and type into.
FlagCheckBox& SectionFlag(GuiFixture& gui, int index) { return *gui.View->Section(0).Flags[index]; }
QLineEdit& SectionCharacteristics(GuiFixture& gui) { return *gui.View->Section(0).Boxes[8]; }

// Shows the page of a check box so that the mouse reaches it.
void Reveal(GuiFixture& gui, const char* tab) {
  QWidget* page = gui.View->findChild<QWidget*>(QString::fromLatin1(tab));
  // The file-header and section pages sit in PageControl2, on the second page of PageControl1;
  // both must be current for the box to be visible and take mouse events.
  gui.PageControl("PageControl1").setCurrentIndex(1);
  gui.PageControl("PageControl2").setCurrentWidget(page);
}

// Clicks on the box's tick mark, as a user does.
void Click(QCheckBox& box, Qt::MouseButton button = Qt::LeftButton) {
  // x = 8 aims at the indicator on the box's left edge rather than its caption, so the press and
  // release both land inside the box.
  QTest::mouseClick(&box, button, {}, QPoint(8, box.height() / 2));
}

class FlagsDateTest : public QObject {
  Q_OBJECT

 private slots:
  void TypingCharacteristicsMovesTheTicks_data() {
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ticked");
    const QStringList dllExecLarge = {"File is a DLL", "File is executable", "Large Address Aware"};
    // 8226 decimal and 0x2022 are the same value, so both rows expect the same three ticks.
    QTest::newRow("decimal 8226") << false << "8226" << dllExecLarge;
    QTest::newRow("hexadecimal 2022") << true << "2022" << dllExecLarge;
    // 73762 is 0x12022: the bits above 16 are dropped, and the low 0x2022 gives the same ticks as
    // the rows above.
    QTest::newRow("above 16 bits: its low bits") << false << "73762" << dllExecLarge;
    QTest::newRow("system and 32-bit")
        << true << "1100" << QStringList{"System file", "Supports 32 bit words"};
  }

  void TypingCharacteristicsMovesTheTicks() {
    QFETCH(bool, hexMode);
    QFETCH(QString, typed);
    QFETCH(QStringList, ticked);
    GuiFixture gui;
    gui.OpenBytes(Image());
    // One trigger switches the boxes from hexadecimal to decimal.
    if (!hexMode) gui.Trigger("MnuHexView");
    gui.Type("EdChar", typed);
    QCOMPARE(FileTicks(gui), ticked);
    // A valid number must raise no dialog.
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  void ALoadTicksTheBoxesOfItsValues() {
    GuiFixture gui;
    gui.OpenBytes(Image(0x20 | 0x20000000 | 0x40000000));
    QCOMPARE(FileTicks(gui), (QStringList{"File is executable", "Supports 32 bit words"}));
    QCOMPARE(
        Ticked(gui.View->Section(0).Flags),
        (QStringList{"Section is executable", "Section is readable", "Section contains code"}));
    gui.Trigger("MnuCloseFile");
    // 0x80000000 alone ticks only "writeable", so the first image's three section ticks must be
    // gone after the close and the new load.
    gui.OpenBytes(Image(0x80000000));
    QCOMPARE(Ticked(gui.View->Section(0).Flags), QStringList{"Section is writeable"});
  }

  void ClickingAFileFlagRewritesTheNumber() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    Reveal(gui, "TabFileHd");
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0102"));
    // 0x0102 plus the DLL bit 0x2000 gives 2102, and a second click takes the bit off again.
    Click(gui.CheckBox("CheckBoxDLL"));
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("2102"));
    Click(gui.CheckBox("CheckBoxDLL"));
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0102"));
    gui.Trigger("MnuHexView");
    Click(gui.CheckBox("CheckBoxLargeAddress"));
    // In decimal, 0x0102 plus the Large Address Aware bit 0x20 is 0x0122, which is written as 290.
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("290"));
  }

  void AClickOnAValueAbove16BitsWritesItsLowBits() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    Reveal(gui, "TabFileHd");
    // In hex this is 0x10102, but the click writes back only the low 16 bits: 0x0102 | 0x2000 =
    // 2102.
    gui.Type("EdChar", QStringLiteral("10102"));
    Click(gui.CheckBox("CheckBoxDLL"));
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("2102"));
  }

  void ClickingASectionFlagRewritesItsNumber() {
    GuiFixture gui;
    gui.OpenBytes(Image(0x60000020));
    Reveal(gui, "TabSecHd");
    QCOMPARE(SectionCharacteristics(gui).text(), QStringLiteral("60000020"));
    Click(SectionFlag(gui, 6));  // "Section is writeable"
    // 0x60000020 | 0x80000000 = 0xE0000020. In decimal that reads 3758096416, and unticking brings
    // back 1610612768, which is 0x60000020.
    QCOMPARE(SectionCharacteristics(gui).text(), QStringLiteral("E0000020"));
    gui.Trigger("MnuHexView");
    QCOMPARE(SectionCharacteristics(gui).text(), QStringLiteral("3758096416"));
    Click(SectionFlag(gui, 6));
    QCOMPARE(SectionCharacteristics(gui).text(), QStringLiteral("1610612768"));
    // Typing the number the box already holds must still leave the ticks derived from that value.
    gui.Type(SectionCharacteristics(gui), QStringLiteral("1610612768"));
    QCOMPARE(
        Ticked(gui.View->Section(0).Flags),
        (QStringList{"Section is executable", "Section is readable", "Section contains code"}));
  }

  void OnlyAMouseReleaseThatChangesTheTickCounts() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    Reveal(gui, "TabFileHd");
    QCheckBox& dll = gui.CheckBox("CheckBoxDLL");
    // A right click, a left release outside the box and a Space press each leave EdChar as it was,
    // though the Space press does tick the box.
    Click(dll, Qt::RightButton);
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0102"));
    QTest::mousePress(&dll, Qt::LeftButton);
    QTest::mouseRelease(&dll, Qt::LeftButton, {}, QPoint(-50, -50));  // released away from it
    QVERIFY(!dll.isChecked());
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0102"));
    dll.setFocus();
    QTest::keyClick(&dll, Qt::Key_Space);
    QVERIFY(dll.isChecked());
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0102"));
  }

  void AnEmptyBoxIsRefilledWithZero() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    gui.Edit("EdChar").clear();
    // Clearing refills the box with 0 at once, so every flag is unticked and the date is the Unix
    // epoch.
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("0"));
    QCOMPARE(FileTicks(gui), QStringList());
    SectionCharacteristics(gui).clear();
    QCOMPARE(SectionCharacteristics(gui).text(), QStringLiteral("0"));
    QCOMPARE(Ticked(gui.View->Section(0).Flags), QStringList());
    gui.Edit("EdDateStamp").clear();
    QCOMPARE(gui.Edit("EdDateStamp").text(), QStringLiteral("0"));
    QCOMPARE(gui.Label("LabelDate").text(), QStringLiteral("Jan  1, 1970   0:0:0"));
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  // Clearing a box with the keyboard and typing a new value gives exactly the value typed.
  void TypingAfterClearingReplacesTheRefill_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("typed");
    QTest::newRow("time stamp, decimal") << "EdDateStamp" << false << "1247505533";
    QTest::newRow("time stamp, hexadecimal") << "EdDateStamp" << true << "4A5B6C7D";
    QTest::newRow("characteristics") << "EdChar" << false << "8226";
    // An empty box name stands for the first section's characteristics edit on the section page.
    QTest::newRow("section characteristics") << "" << false << "3758096416";
  }

  void TypingAfterClearingReplacesTheRefill() {
    QFETCH(QString, box);
    QFETCH(bool, hexMode);
    QFETCH(QString, typed);
    GuiFixture gui;
    gui.OpenBytes(Image());
    if (!hexMode) gui.Trigger("MnuHexView");
    Reveal(gui, box.isEmpty() ? "TabSecHd" : "TabFileHd");
    QLineEdit& edit = box.isEmpty() ? SectionCharacteristics(gui) : gui.Edit(qPrintable(box));
    edit.setFocus();
    edit.selectAll();
    // Backspace over the whole selection empties the box, which refills at once with 0. The typed
    // digits must then replace that 0 rather than follow it, or the text would gain a leading zero
    // and fail the comparison.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), typed);
    if (box == QStringLiteral("EdDateStamp")) {
      QCOMPARE(gui.Label("LabelDate").text(), QStringLiteral("Jul  13, 2009   17:18:53"));
    }
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  void TheDateFollowsTheTimeStamp_data() {
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("date");
    // 1247505533 is 0x4A5B6C7D, so the decimal and hexadecimal rows give the same date; FFFFFFFF
    // is the largest 32-bit stamp.
    QTest::newRow("1000000000") << false << "1000000000"
                                << "Sep  9, 2001   1:46:40";
    QTest::newRow("1247505533") << false << "1247505533"
                                << "Jul  13, 2009   17:18:53";
    QTest::newRow("4A5B6C7D in hex") << true << "4A5B6C7D"
                                     << "Jul  13, 2009   17:18:53";
    QTest::newRow("the last second") << true << "FFFFFFFF"
                                     << "Feb  7, 2106   6:28:15";
  }

  void TheDateFollowsTheTimeStamp() {
    QFETCH(bool, hexMode);
    QFETCH(QString, typed);
    QFETCH(QString, date);
    GuiFixture gui;
    gui.OpenBytes(Image());
    if (!hexMode) gui.Trigger("MnuHexView");
    gui.Type("EdDateStamp", typed);
    QCOMPARE(gui.Label("LabelDate").text(), date);
  }

  void AnUnreadableNumberIsReportedAndChangesNothing() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    gui.Trigger("MnuHexView");
    const QString date = gui.Label("LabelDate").text();
    const QStringList ticks = FileTicks(gui);
    // setText goes through the same parsing as typing. Each bad value raises one error message and
    // leaves the date and the ticks as they were.
    gui.Edit("EdDateStamp").setText(QStringLiteral("12x"));
    gui.Edit("EdChar").setText(QStringLiteral("abc"));
    QCOMPARE(gui.Dialogs.Messages(),
             (std::vector<UserMessage>{{"'12x' is not a valid integer value.", "Zentara",
                                        MessageIcon::Error, MessageButtons::Ok},
                                       {"'abc' is not a valid integer value.", "Zentara",
                                        MessageIcon::Error, MessageButtons::Ok}}));
    QCOMPARE(gui.Label("LabelDate").text(), date);
    QCOMPARE(FileTicks(gui), ticks);

    // A click keeps its new tick but cannot write the number back.
    Reveal(gui, "TabFileHd");
    Click(gui.CheckBox("CheckBoxDLL"));
    QVERIFY(gui.CheckBox("CheckBoxDLL").isChecked());
    QCOMPARE(gui.Edit("EdChar").text(), QStringLiteral("abc"));
    // The click adds a third dialog after the two parse errors.
    QCOMPARE(gui.Dialogs.Shown.size(), std::size_t{3});
  }

  // The date is computed at every load, also when the box already holds the loaded text.
  void ALoadOfTheSameTextStillShowsTheDate() {
    GuiFixture gui;
    const QString path = gui.WriteFile(Image());
    gui.Open(path);
    gui.Trigger("MnuHexView");  // decimal, as the next load writes it
    gui.Trigger("MnuCloseFile");
    // Closing empties the date label, so the reopen must fill it in again.
    QCOMPARE(gui.Label("LabelDate").text(), QString());
    gui.Open(path);
    QCOMPARE(gui.Label("LabelDate").text(), QStringLiteral("Jul  13, 2009   17:18:53"));
  }

  void TheConversionDoesNotDisturbTicksOrDate() {
    GuiFixture gui;
    gui.OpenBytes(Image());
    const QString date = gui.Label("LabelDate").text();
    const QStringList ticks = FileTicks(gui);
    // Three toggles, an odd number, end in decimal, which the 8226 typed below relies on.
    for (int i = 0; i < 3; ++i) gui.Trigger("MnuHexView");
    QCOMPARE(gui.Label("LabelDate").text(), date);
    QCOMPARE(FileTicks(gui), ticks);
    // No reaction was left muted: typing still moves the ticks.
    gui.Type("EdChar", QStringLiteral("8226"));
    QCOMPARE(FileTicks(gui),
             (QStringList{"File is a DLL", "File is executable", "Large Address Aware"}));
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::FlagsDateTest)
#include "flags_date_test.moc"
