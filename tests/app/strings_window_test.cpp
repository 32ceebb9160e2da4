// The strings window: lines that show while the scan goes, its progress and Cancel, the list's
// keyboard and mouse, copies of its lines (during the scan too), and the progress of jobs.
#include <QApplication>
#include <QClipboard>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <future>
#include <thread>

#include "app/gated_block.h"
#include "app/gui_fixture.h"
#include "app/scripted_dialogs.h"
#include "app/services/clipboard_copy.h"
#include "app/services/job_progress.h"
#include "app/strings_window/frm_strings.h"
#include "app/strings_window/strings_view.h"

namespace zentara::testing {
namespace {

using Content = std::vector<std::uint8_t>;

// Lines of nine letters between zero bytes.
Content Text(std::size_t size) {
  Content bytes(size);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = i % 10 == 0 ? 0 : static_cast<std::uint8_t>('a' + i % 26);
  }
  return bytes;
}

// The bytes a scan reads between two reports of its progress.
constexpr std::size_t kScanStep = std::size_t{4} << 20;
// Three steps of a scan's progress.
constexpr std::size_t kGatedSize = 3 * kScanStep;

// The first count lines of the passes over the bytes, as a copy gives them.
QString FirstLines(const Content& bytes, StringsKind kind, std::uint64_t count) {
  std::string text;
  ExtractStrings(bytes, kind, text);
  std::size_t end = 0;
  for (std::uint64_t line = 0; line < count; ++line) end = text.find('\n', end) + 1;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(end == 0 ? 0 : end - 1));
}

struct StringsWindow {
  ScriptedDialogs Dialogs;
  TFrmStrings Window{Dialogs};

  StringsView& View() { return *Window.findChild<StringsView*>(QStringLiteral("MemoStrings")); }
  // The scan goes on while its progress shows.
  bool Scanning() { return Progress().isVisibleTo(&Window); }
  QWidget& Progress() { return *Window.findChild<QWidget*>(QStringLiteral("StringsProgress")); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&View(), key, modifiers);
  }
  QString Copy() {
    QGuiApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
  }
};

class StringsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void LinesShowWhileTheScanGoesAndCancelKeepsThem() {
    StringsWindow strings;
    const auto block = std::make_shared<GatedBlock>(Text(kGatedSize));
    std::uint64_t kept = 0;
    QString copied;
    strings.Dialogs.WhileShown = [&](QDialog&) {
      QVERIFY(strings.Scanning());
      // The lines of the first step arrive while the scan waits at its first report.
      QTRY_VERIFY(strings.View().LineCount() > 0);
      strings.Window.findChild<QPushButton*>(QStringLiteral("StringsCancel"))->click();
      block->Open();
      // The progress goes once the scan has ended and its last lines are in.
      QTRY_VERIFY(!strings.Scanning());
      kept = strings.View().LineCount();
      copied = CopyAllLines(strings.Window);
    };
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Ascii,
                               std::chrono::milliseconds(0));
    QCOMPARE(block->Reports(), 1);
    QVERIFY(kept > 0 && kept < kGatedSize / 10);
    QCOMPARE(copied, FirstLines(Text(kGatedSize), StringsKind::Ascii, kept));
    QCOMPARE(strings.View().LineCount(), std::uint64_t{0});
  }

  void ClosingTheWindowEndsTheScanAndEmptiesIt() {
    StringsWindow strings;
    const auto block = std::make_shared<GatedBlock>(Text(kGatedSize));
    std::thread opener;
    strings.Dialogs.WhileShown = [&](QDialog&) {
      QVERIFY(strings.Scanning());
      // Opened once the window has closed and waits for the scan.
      opener = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        block->Open();
      });
    };
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Both,
                               std::chrono::milliseconds(0));
    opener.join();
    QCOMPARE(block->Reports(), 1);  // of the 6 a whole scan makes
    QVERIFY(!strings.Scanning());
    QCOMPARE(strings.View().LineCount(), std::uint64_t{0});
  }

  void AShortScanShowsAllItsLinesAtOnceWithoutProgress() {
    StringsWindow strings;
    const Content bytes = {'a', 'b', 'c', 1, 'W', 0, 'i', 0, 'd', 0, 'e', 0};
    const auto block = std::make_shared<MemoryByteBlock>(bytes);
    QString copied;
    strings.Dialogs.WhileShown = [&](QDialog&) {
      QVERIFY(!strings.Scanning());
      copied = CopyAllLines(strings.Window);
    };
    // However long the machine takes, a scan that ends within the quiet time shows no progress.
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Both, std::chrono::minutes(1));
    QCOMPARE(copied, QStringLiteral("abc\nWide"));
  }

  // A scan that runs out of memory ends with its error: before the window opens, the window
  // never shows; while it shows, it closes. Either way it is left empty.
  void AScanThatFailsEndsWithItsErrorAndLeavesTheWindowEmpty() {
    for (const bool whileShown : {false, true}) {
      StringsWindow strings;
      const auto block = std::make_shared<GatedBlock>(Text(1000), GatedBlock::Then::Fail);
      bool shown = false;
      strings.Dialogs.WhileShown = [&](QDialog&) {
        shown = true;
        strings.Window.show();
        block->Open();
        QTRY_VERIFY(!strings.Window.isVisible());
      };
      if (!whileShown) block->Open();
      QVERIFY_THROWS_EXCEPTION(
          std::bad_alloc, strings.Window.ShowStrings(
                              block, block->Bytes(), StringsKind::Ascii,
                              whileShown ? std::chrono::milliseconds(0) : std::chrono::minutes(1)));
      QCOMPARE(shown, whileShown);
      QCOMPARE(strings.View().LineCount(), std::uint64_t{0});
    }
  }

  // Many lines: the keys and the mouse pick lines, a copy gives exactly the lines picked.
  void KeyboardMouseAndCopyOverManyLines() {
    StringsWindow strings;
    const Content bytes = Text(4000000);
    const auto block = std::make_shared<MemoryByteBlock>(bytes);
    const std::uint64_t lines = 400000;  // of nine letters each
    strings.Dialogs.WhileShown = [&](QDialog&) {
      strings.Window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&strings.Window));
      const std::uint64_t visible = strings.View().VisibleLines();
      QVERIFY(visible > 10);
      QCOMPARE(strings.View().LineCount(), lines);
      QCOMPARE(strings.Copy(), QString());  // nothing selected yet

      strings.Key(Qt::Key_Down);
      strings.Key(Qt::Key_Down, Qt::ShiftModifier);
      strings.Key(Qt::Key_Down, Qt::ShiftModifier);
      QCOMPARE(strings.View().SelectionFirst(), std::uint64_t{1});
      QCOMPARE(strings.View().SelectionCount(), std::uint64_t{3});
      QCOMPARE(strings.Copy(), FirstLines(bytes, StringsKind::Ascii, 4).mid(10));

      strings.Key(Qt::Key_End);
      QCOMPARE(strings.View().TopLine(), lines - visible);
      QCOMPARE(strings.View().SelectionFirst(), lines - 1);
      strings.Key(Qt::Key_PageUp, Qt::ShiftModifier);
      QCOMPARE(strings.View().SelectionCount(), visible + 1);
      QCOMPARE(strings.Copy(), FirstLines(bytes, StringsKind::Ascii, lines)
                                   .right(static_cast<qsizetype>((visible + 1) * 10 - 1)));

      strings.Key(Qt::Key_Home);
      QTest::mouseClick(strings.View().viewport(), Qt::LeftButton, {}, QPoint(20, 5));
      QTest::mouseClick(strings.View().viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        QPoint(20, 5 + 4 * strings.View().fontMetrics().height()));
      QCOMPARE(strings.View().SelectionFirst(), std::uint64_t{0});
      QCOMPARE(strings.View().SelectionCount(), std::uint64_t{5});
      // The selected lines are painted highlighted, the lines below them are not.
      const QImage painted = strings.View().viewport()->grab().toImage();
      const QPalette& colours = strings.View().palette();
      const int x = painted.width() - 4;
      const int lineHeight = strings.View().fontMetrics().height();
      QCOMPARE(painted.pixelColor(x, 2 * lineHeight + lineHeight / 2),
               colours.color(QPalette::Highlight));
      QCOMPARE(painted.pixelColor(x, painted.height() - 2), colours.color(QPalette::Base));

      QCOMPARE(CopyAllLines(strings.Window), FirstLines(bytes, StringsKind::Ascii, lines));
    };
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Ascii, std::chrono::minutes(1));
  }

  // A line longer than the pieces a copy is written in comes out whole, beside a short one.
  void ALineLongerThanACopyPieceCopiesWhole() {
    StringsWindow strings;
    constexpr std::size_t kLong = (std::size_t{3} << 20) + 5;
    Content bytes(kLong + 4, 'x');
    const std::uint8_t tail[] = {0, 'a', 'b', 'c'};
    std::copy(std::begin(tail), std::end(tail), bytes.end() - 4);
    const auto block = std::make_shared<MemoryByteBlock>(bytes);
    QString copied;
    strings.Dialogs.WhileShown = [&](QDialog&) { copied = CopyAllLines(strings.Window); };
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Ascii, std::chrono::minutes(1));
    QCOMPARE(copied, QString(static_cast<qsizetype>(kLong), 'x') + QStringLiteral("\nabc"));
  }

  // The text of a copy is made on a worker: a long copy shows its progress over the window, and
  // Cancel there leaves the clipboard as it was.
  void ALongCopyShowsItsProgressAndCancelLeavesTheClipboard() {
    StringsWindow strings;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    for (const bool cancel : {true, false}) {
      clipboard.setText(QStringLiteral("before"));
      std::promise<void> gate;
      const std::shared_future<void> opened = gate.get_future().share();
      QString shown;
      QTimer::singleShot(0, [&] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
          shown = progress->windowTitle() + '|' + progress->labelText();
          if (cancel) progress->findChild<QPushButton*>()->click();
        }
        gate.set_value();
      });
      CopyToClipboard(strings.Dialogs, &strings.Window, 4,
                      [&](CopyText& out, const JobProgress& progress) {
                        out.Append("ab");
                        progress(2, 4);
                        opened.wait_for(std::chrono::seconds(30));
                        out.Append("cd");
                        progress(4, 4);
                      });
      QCOMPARE(shown, QStringLiteral("Strings|Copying..."));
      QCOMPARE(clipboard.text(), cancel ? QStringLiteral("before") : QStringLiteral("abcd"));
    }
    QVERIFY(strings.Dialogs.Messages().empty());
  }

  // More characters than one text can hold, whatever the memory: refused before the text is
  // begun, and the clipboard keeps what it held.
  void ACopyThatCannotFitIsRefusedBeforeItsTextIsBegun() {
    StringsWindow strings;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("before"));
    bool written = false;
    CopyToClipboard(strings.Dialogs, &strings.Window, std::uint64_t{1} << 62,
                    [&](CopyText&, const ScanProgress&) { written = true; });
    QVERIFY(!written);
    QCOMPARE(clipboard.text(), QStringLiteral("before"));
    const std::vector<UserMessage> shown = strings.Dialogs.Messages();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY(shown[0].Text.starts_with("The selection is too large to copy: "));
    QVERIFY(shown[0] == PlainMessage(shown[0].Text));
  }

  // A text filled past its length keeps its length: what does not fit is left out.
  void ACopyTextTakesNoMoreThanItsLength() {
    QString text(5, QLatin1Char('-'));
    const QString before = text;
    CopyText out(text);
    out.Append("abc");
    out.Append("defgh");
    out.Append("ij");
    QCOMPARE(out.Written(), std::uint64_t{5});
    QCOMPARE(text, QStringLiteral("abcde"));
  }

  // A copy made while the scan still adds lines copies the lines held when it began, however the
  // listing grows while the copy reads it.
  void ACopyWhileTheScanAddsLinesCopiesTheLinesHeldWhenItBegan() {
    StringsWindow strings;
    const auto block = std::make_shared<GatedBlock>(Text(kGatedSize));
    std::uint64_t held = 0;
    std::uint64_t grown = 0;
    QString copied;
    strings.Dialogs.WhileShown = [&](QDialog&) {
      const GateOpener openAtLast(*block);  // however this ends, the scan must end too
      // Every line the first step begins, at whose end the scan waits: one in ten bytes.
      held = (kScanStep + 9) / 10;
      QTRY_COMPARE(strings.View().LineCount(), held);
      // Once the copy shows its progress, the scan goes on and its lines come in under the copy.
      const auto watch = WhenProgressShows([&](QProgressDialog&) {
        block->Open();
        QTRY_VERIFY(strings.View().LineCount() > held);
        grown = strings.View().LineCount();
      });
      copied = CopyAllLines(strings.Window);
      QTRY_VERIFY(!strings.Scanning());
    };
    strings.Window.ShowStrings(block, block->Bytes(), StringsKind::Ascii,
                               std::chrono::milliseconds(0));
    QVERIFY(grown > held);
    QCOMPARE(copied, FirstLines(Text(kGatedSize), StringsKind::Ascii, held));
  }

  void ALongJobShowsProgressAndCanBeCancelled() {
    const auto work = [](int steps) {
      return [steps](const JobProgress& progress) {
        for (int step = 1; step <= steps; ++step) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if (!progress(step, steps)) return step;
        }
        return steps;
      };
    };
    QString shown;
    auto watch =
        WhenProgressShows([&](QProgressDialog& progress) { shown = progress.labelText(); });
    Job<int> whole(work(200));
    QVERIFY(WaitWithProgress(nullptr, QStringLiteral("Copy"), QStringLiteral("Copying..."), whole,
                             std::chrono::milliseconds(0)));
    QCOMPARE(whole.Take(), 200);
    QCOMPARE(shown, QStringLiteral("Copying..."));

    // The user's Cancel button, which counts however soon the work ends afterwards; the job
    // stops at its next report.
    watch = WhenProgressShows(
        [](QProgressDialog& progress) { progress.findChild<QPushButton*>()->click(); });
    Job<int> cancelled(work(100000));
    QVERIFY(!WaitWithProgress(nullptr, QStringLiteral("Copy"), QStringLiteral("Copying..."),
                              cancelled, std::chrono::milliseconds(0)));
    QVERIFY(cancelled.Take() < 100000);
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::StringsWindowTest)
#include "strings_window_test.moc"
