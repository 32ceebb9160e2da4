/*
 * Checks the main window's fixed layout and what each load writes into it: the menu tree and its
 * shortcuts, the tab captions, that each keyboard letter names one control, and that every row of
 * the header field table has its box, caption and typing limit. Other tests compare each box with
 * the text the field code gives a fresh load. They also follow labels, sections and directory rows
 * through PE32 and PE32+ loads, a second load and a close. One test swaps in a dark palette to
 * check the fixed colours. Each test that shows the window builds its own GuiFixture.
 */
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <map>
#include <set>

#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/widgets/app_style.h"
#include "fields/field_table.h"
#include "fields/field_text.h"
#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// PE32 with one laid-out .text section, for tests where only plain 32-bit values matter.
PeBuilder Pe32Image() {
  return PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010);
}

// PE32+ that sets what only wide or 64-bit files show: an image base and stack reserve above 32
// bits, and an eight-character section name. It also sets the DllCharacteristics value and
// directory 14 behind the MetroApp and C# labels checked in Pe32PlusLabelsAndWideValues.
PeBuilder Pe32PlusImage() {
  return PeBuilder::Pe32Plus()
      .ImageBase(0x140000000ULL)
      .SetOptional(72, 8, 0x123456789ULL)  // SizeOfStackReserve above 4 GiB
      .DllCharacteristics(0x1000)
      .Directory(14, 0x2000, 0x48)
      .AddLaidOutSection(".text", 0x1800, 0x1800)
      .AddLaidOutSection("12345678", 0x200, 0x200)
      .EntryPoint(0x1010);
}

// One menu item as the window starts: its menu's object name and title, its own object name,
// caption, primary shortcut (empty for none) and whether it starts enabled.
struct MenuItemCase {
  const char* Menu;
  const char* MenuCaption;
  const char* Item;
  const char* Caption;
  QKeySequence Shortcut;
  bool Enabled;
};

class PagesTest : public QObject {
  Q_OBJECT

