/*
 * Opens the hex window from the section page's View button and from the entry-point Dump button.
 * It checks the block shown, the refusals that come before any window opens, and the window's
 * copy, offset notation, status panel, placement and menus. Image builds a PE32 file whose .text
 * body follows SectionBytes, so any shown block can be traced back to its file offset. HexGui
 * types into the section page's boxes, clicks the buttons and reads the hex document back. Some
 * tests write the file to disk and cut it short with truncate while the modal view runs, checking
 * that the view and a strings scan follow the shorter file.
 */
#include <unistd.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "app/gui_fixture.h"
#include "app/hex_window/frm_hex.h"
#include "app/hex_window/hex_editor.h"
#include "app/main_window/field_edit.h"
#include "app/message_printing.h"
#include "app/strings_window/frm_strings.h"
#include "hexview/copy_fit.h"
#include "hexview/strings_extract.h"
#include "platform/available_memory.h"
#include "platform/open_file.h"
#include "support/hex_document_helpers.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// .text: raw data at 0x400, 0x200 bytes, the entry point 0x10 bytes into it (file offset 0x410).
constexpr std::uint32_t kSectionRva = 0x1000;
// Used for both sizes passed to AddLaidOutSection and as the body length the view is expected to
// show.
constexpr std::uint32_t kSectionRawSize = 0x200;

