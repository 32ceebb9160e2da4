// The pages of the image's reports after the main window's own tabs: built when first shown (read
// on a worker, saying so until they fill), their lists sorted, copied and opened in the hex view,
// and the stop of a walk told.
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <thread>

#include "app/gated_source.h"
#include "app/gui_fixture.h"
#include "app/hex_window/frm_hex.h"
#include "app/hex_window/hex_editor.h"
#include "app/services/job_progress.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// .text at RVA 0x1000 (file 0x400), .rsrc at RVA 0x2000 (file 0x600).
constexpr std::uint32_t kRsrc = 0x2000;
constexpr std::uint32_t kRichKey = 0x52756217;
const std::vector<RichEntryContent> kRichEntries{
    {0x0104, 30159, 12}, {0x0105, 30159, 3}, {0x0102, 27412, 40}};

PeBuilder Image() {
  PeBuilder pe = PeBuilder::Pe32();
  pe.EntryPoint(0x1010)
      .AddLaidOutSection(".text", 0x1000, 0x200)
      .AddLaidOutSection(".rsrc", 0x1000, 0x200, 0x40000040);
  return pe;
}

// A rich header, two resources, eight bytes after the last section and a certificate table of
// one X.509 entry after them, at the end of the file.
std::vector<std::uint8_t> EveryReport() {
  PeBuilder pe = Image().RichHeader(kRichKey, kRichEntries);
  pe.Resources(
      kRsrc, {{{3, {}}, {1, {}}, 0x0409, {1, 2, 3, 4}, 0}, {{14, {}}, {1, {}}, 0x0409, {5, 6}, 0}});
  pe.SetText(0x800, "OVERLAY!").CertificateTable(0x808, {{{1, 2, 3, 4, 5, 6, 7, 8}, 1}});
  return pe.Build();
}

const char* const kReportPages[] = {
    "Report_resources",     "Report_debug",        "Report_tls",
    "Report_load_config",   "Report_base_relocations", "Report_delay_imports",
    "Report_bound_imports", "Report_exceptions",   "Report_dotnet",
    "Report_certificates",  "Report_rich_header",  "Report_overlay",
    "Report_hashes"};

QWidget& Page(const GuiFixture& gui, const char* name) {
  auto* page = gui.View->findChild<QWidget*>(QString::fromLatin1(name));
  if (!page) throw std::runtime_error(std::string("no page named ") + name);
  return *page;
}

// Brings the page to the front without waiting for its report.
void StartShowing(const GuiFixture& gui, const char* name) {
  gui.PageControl("PageControl1").setCurrentWidget(&Page(gui, name));
  QCoreApplication::processEvents();  // the page's layout settles, as it does on screen
}

QWidget* Reading(const GuiFixture& gui, const char* name) {
  return Page(gui, name).findChild<QWidget*>(QStringLiteral("ReportReading"));
}

// Brings the page to the front once its report has been read.
void ShowPage(const GuiFixture& gui, const char* name) {
  StartShowing(gui, name);
  if (!QTest::qWaitFor([&] { return !Reading(gui, name); })) {
    throw std::runtime_error(std::string("the page is still being read: ") + name);
  }
}

QTreeView* FindList(const GuiFixture& gui, const char* name) {
  return gui.View->findChild<QTreeView*>(QString::fromLatin1(name));
}

QTreeView& List(const GuiFixture& gui, const char* name) {
  QTreeView* view = FindList(gui, name);
  if (!view) throw std::runtime_error(std::string("no list named ") + name);
  return *view;
}

QStringList Rows(const QTreeView& view) { return ListRows(*view.model()); }

void DoubleClickRow(QTreeView& view, int row) {
  // The first click of a double-click comes as a click of its own.
  const QPoint place = view.visualRect(view.model()->index(row, 0)).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, place);
}

class ReportPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void ReportPagesFollowTheWindowsOwnTabsWhileAPeFileIsOpen() {
    GuiFixture gui;
    QTabWidget& pages = gui.PageControl("PageControl1");
    QStringList expected{"TabMZ", "TabPE"};
    for (const char* page : kReportPages) expected << QString::fromLatin1(page);
    QCOMPARE(pages.count(), expected.size());
    for (int i = 0; i < pages.count(); ++i) QCOMPARE(pages.widget(i)->objectName(), expected[i]);
    const QStringList captions{"Resources",      "Debug Directory",     "TLS Directory",
                               "Load Configuration", "Base Relocations", "Delay Imports",
                               "Bound Imports",  "Exception Directory", ".NET Header",
                               "Certificates",   "Rich Header",         "Overlay",
                               "Hashes"};
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(pages.tabText(2 + i), captions[i]);

