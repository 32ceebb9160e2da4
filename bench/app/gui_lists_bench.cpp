#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "app/gui_fixture.h"
#include "directory_dlls.h"
#include "support/hostile_imports.h"

namespace zentara {
namespace {

using testing::GuiFixture;

void ShowPage(const GuiFixture& gui, const char* control, const char* page) {
  QTabWidget& pages = gui.PageControl(control);
  pages.setCurrentWidget(pages.findChild<QWidget*>(QString::fromLatin1(page)));
}

// From the click on "Data Directory" to the export list of a 100,000-name DLL painted.
void ShowExportPage(benchmark::State& state) {
  GuiFixture gui;
  const QString path = gui.WriteFile(bench::ExportDll(100000, 100000), "exports.dll");
  auto* list = gui.View->findChild<QTreeView*>(QStringLiteral("ListViewExp"));
  QTabBar* strip = gui.PageControl("PageControlOption").tabBar();
  for (auto _ : state) {
    state.PauseTiming();
    gui.Open(path);
    ShowPage(gui, "PageControl1", "TabPE");
    ShowPage(gui, "PageControl2", "TabOptHd");
    QCoreApplication::processEvents();
    state.ResumeTiming();

    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    list->viewport()->repaint();

    state.PauseTiming();
    if (list->model()->rowCount() != 100000) {
      state.SkipWithError("the list is not complete");
      break;
    }
    gui.Trigger("MnuCloseFile");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ShowExportPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// From showing the Import page to its module list painted, on the 64 MiB file whose import
// directory names 3,355,441 modules without functions (goal: under 100 ms, whatever the count).
void ShowImportPageOfAModuleFlood(benchmark::State& state) {
  constexpr std::uint32_t kModules = 3355441;
  GuiFixture gui;
  const QString path = gui.WriteFile(testing::ImportModuleFlood(kModules), "flood.dll");
  auto* list = gui.View->findChild<QTreeView*>(QStringLiteral("ListViewImp1"));
  QTabBar* strip = gui.PageControl("PageControlOption").tabBar();
  for (auto _ : state) {
    state.PauseTiming();
    gui.Open(path);
    ShowPage(gui, "PageControl1", "TabPE");
    ShowPage(gui, "PageControl2", "TabOptHd");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    QCoreApplication::processEvents();
    state.ResumeTiming();

    ShowPage(gui, "PageControlDirectory", "TabImport");
    list->viewport()->repaint();

    state.PauseTiming();
    if (list->model()->rowCount() == 0) {
      state.SkipWithError("the list is empty");
      break;
    }
    gui.Trigger("MnuCloseFile");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ShowImportPageOfAModuleFlood)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace zentara

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
