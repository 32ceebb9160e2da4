/*
 * Drives the hex window's go-to, find, find-next and strings commands through their menu actions,
 * then checks the cursor, selection, open dialogs and user messages each one leaves behind.
 * ToolsGui shows a byte block in the hex view and then clears the recorded modal windows. All
 * go-to and find commands share one edit dialog; the helpers fill its line edit, may pick a search
 * kind, press OK and report whether the dialog accepted. The long-search test uses a GatedBlock,
 * so the progress dialog appears partway through a search and can be cancelled there.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/gated_block.h"
#include "app/go_to_find/frm_edit.h"
#include "app/gui_fixture.h"
#include "app/hex_window/frm_hex.h"
#include "app/hex_window/hex_editor.h"
#include "app/message_printing.h"
#include "app/strings_window/frm_strings.h"
#include "support/hex_document_helpers.h"

namespace zentara::testing {
namespace {

// Expected form of a failure that is reported as an error: the text, the application name, an
// error icon and a lone OK button. Searches that merely find nothing are expected as PlainMessage
// instead.
UserMessage ErrorReport(const char* text) {
  return {text, "Zentara", MessageIcon::Error, MessageButtons::Ok};
}

// The hex view holding a block, with the go-to and find dialog and the strings window.
struct ToolsGui : GuiFixture {
  explicit ToolsGui(std::vector<std::uint8_t> block) : ToolsGui(BlockOf(std::move(block))) {}
  explicit ToolsGui(std::unique_ptr<ByteBlock> block) {
    Hex().ShowBytesInHexView(std::move(block));
    // Clearing here leaves ModalWindows holding only what the test's own commands open.
    Dialogs.ModalWindows.clear();
  }

  TFrmHex& Hex() const { return Secondary<TFrmHex>(); }
  TFrmEdit& Edit() const { return Secondary<TFrmEdit>(); }
  HexDocument& Document() const { return Hex().Editor().Document(); }
  template <typename T>
  T& In(QObject& window, const char* name) const {
    // The named child must exist, because the found pointer is dereferenced without a check.
    return *window.findChild<T*>(QString::fromLatin1(name));
  }
  void TriggerHex(const char* name) { In<QAction>(Hex(), name).trigger(); }
  // Opens the dialog from the menu item and presses OK with the text; true when it closed.
  bool RunDialog(const char* menuItem, const QString& text, const char* kind = nullptr) {
    TriggerHex(menuItem);
    return PressOk(text, kind);
  }
  // With kind null, the search kind last checked stays in force. The spy is set up before the
  // click, so a press that shows an error and leaves the dialog open counts zero and returns
  // false.
  bool PressOk(const QString& text, const char* kind = nullptr) {
    In<QLineEdit>(Edit(), "Edit1").setText(text);
    if (kind) In<QRadioButton>(Edit(), kind).setChecked(true);
    QSignalSpy closed(&Edit(), &QDialog::accepted);
    In<QPushButton>(Edit(), "ButOk").click();
    return closed.count() == 1;
  }
  std::uint64_t SelectionStart() const {
    return std::min(Document().GetSelStart(), Document().GetSelEnd());
  }
};

struct DialogLook {
  const char* MenuItem;
  const char* Caption;
  int Height;
  const char* Prompt;
  // Whether the hex and text search-kind buttons are visible. Only Find shows them.
  bool SearchKindsShown;
};

class HexFindStringsTest : public QObject {
  Q_OBJECT

 private slots:
  // One TFrmEdit serves all three commands, so each opening must set its caption, height and
  // prompt again. The checks after the loop see the state that Find, the last row, left behind.
  void EachCommandSetsTheDialogUp() {
    ToolsGui gui(std::vector<std::uint8_t>(64));
    const DialogLook looks[] = {
        {"MenuItemOffset", "Go To Offset", 90, "Go To Offset (use prefix \"0x\" for hex.)", false},
        {"MenuItemLine", "Go To Line", 90, "Go To Line Number (use prefix \"0x\" for hex.)", false},
        {"MenuItemFind", "Find", 170, "Find String", true},
    };
    for (const DialogLook& look : looks) {
      gui.Dialogs.ModalWindows.clear();
      gui.TriggerHex(look.MenuItem);
      QCOMPARE(gui.Dialogs.ModalWindows, std::vector<QDialog*>{&gui.Edit()});
      QCOMPARE(gui.Edit().windowTitle(), QString::fromLatin1(look.Caption));
      QCOMPARE(gui.Edit().height(), look.Height);
      QCOMPARE(gui.In<QLabel>(gui.Edit(), "Label1").text(), QString::fromLatin1(look.Prompt));
      QCOMPARE(gui.In<QWidget>(gui.Edit(), "RadioButtonHex").isVisibleTo(&gui.Edit()),
               look.SearchKindsShown);
    }
    QVERIFY(gui.In<QRadioButton>(gui.Edit(), "RadioButtonTextI").isChecked());
    QCOMPARE(gui.In<QPushButton>(gui.Edit(), "ButOk").text(), QStringLiteral("&OK"));
    QCOMPARE(gui.In<QPushButton>(gui.Edit(), "ButClose").text(), QStringLiteral("&Close"));
    QCOMPARE(gui.In<QLineEdit>(gui.Edit(), "Edit1").maxLength(), 32768);
  }

  void GoToOffsetAndLine() {
    ToolsGui gui(std::vector<std::uint8_t>(100));
    QVERIFY(gui.RunDialog("MenuItemOffset", QStringLiteral("0x10")));
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{16});
    QVERIFY(gui.RunDialog("MenuItemOffset", QStringLiteral("$11")));
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{17});
    QVERIFY(gui.RunDialog("MenuItemLine", QStringLiteral("7")));  // the column stays
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{97});
    QVERIFY(gui.RunDialog("MenuItemLine", QStringLiteral("1")));
    QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{1});
    QVERIFY(gui.Dialogs.Shown.empty());
  }

  void GoToFailuresKeepTheDialogOpenAndTheCursor() {
    ToolsGui gui(std::vector<std::uint8_t>(100));
    gui.Document().SetSelStart(5);
    const std::vector<std::tuple<const char*, QString, UserMessage>> cases = {
        {"MenuItemOffset", QStringLiteral("100"), ErrorReport("Invalid SelStart.")},
        {"MenuItemOffset", QStringLiteral("-1"), ErrorReport("Invalid SelStart.")},
        {"MenuItemOffset", QStringLiteral("ten"),
         ErrorReport("'ten' is not a valid integer value.")},
        {"MenuItemLine", QStringLiteral("0"), ErrorReport("Grid index out of range.")},
        {"MenuItemLine", QStringLiteral("8"), ErrorReport("Grid index out of range.")},
    };
    for (const auto& [item, text, message] : cases) {
      gui.Dialogs.Shown.clear();
      QVERIFY(!gui.RunDialog(item, text));
      QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{message});
      QCOMPARE(gui.Document().GetCursorPos(), std::uint64_t{5});
    }
  }

  // 'M' and 'Z' are 0x4D and 0x5A, so the block holds the pair at 1 and at 4. The first match, at
  // 1, is selected for hex in either letter case and for case-insensitive text. Hex must be a
  // nonempty, even run of digits with no spaces, and case-sensitive mz matches nothing.
  void FindSelectsTheMatchOrSaysWhy() {
    const std::vector<std::uint8_t> block = {0x00, 'M', 'Z', 0x90, 0x4D, 0x5A};
    struct Case {
      const char* Kind;
      QString Text;
      std::optional<std::uint64_t> Found;
      const char* Message;
    };
    const std::vector<Case> cases = {
        {"RadioButtonHex", QStringLiteral("4d5A"), 1, nullptr},
        {"RadioButtonHex", QStringLiteral("4D5"), {}, "Invalid Hex value."},
        {"RadioButtonHex", QStringLiteral("4D 5A"), {}, "Invalid Hex value."},
        {"RadioButtonHex", QString(), {}, "Invalid Hex value."},
        {"RadioButtonTextI", QStringLiteral("mz"), 1, nullptr},
        {"RadioButtonTextS", QStringLiteral("mz"), {}, "String Not Found."},
        {"RadioButtonTextS", QString(), {}, "String Not Found."},
    };
    for (const Case& c : cases) {
      ToolsGui gui(block);
      const bool closed = gui.RunDialog("MenuItemFind", c.Text, c.Kind);
      QCOMPARE(closed, c.Found.has_value());
      if (c.Found) {
        QCOMPARE(gui.SelectionStart(), *c.Found);
        QCOMPARE(gui.Document().GetSelCount(), std::uint64_t{2});
        QVERIFY(gui.Dialogs.Shown.empty());
      } else {
        QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage(c.Message)});
        QVERIFY(!gui.Document().HasSelection());
      }
    }
  }

  // A search that outlasts the quiet time shows its progress and ends as it would have without;
  // Cancel there leaves the cursor where it was and says nothing, in the dialog and in Find Next.
  void ALongFindShowsItsProgressAndCancelChangesNothing() {
    // Two pieces of a search, which waits at the gate after the first.
    constexpr std::size_t kSize = (std::size_t{16} << 20) + 8;
    constexpr std::uint64_t kCursor = 5;
    struct Case {
      const char* Name;
      bool FindNext;
      bool Cancel;
      QString Text;
      std::optional<std::uint64_t> Found;
      const char* Message;
    };
    const std::vector<Case> cases = {
        {"found", false, false, QStringLiteral("zq"), kSize - 3, nullptr},
        {"absent", false, false, QStringLiteral("qz"), {}, "String Not Found."},
        {"found by Find Next", true, false, QStringLiteral("zq"), kSize - 3, nullptr},
        {"cancelled", false, true, QStringLiteral("zq"), {}, nullptr},
        {"cancelled Find Next", true, true, QStringLiteral("zq"), {}, nullptr},
    };
    for (const Case& c : cases) {
      std::vector<std::uint8_t> bytes(kSize, 'a');
      // The only zq pair, at kSize - 3, lies past the gate, so finding it needs the search to
      // resume. qz never occurs, because the byte at kSize - 1 stays 'a'.
      bytes[kSize - 3] = 'z';
      bytes[kSize - 2] = 'q';
      auto block = std::make_unique<GatedBlock>(std::move(bytes));
      GatedBlock& gate = *block;
      ToolsGui gui(std::move(block));
      gui.Document().SetSelStart(kCursor);
      QString shown;
      // Runs when the progress dialog appears. It records the caption and label, clicks the
      // dialog's push button when the case cancels, and then opens the gate. Cancel is therefore
      // already pending when the search resumes.
      const auto watch = WhenProgressShows([&](QProgressDialog& progress) {
        shown = progress.windowTitle() + '|' + progress.labelText();
        if (c.Cancel) progress.findChild<QPushButton*>()->click();
        gate.Open();
      });
      bool closed = false;
      // Find Next takes its text and kind from the dialog's fields without opening the dialog, so
      // they are set directly and closed stays false.
      if (c.FindNext) {
        gui.In<QLineEdit>(gui.Edit(), "Edit1").setText(c.Text);
        gui.In<QRadioButton>(gui.Edit(), "RadioButtonTextS").setChecked(true);
        gui.TriggerHex("MenuItemNext");
      } else {
        closed = gui.RunDialog("MenuItemFind", c.Text, "RadioButtonTextS");
      }
      QCOMPARE(shown, QStringLiteral("Find|Searching..."));
      if (c.Found) {
        QCOMPARE(gui.SelectionStart(), *c.Found);
        QCOMPARE(gui.Document().GetSelCount(), std::uint64_t{2});
      } else {
        QVERIFY(!gui.Document().HasSelection());
        QCOMPARE(gui.Document().GetCursorPos(), kCursor);
      }
      // Only the dialog path that found a match accepts. A cancel leaves the dialog open, and Find
      // Next never opens it.
      QCOMPARE(closed, c.Found && !c.FindNext);
      const std::vector<UserMessage> expected =
          c.Message ? std::vector<UserMessage>{PlainMessage(c.Message)}
                    : std::vector<UserMessage>{};
      QCOMPARE(gui.Dialogs.Messages(), expected);
    }
  }

  // In four 0x41 bytes, 4141 matches at 0, 1 and 2. Each Find Next starts one past the last
  // match's start, so overlapping matches are found. From 3 only one byte remains, so the fourth
  // search fails.
  void FindNextRepeatsWithoutTheDialogAndFindsOverlaps() {
    ToolsGui gui({0x41, 0x41, 0x41, 0x41});
    QVERIFY(gui.RunDialog("MenuItemFind", QStringLiteral("4141"), "RadioButtonHex"));
    QCOMPARE(gui.SelectionStart(), std::uint64_t{0});
    gui.Dialogs.ModalWindows.clear();
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.SelectionStart(), std::uint64_t{1});
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.SelectionStart(), std::uint64_t{2});
    QVERIFY(gui.Dialogs.ModalWindows.empty());
    QVERIFY(gui.Dialogs.Shown.empty());
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("String Not Found.")});
    // The not-found message belongs to the hex window, not to the dialog.
    QCOMPARE(gui.Dialogs.Shown[0].Owner, static_cast<QWidget*>(&gui.Hex()));
    // The failed search counts: the next one starts at the selection again and finds it there.
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.SelectionStart(), std::uint64_t{2});
    QCOMPARE(gui.Dialogs.Shown.size(), std::size_t{1});
  }

  // With no text ever entered, Find Next reports not found instead of selecting anything.
  void FindNextWithTheDialogNeverUsed() {
    ToolsGui gui({1, 2, 3});
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("String Not Found.")});
  }

  // The first search finds aabb at 0. In the new block aabb also sits at 0, but the next search
  // starts at 1, so it reports not found.
  void AFoundSearchStartsOneFurtherInTheNextBlock() {
    ToolsGui gui({0xAA, 0xBB, 0xAA, 0xBB});
    QVERIFY(gui.RunDialog("MenuItemFind", QStringLiteral("aabb"), "RadioButtonHex"));
    gui.Hex().ShowBytesInHexView(BlockOf({0xAA, 0xBB, 0x00}));
    gui.TriggerHex("MenuItemNext");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("String Not Found.")});
  }

  // A two-character run (AB) is dropped while three-character runs are listed, and a tab ends a
  // run. UTF-16LE runs are also found at odd offsets. Both lists ASCII and Unicode runs that share
  // bytes, as J does in HIJ and JKLM.
  void StringsFillTheWindowWhileShownAndEmptyItAfter() {
    struct Case {
      const char* Item;
      std::vector<std::uint8_t> Bytes;
      QString Lines;
    };
    const std::vector<Case> cases = {
        {"MnuAscii", {0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x00}, QStringLiteral("CDE")},
        {"MnuAscii", {0x41, 0x42, 0x43, 0x09, 0x44, 0x45, 0x46}, QStringLiteral("ABC\nDEF")},
        {"MnuUnicode", {0x41, 0, 0x42, 0, 0x43, 0}, QStringLiteral("ABC")},
        {"MnuAscii", {0x41, 0, 0x42, 0, 0x43, 0}, QString()},
        {"MnuUnicode", {0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44, 0}, QStringLiteral("ABCD")},
        {"Mnuboth", {0x48, 0x49, 0x4A, 0, 0x4B, 0, 0x4C, 0, 0x4D, 0}, QStringLiteral("HIJ\nJKLM")},
    };
    for (const Case& c : cases) {
      ToolsGui gui(c.Bytes);
      TFrmStrings& strings = gui.Secondary<TFrmStrings>();
      QString shown;
      // The list is copied while the window is modal, because closing the window empties it.
      gui.Dialogs.WhileShown = [&](QDialog& window) {
        if (&window == &strings) shown = CopyAllLines(strings);
      };
      gui.TriggerHex(c.Item);
      QCOMPARE(gui.Dialogs.ModalWindows, std::vector<QDialog*>{&strings});
      QCOMPARE(shown, c.Lines);
      QCOMPARE(strings.windowTitle(), QStringLiteral("Strings"));
      QVERIFY(CopyAllLines(strings).isEmpty());  // emptied when it closed
    }
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::HexFindStringsTest)
#include "hex_find_strings_test.moc"
