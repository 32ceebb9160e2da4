#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "app/gated_source.h"
#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/flag_check_box.h"
#include "app/message_printing.h"
#include "app/user_edits.h"
#include "fields/date_text.h"
#include "fields/field_text.h"
#include "fields/save_plan.h"
#include "real_files/real_files.h"
#include "support/loader_checksum.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

const UserMessage kComplete = SaveComplete();

// The loader's checksum of a file, computed apart from the program.
std::uint32_t LoaderChecksum(const std::vector<std::uint8_t>& bytes) {
  return zentara::testing::LoaderChecksum(bytes, Layout(bytes).Optional + 64);
}

std::uint32_t StoredChecksum(const std::vector<std::uint8_t>& bytes) {
  const std::size_t field = Layout(bytes).Optional + 64;
  return bytes[field] | bytes[field + 1] << 8 | bytes[field + 2] << 16 |
         static_cast<std::uint32_t>(bytes[field + 3]) << 24;
}

// The checksum shown beside CheckSum, its page in front.
QString ShownChecksum(GuiFixture& gui) {
  gui.PageControl("PageControl1").setCurrentIndex(1);
  gui.PageControl("PageControl2")
      .setCurrentWidget(gui.View->findChild<QWidget*>(QStringLiteral("TabOptHd")));
  gui.PageControl("PageControlOption")
      .setCurrentWidget(gui.View->findChild<QWidget*>(QStringLiteral("TabNT")));
  return gui.Label("LabelSaveCheckSum").text();
}

QString ChecksumText(std::uint32_t checksum) {
  return QStringLiteral("CheckSum after Save: ") + QString::fromStdString(HexDigits(checksum, 8));
}

// A row of the pending changes as the window lists it.
struct ListedChange {
  std::uint64_t Offset;
  std::vector<std::uint8_t> InFile;
  std::vector<std::uint8_t> Writes;
};

std::vector<std::uint8_t> ListedBytes(const QString& text) {
  std::vector<std::uint8_t> bytes;
  for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bytes.push_back(static_cast<std::uint8_t>(pair.toUInt(nullptr, 16)));
  }
  return bytes;
}

// Opens Edit > Pending Changes and reads its list while it is shown.
std::vector<ListedChange> ListedChanges(GuiFixture& gui) {
  std::vector<ListedChange> listed;
  gui.Dialogs.WhileShown = [&](QDialog& window) {
    const auto& list = *window.findChild<QTreeWidget*>(QStringLiteral("ListViewChanges"));
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      const QTreeWidgetItem& row = *list.topLevelItem(i);
      QCOMPARE(row.text(3).toULongLong(), static_cast<qulonglong>(ListedBytes(row.text(5)).size()));
      listed.push_back({row.text(2).toULongLong(nullptr, 16), ListedBytes(row.text(4)),
                        ListedBytes(row.text(5))});
    }
  };
  gui.Trigger("MnuChanges");
  gui.Dialogs.WhileShown = nullptr;
  return listed;
}

constexpr int kUndo = -1;
constexpr int kRedo = -2;
constexpr int kConvert = -3;

struct SequenceCase {
  const char* Name;
  std::vector<int> Play;       // edits by index, and kUndo, kRedo, kConvert
  std::vector<int> Remaining;  // the edits whose bytes Save then writes
};

const std::vector<SequenceCase>& Sequences() {
  static const std::vector<SequenceCase> cases = {
      {"edits", {0, 1, 3}, {0, 1, 3}},
      {"undo the last", {0, 1, kUndo}, {0}},
      {"undo everything", {0, 1, 2, 3, 4, kUndo, kUndo, kUndo, kUndo, kUndo}, {}},
      {"undo more than was done", {0, kUndo, kUndo, kUndo}, {}},
      {"undo and redo", {0, 1, kUndo, kUndo, kRedo}, {0}},
      {"redo everything", {2, 4, kUndo, kUndo, kRedo, kRedo}, {2, 4}},
      {"a new edit drops the redo", {0, kUndo, 2, kRedo}, {2}},
      {"ticks", {3, 4, kUndo}, {3}},
      {"a tick twice, once taken back", {4, 4, kUndo}, {4}},
      {"convert is no step", {0, kConvert, kUndo}, {}},
      {"edits in both bases", {0, kConvert, 1, kConvert, 2, kUndo, kUndo}, {0}},
      {"redo after convert", {1, 3, kUndo, kUndo, kConvert, kRedo, kRedo}, {1, 3}},
  };
  return cases;
}

