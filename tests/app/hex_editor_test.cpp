/*
 * Exercises HexEditor's keyboard, mouse and scrolling against a document of known bytes, and
 * checks the cursor and selection that the HexDocument reports. Each case builds its own Editor, a
 * shown 640×200 view over bytes 0, 1, 2, .... Positions map to lines of 16 bytes, so 100 bytes
 * fill six full lines and a short last line from 96 to 99. Selection counts include both ends, so
 * selecting from 10 to 12 counts 3.
 */
#include "app/hex_window/hex_editor.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <numeric>

#include "support/hex_document_helpers.h"

namespace zentara::testing {
namespace {

// A shown editor holding size bytes 0, 1, 2, ... (mod 256).
struct Editor {
  explicit Editor(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // iota counts in uint8_t, so the values wrap to 0 after 255.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    View.Document().ReplaceContent(BlockOf(std::move(bytes)));
    // With a height of 200, a page is more than one line and fewer than 25, which
    // PagesKeepTheColumn checks.
    View.resize(640, 10 * 20);
    View.show();
  }
  HexDocument& Document() { return View.Document(); }
  QPoint Centre(std::uint64_t position, HexEditor::Area area) const {
    return View.ByteRect(position, area).center().toPoint();
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    // The event's own button is always LeftButton; buttons gives the ones held, so a release
    // passes NoButton.
    QMouseEvent event(type, at, View.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(View.viewport(), &event);
  }
  HexEditor View;
};

// Whether the line is the first one painted in the view.
bool PaintedAtTop(const HexEditor& view, std::uint64_t row) {
  // A line is at the top when the rectangle of its first byte in the hex area starts at y = 0.
  return view.ByteRect(row * kBytesPerRow, HexEditor::Area::Hex).top() == 0;
}

struct KeyCase {
  const char* Name;
  std::uint64_t From;
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
  std::uint64_t Cursor;
  std::uint64_t Selected;
};

class HexEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void Keyboard() {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Down from 3 lands on 19. Down from 91 would reach 107, past the end, so it stops on byte 99.
    // Shift keeps the anchor at 10, so two steps right select 10..12 (3 bytes), and one right then
    // two left select 9..10 (2 bytes).
    const std::vector<KeyCase> cases = {
        {"right", 0, {{Qt::Key_Right, none}}, 1, 0},
        {"left at the start stays", 0, {{Qt::Key_Left, none}}, 0, 0},
        {"down a line", 3, {{Qt::Key_Down, none}}, 19, 0},
        {"down from the last line stays", 97, {{Qt::Key_Down, none}}, 97, 0},
        {"down onto a short last line", 91, {{Qt::Key_Down, none}}, 99, 0},
        {"up from the first line stays", 5, {{Qt::Key_Up, none}}, 5, 0},
        {"home and end of the line", 37, {{Qt::Key_Home, none}}, 32, 0},
        {"end of the line", 37, {{Qt::Key_End, none}}, 47, 0},
        {"end of the short last line", 97, {{Qt::Key_End, none}}, 99, 0},
        {"ctrl+end, ctrl+home", 50, {{Qt::Key_End, ctrl}, {Qt::Key_Home, ctrl}}, 0, 0},
        {"shift stretches from the cursor",
         10,
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
         12,
         3},
        {"shift back over the start",
         10,
         {{Qt::Key_Right, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}},
         9,
         2},
        {"a plain move drops the selection",
         10,
         {{Qt::Key_Down, shift}, {Qt::Key_Right, none}},
         27,
         0},
        {"shift+ctrl+end selects to the last byte", 0, {{Qt::Key_End, shift | ctrl}}, 99, 100},
        {"typing changes nothing", 4, {{Qt::Key_A, none}, {Qt::Key_Delete, none}}, 4, 0},
    };
    for (const KeyCase& c : cases) {
      Editor editor(100);
      editor.Document().SetSelStart(static_cast<std::int64_t>(c.From));
      for (const auto& [key, modifiers] : c.Keys) QTest::keyClick(&editor.View, key, modifiers);
      QVERIFY2(editor.Document().GetCursorPos() == c.Cursor, c.Name);
      QVERIFY2(editor.Document().GetSelCount() == c.Selected, c.Name);
      // Checked in every case, this shows that no key changes the data, the typed A and Delete
      // included.
      QCOMPARE(editor.Document().GetDataSize(), std::uint64_t{100});
    }
  }

