/*
 * Checks the main window's switch between hexadecimal and decimal display (MnuHexView) over images
 * built with PeBuilder. A load shows hexadecimal, and each switch converts every box and label. A
 * value that does not parse stops the whole pass: one message is shown, every text and the check
 * mark stay as they were, and the user is put at the bad box. AllTexts takes snapshots before and
 * after a pass, and LookAway first hides the box so that CheckPointedOut proves the failed pass
 * brought it back into sight. Later tests check that both switches and a save from either display
 * keep a file's bytes, that a DOS-only file changes only the MZ page, and that ConvertCheck
 * validates without converting.
 */
#include <QFile>
#include <QTest>
#include <algorithm>
#include <map>

#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/field_widgets.h"
#include "app/message_printing.h"
#include "fields/field_table.h"
#include "fields/field_text.h"
#include "fields/save_plan.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// A PE32+ image whose values show every field class.
PeBuilder SampleBuilder() {
  // ImageBase above 2^32 needs nine hex digits. NumberOfRelocations 3 on .reloc is the value
  // section box 6 of section 1 shows. FileSize 1536 * 8 = 12288 bytes shows as 3000 in hex.
  return PeBuilder::Pe32Plus()
      .ImageBase(0x140000000ULL)
      .AddLaidOutSection(".text", 0x1800, 0x1800)
      .AddSection({.Name = ".reloc",
                   .VirtualSize = 0x100,
                   .VirtualAddress = 0x3000,
                   .SizeOfRawData = 0x200,
                   .PointerToRawData = 0x2000,
                   .NumberOfRelocations = 3})
      .FileSize(1536 * 8);
}

std::vector<std::uint8_t> SampleImage() { return SampleBuilder().Build(); }

// The expected texts of one box; for example EdMachine holds 0x8664, which reads 34404 in decimal.
struct ShownCase {
  const char* Box;
  const char* Hex;      // as the load shows it
  const char* Decimal;  // after one switch
};

// Every text of the window that the pass may change, for comparing before and after.
std::map<const QObject*, QString> AllTexts(const GuiFixture& gui) {
  // Keyed by widget pointer, so two snapshots of the same window compare widget by widget.
  std::map<const QObject*, QString> texts;
  for (const auto* edit : gui.View->findChildren<QLineEdit*>()) texts[edit] = edit->text();
  for (const auto* label : gui.View->findChildren<QLabel*>()) texts[label] = label->text();
  return texts;
}

// The text of a field's box or label, found by its control name.
QString FieldText(const GuiFixture& gui, const FieldDefinition& fieldDefinition) {
  // The field's ControlName is the object name of its box or label in the window.
  return WidgetText(
      *gui.View->findChild<QWidget*>(QString::fromStdString(fieldDefinition.ControlName)));
}

UserMessage SavedAll() {
  return {"Save complete!", "Saved All", MessageIcon::Information, MessageButtons::Ok};
}

// Sections and boxes count from zero; SectionBox(gui, 1, 6) is the .reloc header's box that shows
// 3.
QLineEdit& SectionBox(GuiFixture& gui, int section, int box) {
  return *gui.View->Section(section).Boxes[box];
}

// Puts the user on pages that do not hold the box, with the focus on the main page control.
void LookAway(GuiFixture& gui, const QWidget& box) {
  // For each tab widget, the first visible page that does not contain the box is made current. At
  // every nesting level this turns away from the box's branch, so it ends up hidden.
  for (QTabWidget* tabs : gui.View->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->isTabVisible(i) && !tabs->widget(i)->isAncestorOf(&box)) {
        tabs->setCurrentIndex(i);
        break;
      }
    }
  }
  // The focus leaves the box, so a later CheckPointedOut proves that the failed pass gave the
  // focus back.
  gui.PageControl("PageControl1").setFocus();
  QVERIFY(!box.isVisible());
}

// A message that names no field leaves the user at the box it is about: in sight, with the focus
// and its text selected.
void CheckPointedOut(const QLineEdit& box) {
  QVERIFY(box.isVisible());
  // The window's own focus widget is checked, so the result does not depend on which window the
  // system has active.
  QCOMPARE(box.window()->focusWidget(), &box);
  QCOMPARE(box.selectedText(), box.text());
}

class ConversionGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void ALoadShowsHexadecimalAndSwitchesBack() {
    GuiFixture gui;
    // A 64-bit value beyond 2^63, as the reader writes it, converts as well.
    gui.OpenBytes(SampleBuilder().SetOptional(96, 8, 0x8000000000001000ULL).Build());
    // Hexadecimal is the display a load starts in.
    QVERIFY(gui.Action("MnuHexView").isChecked());
    QVERIFY(gui.Dialogs.Shown.empty());
    const std::vector<ShownCase> cases = {
        {"EdMachine", "8664", "34404"},
        {"EdMajorLinker", "0E", "14"},
        {"EdImageBase", "140000000", "5368709120"},
        {"EdHeapCom", "8000000000001000", "9223372036854779904"},
        {"EdSectionAlign", "00001000", "4096"},
        {"EdSizeOptHd", "00F0", "240"},
        {"EditDDTEXP_FO", "00000000", "0"},
        {"EditExpVA", "00000000", "0"},
    };
    for (const ShownCase& c : cases) QCOMPARE(gui.Edit(c.Box).text(), QString::fromLatin1(c.Hex));
    QCOMPARE(gui.Label("LabelFileSize").text(), QStringLiteral("3000"));
    QCOMPARE(SectionBox(gui, 1, 6).text(), QStringLiteral("00000003"));
    // The machine name is text, not a number, so it reads the same in both displays.
    QCOMPARE(gui.Label("LabelMachineType").text(), QStringLiteral("AMD64"));