 private slots:
  void MenuTreeAtStart() {
    GuiFixture gui;
    const std::vector<MenuItemCase> items = {
        {"MnuFile", "&File", "MnuOpen", "Open...", QKeySequence(Qt::Key_F2), true},
        {"MnuFile", "&File", "MnuCloseFile", "Close", QKeySequence(Qt::Key_F3), false},
        {"MnuFile", "&File", "MnuSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {"MnuFile", "&File", "MnuSaveAs", "Save As...",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false},
        {"MnuFile", "&File", "MnuExit", "Exit", QKeySequence(Qt::Key_F6), true},
        {"MnuFile", "&File", "MnuOpenReadOnly", "Open Read-Only...",
         QKeySequence(Qt::SHIFT | Qt::Key_F2), true},
        {"MnuFile", "&File", "MnuCompare", "Compare With...", {}, false},
        {"MnuConvert", "&Convert", "MnuHexView", "Hex", QKeySequence(Qt::Key_F4), false},
        {"MnuShow", "Sho&w", "MnuShowExportGrid", "Show Export Grid Lines", {}, true},
        {"MnuShell", "&Shell", "MnuContextMenu", "", {}, true},
        {"MnuHelp", "Help", "MnuAbout", "About...", QKeySequence(Qt::Key_F12), true},
        {"MnuEdit", "Ed&it", "MnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"MnuEdit", "Ed&it", "MnuRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         false},
        {"MnuEdit", "Ed&it", "MnuChanges", "Pending &Changes...", QKeySequence(Qt::Key_F7), false},
        {"MnuEdit", "Ed&it", "MnuPutCheckSum", "Put In Check&Sum", {}, false},
    };
    // Each item must sit directly in its named menu, not merely exist somewhere in the window.
    for (const MenuItemCase& item : items) {
      auto* menu = gui.View->findChild<QMenu*>(QString::fromLatin1(item.Menu));
      QVERIFY2(menu, item.Menu);
      QCOMPARE(menu->title(), QString::fromLatin1(item.MenuCaption));
      QAction& action = gui.Action(item.Item);
      QVERIFY2(menu->actions().contains(&action), item.Item);
      QCOMPARE(action.text(), QString::fromLatin1(item.Caption));
      QCOMPARE(action.shortcut(), item.Shortcut);
      QCOMPARE(action.isEnabled(), item.Enabled);
    }
    QVERIFY(gui.Action("MnuHexView").isCheckable());
    QVERIFY(!gui.Action("MnuHexView").isChecked());
    // Dash is the separator object that stands before Exit in the File menu.
    QVERIFY(gui.Action("Dash").isSeparator());
    // Redo answers to two keys. shortcut() in the loop above returns only the first of them.
    QCOMPARE(gui.Action("MnuRedo").shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                  QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    // The File menu's own items keep their order, the new ones after Save.
    QStringList fileItems;
    for (const QAction* item : gui.View->findChild<QMenu*>(QStringLiteral("MnuFile"))->actions()) {
      fileItems << item->objectName();
    }
    QCOMPARE(fileItems, (QStringList{"MnuOpen", "MnuCloseFile", "MnuSave", "MnuSaveAs",
                                     "MnuOpenReadOnly", "MnuCompare", "Dash", "MnuExit"}));
    // The Edit menu stands between File and Convert; the others keep their order.
    QStringList titles;
    for (const QAction* menu : gui.View->menuBar()->actions()) titles << menu->text();
    QCOMPARE(titles, (QStringList{"&File", "Ed&it", "&Convert", "Sho&w", "&Shell", "Help"}));
  }

  // Captions carry an & before their keyboard letter. Before any file is loaded, the directory
  // page control is still hidden.
  void PageTreeCaptions() {
    GuiFixture gui;
    const std::vector<std::tuple<const char*, const char*, const char*>> tabs = {
        {"PageControl1", "TabMZ", "&MZ Header"},
        {"PageControl1", "TabPE", "&PE Header"},
        {"PageControl2", "TabFileHd", "Fil&e Header"},
        {"PageControl2", "TabOptHd", "&Optional Header"},
        {"PageControl2", "TabSecHd", "Sec&tion Header"},
        {"PageControlOption", "TabStandard", "Standard Fields"},
        {"PageControlOption", "TabNT", "Additional Fields"},
        {"PageControlOption", "TabDataDirectory", "Data Directory"},
        {"PageControlOption", "TabDDT", "Data Directory Table Dump"},
        {"PageControlDirectory", "TabExport", "Export"},
        {"PageControlDirectory", "TabImport", "Import"},
    };
    for (const auto& [control, tab, caption] : tabs) {
      QCOMPARE(gui.TabCaption(control, tab), QString::fromLatin1(caption));
    }
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara"));
    QCOMPARE(gui.View->findChild<QPushButton*>(QStringLiteral("ButView"))->text(),
             QStringLiteral("&View"));
    QCOMPARE(gui.View->findChild<QPushButton*>(QStringLiteral("ButDump"))->text(),
             QStringLiteral("&Dump"));
    QCOMPARE(gui.View->findChild<QPushButton*>(QStringLiteral("ButDump"))->toolTip(),
             QStringLiteral("Dump Entry Point"));
    QCOMPARE(gui.View->findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title(),
             QStringLiteral("Cha&racteristics"));
    QCOMPARE(gui.CheckBox("CheckBoxLargeAddress").toolTip(),
             QStringLiteral("Application can handle addresses larger than 2 GB"));
    for (const char* list : {"ListViewExp", "ListViewImp1", "ListViewImp2"}) {
      QVERIFY(gui.View->findChild<QTreeView*>(QString::fromLatin1(list)));
    }
    QVERIFY(gui.View->findChild<QStatusBar*>(QStringLiteral("StatusBarImport")));
    QVERIFY(gui.PageControl("PageControlDirectory").isHidden());
  }

  // Alt and a letter reach one thing only: two captions that share a letter leave the key to
  // whichever Qt finds first, and a menu would never open from the keyboard.
  void EveryKeyboardLetterNamesOneThing() {
    GuiFixture gui;
    gui.OpenBytes(Pe32Image().AddLaidOutSection(".data", 0x200, 0x200).Build());
    std::map<int, std::set<QString>> captionsByKey;
    // Files each caption under the Alt key that its & gives; a caption without an & adds nothing.
    const auto note = [&](const QWidget& widget, const QString& caption) {
      // The secondary windows have keys of their own.
      if (widget.window() != gui.View.get()) return;
      const QKeySequence key = QKeySequence::mnemonic(caption);
      if (!key.isEmpty()) captionsByKey[key[0].toCombined()].insert(caption);
    };
    // Menu titles are filed under the main window itself, so they share the check with the page
    // controls.
    for (const QAction* menu : gui.View->menuBar()->actions()) note(*gui.View, menu->text());
    for (const QTabBar* bar : gui.View->findChildren<QTabBar*>()) {
      for (int i = 0; i < bar->count(); ++i) note(*bar, bar->tabText(i));
    }
    for (const QAbstractButton* button : gui.View->findChildren<QAbstractButton*>()) {
      note(*button, button->text());
    }
    for (const QGroupBox* group : gui.View->findChildren<QGroupBox*>()) {
      note(*group, group->title());
    }
    for (const QLabel* label : gui.View->findChildren<QLabel*>()) {
      // Only a label with a buddy passes its key on, so only those labels count.
      if (label->buddy()) note(*label, label->text());
    }
    // Guards against a scan that found almost nothing: more than five distinct keys must turn up.
    QVERIFY(captionsByKey.size() > 5);
    for (const auto& [key, captions] : captionsByKey) {
      const QString shared =
          QKeySequence(QKeyCombination::fromCombined(key)).toString() + QStringLiteral(": ") +
          QStringList(captions.begin(), captions.end()).join(QStringLiteral(", "));
      // On failure, the message lists the key and every caption that shares it.
      QVERIFY2(captions.size() == 1, qPrintable(shared));
    }
  }

  // Every row of the field table has its box (or label), caption and typing limit.
  void EveryFieldOfTheTableIsOnItsPage() {
    GuiFixture gui;
    for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
      const QString name = QString::fromStdString(fieldDefinition.ControlName);
      if (fieldDefinition.IsLabel) {
        QVERIFY2(gui.View->findChild<QLabel*>(name), fieldDefinition.ControlName.c_str());
      } else {
        auto* edit = gui.View->findChild<FieldEdit*>(name);
        QVERIFY2(edit, fieldDefinition.ControlName.c_str());
        QCOMPARE(edit->isReadOnly(), fieldDefinition.ReadOnly);
        if (!fieldDefinition.ReadOnly) {
          // Types one character more than the limit; with a limit of 4, "11111" must leave four
          // characters.
          gui.Type(*edit, QString(fieldDefinition.MaxLength + 1, QLatin1Char('1')));
          QCOMPARE(edit->text().size(), fieldDefinition.MaxLength);
        }
      }
      if (!fieldDefinition.Caption.empty()) {
        auto* caption = gui.View->findChild<QLabel*>(name + QStringLiteral("Caption"));
        QVERIFY2(caption, fieldDefinition.ControlName.c_str());
        QCOMPARE(caption->text(), QString::fromStdString(fieldDefinition.Caption));
      }
    }
    // These boxes start read-only or disabled even before any file is loaded.
    QVERIFY(gui.Edit("EdSizeOptHd").isReadOnly());
    QVERIFY(!gui.Edit("EditNumFunc").isEnabled());
    QVERIFY(!gui.Edit("EditNumNames").isEnabled());
    QVERIFY(gui.Edit("EditDDTEXP_RVA").isReadOnly());
  }

  // The dump tool writes FreshLoadText for every value; the window must show the same texts.
  void EveryBoxShowsTheFreshLoadText() {
    const std::vector<std::uint8_t> files[] = {
        Pe32Image().Build(),
        Pe32PlusImage().ImageBase(0xFFFF800000000000ULL).Build(),  // from the top bit up
    };
    for (const std::vector<std::uint8_t>& bytes : files) {
      // Reads the same bytes with the image reader directly, so the expected texts come from the
      // field code and not from the window.
      MemoryByteSource source(bytes);
      const LoadedImage image = ReadImage(source).Image;
      GuiFixture gui;
      gui.OpenBytes(bytes);
      for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
        const char* name = fieldDefinition.ControlName.c_str();
        const QString shown =
            fieldDefinition.IsLabel ? gui.Label(name).text() : gui.Edit(name).text();
        QCOMPARE(shown.toStdString(),
                 FreshLoadText(LoadedFieldValue(image, fieldDefinition), fieldDefinition.Class));
      }
      // Section boxes are checked the same way, in the order of the section field table.
      for (std::size_t section = 0; section < image.SectionCount; ++section) {
        for (std::size_t box = 0; box < kSectionBoxCount; ++box) {
          const std::uint32_t value = image.Sections[section].Value(SectionFieldTable()[box].Field);
          QCOMPARE(gui.View->Section(static_cast<int>(section)).Boxes[box]->text().toStdString(),
                   FreshLoadText(value, kSectionFieldClass));
        }
      }
    }
  }

