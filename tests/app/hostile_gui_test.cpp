// Files crafted to break PE tools, opened in the window: every page and list is shown, every
// module listed, the hex view opened from both buttons, the display switched both ways, and the
// file closed again. Nothing may crash, hang or leave a list behind.
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <functional>

#include "app/gui_fixture.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

PeBuilder TwoSections() {
  return PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).AddLaidOutSection(".data", 0x100, 0x200);
}

// .data lies at RVA 0x2000, file offset 0x600, and is the last 0x200 bytes of the file.
std::vector<std::uint8_t> SelfReferencingImports() {
  PeBuilder pe = TwoSections().Directory(1, 0x2000, 0x28);
  pe.SetU32(0x600, 0x2000).SetU32(0x600 + 12, 0x2000).SetU32(0x600 + 16, 0x2000);
  return pe.Build();
}

std::vector<std::uint8_t> NamesRunningToTheEndOfTheFile() {
  PeBuilder pe = TwoSections().Directory(1, 0x2000, 0x28);
  pe.SetU32(0x600, 0x2020).SetU32(0x600 + 12, 0x21FD).SetU32(0x600 + 16, 0x2020);
  pe.SetU32(0x620, 0x21FC);  // one lookup entry whose hint/name entry starts 4 bytes before the end
  pe.SetText(0x7FC, "ABCD");
  return pe.Build();
}

std::vector<std::uint8_t> ExportAndImportInEachOther() {
  PeBuilder pe = TwoSections().Directory(0, 0x2000, 0x200).Directory(1, 0x2004, 0x200);
  for (std::uint32_t at = 0x600; at < 0x800; at += 4) pe.SetU32(at, 0x2008);
  return pe.Build();
}

std::vector<std::uint8_t> EndlessLookupTable() {
  // 70,000 lookup entries that all name one function: the listing stops at 65,536.
  PeBuilder pe = PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).AddLaidOutSection(".idata", 0x50000, 0x50000);
  pe.Directory(1, 0x2000, 0x28);
  pe.SetU32(0x600, 0x2100).SetU32(0x600 + 12, 0x2040).SetU32(0x600 + 16, 0x2100);
  pe.SetText(0x640, "LOOP.dll").SetText(0x682, "F");
  for (std::uint32_t n = 0; n < 70000; ++n) pe.SetU32(0x700 + 4 * n, 0x2080);
  return pe.Build();
}

std::vector<std::uint8_t> AllOnes() {
  PeBuilder pe = TwoSections().SectionAlignment(0xFFFFFFFF).FileAlignment(0xFFFFFFFF);
  for (int i = 0; i < 16; ++i) pe.Directory(i, 0xFFFFFFFF, 0xFFFFFFFF);
  return pe.NumberOfRvaAndSizes(0xFFFFFFFF).EntryPoint(0xFFFFFFFF).Build();
}

std::vector<std::uint8_t> NinetySixSectionsPastTheEnd() {
  PeBuilder pe = TwoSections().NumberOfSections(96);
  return pe.FileSize(pe.SectionHeaderPosition(2) + 5).Build();
}

std::vector<std::uint8_t> TinyPe() {
  return PeBuilder::Pe32().PeHeaderOffset(4).SectionAlignment(4).FileAlignment(4).NumberOfSections(1).FileSize(97).Build();
}

void ShowEveryPage(QWidget& root) {
  for (QTabWidget* pages : root.findChildren<QTabWidget*>()) {
    for (int index = 0; index < pages->count(); ++index) pages->setCurrentIndex(index);
  }
}

class HostileGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void OpenShowListAndClose_data() {
    QTest::addColumn<std::vector<std::uint8_t>>("file");
    QTest::newRow("self-referencing imports") << SelfReferencingImports();
    QTest::newRow("names running to the end") << NamesRunningToTheEndOfTheFile();
    QTest::newRow("export and import in each other") << ExportAndImportInEachOther();
    QTest::newRow("endless lookup table") << EndlessLookupTable();
    QTest::newRow("all ones") << AllOnes();
    QTest::newRow("96 sections past the end") << NinetySixSectionsPastTheEnd();
    QTest::newRow("tiny PE inside the MZ header") << TinyPe();
  }

  void OpenShowListAndClose() {
    QFETCH(std::vector<std::uint8_t>, file);
    GuiFixture gui;
    gui.View->show();
    for (int round = 0; round < 2; ++round) {
      gui.Dialogs.Answers = {DialogAnswer::Yes};  // go on loading an invalid image
      gui.OpenBytes(file);
      QVERIFY(gui.Action("MnuCloseFile").isEnabled());
      ShowEveryPage(*gui.View);

      auto* modules = gui.View->findChild<QTreeView*>(QStringLiteral("ListViewImp1"));
      QVERIFY(modules);
      for (int row = 0; row < modules->model()->rowCount(); ++row) {
        modules->setCurrentIndex(modules->model()->index(row, 0));
      }
      for (const char* button : {"ButView", "ButDump"}) {
        gui.View->findChild<QPushButton*>(QString::fromLatin1(button))->click();
      }
      gui.Trigger("MnuHexView");
      gui.Trigger("MnuHexView");

      gui.Trigger("MnuCloseFile");
      QVERIFY(gui.Action("MnuOpen").isEnabled());
      for (const char* list : {"ListViewExp", "ListViewImp1", "ListViewImp2"}) {
        QCOMPARE(gui.View->findChild<QTreeView*>(QString::fromLatin1(list))->model()->rowCount(), 0);
      }
    }
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::HostileGuiTest)
#include "hostile_gui_test.moc"