    gui.Trigger("MnuHexView");
    QVERIFY(!gui.Action("MnuHexView").isChecked());
    for (const ShownCase& c : cases) {
      QCOMPARE(gui.Edit(c.Box).text(), QString::fromLatin1(c.Decimal));
    }
    QCOMPARE(gui.Label("LabelFileSize").text(), QStringLiteral("12288"));
    QCOMPARE(SectionBox(gui, 1, 6).text(), QStringLiteral("3"));
    QCOMPARE(gui.Label("LabelMachineType").text(), QStringLiteral("AMD64"));
  }

  void TypedValuesConvertBothWays_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("typedInHex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("back");
    // 70000 does not fit the field's 16 bits, yet it converts to 0x11170 and back unchanged. The
    // boxes convert their text without cutting it to the field's width, and padding is only a
    // minimum: 332 becomes 014C with four digits.
    QTest::newRow("332 in Machine") << "EdMachine" << false << "332"
                                    << "014C"
                                    << "332";
    QTest::newRow("70000 in a 16-bit box") << "EdMachine" << false << "70000"
                                           << "11170"
                                           << "70000";
    // The letters are read in either case, and the text comes back upper-case and padded: 0xff is
    // 255, which returns as 00FF.
    QTest::newRow("lower-case ff") << "EdMachine" << true << "ff"
                                   << "255"
                                   << "00FF";
    // An 8-bit field padded to two digits (0E) still shows all three digits of 300 = 0x12C.
    QTest::newRow("300 in a linker version") << "EdMajorLinker" << false << "300"
                                             << "12C"
                                             << "300";
    QTest::newRow("PE32+ image base") << "EdImageBase" << false << "5368709120"
                                      << "140000000"
                                      << "5368709120";
  }

  void TypedValuesConvertBothWays() {
    QFETCH(QString, box);
    QFETCH(bool, typedInHex);
    QFETCH(QString, typed);
    QFETCH(QString, converted);
    QFETCH(QString, back);
    GuiFixture gui;
    gui.OpenBytes(SampleImage());
    // A load shows hexadecimal, so decimal typing needs one switch first.
    if (!typedInHex) gui.Trigger("MnuHexView");
    QLineEdit& edit = gui.Edit(box.toLatin1().constData());
    gui.Type(edit, typed);
    gui.Trigger("MnuHexView");
    QCOMPARE(edit.text(), converted);
    gui.Trigger("MnuHexView");
    QCOMPARE(edit.text(), back);
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  void AnInvalidFieldLeavesEverythingAsItWas_data() {
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inSection");
    QTest::addColumn<QString>("message");
    // Each bad text is tried both in section box 1/4 and in EdCheckSum; a hexadecimal pass reports
    // "Invalid Hex value." and a decimal pass reports "Invalid Integer value.".
    QTest::newRow("blank in a section box, hex") << true << "12 3" << true << "Invalid Hex value.";
    QTest::newRow("0x typed in hex") << true << "0x12" << false << "Invalid Hex value.";
    QTest::newRow("empty in hex") << true << "" << true << "Invalid Hex value.";
    QTest::newRow("sign in decimal") << false << "-5" << false << "Invalid Integer value.";
    QTest::newRow("letter in decimal") << false << "12a" << true << "Invalid Integer value.";
  }

  void AnInvalidFieldLeavesEverythingAsItWas() {
    QFETCH(bool, hexMode);
    QFETCH(QString, text);
    QFETCH(bool, inSection);
    QFETCH(QString, message);
    GuiFixture gui;
    gui.OpenBytes(SampleImage());
    if (!hexMode) gui.Trigger("MnuHexView");
    QLineEdit& box = inSection ? SectionBox(gui, 1, 4) : gui.Edit("EdCheckSum");
    box.setText(text);
    LookAway(gui, box);
    const auto before = AllTexts(gui);
    gui.Trigger("MnuHexView");
    // Exactly one message, even though the pass stops at the first bad box.
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage(message.toStdString())});
    QCOMPARE(AllTexts(gui), before);
    // The check mark stays on the display the pass started from.
    QCOMPARE(gui.Action("MnuHexView").isChecked(), hexMode);
    CheckPointedOut(box);
  }

  void AValueBeyondEveryParseRangeRefusesThePassWhole() {
    GuiFixture gui;
    gui.OpenBytes(SampleImage());
    gui.Trigger("MnuHexView");
    // 99999999999999999999 is beyond 2^64 - 1 = 18446744073709551615, so no integer type takes it.
    // Unlike a malformed value, its message quotes the text and carries the Zentara caption with
    // an error icon.
    gui.Edit("EdStackRes").setText(QStringLiteral("99999999999999999999"));
    LookAway(gui, gui.Edit("EdStackRes"));
    const auto before = AllTexts(gui);
    gui.Trigger("MnuHexView");
    QCOMPARE(gui.Dialogs.Messages(),
             (std::vector<UserMessage>{{"'99999999999999999999' is not a valid integer value.",
                                        "Zentara", MessageIcon::Error, MessageButtons::Ok}}));
    QCOMPARE(AllTexts(gui), before);
    QVERIFY(!gui.Action("MnuHexView").isChecked());
    CheckPointedOut(gui.Edit("EdStackRes"));
  }

  // In a PE32 image the box holds a 32-bit value: the way back from hexadecimal is signed.
  void ANegativeDecimalFromHexFailsTheNextSwitch() {
    GuiFixture gui;
    gui.OpenBytes(PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).Build());
    // 0x8000000000000000 is read as a signed 64-bit value and becomes -2^63. The minus sign then
    // fails the decimal parse, just as the "-5" case does.
    gui.Type("EdHeapRes", QStringLiteral("8000000000000000"));
    gui.Trigger("MnuHexView");
    QCOMPARE(gui.Edit("EdHeapRes").text(), QStringLiteral("-9223372036854775808"));
    gui.Trigger("MnuHexView");
    QCOMPARE(gui.Dialogs.Messages(),
             std::vector<UserMessage>{PlainMessage("Invalid Integer value.")});
  }

  // Every value a file can hold, in every field class, reads in decimal as the load writes it,
  // comes back to the same hexadecimal text, and saves to the same bytes from either display.
  void EveryLoadedValueSurvivesBothSwitchesAndAnUnchangedSave_data() {
    QTest::addColumn<bool>("pe32Plus");
    QTest::addColumn<int>("fill");
    QTest::newRow("PE32, largest") << false << 0xFF;
    QTest::newRow("PE32, smallest") << false << 0x00;
    QTest::newRow("PE32+, largest") << true << 0xFF;
    QTest::newRow("PE32+, smallest") << true << 0x00;
  }

  void EveryLoadedValueSurvivesBothSwitchesAndAnUnchangedSave() {
    QFETCH(bool, pe32Plus);
    QFETCH(int, fill);
    // Every filled byte is either 0xFF or 0x00, giving each field its largest or its smallest
    // value.
    const auto byte = static_cast<std::uint8_t>(fill);
    PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
    pe.AddLaidOutSection(".text", 0x1800, 0x1800);
    const std::uint64_t optional = pe.OptionalHeaderPosition();
    // The optional header is 224 bytes in PE32 and 240 in PE32+; the fill starts two bytes in,
    // after the magic.
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
    // Every byte a box shows, apart from e_lfanew, the magic and the two values that place the
    // optional header and the section table.
    pe.SetBytes(2, std::vector<std::uint8_t>(22, byte))
        .SetBytes(pe.PeOffset() + 4, std::vector<std::uint8_t>(2, byte))
        .SetBytes(pe.PeOffset() + 8, std::vector<std::uint8_t>(12, byte))
        .SetBytes(pe.PeOffset() + 22, std::vector<std::uint8_t>(2, byte))
        .SetBytes(optional + 2, std::vector<std::uint8_t>(optionalSize - 2u, byte))
        .SetBytes(pe.SectionHeaderPosition(0) + 8, std::vector<std::uint8_t>(32, byte));
    // Within the filled ranges, the gaps are NumberOfSections at PE offset 6, SizeOfOptionalHeader
    // at offset 20 and the section's 8-byte name.
    const std::vector<std::uint8_t> bytes = pe.Build();
    GuiFixture gui;
    // Yes to up to three questions, which covers the two save confirmations checked below.
    gui.Dialogs.Answers = {DialogAnswer::Yes, DialogAnswer::Yes, DialogAnswer::Yes};
    const QString path = gui.WriteFile(bytes);
    gui.Open(path);
    QVERIFY(gui.FileStream());
    // Whatever the load itself showed for such extreme values is counted, so the later checks look
    // only at what came after.
    const std::size_t loadMessages = gui.Dialogs.Shown.size();
    const LoadedImage& image = *gui.Image();
    const auto table = HeaderFieldTable();
    // Header field texts come first and section 0's boxes after them, in a fixed order, so two
    // calls compare position by position.
    const auto texts = [&] {
      QStringList all;
      for (const FieldDefinition& fieldDefinition : table) all << FieldText(gui, fieldDefinition);
      for (const FieldEdit* box : gui.View->Section(0).Boxes) all << box->text();
      return all;
    };
    const QStringList hex = texts();

    gui.Trigger("MnuHexView");
    // The switch to decimal adds no message, whatever the values are.
    QCOMPARE(gui.Dialogs.Shown.size(), loadMessages);
    for (std::size_t i = 0; i < table.size(); ++i) {
      // LoadDecimalText is the decimal text a load would write for the stored value, and the
      // switch must produce that same text.
      QCOMPARE(FieldText(gui, table[i]),
               QString::fromStdString(LoadDecimalText(LoadedFieldValue(image, table[i]))));
    }
    const auto sectionFields = SectionFieldTable();
    for (std::size_t k = 0; k < sectionFields.size(); ++k) {
      QCOMPARE(
          gui.View->Section(0).Boxes[k]->text(),
          QString::fromStdString(LoadDecimalText(image.Sections[0].Value(sectionFields[k].Field))));
    }
    // Saves once in decimal, switches back and saves again in hexadecimal; after both saves the
    // file must still equal the built bytes.
    gui.Trigger("MnuSave");
    gui.Trigger("MnuHexView");
    QCOMPARE(texts(), hex);
    gui.Trigger("MnuSave");

    const std::vector<UserMessage> messages = gui.Dialogs.Messages();
    // Drops the load's messages; each save then shows its confirmation followed by Saved All.
    const std::vector<UserMessage> saves(
        messages.begin() + static_cast<std::ptrdiff_t>(loadMessages), messages.end());
    QCOMPARE(saves, (std::vector<UserMessage>{SaveConfirmation(), SavedAll(), SaveConfirmation(),
                                              SavedAll()}));
    gui.Trigger("MnuCloseFile");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // QByteArray holds char, which may be signed, so each char is cast before it is compared with
    // a byte.
    QVERIFY(std::equal(bytes.begin(), bytes.end(), saved.begin(), saved.end(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
  }

  void WithoutAPeHeaderOnlyTheMzPageChanges() {
    GuiFixture gui;
    // 1536 zero bytes with MZ and e_cblp 9. With e_lfanew at zero, the PE header would sit at
    // offset 0, which holds MZ rather than a PE signature.
    std::vector<std::uint8_t> dos(1536, 0);
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[2] = 9;
    // Text put into a PE box before the load must survive, which shows that the load left the PE
    // pages alone.
    gui.Edit("EdMachine").setText(QStringLiteral("left alone"));
    gui.OpenBytes(dos);
    QCOMPARE(gui.Edit("EdLastPage").text(), QStringLiteral("0009"));
    // 1536 bytes shows as 0x600.
    QCOMPARE(gui.Label("LabelFileSize").text(), QStringLiteral("600"));
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("left alone"));
    gui.Trigger("MnuHexView");
    QCOMPARE(gui.Label("LabelFileSize").text(), QStringLiteral("1536"));
    QCOMPARE(gui.Edit("EdLastPage").text(), QStringLiteral("9"));
    QVERIFY(gui.Dialogs.Shown.size() == 1);  // the load's own message only
  }

  void TheCheckOnlyPassChangesNothing() {
    GuiFixture gui;
    gui.OpenBytes(SampleImage());
    const auto before = AllTexts(gui);
    // ConvertCheck validates every box but converts nothing and leaves the check mark as it was.
    QVERIFY(gui.View->ConvertCheck());
    QCOMPARE(AllTexts(gui), before);
    QVERIFY(gui.Action("MnuHexView").isChecked());
    // "xyz" is not hexadecimal, so the check fails with the same message and points out the box as
    // a real pass would.
    SectionBox(gui, 0, 0).setText(QStringLiteral("xyz"));
    LookAway(gui, SectionBox(gui, 0, 0));
    QVERIFY(!gui.View->ConvertCheck());
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("Invalid Hex value.")});
    CheckPointedOut(SectionBox(gui, 0, 0));
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::ConversionGuiTest)
#include "conversion_gui_test.moc"
