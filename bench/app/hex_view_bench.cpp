// The hex view window and the strings window on large sections, driven as the user drives them
// (File > Open, the section page, Vie&w, the menus), on the offscreen platform:
//   hex_view_bench view FILE
//     the first section of FILE in the hex view: the time to the first painted page, a paint at
//     the end of the block and back at its top, and a find that runs through the whole block
//   hex_view_bench strings ascii|unicode|both FILE
//     the strings window over the first section: the time until every line is listed and
//     painted, against the strings passes alone over the same mapping
// Memory is the resident memory of the process (VmRSS, VmHWM in /proc/self/status): the peak is
// reset just before the view opens, so "peak" counts from there, above what the program held.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>

#include "app/go_to_find/frm_edit.h"
#include "app/gui_fixture.h"
#include "app/hex_window/frm_hex.h"
#include "app/hex_window/hex_editor.h"
#include "app/strings_window/frm_strings.h"
#include "app/strings_window/strings_view.h"
#include "hexview/strings_listing.h"

namespace zentara {
namespace {

using Clock = std::chrono::steady_clock;
using testing::GuiFixture;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A figure of /proc/self/status in KiB, such as "VmRSS:" or "VmHWM:".
std::uint64_t StatusKiB(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    std::uint64_t value = 0;
    if (name == key && status >> value) return value;
  }
  return 0;
}

// From here on the peak is the resident memory as it goes, not the peak the program had. Where
// the system does not allow that, the peaks would be the whole run's, so the bench stops.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  if (clear << "5" << std::flush) return;
  std::fprintf(stderr,
               "the peak of resident memory cannot be reset here (/proc/self/clear_refs)\n");
  std::exit(1);
}

double MiB(std::uint64_t kib) { return static_cast<double>(kib) / 1024; }

// A peak above what the program held before, in MiB.
double MiBAbove(std::uint64_t peakKiB, std::uint64_t beforeKiB) {
  return MiB(std::max(peakKiB, beforeKiB) - beforeKiB);
}

// The main window with the file open and its first section page in front.
struct OpenSection : GuiFixture {
  explicit OpenSection(const char* path) {
    // A section of gigabytes may fail the validity rules; the user goes on with the file.
    Dialogs.Answers.push_back(DialogAnswer::Yes);
    Open(QString::fromLocal8Bit(path));
    Sections().setCurrentIndex(0);
  }
  TFrmHex& Hex() const { return Secondary<TFrmHex>(); }
  HexEditor& Editor() const { return Hex().Editor(); }
  void ClickView() { View->findChild<QPushButton*>(QStringLiteral("ButView"))->click(); }
  // A paint of the lines in sight, whether or not a screen shows them.
  void Paint() { Editor().viewport()->grab(); }
};

int View(const char* path) {
  OpenSection gui(path);
  const std::uint64_t before = StatusKiB("VmRSS:");
  std::uint64_t bytes = 0;
  std::uint64_t rowsInSight = 0;
  double firstPage = 0, find = 0;
  double endPaint[2] = {}, topPaint[2] = {};
  std::uint64_t peakOpen = 0, peakScrolled = 0, peakFound = 0;
  std::string findMessage;
  Clock::time_point start;
  gui.Dialogs.WhileShown = [&](QDialog& window) {
    if (&window != &gui.Hex()) return;
    window.show();
    gui.Paint();
    firstPage = MillisecondsSince(start);
    peakOpen = StatusKiB("VmHWM:");
    bytes = gui.Editor().Document().GetDataSize();
    rowsInSight = gui.Editor().VisibleRows();

    // Scrolled to the end and back, twice: the first time also draws the glyphs first seen there.
    QScrollBar& bar = *gui.Editor().verticalScrollBar();
    for (const int round : {0, 1}) {
      const Clock::time_point atEnd = Clock::now();
      bar.setValue(bar.maximum());
      gui.Paint();
      endPaint[round] = MillisecondsSince(atEnd);
      const Clock::time_point atTop = Clock::now();
      bar.setValue(0);
      gui.Paint();
      topPaint[round] = MillisecondsSince(atTop);
    }
    peakScrolled = StatusKiB("VmHWM:");

    // A hexadecimal search for bytes the block does not hold, from its first byte to its last.
    TFrmEdit& edit = gui.Secondary<TFrmEdit>();
    edit.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("0D0A0D0A7F09"));
    edit.findChild<QRadioButton*>(QStringLiteral("RadioButtonHex"))->setChecked(true);
    const Clock::time_point search = Clock::now();
    edit.FindNext();
    find = MillisecondsSince(search);
    peakFound = StatusKiB("VmHWM:");
    if (!gui.Dialogs.Shown.empty()) findMessage = gui.Dialogs.Shown.back().Message.Text;
    window.hide();
  };
  ResetPeak();
  start = Clock::now();
  gui.ClickView();
  if (bytes == 0) {
    std::fprintf(stderr, "the view did not open\n");
    return 1;
  }
  std::printf("Section of %.1f MiB; the program held %.1f MiB before the view opened\n",
              static_cast<double>(bytes) / (1 << 20), MiB(before));
  std::printf("  %-44s %10.1f ms     goal: under 50 ms\n", "first page painted", firstPage);
  std::printf("  %-44s %10.1f MiB    goal: under 64 MiB\n", "peak resident memory, view open",
              MiBAbove(peakOpen, before));
  std::printf("  %-44s %10.2f ms     %llu lines in sight\n", "paint at the end of the block",
              endPaint[0], static_cast<unsigned long long>(rowsInSight));
  std::printf("  %-44s %10.2f ms\n", "paint back at the top", topPaint[0]);
  std::printf("  %-44s %10.2f ms, %.2f ms\n", "the same again: at the end, at the top", endPaint[1],
              topPaint[1]);
  std::printf("  %-44s %10.1f MiB    goal: only the lines in sight are read\n",
              "peak resident memory after scrolling", MiBAbove(peakScrolled, before));
  std::printf("  %-44s %10.1f ms     %.2f GB/s, \"%s\"\n", "find through the whole block", find,
              static_cast<double>(bytes) / 1e6 / find, findMessage.c_str());
  std::printf("  %-44s %10.1f MiB\n", "peak resident memory after the find",
              MiBAbove(peakFound, before));
  return 0;
}

