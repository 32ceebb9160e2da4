// File > Compare With: the differences between the open file and another, grouped by page, each
// shown on the main window's page or as two byte ranges side by side; the other file is opened
// read-only, never written, and let go of when the window or the main file closes.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "app/compare_window/frm_compare.h"
#include "app/compare_window/frm_compare_bytes.h"
#include "app/gui_fixture.h"
#include "app/hex_window/hex_editor.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// .text at RVA 0x1000 (file 0x400), .idata at RVA 0x2000 (file 0x600).
constexpr std::uint32_t kImportRva = 0x2000;
constexpr std::uint64_t kTextBody = 0x400;

ImportFunctionContent ByName(std::uint16_t hint, std::string name) {
  return {std::nullopt, hint, std::move(name)};
}

PeBuilder Image(std::uint32_t timeDateStamp, std::vector<ImportFunctionContent> functions) {
  PeBuilder pe = PeBuilder::Pe32();
  pe.EntryPoint(0x1010)
      .TimeDateStamp(timeDateStamp)
      .AddLaidOutSection(".text", 0x1000, 0x200)
      .AddLaidOutSection(".idata", 0x1000, 0x200, 0x40000040);
  pe.Imports(kImportRva, {{"KERNEL32.dll", std::move(functions)}});
  return pe;
}

// A: the open file. B: another time stamp, one more import, two bytes of .text changed.
std::vector<std::uint8_t> FileA() {
  return Image(0x5F000000, {ByName(1, "CreateFileW"), ByName(3, "WriteFile")}).Build();
}
std::vector<std::uint8_t> FileB() {
  PeBuilder pe = Image(0x60000000, {ByName(1, "CreateFileW"), ByName(2, "ReadFile"),
                                    ByName(3, "WriteFile")});
  pe.SetBytes(kTextBody + 0x10, {0xCC}).SetBytes(kTextBody + 0x20, {0x90});
  return pe.Build();
}

QTreeWidget& DifferenceList(TFrmCompare& compare) {
  return *compare.findChild<QTreeWidget*>(QStringLiteral("ListViewDifferences"));
}

// The rows under a page's heading, each as "path|kind|a|b".
QStringList GroupRows(TFrmCompare& compare, const QString& page) {
  QStringList rows;
  QTreeWidget& list = DifferenceList(compare);
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem& group = *list.topLevelItem(i);
    if (group.text(0) != page) continue;
    for (int j = 0; j < group.childCount(); ++j) {
      const QTreeWidgetItem& row = *group.child(j);
      rows << QStringList{row.text(0), row.text(1), row.text(2), row.text(3)}.join('|');
    }
  }
  return rows;
}

// Makes the difference with that path the current row.
void Choose(TFrmCompare& compare, const QString& path) {
  QTreeWidget& list = DifferenceList(compare);
  const QList<QTreeWidgetItem*> found = list.findItems(path, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.size() != 1) throw std::runtime_error("no single row " + path.toStdString());
  list.setCurrentItem(found.front());
}