void Save(GuiFixture& gui) {
  gui.Dialogs.Answers = {DialogAnswer::Yes};
  gui.Trigger("MnuSave");
}

enum class Leave { Close, Exit, Frame };

// Leaving the file with or without edits pending, and the answers given.
struct LeaveCase {
  const char* Name;
  Leave How;
  bool Edited;
  bool UndoneAgain;
  std::deque<DialogAnswer> Answers;
  std::vector<const char*> Asked;  // "exit", "edits", "confirm", "saved"
  bool FileOpen;
  bool WindowShown;
  bool Written;
};

const std::vector<LeaveCase>& LeaveCases() {
  using A = DialogAnswer;
  static const std::vector<LeaveCase> cases = {
      {"close unedited", Leave::Close, false, false, {}, {}, false, true, false},
      {"close with every edit undone", Leave::Close, true, true, {}, {}, false, true, false},
      {"close, cancel", Leave::Close, true, false, {A::Cancel}, {"edits"}, true, true, false},
      {"close, discard", Leave::Close, true, false, {A::Discard}, {"edits"}, false, true, false},
      {"close, save",
       Leave::Close,
       true,
       false,
       {A::Save, A::Yes},
       {"edits", "confirm", "saved"},
       false,
       true,
       true},
      {"close, save, then no to the warning",
       Leave::Close,
       true,
       false,
       {A::Save, A::No},
       {"edits", "confirm"},
       true,
       true,
       false},
      {"exit unedited", Leave::Exit, false, false, {A::Ok}, {"exit"}, false, false, false},
      {"exit, cancel the exit", Leave::Exit, true, false, {A::Cancel}, {"exit"}, true, true, false},
      {"exit, cancel the edits' question",
       Leave::Exit,
       true,
       false,
       {A::Ok, A::Cancel},
       {"exit", "edits"},
       true,
       true,
       false},
      {"exit, discard",
       Leave::Exit,
       true,
       false,
       {A::Ok, A::Discard},
       {"exit", "edits"},
       false,
       false,
       false},
      {"exit, save",
       Leave::Exit,
       true,
       false,
       {A::Ok, A::Save, A::Yes},
       {"exit", "edits", "confirm", "saved"},
       false,
       false,
       true},
      {"frame unedited", Leave::Frame, false, false, {}, {}, true, false, false},
      {"frame, cancel", Leave::Frame, true, false, {A::Cancel}, {"edits"}, true, true, false},
      {"frame, save",
       Leave::Frame,
       true,
       false,
       {A::Save, A::Yes},
       {"edits", "confirm", "saved"},
       true,
       false,
       true},
  };
  return cases;
}

class EditHistoryGuiTest : public QObject {
  Q_OBJECT