struct KindItem {
  const char* Name;
  StringsKind Kind;
  const char* MenuItem;
};

constexpr KindItem kKinds[] = {
    {"ascii", StringsKind::Ascii, "MnuAscii"},
    {"unicode", StringsKind::Unicode, "MnuUnicode"},
    {"both", StringsKind::Both, "Mnuboth"},
};

// The passes alone over the section's mapping, as the window's worker runs them: their time and
// the lines they find.
std::pair<double, std::uint64_t> PassesAlone(const HexDocument& shown, StringsKind kind) {
  std::uint64_t lines = 0;
  const Clock::time_point start = Clock::now();
  ListStrings(
      shown.Bytes(), kind, [&lines](StringsPage page) { lines += page.LineCount(); },
      ReleasingScannedBytes(*shown.Block(), shown.Bytes().size(), {}));
  return {MillisecondsSince(start), lines};
}

int Strings(const KindItem& kind, const char* path) {
  OpenSection gui(path);
  TFrmStrings& strings = gui.Secondary<TFrmStrings>();
  auto& list = *strings.findChild<StringsView*>(QStringLiteral("MemoStrings"));
  const QWidget& progress = *strings.findChild<QWidget*>(QStringLiteral("StringsProgress"));
  std::uint64_t before = 0, peak = 0, lines = 0, bytes = 0;
  double listed = 0, alone = 0;
  std::uint64_t aloneLines = 0;
  Clock::time_point start;
  gui.Dialogs.WhileShown = [&](QDialog& window) {
    if (&window == &gui.Hex()) {
      bytes = gui.Editor().Document().GetDataSize();
      // Alone first, so that both runs find the file's pages in the cache.
      std::tie(alone, aloneLines) = PassesAlone(gui.Editor().Document(), kind.Kind);
      before = StatusKiB("VmRSS:");
      ResetPeak();
      start = Clock::now();
      gui.Hex().findChild<QAction*>(QString::fromLatin1(kind.MenuItem))->trigger();
      return;
    }
    window.show();
    // The window's own event loop, as the modal window runs it, until the scan has ended.
    QEventLoop loop;
    while (progress.isVisibleTo(&window)) loop.processEvents(QEventLoop::WaitForMoreEvents);
    list.viewport()->grab();
    listed = MillisecondsSince(start);
    lines = list.LineCount();
    peak = StatusKiB("VmHWM:");
    window.hide();
  };
  gui.ClickView();
  if (lines != aloneLines) {
    std::fprintf(stderr, "the window listed %llu lines, the passes found %llu\n",
                 static_cast<unsigned long long>(lines),
                 static_cast<unsigned long long>(aloneLines));
    return 1;
  }
  std::printf("Strings (%s) of a section of %.1f MiB: %llu lines\n", kind.Name,
              static_cast<double>(bytes) / (1 << 20), static_cast<unsigned long long>(lines));
  std::printf("  %-44s %10.1f ms     goal: as soon as the passes find them\n",
              "every line listed and painted in the window", listed);
  std::printf("  %-44s %10.1f ms\n", "the passes alone over the same mapping", alone);
  std::printf("  %-44s %10.1f MiB\n", "peak resident memory of the window", MiBAbove(peak, before));
  return 0;
}

}  // namespace
}  // namespace zentara

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "view" && argc == 3) return zentara::View(argv[2]);
  if (mode == "strings" && argc == 4) {
    for (const zentara::KindItem& kind : zentara::kKinds) {
      if (std::string_view(argv[2]) == kind.Name) return zentara::Strings(kind, argv[3]);
    }
  }
  std::fprintf(stderr, "usage: hex_view_bench view FILE | strings ascii|unicode|both FILE\n");
  return 2;
}