    gui.OpenBytes(EveryReport());
    for (const char* page : kReportPages) QVERIFY(gui.TabShown("PageControl1", page));
    // Nothing is read before a page is shown.
    QVERIFY(!FindList(gui, "ReportFields_rich_header"));
    gui.Trigger("MnuCloseFile");
    for (const char* page : kReportPages) QVERIFY(!gui.TabShown("PageControl1", page));

    // A DOS program has no PE header, and so no parts beyond it.
    gui.OpenBytes(Image().SetU32(0x3C, 0x10000).Build());
    QVERIFY(gui.TabShown("PageControl1", "TabMZ"));
    for (const char* page : kReportPages) QVERIFY(!gui.TabShown("PageControl1", page));
  }

  void APageShowsItsFieldsAndTablesWithTheirOffsets() {
    GuiFixture gui;
    const std::vector<std::uint8_t> bytes = EveryReport();
    gui.OpenBytes(bytes);
    ShowPage(gui, "Report_rich_header");
    const QStringList fields = Rows(List(gui, "ReportFields_rich_header"));
    QCOMPARE(fields.first(), QStringLiteral("Offset|00000080|00000080"));
    QVERIFY(fields.contains(QStringLiteral("XOR Key|52756217|000000AC")));
    QVERIFY(fields.contains(QStringLiteral("Key Equals Checksum|no|-")));
    QCOMPARE(Rows(List(gui, "ReportTable_entries")),
             (QStringList{"00000104|30159|12|00000090", "00000105|30159|3|00000098",
                          "00000102|27412|40|000000A0"}));

    ShowPage(gui, "Report_overlay");
    QCOMPARE(Rows(List(gui, "ReportFields_overlay")),
             (QStringList{"Offset|00000800|00000800", "Size|00000008|-",
                          "Certificate Table Left Out At|00000808|00000808"}));
  }

  void TheCertificatesPageListsTheEntriesAndSaysItDecidesNoTrust() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    ShowPage(gui, "Report_certificates");
    const QStringList fields = Rows(List(gui, "ReportFields_certificates"));
    QCOMPARE(fields.first(), QStringLiteral("Offset|00000808|00000808"));
    QVERIFY(fields.contains(QStringLiteral(
        "Trust|Not a trust decision: the signatures are shown as they state themselves; no "
        "certificate chain is validated against a root store|-")));
    QCOMPARE(Rows(List(gui, "ReportTable_entries")),
             (QStringList{"00000010|00000200|WIN_CERT_REVISION_2_0|1|WIN_CERT_TYPE_X509|00000808"}));
  }

  void AListSortsByValueAndCopiesTheSelectedRowsAsShown() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    ShowPage(gui, "Report_rich_header");
    QTreeView& entries = List(gui, "ReportTable_entries");
    entries.header()->setSortIndicator(2, Qt::DescendingOrder);  // the use count, as numbers
    QCOMPARE(Rows(entries), (QStringList{"00000102|27412|40|000000A0", "00000104|30159|12|00000090",
                                         "00000105|30159|3|00000098"}));
    entries.header()->setSortIndicator(-1, Qt::AscendingOrder);
    QCOMPARE(Rows(entries).first(), QStringLiteral("00000104|30159|12|00000090"));

    entries.header()->setSortIndicator(3, Qt::DescendingOrder);
    entries.selectAll();
    entries.selectionModel()->select(entries.model()->index(1, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&entries, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("00000102\t27412\t40\t000000A0\n00000104\t30159\t12\t00000090"));
  }

  void ADoubleClickOpensTheHexViewWhereTheRowLies() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    ShowPage(gui, "Report_rich_header");
    QTreeView& entries = List(gui, "ReportTable_entries");
    DoubleClickRow(entries, 1);
    auto& hex = gui.Secondary<TFrmHex>();
    QCOMPARE(gui.Dialogs.ModalWindows, std::vector<QDialog*>{&hex});
    QCOMPARE(hex.windowTitle(), QStringLiteral("Rich Header at file offset 00000098"));
    QCOMPARE(hex.Editor().Document().GetCursorPos(), std::uint64_t{0x98});
    QCOMPARE(hex.Editor().Document().GetDataSize(), std::uint64_t{gui.FileStream()->Size()});

    // A field that was computed, not read, lies nowhere in the file.
    QTreeView& fields = List(gui, "ReportFields_rich_header");
    const int checksum =
        static_cast<int>(Rows(fields).indexOf(QStringLiteral("Key Equals Checksum|no|-")));
    DoubleClickRow(fields, checksum);
    QCOMPARE(gui.Dialogs.ModalWindows.size(), std::size_t{1});
  }

  void TlsCallbacksStandUnderTheEntryPoint() {
    GuiFixture gui;
    const auto line = [&] {
      return gui.View->findChild<QLabel*>(QStringLiteral("LabelTlsCallbacks"))->text();
    };
    std::vector<std::uint64_t> callbacks{0x401000, 0x9000};
    for (std::uint64_t va = 0x401100; callbacks.size() < 10; va += 0x10) callbacks.push_back(va);
    PeBuilder pe = Image();
    pe.Tls(kRsrc, {0, 0, 0, 0, 0, callbacks});
    gui.OpenBytes(pe.Build());
    QCOMPARE(line(),
             QStringLiteral("Run before it, TLS callbacks at RVA 00001000, VA 00009000, "
                            "RVA 00001100, RVA 00001110, RVA 00001120, RVA 00001130, RVA 00001140, "
                            "RVA 00001150 and 2 more"));
    gui.Trigger("MnuCloseFile");
    gui.Open(gui.WriteFile(Image().Build(), "second.exe"));
    QCOMPARE(line(), QString());
  }

  void APartTheImageLacksIsSaidToBeAbsent() {
    GuiFixture gui;
    gui.OpenBytes(Image().Build());
    for (const char* page : {"Report_resources", "Report_debug", "Report_tls", "Report_load_config",
                             "Report_base_relocations", "Report_delay_imports",
                             "Report_bound_imports", "Report_exceptions", "Report_dotnet",
                             "Report_certificates", "Report_rich_header", "Report_overlay"}) {
      ShowPage(gui, page);
      auto* absent = Page(gui, page).findChild<QLabel*>(QStringLiteral("LabelNotPresent"));
      QVERIFY(absent);
      QCOMPARE(absent->text(), QStringLiteral("Not present in this file."));
    }
  }

  // The import page, once shown, holds the directory's catalog; the hashes page still walks the
  // descriptors for the import hash, which it shows after the digests of the file.
  void TheHashesPageShowsTheImportHashOfAFileThatImports() {
    GuiFixture gui;
    PeBuilder pe = Image();
    pe.Imports(kRsrc, {{"KERNEL32.dll", {{std::nullopt, 0, "ReadFile"}}}});
    gui.OpenBytes(pe.Build());
    for (const auto& [control, page] : {std::pair{"PageControl1", "TabPE"},
                                        {"PageControl2", "TabOptHd"},
                                        {"PageControlOption", "TabDataDirectory"},
                                        {"PageControlDirectory", "TabImport"}}) {
      QTabWidget& pages = gui.PageControl(control);
      pages.setCurrentWidget(pages.findChild<QWidget*>(QString::fromLatin1(page)));
    }
    QCOMPARE(List(gui, "ListViewImp1").model()->rowCount(), 1);
    ShowPage(gui, "Report_hashes");
    const QStringList fields = Rows(List(gui, "ReportFields_hashes"));
    QVERIFY(fields.at(2).startsWith(QStringLiteral("SHA-256|")));
    // The MD5 of "kernel32.readfile".
    QCOMPARE(fields.at(3), QStringLiteral("Import Hash|58e683abec29a387daf56221678b4318|-"));

    gui.Trigger("MnuCloseFile");
    gui.Open(gui.WriteFile(Image().Build(), "second.exe"));
    ShowPage(gui, "Report_hashes");
    QVERIFY(!Rows(List(gui, "ReportFields_hashes")).join('\n').contains(QStringLiteral("Import")));
  }

  void APageInFrontIsReadAgainForTheNextFile() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    ShowPage(gui, "Report_rich_header");
    QCOMPARE(List(gui, "ReportTable_entries").model()->rowCount(), 3);
    gui.Trigger("MnuCloseFile");
    gui.Open(gui.WriteFile(Image().RichHeader(kRichKey, {{0x0101, 1, 1}}).Build(), "second.exe"));
    ShowPage(gui, "Report_rich_header");
    QCOMPARE(Rows(List(gui, "ReportTable_entries")),
             QStringList{QStringLiteral("00000101|1|1|00000090")});
  }

  // A page says it is being read while its job waits at the file (how far where that is known)
  // and offers Cancel once the wait passes the quiet time; it fills once the file answers. A
  // cancelled page says so, shows nothing of the report, and Read Again fills it.
  void APageReadOffTheUserInterfaceThreadSaysSoUntilItFills() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    GatedSource& gate = GateTheFile(gui);
    const GateOpener openAtLast(gate);
    StartShowing(gui, "Report_rich_header");
    QWidget* reading = Reading(gui, "Report_rich_header");
    QVERIFY(reading);
    QCOMPARE(reading->findChild<QLabel*>(QStringLiteral("LabelReading"))->text(),
             QStringLiteral("Reading from the file..."));
    QCOMPARE(reading->findChild<QProgressBar*>()->maximum(), 0);  // how far is not known
    QVERIFY(!FindList(gui, "ReportTable_entries"));
    auto& cancel = *reading->findChild<QPushButton*>(QStringLiteral("ButCancelReading"));
    QTRY_VERIFY(cancel.isVisible());
    cancel.click();

    StartShowing(gui, "Report_hashes");
    QCOMPARE(Reading(gui, "Report_hashes")->findChild<QProgressBar*>()->maximum(), kProgressSteps);
    gate.Open();  // the cancelled job's read ends, and every later one of it finds nothing
    ShowPage(gui, "Report_hashes");
    QVERIFY(Rows(List(gui, "ReportFields_hashes")).first().startsWith(QStringLiteral("MD5|")));

    ShowPage(gui, "Report_rich_header");
    QVERIFY(!FindList(gui, "ReportTable_entries"));
    auto* cancelled =
        Page(gui, "Report_rich_header").findChild<QLabel*>(QStringLiteral("LabelReadingCancelled"));
    QVERIFY(cancelled);
    QCOMPARE(cancelled->text(), QStringLiteral("Reading was cancelled."));
    Page(gui, "Report_rich_header").findChild<QPushButton*>(QStringLiteral("ButReadAgain"))->click();
    QTRY_VERIFY(FindList(gui, "ReportTable_entries"));
    QCOMPARE(List(gui, "ReportTable_entries").model()->rowCount(), 3);
  }

  // Close waits for the reading it stops, whenever the file answers, and the page in front then
  // shows the next file's report, never the first one's.
  void ClosingTheFileWhileAPageIsReadShowsNothingOfIt() {
    GuiFixture gui;
    gui.OpenBytes(EveryReport());
    GatedSource& gate = GateTheFile(gui);
    StartShowing(gui, "Report_rich_header");
    QVERIFY(Reading(gui, "Report_rich_header"));
    std::thread answerLate([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      gate.Open();
    });
    gui.Trigger("MnuCloseFile");
    answerLate.join();
    QCoreApplication::processEvents();
    QVERIFY(!Reading(gui, "Report_rich_header"));
    QVERIFY(!FindList(gui, "ReportTable_entries"));

    gui.Open(gui.WriteFile(Image().RichHeader(kRichKey, {{0x0101, 1, 1}}).Build(), "second.exe"));
    ShowPage(gui, "Report_rich_header");
    QCOMPARE(Rows(List(gui, "ReportTable_entries")),
             QStringList{QStringLiteral("00000101|1|1|00000090")});
  }

  void AWalkThatStoppedSaysWhereAndWhy() {
    GuiFixture gui;
    // The resource directory's size leaves no room for the entries its root declares.
    PeBuilder pe = Image();
    pe.Resources(kRsrc, {{{3, {}}, {1, {}}, 0x0409, {1, 2, 3, 4}, 0}});
    pe.Directory(2, kRsrc, 0x10);
    gui.OpenBytes(pe.Build());
    ShowPage(gui, "Report_resources");
    auto* stop =
        Page(gui, "Report_resources").findChild<QLabel*>(QStringLiteral("ReportStopped_resources"));
    QVERIFY(stop);
    QVERIFY2(stop->text().startsWith(QStringLiteral("Stopped: ")), qPrintable(stop->text()));
    QVERIFY2(stop->text().contains(QStringLiteral(" at file offset 00000")),
             qPrintable(stop->text()));
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::ReportPagesTest)
#include "report_pages_test.moc"