 private slots:
  // After any sequence of edits, undos, redos and conversions, Save writes the bytes of the
  // remaining edits alone, on crafted and on real files.
  void SaveWritesWhatTheRemainingEditsMake_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("sequence");
    const auto files = FilesToEdit();
    for (std::size_t f = 0; f < files.size(); ++f) {
      for (std::size_t s = 0; s < Sequences().size(); ++s) {
        QTest::newRow(qPrintable(files[f].first + QStringLiteral(": ") +
                                 QString::fromLatin1(Sequences()[s].Name)))
            << static_cast<int>(f) << static_cast<int>(s);
      }
    }
  }

  void SaveWritesWhatTheRemainingEditsMake() {
    QFETCH(int, file);
    QFETCH(int, sequence);
    const std::vector<std::uint8_t> original = FilesToEdit()[file].second;
    const SequenceCase& c = Sequences()[sequence];
    GuiFixture gui;
    OpenCopy(gui, original);
    QVERIFY(gui.FileStream());
    for (const int step : c.Play) {
      if (step == kUndo) {
        gui.Trigger("MnuUndo");
      } else if (step == kRedo) {
        gui.Trigger("MnuRedo");
      } else if (step == kConvert) {
        gui.Trigger("MnuHexView");
      } else {
        Edits()[step].Make(gui);
      }
    }
    std::vector<std::uint8_t> expected = original;
    for (const int edit : c.Remaining) Edits()[edit].Patch(expected, Layout(original));
    const std::vector<ListedChange> listed = ListedChanges(gui);
    QCOMPARE(gui.Label("StatusEdits").text(),
             c.Remaining.empty() ? QString() : QStringLiteral("Modified"));

    Save(gui);
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), kComplete}));
    const std::vector<std::uint8_t> saved = ReadBack(gui);
    QVERIFY(saved == expected);
    // The list named every byte that Save changed, with what stood there and what it wrote.
    std::vector<bool> covered(saved.size());
    for (const ListedChange& change : listed) {
      for (std::size_t n = 0; n < change.Writes.size(); ++n) {
        QCOMPARE(original.at(change.Offset + n), change.InFile[n]);
        QCOMPARE(saved.at(change.Offset + n), change.Writes[n]);
        covered[change.Offset + n] = true;
      }
      QVERIFY(change.InFile != change.Writes);
    }
    for (std::size_t i = 0; i < saved.size(); ++i) QVERIFY(saved[i] == original[i] || covered[i]);
    QCOMPARE(gui.Label("StatusEdits").text(), QString());
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    QVERIFY(!gui.Action("MnuRedo").isEnabled());
  }

  // The list's summary counts fields and bytes in words that agree with the number.
  void TheSummaryCountsInWords() {
    const std::vector<std::pair<std::vector<int>, QString>> cases = {
        {{}, QStringLiteral("Save writes nothing: every field holds the bytes in the file.")},
        {{1}, QStringLiteral("Save writes 1 field, 1 byte, as listed, and no other byte.")},
        {{0}, QStringLiteral("Save writes 1 field, 2 bytes, as listed, and no other byte.")},
        {{0, 1}, QStringLiteral("Save writes 2 fields, 3 bytes, as listed, and no other byte.")},
    };
    for (const auto& [edits, expected] : cases) {
      GuiFixture gui;
      OpenCopy(gui, FilesToEdit().front().second);
      for (const int edit : edits) Edits()[edit].Make(gui);
      QString summary;
      gui.Dialogs.WhileShown = [&](QDialog& window) {
        summary = window.findChild<QLabel*>(QStringLiteral("LabelChanges"))->text();
      };
      gui.Trigger("MnuChanges");
      QCOMPARE(summary, expected);
    }
  }

  // An undo puts back the very text the box showed, with its reactions: the ticks, the date.
  void UndoRestoresTheTextAndWhatFollowsIt() {
    GuiFixture gui;
    OpenCopy(gui, FilesToEdit().front().second);
    QLineEdit& characteristics = gui.Edit("EdChar");
    const QString date = gui.Label("LabelDate").text();
    const QString before = characteristics.text();
    QVERIFY(!gui.Action("MnuUndo").isEnabled());

    gui.Type("EdDateStamp", "0");
    Click(gui, gui.CheckBox("CheckBoxDLL"), "TabFileHd");
    QVERIFY(gui.CheckBox("CheckBoxDLL").isChecked());
    QVERIFY(characteristics.text() != before);
    QVERIFY(gui.Action("MnuUndo").isEnabled());

    gui.Trigger("MnuUndo");
    QCOMPARE(characteristics.text(), before);
    QVERIFY(!gui.CheckBox("CheckBoxDLL").isChecked());
    QCOMPARE(gui.View->focusWidget(), &characteristics);
    gui.Trigger("MnuUndo");
    QCOMPARE(gui.Label("LabelDate").text(), date);
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    QVERIFY(gui.Action("MnuRedo").isEnabled());
    gui.Trigger("MnuRedo");
    QCOMPARE(gui.Label("LabelDate").text(), QString::fromStdString(TimeStampText(0)));
  }

  // Emptying a box that refills itself with "0" and typing on is one step with the refill.
  void TheRefillOfAnEmptiedBoxIsPartOfTheTyping() {
    GuiFixture gui;
    OpenCopy(gui, FilesToEdit().front().second);
    QLineEdit& characteristics = gui.Edit("EdChar");
    const QString before = characteristics.text();
    characteristics.setFocus();
    characteristics.selectAll();
    QTest::keyClick(&characteristics, Qt::Key_Delete);
    QCOMPARE(characteristics.text(), QStringLiteral("0"));
    QTest::keyClicks(&characteristics, QStringLiteral("2"));
    QCOMPARE(characteristics.text(), QStringLiteral("2"));
    gui.Trigger("MnuUndo");
    QCOMPARE(characteristics.text(), before);
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
  }

  // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in a box are the window's Undo and Redo; the box has no
  // history of its own that could bring back a text the window's history does not know.
  void TheKeysReachTheWindowFromInsideABox() {
    GuiFixture gui;
    QApplication::setActiveWindow(gui.View.get());
    OpenCopy(gui, FilesToEdit().front().second);
    QLineEdit& machine = gui.Edit("EdMachine");
    const QString loaded = machine.text();
    gui.Type(machine, "8664");
    QTest::keyClick(&machine, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(machine.text(), loaded);
    QVERIFY(gui.Action("MnuRedo").isEnabled());
    QTest::keyClick(&machine, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(machine.text(), QStringLiteral("8664"));
    QTest::keyClick(&machine, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&machine, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(machine.text(), QStringLiteral("8664"));

    Save(gui);
    QCOMPARE(gui.Dialogs.Messages().back(), kComplete);
    machine.setFocus();
    QTest::keyClick(&machine, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(machine.text(), QStringLiteral("8664"));
  }

  // Close, Exit and the window's frame ask before edits are dropped, and behave as ever without.
  void LeavingAFileWithEditsAsksFirst_data() { AddCaseRows(LeaveCases()); }

  void LeavingAFileWithEditsAsksFirst() {
    QFETCH(int, index);
    const LeaveCase& c = LeaveCases()[index];
    GuiFixture gui;
    const std::vector<std::uint8_t> original = FilesToEdit().front().second;
    const QString path = gui.WriteFile(original);
    gui.Open(path);
    gui.Dialogs.Shown.clear();
    if (c.Edited) Edits()[0].Make(gui);
    if (c.UndoneAgain) gui.Trigger("MnuUndo");
    gui.Dialogs.Answers = c.Answers;
    switch (c.How) {
      case Leave::Close:
        gui.Trigger("MnuCloseFile");
        break;
      case Leave::Exit:
        gui.Trigger("MnuExit");
        break;
      case Leave::Frame:
        gui.View->close();
        break;
    }

    const std::map<std::string, UserMessage> known = {
        {"exit",
         {"Are you sure you want to exit?", "Exit", MessageIcon::Question,
          MessageButtons::OkCancel}},
        {"edits", PendingEditsQuestion(path.toStdString())},
        {"confirm", SaveConfirmation()},
        {"saved", kComplete}};
    std::vector<UserMessage> asked;
    for (const char* name : c.Asked) asked.push_back(known.at(name));
    QCOMPARE(gui.Dialogs.Messages(), asked);
    QVERIFY(gui.Dialogs.Answers.empty());
    QCOMPARE(gui.FileStream() != nullptr, c.FileOpen);
    QCOMPARE(gui.View->isVisible(), c.WindowShown);
    if (c.FileOpen && c.Edited && !c.Written)
      QCOMPARE(gui.Label("StatusEdits").text(), QStringLiteral("Modified"));
    // Lets the test read the file, which on Windows the window shares with nobody.
    gui.Dialogs.Answers = {DialogAnswer::Discard};
    if (gui.FileStream()) gui.Trigger("MnuCloseFile");
    std::vector<std::uint8_t> expected = original;
    if (c.Written) Edits()[0].Patch(expected, Layout(original));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == expected);
  }

  // Beside CheckSum stands the checksum of the file as Save will leave it; the action puts it into
  // the box as an edit that can be taken back, and the saved file then carries a checksum that
  // is right.
  void TheChecksumAfterSaveGoesInOnlyWhenAsked_data() { AddFileRows(); }

  void TheChecksumAfterSaveGoesInOnlyWhenAsked() {
    QFETCH(int, file);
    const std::vector<std::uint8_t> original = FilesToEdit()[file].second;
    GuiFixture gui;
    OpenCopy(gui, original);
    QCOMPARE(ShownChecksum(gui), ChecksumText(LoaderChecksum(original)));
    const QString stored = gui.Edit("EdCheckSum").text();

    Edits()[0].Make(gui);
    Edits()[3].Make(gui);
    std::vector<std::uint8_t> expected = original;
    Edits()[0].Patch(expected, Layout(original));
    Edits()[3].Patch(expected, Layout(original));
    const std::uint32_t checksum = LoaderChecksum(expected);
    QCOMPARE(ShownChecksum(gui), ChecksumText(checksum));
    QCOMPARE(gui.Edit("EdCheckSum").text(), stored);  // nothing puts it in unasked

    gui.Trigger("MnuPutCheckSum");
    QCOMPARE(gui.Edit("EdCheckSum").text(), QString::fromStdString(HexDigits(checksum, 8)));
    QCOMPARE(ShownChecksum(gui), ChecksumText(checksum));  // CheckSum itself does not count
    gui.Trigger("MnuUndo");
    QCOMPARE(gui.Edit("EdCheckSum").text(), stored);
    gui.Trigger("MnuHexView");  // decimal: the action writes the box's base
    gui.Trigger("MnuPutCheckSum");
    QCOMPARE(gui.Edit("EdCheckSum").text(), QString::number(checksum));

    Save(gui);
    const std::vector<std::uint8_t> saved = ReadBack(gui);
    QCOMPARE(StoredChecksum(saved), checksum);
    QCOMPARE(LoaderChecksum(saved), checksum);
    QCOMPARE(ShownChecksum(gui),
             QStringLiteral("CheckSum after Save: ") + QString::number(checksum));
  }

  // A file too large to sum at load is summed on a worker once its page is looked at: the page
  // shows at once and says so, and the value follows. Put In CheckSum waits for the sum with a
  // progress window whose Cancel ends the wait and puts nothing in.
  void ALargeFileIsSummedOffTheWindowsThread() {
    const std::vector<std::uint8_t> original = PeBuilder::Pe32()
                                                   .AddLaidOutSection(".text", 0x1800, 0x1800)
                                                   .FileSize((std::size_t{17} << 20) + 1)
                                                   .Build();
    GuiFixture gui;
    OpenCopy(gui, original);
    QCOMPARE(gui.Label("LabelSaveCheckSum").text(), QString());  // nothing summed at load
    GatedSource& gate = GateTheFile(gui);
    const GateOpener openAtLast(gate);  // however this ends, the sum must end too
    Edits()[0].Make(gui);
    std::vector<std::uint8_t> expected = original;
    Edits()[0].Patch(expected, Layout(original));
    QCOMPARE(ShownChecksum(gui), QStringLiteral("CheckSum after Save: summing the file (0%)"));

    const QString stored = gui.Edit("EdCheckSum").text();
    QString shown;
    {
      const auto watch = WhenProgressShows([&](QProgressDialog& progress) {
        shown = progress.windowTitle() + '|' + progress.labelText();
        progress.findChild<QPushButton*>()->click();
        gate.Open();
      });
      gui.Trigger("MnuPutCheckSum");
    }
    QCOMPARE(shown, QStringLiteral("Put In CheckSum|Summing the file..."));
    QCOMPARE(gui.Edit("EdCheckSum").text(), stored);

    QTRY_COMPARE(gui.Label("LabelSaveCheckSum").text(), ChecksumText(LoaderChecksum(expected)));
    gui.Trigger("MnuPutCheckSum");
    QCOMPARE(gui.Edit("EdCheckSum").text(),
             QString::fromStdString(HexDigits(LoaderChecksum(expected), 8)));
  }

  // A save that refuses a text keeps every step; closing the file forgets them.
  void AFailedSaveKeepsTheStepsAndCloseForgetsThem() {
    GuiFixture gui;
    OpenCopy(gui, FilesToEdit().front().second);
    const QString loaded = gui.Edit("EdMachine").text();
    gui.Type("EdMachine", "12G");
    Save(gui);
    QCOMPARE(gui.Dialogs.Messages().back(), PlainMessage("Invalid Hex value."));
    // The changes Save would write cannot be listed either, and are refused the same way.
    gui.Dialogs.Shown.clear();
    gui.Trigger("MnuChanges");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("Invalid Hex value.")});
    QVERIFY(gui.Dialogs.ModalWindows.empty());
    gui.Trigger("MnuUndo");
    QCOMPARE(gui.Edit("EdMachine").text(), loaded);
    gui.Trigger("MnuRedo");
    QVERIFY(gui.Action("MnuUndo").isEnabled());

    gui.Dialogs.Answers = {DialogAnswer::Discard};
    gui.Trigger("MnuCloseFile");
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    QVERIFY(!gui.Action("MnuRedo").isEnabled());
    OpenCopy(gui, FilesToEdit().front().second);
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    QCOMPARE(gui.Edit("EdMachine").text(), loaded);
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::EditHistoryGuiTest)
#include "edit_history_gui_test.moc"