// The section's byte i is i % 251, so every block shows where it came from.
std::vector<std::uint8_t> SectionBytes() {
  std::vector<std::uint8_t> bytes(kSectionRawSize);
  // Body byte i lands at file offset 0x400 + i, so offset 0x402 holds 2 and the entry point at
  // 0x410 holds 0x10.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

// Built as it stands, the file is 0x800 bytes, as the dump test checks. FileSize lengthens it.
PeBuilder Image() {
  return PeBuilder::Pe32()
      .AddLaidOutSection(".text", kSectionRawSize, kSectionRawSize)
      .AddLaidOutSection(".data", 0x200, 0x200, 0xC0000040)
      .EntryPoint(kSectionRva + 0x10)
      .SetBytesAtRva(kSectionRva, SectionBytes());
}

// Error-icon message with a lone OK button, expected when a box's text cannot be read as a number
// or the control refuses a cursor.
UserMessage ErrorReport(const char* text) {
  return {text, "Zentara", MessageIcon::Error, MessageButtons::Ok};
}

struct HexGui : GuiFixture {
  TFrmHex& Hex() const { return Secondary<TFrmHex>(); }
  HexDocument& Document() const { return Hex().Editor().Document(); }
  // Box 2 is Size Of Raw Data and box 3 is Pointer To Raw Data. The page at that index must be a
  // SectionPage for the static_cast to hold.
  QLineEdit& SectionBox(int section, int box) const {
    return *static_cast<SectionPage*>(Sections().widget(section))->Boxes[box];
  }
  void ClickView() { View->findChild<QPushButton*>(QStringLiteral("ButView"))->click(); }
  void ClickDump() { View->findChild<QPushButton*>(QStringLiteral("ButDump"))->click(); }
  void TriggerHex(const char* name) {
    Hex().findChild<QAction*>(QString::fromLatin1(name))->trigger();
  }
  QString Status() const { return Hex().findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(); }
  std::vector<std::uint8_t> Shown() const {
    const auto bytes = Document().Bytes();
    return {bytes.begin(), bytes.end()};
  }
};

#ifndef Q_OS_WIN
// A block over an address range that holds no memory and cannot be read: a copy that read a byte
// of it would end the test.
class UnreadableBlock final : public ByteBlock {
 public:
  explicit UnreadableBlock(std::size_t size)
      : size_(size),
        range_(
            ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~UnreadableBlock() override {
    // Skipped when mmap failed, since MAP_FAILED is no mapping to release.
    if (Reserved()) ::munmap(range_, size_);
  }
  UnreadableBlock(const UnreadableBlock&) = delete;
  UnreadableBlock& operator=(const UnreadableBlock&) = delete;

  // Tests check this before use, because on failure Bytes would span MAP_FAILED.
  bool Reserved() const { return range_ != MAP_FAILED; }
  std::span<const std::uint8_t> Bytes() const override {
    return {static_cast<const std::uint8_t*>(range_), size_};
  }

 private:
  std::size_t size_;
  void* range_;
};
#endif

// One refusal case for View. The pointer texts EOF and EOF+1 stand for the file size and one more,
// written as eight hex digits.
struct ViewCase {
  const char* Name;
  const char* SizeText;     // typed into "Size Of Raw Data:" (hexadecimal display); null: kept
  const char* PointerText;  // typed into "Pointer To Raw Data:"; null: kept
  std::vector<UserMessage> Messages;
};

class HexViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows carry an index into ViewCases, the same static vector the test slot reads.
  void ViewChecksInOrder_data() { AddCaseRows(ViewCases()); }

  // The content is replaced with 1 2 3 just before View, so a refusal can be seen to leave the
  // view untouched and to open no window.
  void ViewChecksInOrder() {
    QFETCH(int, index);
    const ViewCase& c = ViewCases()[index];
    HexGui gui;
    const std::vector<std::uint8_t> file = Image().Build();
    gui.OpenBytes(file);
    // Eight zero-padded hex digits, the form the boxes take in hexadecimal display.
    const QString fileSize = QStringLiteral("%1").arg(file.size(), 8, 16, QLatin1Char('0'));
    if (c.SizeText) gui.Type(gui.SectionBox(0, 2), QString::fromLatin1(c.SizeText));
    if (c.PointerText) {
      const QString pointer = QString::fromLatin1(c.PointerText);
      gui.Type(gui.SectionBox(0, 3),
               pointer == QStringLiteral("EOF") ? fileSize
               : pointer == QStringLiteral("EOF+1")
                   ? QStringLiteral("%1").arg(file.size() + 1, 8, 16, QLatin1Char('0'))
                   : pointer);
    }
    gui.Document().ReplaceContent(BlockOf({1, 2, 3}));
    gui.ClickView();
    QCOMPARE(gui.Dialogs.Messages(), c.Messages);
    QVERIFY(gui.Dialogs.ModalWindows.empty());
    QCOMPARE(gui.Shown(), (std::vector<std::uint8_t>{1, 2, 3}));  // the content stays
  }

  // The first view shows the .text body from offset 0 with no selection. The cursor is then moved
  // to 0x30 so that the second opening can be seen to reset it.
  void ViewShowsTheBodyOfTheSectionInFront() {
    HexGui gui;
    gui.OpenBytes(Image().Build());
    gui.ClickView();
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Dialogs.ModalWindows, std::vector<QDialog*>{&gui.Hex()});
    QCOMPARE(gui.Hex().windowTitle(), QStringLiteral("View Section Body  [.text  *]"));
    QCOMPARE(gui.Shown(), SectionBytes());
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{0});
    QVERIFY(!gui.Document().HasSelection());

    // The second opening shows only the second block, in the same window, from offset 0.
    gui.Document().SetSelStart(0x30);
    gui.Sections().setCurrentIndex(1);
    gui.ClickView();
    QCOMPARE(gui.Dialogs.ModalWindows.size(), std::size_t{2});
    QCOMPARE(gui.Dialogs.ModalWindows[1], &gui.Hex());
    QCOMPARE(gui.Hex().windowTitle(), QStringLiteral("View Section Body  [.data]"));
    QCOMPARE(gui.Shown(), std::vector<std::uint8_t>(0x200, 0));
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{0});
    QCOMPARE(gui.Document().OffsetText(0), std::string("0x000:"));
  }

  // Size 4 at pointer 0x402 shows body bytes 2 to 5. After the switch to decimal the size box's 4
  // means the same, and pointer 1030 is 0x406, so bytes 6 to 9 are shown.
  void ViewReadsTheBoxesAsTheyStandInEitherDisplay() {
    HexGui gui;
    gui.OpenBytes(Image().Build());
    gui.Type(gui.SectionBox(0, 2), QStringLiteral("00000004"));
    gui.Type(gui.SectionBox(0, 3), QStringLiteral("00000402"));
    gui.ClickView();
    QCOMPARE(gui.Shown(), (std::vector<std::uint8_t>{2, 3, 4, 5}));
    gui.Trigger("MnuHexView");  // decimal display
    gui.Type(gui.SectionBox(0, 3), QStringLiteral("1030"));
    gui.ClickView();
    QCOMPARE(gui.Shown(), (std::vector<std::uint8_t>{6, 7, 8, 9}));
  }

  // The entry point at file offset 0x410 holds body byte 0x10. A file of 0x410 + 5000 bytes gives
  // a full 1024-byte dump. The plain 0x800-byte image leaves only 0x800 - 0x410 = 1008 bytes, and
  // all of them are shown.
  void DumpShowsUpTo1024BytesFromTheEntryPoint() {
    HexGui gui;
    const std::vector<std::uint8_t> file = Image().FileSize(0x410 + 5000).Build();
    gui.OpenBytes(file);
    gui.ClickDump();
    QCOMPARE(gui.Hex().windowTitle(), QStringLiteral("Dump of entry point"));
    QCOMPARE(gui.Document().GetDataSize(), std::uint64_t{1024});
    QCOMPARE(gui.Document().Bytes()[0], std::uint8_t{0x10});

    HexGui shortFile;
    const std::vector<std::uint8_t> image = Image().Build();
    QCOMPARE(image.size(), std::size_t{0x800});
    shortFile.OpenBytes(image);
    shortFile.ClickDump();
    QCOMPARE(shortFile.Shown(), std::vector<std::uint8_t>(image.begin() + 0x410, image.end()));
  }

  // The entry point's file offset is read from LabelFileoffset as hex with 0x put in front, as the
  // xyz message shows. Offsets past the end are refused before any window opens.
  void DumpRefusals() {
    struct Case {
      QString OffsetText;
      UserMessage Message;
    };
    HexGui gui;
    const std::vector<std::uint8_t> file = Image().Build();
    gui.OpenBytes(file);
    const auto hex = [](std::uint64_t value) {
      return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
    };
    const std::vector<Case> cases = {
        {QStringLiteral("xyz"), ErrorReport("'0xxyz' is not a valid integer value.")},
        {hex(file.size() + 1), PlainMessage("Entry point passes EOF. File might be corrupted.")},
        {QStringLiteral("80000000"),
         PlainMessage("Entry point passes EOF. File might be corrupted.")},
        // At the very end the block is empty: the control refuses its cursor, no window.
        {hex(file.size()), ErrorReport("Invalid SelStart.")},
    };
    for (const Case& c : cases) {
      gui.Dialogs.Shown.clear();
      gui.Label("LabelFileoffset").setText(c.OffsetText);
      gui.ClickDump();
      QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{c.Message});
      QVERIFY(gui.Dialogs.ModalWindows.empty());
    }
  }

  // The same buffer address shows that the view holds the vector's storage rather than a copy.
  void TheBlockIsMovedIntoTheViewNotCopied() {
    HexGui gui;
    std::vector<std::uint8_t> block(4096, 0x5A);
    const std::uint8_t* bytes = block.data();
    gui.Hex().ShowBytesInHexView(BlockOf(std::move(block)));
    QCOMPARE(gui.Document().Bytes().data(), bytes);
  }

  // The lock is only advisory: another program may cut the file while the view shows it.
  void AFileCutShortWhileShownShowsWhatTheFileStillHolds() {
#ifdef Q_OS_WIN
    QSKIP("On Windows no other program can cut short a file that the window holds open");
#endif
    HexGui gui;
    const QString path = gui.WriteFile(Image().Build());
    gui.Open(path);
    gui.Sections().setCurrentIndex(0);
    constexpr int kLeft = 0x30;
    // Runs while the view is modal. Cutting the file 0x30 bytes into the body leaves 48 bytes,
    // which is three rows of 16.
    gui.Dialogs.WhileShown = [&](QDialog&) {
      QVERIFY(::truncate(path.toLocal8Bit().constData(), 0x400 + kLeft) == 0);
      // The view notices on its own, without a paint or a key.
      QTRY_COMPARE(gui.Document().RowCount(), std::uint64_t{3});
    };
    gui.ClickView();
    const std::vector<std::uint8_t> body = SectionBytes();
    QCOMPARE(gui.Shown(), std::vector<std::uint8_t>(body.begin(), body.begin() + kLeft));
  }

  // A strings scan over a file cut short while the view shows it reads zeros past the new end:
  // it lists what the file still holds, and the view then shows the shortened block.
  void AStringsScanOfAFileCutShortListsWhatTheFileStillHolds() {
#ifdef Q_OS_WIN
    QSKIP("On Windows no other program can cut short a file that the window holds open");
#endif
    constexpr std::uint32_t kBodySize = 0x10000;
    constexpr std::uint32_t kLeft = 0x2345;  // pages past the new end, and part of one
    std::vector<std::uint8_t> body(kBodySize);
    for (std::size_t i = 0; i < body.size(); ++i) {
      // Every tenth byte is zero and the rest cycle through letters, so the body splits into
      // nine-letter ASCII runs.
      body[i] = i % 10 == 9 ? 0 : static_cast<std::uint8_t>('a' + i % 26);
    }
    HexGui gui;
    const QString path = gui.WriteFile(PeBuilder::Pe32()
                                           .AddLaidOutSection(".text", kBodySize, kBodySize)
                                           .SetBytesAtRva(kSectionRva, body)
                                           .Build());
    gui.Open(path);
    gui.Sections().setCurrentIndex(0);
    TFrmStrings& strings = gui.Secondary<TFrmStrings>();
    QString listed;
    std::uint64_t shownAfter = 0;
    // The hook fires for the hex view and again for the strings window the scan opens. The strings
    // branch returns before the file would be cut a second time.
    gui.Dialogs.WhileShown = [&](QDialog& window) {
      if (&window == &strings) {
        listed = CopyAllLines(strings);
        return;
      }
      // The file is cut while the view shows it, and then Mnuboth scans. QTRY_VERIFY waits until
      // the view notices the shorter file.
      QVERIFY(::truncate(path.toLocal8Bit().constData(), 0x400 + kLeft) == 0);
      gui.TriggerHex("Mnuboth");
      QTRY_VERIFY(gui.Document().GetDataSize() < kBodySize);
      shownAfter = gui.Document().GetDataSize();
    };
    gui.ClickView();

    std::vector<std::uint8_t> held(body.begin(), body.begin() + kLeft);
    held.resize(kBodySize, 0);
    std::string expected;
    // The expected list comes from the same extractor, run over what the scan reads.
    ExtractStrings(held, StringsKind::Both, expected);
    expected.pop_back();  // a copy puts no line feed after the last line
    QCOMPARE(listed, QString::fromLatin1(expected));
    // After the scan, the view holds exactly the kLeft bytes the file still has.
    QCOMPARE(shownAfter, std::uint64_t{kLeft});
    QVERIFY(gui.Dialogs.Messages().empty());
  }

  // A mapped block keeps the file in use: closing the file lets go of the view's block too.
  void ClosingTheFileLetsGoOfItAfterTheViewShowedIt() {
    HexGui gui;
    const QString path = gui.WriteFile(Image().Build());
    gui.Open(path);
    gui.ClickView();
    QCOMPARE(gui.Document().GetDataSize(), std::uint64_t{kSectionRawSize});
    gui.Trigger("MnuCloseFile");
    // A non-null result from the exclusive open shows that nothing still holds the file.
    QVERIFY(OpenFileExclusive(std::filesystem::path(path.toStdString())) != nullptr);
  }

  // Before anything is shown the count is empty. SetSelEnd(4) from 0 selects offsets 0 to 4, so
  // once the queued update runs the panel reads 5.
  void StatusFollowsTheSelectionThroughTheEventQueue() {
    HexGui gui;
    QCOMPARE(gui.Status(), QStringLiteral("Selection: "));
    gui.OpenBytes(Image().Build());
    gui.ClickView();
    QTRY_COMPARE(gui.Status(), QStringLiteral("Selection: 0"));
    gui.Document().SetSelEnd(4);
    QCOMPARE(gui.Status(), QStringLiteral("Selection: 0"));  // not yet: the change is queued
    QTRY_COMPARE(gui.Status(), QStringLiteral("Selection: 5"));
  }

  void CopyPutsUpperCaseHexPairsOnTheClipboard() {
    HexGui gui;
    gui.Hex().ShowBytesInHexView(BlockOf({0x00, 0xAB, 0xCD, 0xEF, 0x7F}));
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("before"));
    gui.TriggerHex("MnuItemCopy");  // nothing selected: the clipboard keeps its text
    QCOMPARE(clipboard.text(), QStringLiteral("before"));
    gui.Document().SetSelStart(3);
    // With start 3 and end 1, the copy still covers offsets 1 to 3 with both ends included: AB CD
    // EF.
    gui.Document().SetSelEnd(1);  // selected backwards
    gui.TriggerHex("MnuItemCopy");
    QCOMPARE(clipboard.text(), QStringLiteral("ABCDEF"));
  }

  // A copy of megabytes is built in pieces: every byte comes out once, in order.
  void ALargeCopyGivesEveryByteInOrder() {
    HexGui gui;
    std::vector<std::uint8_t> bytes((std::size_t{3} << 20) + 5);
    // i * 7 cut to a byte changes from one byte to the next, so a piece that is copied twice,
    // dropped or out of order changes the text.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    QString expected;
    // Selection 1 to size - 2 is inclusive, so the expected text covers those bytes and leaves out
    // the first and last.
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
      expected += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    gui.Hex().ShowBytesInHexView(BlockOf(bytes));
    gui.Document().SetSelStart(1);
    gui.Document().SetSelEnd(static_cast<std::int64_t>(bytes.size()) - 2);
    gui.TriggerHex("MnuItemCopy");
    QVERIFY(QGuiApplication::clipboard()->text() == expected);
  }

  // A selection whose text the memory cannot hold is refused before any of it is made: the
  // block's bytes are never read, and the clipboard keeps what it held.
  void ACopyThatCannotFitIsRefusedBeforeAnythingIsMade() {
#ifdef Q_OS_WIN
    QSKIP("Needs an address range that holds no memory, as a POSIX mapping gives");
#else
    // Its text would take twice the memory available.
    const std::uint64_t size = AvailableMemory() / 4 + 1;
    auto block = std::make_unique<UnreadableBlock>(static_cast<std::size_t>(size));
    QVERIFY(block->Reserved());
    HexGui gui;
    gui.Hex().ShowBytesInHexView(std::move(block));
    // The start stays at 0, so this selects the whole block.
    gui.Document().SetSelEnd(static_cast<std::int64_t>(size - 1));
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("before"));
    gui.TriggerHex("MnuItemCopy");
    QCOMPARE(clipboard.text(), QStringLiteral("before"));
    const std::vector<UserMessage> shown = gui.Dialogs.Messages();
    QCOMPARE(shown.size(), std::size_t{1});
    constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
    // The reported size is MemoryForCopy of the text length (two characters per byte), rounded up
    // to whole megabytes.
    const std::string needed =
        std::to_string((MemoryForCopy(2 * size) + kMegabyte - 1) / kMegabyte);
    QVERIFY2(shown[0].Text.starts_with("The selection is too large to copy: its text would take " +
                                       needed + " MB of memory, and "),
             shown[0].Text.c_str());
    // Only the start of the text is fixed, but the message must be a plain one.
    QVERIFY(shown[0] == PlainMessage(shown[0].Text));
