/*
 * Checks the export and import lists of the Data Directory page. The export and module lists are
 * built on the first visit and then kept. The function list follows the module clicked, and the
 * status bar names the table its functions came from. Closing the file empties all three lists.
 * Images come from PeBuilder with .text at RVA 0x1000 and a data section at 0x2000 holding the
 * directory. ExportFixture and ImportFixture keep the layout the builder reports, so tests can
 * compute expected offsets or overwrite entries in the open file. The large cases list 100,000
 * exports and a flood of modules fetched in stretches as the list scrolls, with
 * QAbstractItemModelTester watching the models.
 */
#include <QAbstractItemModelTester>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "app/gui_fixture.h"
#include "app/main_window/import_list_models.h"
#include "image/reader.h"
#include "support/hostile_imports.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// The status bar text that names the table a selected module's functions were read from.
constexpr const char* kIlt = "Functions Imported from ILT ( Import Lookup Table )";
constexpr const char* kIat = "Functions Imported from IAT ( Import Address Table )";
// .text at RVA 0x1000, a data section at RVA 0x2000 for the directory.
constexpr std::uint32_t kDirectoryRva = 0x2000;

// dataSize lets the data section grow, as the 100,000 exports need; .text stays 0x1000 bytes.
PeBuilder TwoSections(bool pe32Plus = false, std::uint32_t dataSize = 0x3000) {
  PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.EntryPoint(0x1010)
      .AddLaidOutSection(".text", 0x1000, 0x1000)
      .AddLaidOutSection(".data", dataSize, dataSize, 0x40000040);
  return pe;
}