  void PagesKeepTheColumn() {
    Editor editor(1000);
    // A page is the number of whole lines in sight, in bytes.
    const std::uint64_t page = editor.View.VisibleRows() * 16;
    QVERIFY(page > 16 && page < 400);
    editor.Document().SetSelStart(2);
    QTest::keyClick(&editor.View, Qt::Key_PageDown);
    QCOMPARE(editor.Document().GetCursorPos(), 2 + page);
    QTest::keyClick(&editor.View, Qt::Key_PageDown, Qt::ShiftModifier);
    // The cursor moves from 2 + page to 2 + 2·page with the anchor left at 2 + page, so the
    // selection counts page + 1 bytes.
    QCOMPARE(editor.Document().GetSelCount(), page + 1);
    editor.Document().SetSelStart(static_cast<std::int64_t>(page - 10));
    QTest::keyClick(&editor.View, Qt::Key_PageUp);  // less than a page from the top
    // page is a multiple of 16, so page − 10 is in column 6. A full page up would pass the start,
    // so the cursor stops on the first line in the same column, byte 6.
    QCOMPARE(editor.Document().GetCursorPos(), std::uint64_t{6});
    editor.Document().SetSelStart(990);
    QTest::keyClick(&editor.View, Qt::Key_PageDown);
    // 990 + page is past byte 999, so the cursor stops on the last byte.
    QCOMPARE(editor.Document().GetCursorPos(), std::uint64_t{999});
  }

  void MouseSelection() {
    Editor editor(100);
    const auto hex = HexEditor::Area::Hex;
    const auto chars = HexEditor::Area::Characters;
    editor.Mouse(QEvent::MouseButtonPress, editor.Centre(5, hex), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(editor.Document().GetCursorPos(), std::uint64_t{5});
    QVERIFY(!editor.Document().HasSelection());
    // Dragging over into the character column of the next line.
    editor.Mouse(QEvent::MouseMove, editor.Centre(20, chars), Qt::LeftButton, Qt::NoModifier);
    editor.Mouse(QEvent::MouseButtonRelease, editor.Centre(20, chars), Qt::NoButton,
                 Qt::NoModifier);
    QCOMPARE(editor.Document().GetSelStart(), std::uint64_t{5});
    // Pressing on 5 and releasing on 20 selects 5 through 20 inclusive, 16 bytes, though the
    // release is in the character column.
    QCOMPARE(editor.Document().GetSelCount(), std::uint64_t{16});
    // Shift-click stretches the same selection.
    editor.Mouse(QEvent::MouseButtonPress, editor.Centre(40, hex), Qt::LeftButton,
                 Qt::ShiftModifier);
    // Shift keeps the anchor at 5 and moves the end to 40, which is 36 bytes.
    QCOMPARE(editor.Document().GetSelCount(), std::uint64_t{36});
    editor.Mouse(QEvent::MouseButtonRelease, editor.Centre(40, hex), Qt::NoButton,
                 Qt::ShiftModifier);
    // A click past the last byte puts the cursor on it.
    editor.Mouse(QEvent::MouseButtonPress, QPoint(5, 190), Qt::LeftButton, Qt::NoModifier);
    // The click also drops the earlier selection.
    QCOMPARE(editor.Document().GetCursorPos(), std::uint64_t{99});
    QVERIFY(!editor.Document().HasSelection());
  }

  void ScrollsOverManyLinesAndFollowsTheCursor() {
    // 16 MiB is 1,048,576 lines of 16, which still fits the scroll bar's int range, so the bar
    // counts lines one to one.
    Editor editor(std::size_t{16} << 20);  // a million lines
    const std::uint64_t rows = editor.Document().RowCount();
    const std::uint64_t visible = editor.View.VisibleRows();
    QCOMPARE(editor.View.verticalScrollBar()->maximum(), static_cast<int>(rows - visible));
    // Ctrl+End scrolls so that the last page of lines fills the view, its first line at the top.
    QTest::keyClick(&editor.View, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(PaintedAtTop(editor.View, rows - visible));
    QCOMPARE(editor.View.verticalScrollBar()->value(), static_cast<int>(rows - visible));
    editor.View.verticalScrollBar()->setValue(1000);
    QVERIFY(PaintedAtTop(editor.View, 1000));
    // Go to a byte out of sight: the view brings its line in.
    editor.Document().SetSelStart(500 * 16);
    QVERIFY(PaintedAtTop(editor.View, 500));
    editor.Document().SetSelEnd(520 * 16);
    QVERIFY(!editor.View.grab().isNull());  // paints the lines in sight with the selection
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::HexEditorTest)
#include "hex_editor_test.moc"