#endif
  }

  // Hex is the default bold item, and choosing another item moves the bold mark. Octal stays
  // chosen for the later 1000-byte block, as offset 8 shows.
  void OffsetNotationIsTheBoldItemAndStaysForLaterOpenings() {
    HexGui gui;
    const auto bold = [&](const char* name) {
      return gui.Hex().findChild<QAction*>(QString::fromLatin1(name))->font().bold();
    };
    QVERIFY(bold("MnuOffHex") && !bold("MnuOffDec") && !bold("MnuOffOct"));
    gui.Hex().ShowBytesInHexView(BlockOf(std::vector<std::uint8_t>(100)));
    QCOMPARE(gui.Document().OffsetText(96), std::string("0x60:"));
    gui.TriggerHex("MnuOffDec");
    QVERIFY(bold("MnuOffDec") && !bold("MnuOffHex") && !bold("MnuOffOct"));
    QCOMPARE(gui.Document().OffsetText(16), std::string("16:"));
    gui.TriggerHex("MnuOffOct");
    QVERIFY(bold("MnuOffOct") && !bold("MnuOffDec"));
    gui.Hex().ShowBytesInHexView(BlockOf(std::vector<std::uint8_t>(1000)));
    QCOMPARE(gui.Document().OffsetText(8), std::string("o 00010:"));
  }

  // The window manager moves the window; the next opening shows it where it was left.
  void TheWindowKeepsItsPlaceBetweenOpenings() {
    HexGui gui;
    TFrmHex& hex = gui.Hex();
    hex.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hex));
    // The frame is moved 97 right and 41 up through the window handle, as a window manager would
    // do. After hide and show, the widget must report the same place.
    const QPoint placed = hex.pos() + QPoint(97, -41);
    hex.windowHandle()->setFramePosition(placed);
    QTRY_COMPARE(hex.pos(), placed);
    hex.hide();
    hex.show();
    QCOMPARE(hex.pos(), placed);
    hex.hide();
  }

  void MenusAsTheUserSeesThem() {
    HexGui gui;
    // Qt shows && in action text as one literal ampersand, so the Strings item reads ASCII &
    // UNICODE.
    const std::vector<std::tuple<const char*, const char*, QKeySequence>> items = {
        {"MnuItemCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"MenuItemOffset", "Go To Offset ...", QKeySequence(Qt::Key_F1)},
        {"MenuItemLine", "Go To Line ...", QKeySequence(Qt::Key_F2)},
        {"MenuItemFind", "Find ...", QKeySequence(Qt::Key_F3)},
        {"MenuItemNext", "Find Next", QKeySequence(Qt::Key_F4)},
        {"MnuOffDec", "Dec", QKeySequence()},
        {"MnuOffHex", "Hex", QKeySequence()},
        {"MnuOffOct", "Oct", QKeySequence()},
        {"MnuAscii", "ASCII", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"MnuUnicode", "UNICODE", QKeySequence(Qt::CTRL | Qt::Key_U)},
        {"Mnuboth", "ASCII && UNICODE", QKeySequence(Qt::CTRL | Qt::Key_B)},
    };
    for (const auto& [name, caption, shortcut] : items) {
      const QAction* action = gui.Hex().findChild<QAction*>(QString::fromLatin1(name));
      QVERIFY2(action, name);
      QCOMPARE(action->text(), QString::fromLatin1(caption));
      QCOMPARE(action->shortcut(), shortcut);
    }
    for (const auto& [name, caption] :
         std::vector<std::pair<const char*, const char*>>{{"MnuEdit", "&Edit"},
                                                          {"MnuOffDisplay", "&Offset Display"},
                                                          {"MnuStrings", "&Strings"}}) {
      QCOMPARE(gui.Hex().findChild<QMenu*>(QString::fromLatin1(name))->title(),
               QString::fromLatin1(caption));
    }
  }

 private:
  // Static, so the _data slot and the test read the same cases by index. A pointer of - is
  // reported even with a zero size. 0x400 + 0x401 ends one byte past the 0x800-byte file.
  static const std::vector<ViewCase>& ViewCases() {
    static const std::vector<ViewCase> cases = {
        {"size zero, pointer valid", "00000000", nullptr, {PlainMessage("Section size is zero.")}},
        {"size not a number", "4G", nullptr, {ErrorReport("'0x4G' is not a valid integer value.")}},
        {"a bad pointer is told before a zero size",
         "00000000",
         "-",
         {ErrorReport("'0x-' is not a valid integer value.")}},
        {"pointer one past the end",
         nullptr,
         "EOF+1",
         {PlainMessage("Pointer to raw data passes EOF.")}},
        {"pointer at the end, size 1",
         "00000001",
         "EOF",
         {PlainMessage("Section size is to large.")}},
        {"body one byte longer than the file",
         "00000401",
         "00000400",
         {PlainMessage("Section size is to large.")}},
    };
    return cases;
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::HexViewTest)
#include "hex_view_test.moc"