// Eight upper-case hex digits, zero-padded: 0x1010 becomes 00001010, the form of the export list's
// RVA and offset cells.
QString Hex8(std::uint64_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The empty first member leaves the ordinal unset. Compare {0x10, 0, {}} below, which imports
// ordinal 0x10 with no name.
ImportFunctionContent ByName(std::uint16_t hint, std::string name) {
  return {std::nullopt, hint, std::move(name)};
}

QTreeView& List(const GuiFixture& gui, const char* name) {
  auto* view = gui.View->findChild<QTreeView*>(QString::fromLatin1(name));
  // Throws so that a wrong name fails the test at once instead of dereferencing null.
  if (!view) throw std::runtime_error(std::string("no list named ") + name);
  return *view;
}

QAbstractItemModel& Model(const GuiFixture& gui, const char* list) {
  return *List(gui, list).model();
}

QString Cell(const GuiFixture& gui, const char* list, int row, int column) {
  return Model(gui, list).index(row, column).data().toString();
}

// Each row is its cells joined by '|', the form the expected lists below are written in.
QStringList Rows(const GuiFixture& gui, const char* list) { return ListRows(Model(gui, list)); }

QString StatusText(const GuiFixture& gui) { return gui.Label("StatusBarImportPanel").text(); }

void ShowPage(const GuiFixture& gui, const char* control, const char* page) {
  QTabWidget& pages = gui.PageControl(control);
  pages.setCurrentWidget(pages.findChild<QWidget*>(QString::fromLatin1(page)));
}

// The user's way to the "Data Directory" page: a left click on its tab.
void ClickDataDirectoryTab(const GuiFixture& gui) {
  // The outer pages are brought to the front first so that the option tab strip is on screen and
  // can be clicked.
  ShowPage(gui, "PageControl1", "TabPE");
  ShowPage(gui, "PageControl2", "TabOptHd");
  QTabBar* strip = gui.PageControl("PageControlOption").tabBar();
  // Tab 2 is Data Directory. A real click goes through the strip's mouse handling, which builds
  // the lists; setCurrentWidget alone does not.
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
}

void ShowImportPage(const GuiFixture& gui) {
  ClickDataDirectoryTab(gui);
  ShowPage(gui, "PageControlDirectory", "TabImport");
}

// Clicks a module row as the user does, on its "Count" cell.
void ClickModule(const GuiFixture& gui, int row) {
  QTreeView& view = List(gui, "ListViewImp1");
  // Column 1 is Count.
  const QRect cell = view.visualRect(view.model()->index(row, 1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
}

struct ExportFixture {
  ExportLayout Layout;
  PeBuilder Pe = TwoSections();

  ExportFixture() {
    ExportContent exportContent;
    // Index 2 is zero, and ExpectedRows shows no row for it. Ordinals are index plus one: 0001,
    // 0002, 0004.
    exportContent.Functions = {0x1010, 0x1020, 0, 0x1040};
    exportContent.Names = {{"Alpha", 0}, {"Delta", 3}};
    // Entry 1 becomes a forwarder. Its row has no name, its RVA is the one Layout records for the
    // forwarder string, and the offset cell carries the forwarder text after two spaces.
    exportContent.Forwarders = {{1, "OTHER.Beta"}};
    Pe.Exports(kDirectoryRva, exportContent, &Layout);
  }

  QStringList ExpectedRows() const {
    const std::uint32_t forwarder = Layout.ForwarderRvas.at(0);
    return {
        QStringLiteral("Alpha|00001010|%1|0001").arg(Hex8(Pe.FileOffsetOf(0x1010))),
        QStringLiteral("|%1|%2  Forwarder -> OTHER.Beta|0002")
            .arg(Hex8(forwarder), Hex8(Pe.FileOffsetOf(forwarder))),
        QStringLiteral("Delta|00001040|%1|0004").arg(Hex8(Pe.FileOffsetOf(0x1040))),
    };
  }
};

// Three modules: by name and ordinal through a lookup table; through the address table only;
// three names through a lookup table.
struct ImportFixture {
  // Filled in by Imports with each module's table addresses.
  ImportLayout Layout;
  PeBuilder Pe;

  explicit ImportFixture(bool pe32Plus = false) : Pe(TwoSections(pe32Plus)) {
    Pe.Imports(kDirectoryRva,
               {{"KERNEL32.dll", {ByName(1, "ExitProcess"), {0x10, 0, {}}}},
                {"USER32.dll", {ByName(2, "MessageBoxA")}, false},
                {"ADVAPI32.dll",
                 {ByName(3, "RegOpenKeyA"), ByName(4, "RegCloseKey"), ByName(0x1A3, "RegQuery")}}},
               &Layout);
  }
  // The file offset of lookup entry n of a module.
  std::uint64_t LookupEntry(int module, int n) const {
    // Lookup entries are 4 bytes in PE32 and 8 in PE32+. For example, entry 1 of a PE32 module
    // lies 4 bytes past its LookupTable RVA, which is then turned into a file offset.
    const std::uint32_t entrySize = Pe.IsPe32Plus() ? 8 : 4;
    return Pe.FileOffsetOf(Layout.Modules.at(module).LookupTable + entrySize * n);
  }
};

// Changes the file under the lists, which read it afresh. Through the window's own handle: on
// Windows the open shares the file with no other program.
void Overwrite(const GuiFixture& gui, std::uint64_t offset, std::uint32_t value) {
  // Little-endian: 0x7FFFFFF0 is written as F0 FF FF 7F.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  QVERIFY(gui.FileStream()->WriteAt(offset, bytes));
}

class DirectoryListsTest : public QObject {
  Q_OBJECT

 private slots:
  void ColumnCaptions() {
    GuiFixture gui;
    const std::vector<std::pair<const char*, QStringList>> lists = {
        {"ListViewExp",
         {"Function Name", "Entry Point (RVA)", "Entry Point (File Offset)", "Ordinal"}},
        {"ListViewImp1", {"Imported DLL", "Count"}},
        {"ListViewImp2", {"Imported Function ", "Index"}},
    };
    // Sorting is off so that rows stay in the order the file holds them.
    for (const auto& [list, captions] : lists) {
      QAbstractItemModel& model = Model(gui, list);
      QCOMPARE(model.columnCount(), captions.size());
      for (int column = 0; column < captions.size(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), captions[column]);
      }
      QVERIFY(!List(gui, list).isSortingEnabled());
    }
  }

  // Nothing is built at open; the first visit builds the list from the copy and releases it;
  // later visits keep it.
  void ExportListIsBuiltOnceOnTheFirstVisit() {
    GuiFixture gui;
    ExportFixture exports;
    gui.OpenBytes(exports.Pe.Build());
    // One modelReset per build, so the count shows how many times the list was built.
    QSignalSpy resets(&Model(gui, "ListViewExp"), &QAbstractItemModel::modelReset);
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 0);
    QVERIFY(gui.Image()->ExportDirectory.has_value());

    ClickDataDirectoryTab(gui);
    QCOMPARE(Rows(gui, "ListViewExp"), exports.ExpectedRows());
    QVERIFY(!gui.Image()->ExportDirectory.has_value());
    QCOMPARE(resets.count(), 1);

    ShowPage(gui, "PageControlDirectory", "TabImport");
    ShowPage(gui, "PageControlDirectory", "TabExport");
    ShowPage(gui, "PageControlOption", "TabNT");
    ClickDataDirectoryTab(gui);
    // A display switch does not rebuild the list either.
    gui.Trigger("MnuHexView");
    QCOMPARE(resets.count(), 1);
    QCOMPARE(Rows(gui, "ListViewExp"), exports.ExpectedRows());
  }

  // A left click that leaves "Data Directory" active builds the list, whatever showed the page.
  void TabStripMouseDownBuildsOnlyOnALeftClickOnDataDirectory() {
    GuiFixture gui;
    gui.OpenBytes(ExportFixture().Pe.Build());
    // The page is made active while the PE tab is not shown, so no page is shown yet.
    ShowPage(gui, "PageControl1", "TabMZ");
    ShowPage(gui, "PageControlOption", "TabDataDirectory");
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 0);

    // A right press with Data Directory current builds nothing.
    gui.View->Lists().PageControlOptionMouseDown(Qt::RightButton);
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 0);
    ShowPage(gui, "PageControlOption", "TabNT");
    // A left press while another tab is current builds nothing.
    gui.View->Lists().PageControlOptionMouseDown(Qt::LeftButton);
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 0);
    ShowPage(gui, "PageControlOption", "TabDataDirectory");
    gui.View->Lists().PageControlOptionMouseDown(Qt::LeftButton);
    // A left press with Data Directory current builds three rows: Alpha, the forwarder and Delta.
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 3);
  }

  void ExportTableBeyondTheDirectoryLeavesTheListEmpty() {
    GuiFixture gui;
    ExportFixture exports;
    // NumberOfFunctions one beyond what the directory holds.
    exports.Pe.SetU32AtRva(kDirectoryRva + 20, exports.Layout.Size / 4 + 1);
    gui.OpenBytes(exports.Pe.Build());
    ClickDataDirectoryTab(gui);
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 0);
    QVERIFY(gui.Image()->ExportUnavailable);
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  void GridLinesToggleAndSurviveClosing() {
    GuiFixture gui;
    ExportFixture exports;
    const QString path = gui.WriteFile(exports.Pe.Build());
    gui.Open(path);
    ClickDataDirectoryTab(gui);
    QTreeView& list = List(gui, "ListViewExp");
    QAction& item = gui.Action("MnuShowExportGrid");
    QVERIFY(item.isCheckable());
    QVERIFY(!item.isChecked());
    // Grabs the pixels before and after, so the grid's effect is seen on screen, not only in the
    // check mark.
    const QImage plain = list.viewport()->grab().toImage();

    item.trigger();
    QVERIFY(item.isChecked());
    const QImage lined = list.viewport()->grab().toImage();
    QVERIFY(lined != plain);

    // The grid setting outlives closing the file and applies to the next file's list.
    gui.Trigger("MnuCloseFile");
    gui.Open(path);
    ClickDataDirectoryTab(gui);
    QVERIFY(item.isChecked());
    const QImage linedAgain = list.viewport()->grab().toImage();

    item.trigger();
    QVERIFY(!item.isChecked());
    QVERIFY(list.viewport()->grab().toImage() != linedAgain);
  }

  void ImportModulesAreBuiltOnceAndListFunctionsPerSelection_data() {
    QTest::addColumn<bool>("pe32Plus");
    QTest::newRow("PE32") << false;
    QTest::newRow("PE32+") << true;
  }
  void ImportModulesAreBuiltOnceAndListFunctionsPerSelection() {
    QFETCH(bool, pe32Plus);
    GuiFixture gui;
    gui.OpenBytes(ImportFixture(pe32Plus).Pe.Build());
    QSignalSpy resets(&Model(gui, "ListViewImp1"), &QAbstractItemModel::modelReset);
    ClickDataDirectoryTab(gui);
    // Data Directory shows exports first; the module list waits until the import tab is shown.
    QCOMPARE(Model(gui, "ListViewImp1").rowCount(), 0);

    ShowPage(gui, "PageControlDirectory", "TabImport");
    // The Count cells stay empty until each module has been listed once.
    QCOMPARE(Rows(gui, "ListViewImp1"),
             QStringList({"KERNEL32.dll|", "USER32.dll|", "ADVAPI32.dll|"}));
    QCOMPARE(StatusText(gui), QString());

    ClickModule(gui, 2);
    QCOMPARE(Rows(gui, "ListViewImp2"),
             QStringList({"RegOpenKeyA|0003", "RegCloseKey|0004", "RegQuery|01A3"}));
    QCOMPARE(StatusText(gui), QString::fromLatin1(kIlt));
    ClickModule(gui, 1);
    QCOMPARE(Rows(gui, "ListViewImp2"), QStringList({"MessageBoxA|0002"}));
    QCOMPARE(StatusText(gui), QString::fromLatin1(kIat));
    ClickModule(gui, 0);
    // An ordinal import shows its number in hex as "10 (Ordinal) " and leaves the Index cell
    // empty.
    QCOMPARE(Rows(gui, "ListViewImp2"), QStringList({"ExitProcess|0001", "10 (Ordinal) |"}));
    QCOMPARE(StatusText(gui), QString::fromLatin1(kIlt));
    // Each Count now holds the number of functions its first listing found.
    QCOMPARE(Rows(gui, "ListViewImp1"),
             QStringList({"KERNEL32.dll|0002", "USER32.dll|0001", "ADVAPI32.dll|0003"}));
    QCOMPARE(List(gui, "ListViewImp1").selectionModel()->selectedRows().size(), 1);

    ShowPage(gui, "PageControlDirectory", "TabExport");
    ShowPage(gui, "PageControlDirectory", "TabImport");
    // Coming back to the import tab does not reset the module list.
    QCOMPARE(resets.count(), 1);
  }

  // The "Count" cell keeps the first listing's value when the file changes under a later one.
  void CountCellKeepsTheFirstListing() {
    GuiFixture gui;
    ImportFixture imports;
    const QString path = gui.WriteFile(imports.Pe.Build());
    gui.Open(path);
    ShowImportPage(gui);
    ClickModule(gui, 2);
    QCOMPARE(Cell(gui, "ListViewImp1", 2, 1), QStringLiteral("0003"));

    // A zero entry ends a lookup table, so the relisting finds only RegOpenKeyA while Count keeps
    // 0003.
    Overwrite(gui, imports.LookupEntry(2, 1), 0);
    ClickModule(gui, 0);
    ClickModule(gui, 2);
    QCOMPARE(Rows(gui, "ListViewImp2"), QStringList({"RegOpenKeyA|0003"}));
    QCOMPARE(Cell(gui, "ListViewImp1", 2, 1), QStringLiteral("0003"));
  }

  // A listing cut by an entry that cannot be resolved shows its rows and tells nothing.
  void UnresolvedEntryKeepsStatusAndCount() {
    GuiFixture gui;
    ImportFixture imports;
    const QString path = gui.WriteFile(imports.Pe.Build());
    gui.Open(path);
    // 0x7FFFFFF0 has its high bit clear, so it is read as a name RVA, and it cannot be resolved.
    Overwrite(gui, imports.LookupEntry(2, 2), 0x7FFFFFF0);
    ShowImportPage(gui);
    // Listing USER32 first sets the status to the IAT text, so the later check shows that the cut
    // listing left it unchanged.
    ClickModule(gui, 1);
    ClickModule(gui, 2);
    QCOMPARE(Rows(gui, "ListViewImp2"), QStringList({"RegOpenKeyA|0003", "RegCloseKey|0004"}));
    QCOMPARE(StatusText(gui), QString::fromLatin1(kIat));
    QCOMPARE(Cell(gui, "ListViewImp1", 2, 1), QString());
  }

  void CloseEmptiesTheListsAndTheNextFileBuildsItsOwn() {
    GuiFixture gui;
    ImportFixture imports;
    ExportContent exportContent;
    exportContent.Functions = {0x1010};
    exportContent.Names = {{"Only", 0}};
    // A second directory at 0x3000, still inside the 0x3000-byte data section.
    imports.Pe.Exports(0x3000, exportContent);
    gui.OpenBytes(imports.Pe.Build());
    ShowImportPage(gui);
    ClickModule(gui, 0);
    ShowPage(gui, "PageControlDirectory", "TabExport");
    for (const char* list : {"ListViewExp", "ListViewImp1", "ListViewImp2"}) {
      QVERIFY2(Model(gui, list).rowCount() > 0, list);
    }

    gui.Trigger("MnuCloseFile");
    for (const char* list : {"ListViewExp", "ListViewImp1", "ListViewImp2"}) {
      QVERIFY2(Model(gui, list).rowCount() == 0, list);
    }

    // This image has exports but no imports: its module list stays empty, and its export list is
    // built from its own directory.
    gui.OpenBytes(ExportFixture().Pe.Build());
    QCOMPARE(StatusText(gui), QString());
    ShowImportPage(gui);
    QCOMPARE(Model(gui, "ListViewImp1").rowCount(), 0);
    ShowPage(gui, "PageControlDirectory", "TabExport");
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), 3);
  }

  void HandCursorOverModuleRowsOnly() {
    GuiFixture gui;
    gui.OpenBytes(ImportFixture().Pe.Build());
    ShowImportPage(gui);
    QTreeView& view = List(gui, "ListViewImp1");
    const auto moveTo = [&](QPoint position) {
      // Sends a plain move to the viewport and returns the cursor it then shows.
      QMouseEvent move(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view.viewport(), &move);
      return view.viewport()->cursor().shape();
    };
    QCOMPARE(moveTo(view.visualRect(view.model()->index(1, 0)).center()), Qt::PointingHandCursor);
    // Near the bottom edge, below the three rows, no row is under the mouse.
    QCOMPARE(moveTo(QPoint(5, view.viewport()->height() - 2)), Qt::ArrowCursor);
  }

  // A DLL of 100,000 named exports lists them all at once.
  void HundredThousandExports() {
    constexpr std::uint32_t kCount = 100000;
    ExportContent exportContent;
    for (std::uint32_t i = 0; i < kCount; ++i) {
      // Entry points repeat over 0x1000..0x1FFF. The ordinal index is cast to 16 bits, so name
      // 65536 points back at index 0.
      exportContent.Functions.push_back(0x1000 + i % 0x1000);
      exportContent.Names.push_back({"Export" + std::to_string(i), static_cast<std::uint16_t>(i)});
    }
    // 0x300000 bytes leave room for the tables and the 100,000 names.
    PeBuilder pe = TwoSections(true, 0x300000);
    pe.Exports(kDirectoryRva, exportContent);
    GuiFixture gui;
    gui.OpenBytes(pe.Build());
    // Attached before the build, so the reset itself is checked too.
    QAbstractItemModelTester tester(&Model(gui, "ListViewExp"),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    ClickDataDirectoryTab(gui);
    QCOMPARE(Model(gui, "ListViewExp").rowCount(), int{kCount});
    // Past index 65535 the 16-bit ordinal table names nothing.
    QCOMPARE(Cell(gui, "ListViewExp", 65534, 0), QStringLiteral("Export65534"));
    QCOMPARE(Cell(gui, "ListViewExp", 65535, 0), QString());
    // 0x186A0 = 100000, the last ordinal: index 99999 plus one.
    QCOMPARE(Cell(gui, "ListViewExp", kCount - 1, 3), QStringLiteral("186A0"));
    QVERIFY(List(gui, "ListViewExp").uniformRowHeights());
    List(gui, "ListViewExp").scrollToBottom();
    QVERIFY(!List(gui, "ListViewExp").viewport()->grab().isNull());
  }

  void ImportModelsPassTheModelTester() {
    GuiFixture gui;
    gui.OpenBytes(ImportFixture().Pe.Build());
    QAbstractItemModelTester modules(&Model(gui, "ListViewImp1"),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester functions(&Model(gui, "ListViewImp2"),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    ShowImportPage(gui);
    ClickModule(gui, 0);
    ClickModule(gui, 2);
    gui.Trigger("MnuCloseFile");
    QCOMPARE(Model(gui, "ListViewImp1").rowCount(), 0);
  }

  // Modules that name no function cost a file 20 bytes each: the page lists a stretch of them at
  // first and the rest as the list is scrolled to its end, every one of them in order.
  void AFloodOfModulesIsListedAsTheListIsScrolled() {
    constexpr int kModules = 70000;
    GuiFixture gui;
    gui.OpenBytes(ImportModuleFlood(kModules));
    QAbstractItemModel& modules = Model(gui, "ListViewImp1");
    ShowImportPage(gui);
    QVERIFY(modules.rowCount() > 0);
    // Fewer than all rows at first, because the model lists modules in stretches.
    QVERIFY(modules.rowCount() < kModules);
    // Each scroll must add rows, and the stretch bound stops the loop, so a model that adds
    // nothing fails instead of spinning.
    for (int stretch = 0; stretch < kModules && modules.rowCount() < kModules; ++stretch) {
      const int before = modules.rowCount();
      List(gui, "ListViewImp1").scrollToBottom();
      // Lets the view handle the scroll and ask the model for the next stretch.
      QCoreApplication::processEvents();
      QVERIFY2(modules.rowCount() > before, "scrolling to the end listed no further modules");
    }
    QCOMPARE(modules.rowCount(), kModules);
    QVERIFY(!modules.canFetchMore({}));
    QCOMPARE(Cell(gui, "ListViewImp1", kModules - 1, 0), QString(40, QLatin1Char('M')));
    ClickModule(gui, kModules - 1);
    // The flood's modules name no function, so the last one lists nothing.
    QCOMPARE(Model(gui, "ListViewImp2").rowCount(), 0);
  }

  // The stretches asked for one by one without a list: a list asks for the next stretch from
  // inside the signals of the last, and the tester itself asks for one from inside a reset,
  // either of which the tester takes for a change begun inside another. So the tester starts
  // after the reset.
  void ModuleStretchesPassTheModelTester() {
    const MemoryByteSource flood(ImportModuleFlood(10000));
    LoadedImage image = ReadImage(flood).Image;
    ImportModuleListModel modules;
    // The reset comes before the tester is attached, as the comment above explains.
    modules.Reset(TakeImportModules(image, flood));
    QAbstractItemModelTester tester(&modules,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    while (modules.canFetchMore({})) modules.fetchMore({});
    QCOMPARE(modules.rowCount(), 10000);
    // Records a listing of no functions for the last row, so its Count reads 0000.
    modules.NoteListing(9999, ImportFunctionList{{}, ImportSource::Iat});
    QCOMPARE(modules.index(9999, 1).data().toString(), QStringLiteral("0000"));
    modules.Clear();
    QCOMPARE(modules.rowCount(), 0);
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::DirectoryListsTest)
#include "directory_lists_test.moc"
