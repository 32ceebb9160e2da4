#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/gui_fixture.h"
#include "directories/resources/resource_tree.h"
#include "directory_dlls.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/real_files.h"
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

// The list once its page has read its report: at once when the reading ends within the page's
// quiet time, else when the worker is done (or nothing after a few seconds).
QTreeView* WaitForList(const GuiFixture& gui, const char* name) {
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired()) {
    if (auto* list = gui.View->findChild<QTreeView*>(QString::fromLatin1(name))) return list;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return nullptr;
}

// The real DLL with the most resources, and how many it has; an empty path when the samples are
// not there.
std::pair<std::filesystem::path, std::size_t> LargestResourceTree() {
  std::pair<std::filesystem::path, std::size_t> largest{{}, 0};
  for (const testing::RealFileGroup group :
       {testing::RealFileGroup::Wine64, testing::RealFileGroup::Wine32}) {
    for (const auto& path : testing::RealFiles(group)) {
      const auto file = OpenFileReadOnly(path);
      if (!file) continue;
      const ReadResult read = ReadImage(*file);
      if (read.Outcome != LoadOutcome::Loaded) continue;
      const std::optional<ResourceTree> tree = ReadResourceTree(read.Image, *file);
      if (tree && tree->Leaves.size() > largest.second) largest = {path, tree->Leaves.size()};
    }
  }
  return largest;
}

// From showing the Resources page to its list of leaves painted, on the real DLL with the
// most resources (goal: under 100 ms).
void ShowResourcePageOfTheLargestDll(benchmark::State& state) {
  const auto [dll, leaves] = LargestResourceTree();
  if (dll.empty()) {
    state.SkipWithError(testing::RealFilesMissing(testing::RealFileGroup::Wine64).c_str());
    return;
  }
  state.SetLabel(dll.filename().string() + ", " + std::to_string(leaves) + " resources");
  GuiFixture gui;
  for (auto _ : state) {
    state.PauseTiming();
    gui.Open(QString::fromStdString(dll.string()));
    QCoreApplication::processEvents();
    state.ResumeTiming();

    ShowPage(gui, "PageControl1", "Report_resources");
    QTreeView* list = WaitForList(gui, "ReportTable_entries");
    if (list) list->viewport()->repaint();

    state.PauseTiming();
    if (!list || list->model()->rowCount() != static_cast<int>(leaves)) {
      state.SkipWithError("the list is not complete");
      break;
    }
    gui.Trigger("MnuCloseFile");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ShowResourcePageOfTheLargestDll)->Unit(benchmark::kMillisecond)->Iterations(10);

// From bringing the largest group icon's row of that DLL to the front to its pictures shown: the
// tree read again, every size read and decoded on the worker, the box filled.
void ShowPicturesOfTheLargestGroupIcon(benchmark::State& state) {
  const std::filesystem::path dll = LargestResourceTree().first;
  if (dll.empty()) {
    state.SkipWithError(testing::RealFilesMissing(testing::RealFileGroup::Wine64).c_str());
    return;
  }
  GuiFixture gui;
  gui.Open(QString::fromStdString(dll.string()));
  const ResourceTree tree = *ReadResourceTree(*gui.Image(), *gui.FileStream());
  int row = -1;
  std::uint32_t largest = 0;
  for (std::size_t leaf = 0; leaf < tree.Leaves.size(); ++leaf) {
    if (tree.Leaves[leaf].Type.Is(kResourceGroupIcon) && tree.Leaves[leaf].Size > largest) {
      largest = tree.Leaves[leaf].Size;
      row = static_cast<int>(leaf);
    }
  }
  if (row < 0) {
    state.SkipWithError("the DLL has no group icon");
    return;
  }
  ShowPage(gui, "PageControl1", "Report_resources");
  QTreeView* list = WaitForList(gui, "ReportTable_entries");
  if (!list) {
    state.SkipWithError("the page shows no list of resources");
    return;
  }
  int sizes = 0;
  for (auto _ : state) {
    list->setCurrentIndex(list->model()->index(row, 0));
    QLabel* caption = nullptr;
    const QDeadlineTimer deadline(5000);
    while (!(caption && caption->isVisible()) && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      caption = gui.View->findChild<QLabel*>(QStringLiteral("PictureCaption_0"));
    }
    if (caption) gui.View->findChild<QWidget*>(QStringLiteral("ResourcePictures"))->repaint();
    state.PauseTiming();
    if (!caption) {
      state.SkipWithError("no picture was shown");
      break;
    }
    sizes = static_cast<int>(
        gui.View->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Picture_\\d+$")))
            .size());
    list->setCurrentIndex(list->model()->index(row == 0 ? 1 : 0, 0));
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel(dll.filename().string() + ", " + std::to_string(sizes) + " sizes");
}
BENCHMARK(ShowPicturesOfTheLargestGroupIcon)->Unit(benchmark::kMillisecond)->Iterations(10);

// From showing a report's page to it painted, on the largest of Wine's x86-64 DLLs
// (goal: under 100 ms for the base relocations and the exception directory). The report is read
// on a worker; the time ends when the page has filled and painted, as the user sees it.
void ShowReportPageOfTheLargestDll(benchmark::State& state, const char* key) {
  using testing::RealFileGroup;
  const std::vector<std::filesystem::path> dlls = testing::RealFiles(RealFileGroup::Wine64);
  if (dlls.empty()) {
    state.SkipWithError(testing::RealFilesMissing(RealFileGroup::Wine64).c_str());
    return;
  }
  const std::filesystem::path largest = *std::max_element(
      dlls.begin(), dlls.end(), [](const auto& a, const auto& b) {
        return std::filesystem::file_size(a) < std::filesystem::file_size(b);
      });
  std::ifstream in(largest, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  state.SetLabel(largest.filename().string() + ", " + std::to_string(bytes.size() >> 10) + " KiB");
  GuiFixture gui;
  // A copy, so that the sample is never opened for writing.
  const QString path = gui.WriteFile(bytes, QString::fromStdString(largest.filename().string()));
  const std::string name = std::string("Report_") + key;
  auto* page = gui.View->findChild<QWidget*>(QString::fromStdString(name));
  for (auto _ : state) {
    state.PauseTiming();
    gui.Open(path);
    QCoreApplication::processEvents();
    state.ResumeTiming();

    ShowPage(gui, "PageControl1", name.c_str());
    while (page->findChild<QWidget*>(QStringLiteral("ReportReading"))) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    page->repaint();

    state.PauseTiming();
    const bool filled = page->findChild<QTreeView*>() != nullptr;
    gui.Trigger("MnuCloseFile");
    QCoreApplication::processEvents();
    if (!filled) {
      state.SkipWithError("the page shows no list");
      break;  // the timing may not be resumed after an error
    }
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(ShowReportPageOfTheLargestDll, base_relocations, "base_relocations")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(ShowReportPageOfTheLargestDll, exceptions, "exceptions")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