void Click(TFrmCompare& compare, const char* button) {
  QTest::mouseClick(compare.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// Opens A in the main window and compares it with the file at pathB through the menu.
void CompareAWith(GuiFixture& gui, const QString& pathB) {
  gui.Open(gui.WriteFile(FileA(), QStringLiteral("a.exe")));
  gui.Dialogs.FilesToOpen.push_back(pathB);
  gui.Trigger("MnuCompare");
}
void CompareAWithB(GuiFixture& gui) {
  CompareAWith(gui, gui.WriteFile(FileB(), QStringLiteral("b.exe")));
}

struct PlaceCase {
  const char* Name;
  const char* Path;     // the difference chosen
  const char* Focused;  // the widget that then has the main window's focus
  const char* Page;     // a tab that then stands in front
};

class CompareWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void CompareIsEnabledWhileAFileIsOpen() {
    GuiFixture gui;
    QVERIFY(!gui.Action("MnuCompare").isEnabled());
    gui.OpenBytes(FileA());
    QVERIFY(gui.Action("MnuCompare").isEnabled());
    gui.Trigger("MnuCloseFile");
    QVERIFY(!gui.Action("MnuCompare").isEnabled());
  }

  // One import more is one row of the imports page, not a shift of the rows after it; a section
  // body tells how many bytes differ.
  void TheDifferencesAreListedByPage() {
    GuiFixture gui;
    CompareAWithB(gui);
    TFrmCompare& compare = gui.Secondary<TFrmCompare>();
    QVERIFY(compare.isVisible());
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(GroupRows(compare, QStringLiteral("imports")),
             QStringList{"imports[KERNEL32.dll].functions[ReadFile]|only in B|-|ReadFile"});
    QCOMPARE(GroupRows(compare, QStringLiteral("file_header")),
             QStringList{"file_header.TimeDateStamp|changed|0x5F000000|0x60000000"});
    QCOMPARE(GroupRows(compare, QStringLiteral("sections")).first(),
             QStringLiteral("sections[.text].body|changed: 2 bytes differ, first at +0x10, last at "
                            "+0x20|0x400|0x400"));
  }

  void ChoosingADifferenceShowsItsPlaceInTheOpenFile_data() {
    AddCaseRows(kPlaceCases);
  }
  void ChoosingADifferenceShowsItsPlaceInTheOpenFile() {
    QFETCH(int, index);
    const PlaceCase& place = kPlaceCases[static_cast<std::size_t>(index)];
    GuiFixture gui;
    CompareAWithB(gui);
    TFrmCompare& compare = gui.Secondary<TFrmCompare>();
    Choose(compare, QString::fromLatin1(place.Path));
    Click(compare, "ButShowPage");
    QWidget* focused = gui.View->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), QString::fromLatin1(place.Focused));
    QWidget& page = *gui.View->findChild<QWidget*>(QString::fromLatin1(place.Page));
    QVERIFY(page.isVisible());
    if (auto* box = qobject_cast<QLineEdit*>(focused)) {
      QCOMPARE(box->selectedText(), box->text());
    }
  }

  // A header field's box is selected; a list's row is selected and in sight.
  void ChoosingARowSelectsIt() {
    GuiFixture gui;
    CompareAWithB(gui);
    TFrmCompare& compare = gui.Secondary<TFrmCompare>();
    Choose(compare, QStringLiteral("hashes.sha1"));
    Click(compare, "ButShowPage");
    auto& fields = *gui.View->findChild<QTreeView*>(QStringLiteral("ReportFields_hashes"));
    QCOMPARE(fields.currentIndex().data().toString(), QStringLiteral("SHA-1"));
    QCOMPARE(fields.selectionModel()->selectedRows().size(), 1);

    // Only B has ReadFile: its module is selected, with A's functions listed.
    Choose(compare, QStringLiteral("imports[KERNEL32.dll].functions[ReadFile]"));
    Click(compare, "ButShowPage");
    auto& modules = *gui.View->findChild<QTreeView*>(QStringLiteral("ListViewImp1"));
    QCOMPARE(modules.currentIndex().row(), 0);
    QCOMPARE(gui.View->findChild<QTreeView*>(QStringLiteral("ListViewImp2"))->model()->rowCount(), 2);
  }

  // The two differing ranges of a section body, each in its own file, side by side.
  void ABodyShowsBothByteRangesSideBySide() {
    GuiFixture gui;
    CompareAWithB(gui);
    TFrmCompare& compare = gui.Secondary<TFrmCompare>();
    Choose(compare, QStringLiteral("file_header.TimeDateStamp"));
    QVERIFY(!compare.findChild<QPushButton*>(QStringLiteral("ButShowBytes"))->isEnabled());
    Choose(compare, QStringLiteral("sections[.text].body"));
    QVERIFY(compare.findChild<QPushButton*>(QStringLiteral("ButShowBytes"))->isEnabled());
    bool shown = false;
    gui.Dialogs.WhileShown = [&](QDialog& window) {
      auto& bytes = dynamic_cast<TFrmCompareBytes&>(window);
      for (std::size_t side = 0; side < 2; ++side) {
        const HexDocument& document = bytes.Editor(side).Document();
        QCOMPARE(document.GetSelStart(), kTextBody + 0x10);
        QCOMPARE(document.GetSelEnd(), kTextBody + 0x20);
      }
      QCOMPARE(bytes.Editor(0).Document().Bytes()[kTextBody + 0x10], std::uint8_t{0});
      QCOMPARE(bytes.Editor(1).Document().Bytes()[kTextBody + 0x10], std::uint8_t{0xCC});
      shown = true;
    };
    Click(compare, "ButShowBytes");
    QVERIFY(shown);
  }

  void AFileThatCannotBeOpenedGivesOpensMessageWithTheReason() {
    GuiFixture gui;
    gui.OpenBytes(FileA());
    const QString missing = gui.WriteFile({}, QStringLiteral("gone.exe"));
    QFile::remove(missing);
    gui.Dialogs.FilesToOpen.push_back(missing);
    gui.Trigger("MnuCompare");
    QCOMPARE(gui.Dialogs.Shown.size(), std::size_t{1});
    const UserMessage& message = gui.Dialogs.Shown.front().Message;
    const std::string first = "Can't open file " + missing.toStdString() + "\n";
    QVERIFY2(message.Text.starts_with(first) && message.Text.size() > first.size(),
             message.Text.c_str());
    QCOMPARE(message.Caption, std::string(kApplicationTitle));
    QCOMPARE(message.Icon, MessageIcon::Error);
    QVERIFY(!gui.Secondary<TFrmCompare>().isVisible());
    QVERIFY(gui.FileStream());  // the open file stays
  }

  // The other file keeps its bytes and its time, through the comparison, its byte view and both
  // ways of letting it go: closing the window and closing the main file.
  void TheOtherFileIsNeverWrittenAndIsLetGoOf() {
    GuiFixture gui;
    const std::vector<std::uint8_t> b = FileB();
    const QString pathB = gui.WriteFile(b, QStringLiteral("b.exe"));
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(981173106);
    {
      QFile file(pathB);
      QVERIFY(file.open(QIODevice::ReadWrite) &&
              file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QFile::setPermissions(pathB, QFile::ReadOwner);  // and its read-only state stays
    CompareAWith(gui, pathB);
    TFrmCompare& compare = gui.Secondary<TFrmCompare>();
    QVERIFY(compare.HoldsFiles());
    Choose(compare, QStringLiteral("sections[.text].body"));
    Click(compare, "ButShowBytes");
    Click(compare, "ButClose");
    QVERIFY(!compare.isVisible());
    QVERIFY(!compare.HoldsFiles());

    gui.Dialogs.FilesToOpen.push_back(pathB);
    gui.Trigger("MnuCompare");
    QVERIFY(compare.isVisible() && compare.HoldsFiles());
    gui.Trigger("MnuCloseFile");
    QVERIFY(!compare.isVisible());
    QVERIFY(!compare.HoldsFiles());

    QFile file(pathB);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    QCOMPARE(std::vector<std::uint8_t>(now.begin(), now.end()), b);
    QCOMPARE(QFileInfo(pathB).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    QCOMPARE(QFile::permissions(pathB) & QFile::WriteOwner, QFile::Permissions());
    QFile::setPermissions(pathB, QFile::ReadOwner | QFile::WriteOwner);
  }

 private:
  static constexpr std::array kPlaceCases{
      PlaceCase{"header field", "file_header.TimeDateStamp", "EdDateStamp", "TabFileHd"},
      PlaceCase{"checksum", "hashes.computed_checksum", "ReportFields_hashes", "Report_hashes"},
      PlaceCase{"section body", "sections[.text].body", "SectionPage0", "TabSecHd"},
      PlaceCase{"import", "imports[KERNEL32.dll].functions[ReadFile]", "ListViewImp1",
                "TabImport"},
  };
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::CompareWindowTest)
#include "compare_window_test.moc"