  void TypingStopsAtTheLimitButProgramTextShowsWhole() {
    GuiFixture gui;
    gui.OpenBytes(Pe32Image().Build());
    // Six characters go into the five-character box, and the sixth is dropped.
    gui.Type("EdMachine", QStringLiteral("123456"));
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("12345"));
    // Hexadecimal FFFFF typed into the five-character box converts to seven digits.
    gui.Type("EdMachine", QStringLiteral("FFFFF"));
    gui.Trigger("MnuHexView");
    // 0xFFFFF is 1,048,575, seven digits in a box whose typing limit is five.
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("1048575"));
    // A box that the program filled beyond the limit can be edited in place, not made longer.
    QLineEdit& machine = gui.Edit("EdMachine");
    machine.setFocus();
    // Moves the cursor to the end; Backspace removes the last digit and leaves six, still over the
    // limit.
    machine.end(false);
    QTest::keyClick(&machine, Qt::Key_Backspace);
    QCOMPARE(machine.text(), QStringLiteral("104857"));
    // At six characters a typed digit is refused, because the text is already longer than the
    // limit.
    QTest::keyClicks(&machine, QStringLiteral("9"));
    QCOMPARE(machine.text(), QStringLiteral("104857"));
    // Selecting the sixth character and typing replaces it, so the length stays six: 104857
    // becomes 104859.
    machine.setSelection(5, 1);
    QTest::keyClicks(&machine, QStringLiteral("9"));
    QCOMPARE(machine.text(), QStringLiteral("104859"));
  }

  void Pe32PlusLabelsAndWideValues() {
    GuiFixture gui;
    gui.OpenBytes(Pe32PlusImage().Build());
    QCOMPARE(gui.TabCaption("PageControl1", "TabPE"), QStringLiteral("&PE+ Header"));
    QCOMPARE(gui.Label("LabelMagic").text(), QStringLiteral("64 bit"));
    QCOMPARE(gui.Edit("EdMagic").toolTip(), QStringLiteral("Windows 64 bit Application"));
    // PE32+ has no BaseOfData, so both its box and its caption are hidden.
    QVERIFY(gui.Edit("EdBaseData").isHidden());
    QVERIFY(gui.Label("EdBaseDataCaption").isHidden());
    // Values wider than 32 bits show whole: 0x140000000 and 0x123456789.
    QCOMPARE(gui.Edit("EdImageBase").text(), QStringLiteral("140000000"));
    QCOMPARE(gui.Edit("EdStackRes").text(), QStringLiteral("123456789"));
    QCOMPARE(gui.Label("MetroApp").text(),
             QStringLiteral("Windows Store App. Also known as Metro App"));
    QCOMPARE(gui.Edit("EdSubsystem").toolTip(), QStringLiteral("GUI Application"));
    QCOMPARE(gui.Label("LabelCSharp").text(), QStringLiteral("This file is C# executable"));
    QCOMPARE(gui.Label("LabelMachineType").text(), QStringLiteral("AMD64"));
    QCOMPARE(gui.Sections().count(), 2);
    // Only .text is marked with the two spaces and the star, and the eight-character name shows in
    // full.
    QCOMPARE(gui.Sections().Caption(0), QStringLiteral(".text  *"));
    QCOMPARE(gui.Sections().Caption(1), QStringLiteral("12345678"));
    QCOMPARE(gui.PageControl("PageControlDirectory").currentWidget()->objectName(),
             QStringLiteral("TabExport"));
  }

  // A second load must overwrite or clear every label the first one set. With PE32, the PE+
  // caption, MetroApp, subsystem tooltip and C# labels go back to empty, and BaseOfData shows
  // again.
  void ASecondFileReplacesEveryLabelOfTheFirst() {
    GuiFixture gui;
    gui.OpenBytes(Pe32PlusImage().Build());
    gui.Trigger("MnuCloseFile");
    // Subsystem 9 and machine 0x01C2 get no tooltip from the window, and the machine label reads
    // Unknown.
    gui.OpenBytes(Pe32Image().Subsystem(9).Machine(0x01C2).Build());
    QCOMPARE(gui.TabCaption("PageControl1", "TabPE"), QStringLiteral("&PE Header"));
    QCOMPARE(gui.Label("LabelMagic").text(), QStringLiteral("32 bit"));
    QCOMPARE(gui.Edit("EdMagic").toolTip(), QStringLiteral("Windows 32 bit Application"));
    QVERIFY(!gui.Edit("EdBaseData").isHidden());
    QVERIFY(!gui.Label("EdBaseDataCaption").isHidden());
    QCOMPARE(gui.Label("MetroApp").text(), QString());
    QCOMPARE(gui.Edit("EdSubsystem").toolTip(), QString());
    QCOMPARE(gui.Label("LabelCSharp").text(), QString());
    QCOMPARE(gui.Label("LabelMachineType").text(), QStringLiteral("Unknown"));
    QCOMPARE(gui.Sections().count(), 1);
    QCOMPARE(gui.Sections().Caption(0), QStringLiteral(".text  *"));
  }

  void CloseResetsWhatItShould() {
    GuiFixture gui;
    gui.OpenBytes(Pe32Image().Build());
    // Moves to the fourth option tab, so that the close can be seen to return to the first.
    gui.PageControl("PageControlOption").setCurrentIndex(3);
    const QString imageBase = gui.Edit("EdImageBase").text();
    gui.Trigger("MnuCloseFile");

    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara"));
    QVERIFY(gui.Action("MnuOpen").isEnabled());
    QVERIFY(!gui.Action("MnuCloseFile").isEnabled());
    QVERIFY(!gui.Action("MnuSave").isEnabled());
    QVERIFY(!gui.Action("MnuHexView").isEnabled());
    QVERIFY(!gui.Action("MnuHexView").isChecked());
    // Only the MZ page's boxes are cleared on close; labels and other pages are not checked here.
    for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
      if (fieldDefinition.Page == FieldPage::Mz && !fieldDefinition.IsLabel) {
        QCOMPARE(gui.Edit(fieldDefinition.ControlName.c_str()).text(), QString());
      }
    }
    QCOMPARE(gui.Label("LabelDate").text(), QString());
    QVERIFY(!gui.TabShown("PageControl1", "TabMZ"));
    QVERIFY(!gui.TabShown("PageControl1", "TabPE"));
    QVERIFY(!gui.PageControl("PageControl1").isHidden());
    QVERIFY(gui.PageControl("PageControlDirectory").isHidden());
    QCOMPARE(gui.PageControl("PageControlOption").currentWidget()->objectName(),
             QStringLiteral("TabStandard"));
    QCOMPARE(gui.Sections().count(), 0);
    QCOMPARE(gui.FileStream(), nullptr);
    QCOMPARE(gui.Image(), nullptr);
    // Other boxes keep their text until the next load.
    QCOMPARE(gui.Edit("EdImageBase").text(), imageBase);

    gui.OpenBytes(Pe32Image().Build());
    // Reopening turns hex back on, so the machine value shows as 014C once more.
    QVERIFY(gui.Action("MnuHexView").isChecked());
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("014C"));
  }

  // 96 sections is the most a load accepts. Three rounds check that each close removes all 96 rows
  // and that the next load lists them again.
  void NinetySixSectionsAndBack() {
    GuiFixture gui;
    PeBuilder image = PeBuilder::Pe32();
    for (int i = 0; i < 96; ++i) image.AddLaidOutSection("s" + std::to_string(i), 0x200, 0x200);
    // A Yes is queued in case the load asks whether to go on.
    gui.Dialogs.Answers.push_back(DialogAnswer::Yes);
    for (int round = 0; round < 3; ++round) {
      gui.OpenBytes(image.Build());
      QCOMPARE(gui.Sections().count(), 96);
      QCOMPARE(gui.Sections().Caption(95), QStringLiteral("s95"));
      gui.Trigger("MnuCloseFile");
      QCOMPARE(gui.Sections().count(), 0);
    }
  }

  void DirectoryRowsShowTheirEntries() {
    GuiFixture gui;
    gui.Dialogs.Answers.push_back(DialogAnswer::Yes);
    gui.OpenBytes(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x1000, 0x200)
                      .AddLaidOutSection(".rsrc", 0x1000, 0x200)
                      .Directory(0, 0x9000, 0x40)  // in no section
                      .Directory(2, 0x2010, 0x30)  // in the second section
                      .Build());
    // The second section starts at RVA 0x2000 and file offset 0x600, after .text's 0x200 raw bytes
    // at 0x400. So RVA 0x2010 maps to file offset 0x610.
    QCOMPARE(gui.Edit("EditDDTRES_RVA").text(), QStringLiteral("00002010"));
    QCOMPARE(gui.Edit("EditDDTRES_SIZE").text(), QStringLiteral("00000030"));
    QCOMPARE(gui.Edit("EditDDTRES_FO").text(), QStringLiteral("00000610"));
    // The export directory at 0x9000 lies in no section: its table-dump offset reads zero, while
    // the export page shows the bare RVA as its offset.
    QCOMPARE(gui.Edit("EditDDTEXP_FO").text(), QStringLiteral("00000000"));
    QCOMPARE(gui.Edit("EditExpVA").text(), QStringLiteral("00009000"));
    QCOMPARE(gui.Edit("EditExpSize").text(), QStringLiteral("00000040"));
    QCOMPARE(gui.Label("LabelExpFileOffset").text(), QStringLiteral("00009000"));
    QCOMPARE(gui.Label("LabelImpFileOffset").text(), QStringLiteral("00000000"));
    QCOMPARE(gui.Edit("EditNumFunc").text(), QStringLiteral("00000000"));

    gui.Trigger("MnuCloseFile");
    gui.OpenBytes(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x1000, 0x200)
                      .Directory(0, 0x1000, 0x40)
                      .Directory(2, 0x1010, 0x30)
                      .NumberOfRvaAndSizes(0)
                      .Build());
    // With NumberOfRvaAndSizes at zero, the export row and the export page read zero, yet the
    // resource row in the table dump still shows its RVA.
    QCOMPARE(gui.Edit("EditDDTEXP_RVA").text(), QStringLiteral("00000000"));
    QCOMPARE(gui.Edit("EditExpVA").text(), QStringLiteral("00000000"));
    QCOMPARE(gui.Label("LabelExpFileOffset").text(), QStringLiteral("00000000"));
    QCOMPARE(gui.Edit("EditDDTRES_RVA").text(), QStringLiteral("00001010"));
  }

  void MzOnlyFileFillsTheMzPage() {
    GuiFixture gui;
    std::vector<std::uint8_t> dos(96, 0);
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[2] = 0x4C;
    dos[3] = 0x01;  // e_cblp 332
    gui.OpenBytes(dos);
    // Hex view is on after a load, so e_cblp 332 shows as 014C.
    QCOMPARE(gui.Edit("EdLastPage").text(), QStringLiteral("014C"));
    // The file size label is shown in hex too: 96 bytes reads 60.
    QCOMPARE(gui.Label("LabelFileSize").text(), QStringLiteral("60"));
    // Save is on even for a file that has only an MZ header.
    QVERIFY(gui.Action("MnuSave").isEnabled());
  }

  // The program's light look must stay readable when the desktop's theme is dark.
  void ColoursHoldOnADarkDesktop() {
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    // Near-white text for each text role, as a dark desktop theme would supply.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
      dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    }
    QApplication::setPalette(dark);
    // The style is applied after the dark palette is set, so its fixed colours must win over that
    // palette.
    ApplyApplicationStyle();
    {
      GuiFixture gui;
      gui.OpenBytes(Pe32Image().Build());
      const auto textColor = [&](const QWidget& widget) {
        return widget.palette().color(widget.foregroundRole());
      };
      const std::vector<std::pair<const char*, QColor>> labels = {
          {"LabelFileSize", kValueColor},      {"LabelFileoffset", kValueColor},
          {"LabelMachineType", kDerivedColor}, {"LabelMagic", kDerivedColor},
          {"LabelDate", kDerivedColor},        {"EdLastPageCaption", kCaptionColor}};
      for (const auto& [name, color] : labels) {
        QVERIFY2(textColor(gui.Label(name)) == color, name);
      }
      QCOMPARE(textColor(gui.Edit("EdLastPage")), kValueColor);
    }
    // Restores the empty style sheet and the desktop palette, so the tests that run after this one
    // see the usual look.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(desktop);
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::PagesTest)
#include "pages_test.moc"
