// Renders the main window on a crafted PE32+ image into a PNG, for the documentation:
//   QT_QPA_PLATFORM=offscreen zentara_screenshot OUT.png [PAGE]
// PAGE names the tab to show in front: TabMZ, TabFileHd, TabStandard, TabNT, TabDDT, TabSecHd or
// a report's page (Report_resources, Report_rich_header, Report_overlay); TFrmAbout renders the
// About window instead.
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "app/about/frm_about.h"
#include "app/gui_fixture.h"
#include "app/widgets/app_style.h"
#include "support/pe_builder.h"

namespace {

std::vector<std::uint8_t> SampleImage() {
  using zentara::testing::PeBuilder;
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.RichHeader(0x1A2B3C4D, {{0x0104, 30159, 12}, {0x0105, 30159, 31}, {0x0102, 27412, 4}})
      .ImageBase(0x140000000ULL)
      .DllCharacteristics(0x8160)
      .Subsystem(3)
      .AddLaidOutSection(".text", 0x1E40, 0x2000, 0x60000020)
      .AddLaidOutSection(".rdata", 0x0C80, 0x0E00, 0x40000040)
      .AddLaidOutSection(".data", 0x0400, 0x0200, 0xC0000040)
      .AddLaidOutSection(".pdata", 0x0180, 0x0200, 0x40000040)
      .EntryPoint(0x1120);
  pe.Resources(0x3800, {{{16, {}}, {1, {}}, 0x0409, std::vector<std::uint8_t>(0x40, 0), 0},
                        {{24, {}}, {1, {}}, 0x0409, std::vector<std::uint8_t>(0x80, ' '), 0}});
  return pe.Build();
}

// Brings the page with this name to the front of every page control on its way.
void ShowPage(QWidget& window, const QString& name) {
  QWidget* page = window.findChild<QWidget*>(name);
  for (QWidget* child = page; child && child != &window; child = child->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(
            child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr)) {
      tabs->setCurrentWidget(child);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  zentara::ApplyApplicationStyle();
  zentara::testing::GuiFixture gui;
  gui.View->resize(980, 660);
  gui.Open(gui.WriteFile(SampleImage(), QStringLiteral("sample64.exe")));
  gui.View->setWindowTitle(QStringLiteral("Zentara  -  [C:\\Tools\\sample64.exe]"));
  const QString page = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("TabNT");
  QWidget* shown = gui.View.get();
  if (page == QStringLiteral("TFrmAbout")) {
    shown = &gui.Secondary<zentara::TFrmAbout>();
    shown->show();
  } else {
    ShowPage(*gui.View, page);
    // A report's page is read on a worker: the picture shows it filled.
    if (!QTest::qWaitFor(
            [&] { return !gui.View->findChild<QWidget*>(QStringLiteral("ReportReading")); })) {
      return 1;
    }
  }
  QApplication::processEvents();
  return shown->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
