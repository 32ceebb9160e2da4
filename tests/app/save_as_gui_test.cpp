#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "app/gated_source.h"
#include "app/gui_fixture.h"
#include "app/message_printing.h"
#include "app/services/file_system_path.h"
#include "app/user_edits.h"
#include "fields/save_plan.h"
#include "platform/open_file.h"

namespace zentara::testing {
namespace {

QString Caption(const QString& path) {
  return QStringLiteral("Zentara  -  [") + path + QStringLiteral("]");
}

// The bytes of a file that the window does not hold.
std::vector<std::uint8_t> FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Everything in the folder: a temporary file left behind would show here.
QStringList FolderNames(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// A Save As that cannot put its file in place, and the words it then names the failed step with.
struct FailureCase {
  const char* Name;
  // Makes what stands at the target in the folder; returns the target's path and, for a file
  // that the test holds, the holder.
  std::function<QString(GuiFixture& gui, std::unique_ptr<ByteSource>& holder)> Prepare;
  const char* Step;
};

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"a folder stands at the path",
       [](GuiFixture& gui, std::unique_ptr<ByteSource>&) {
         const QString path = gui.FolderPath(QStringLiteral("folder.dll"));
         QDir().mkdir(path);
         return path;
       },
       "could not put the written file in place as "},
      {"another program holds the file",
       [](GuiFixture& gui, std::unique_ptr<ByteSource>& holder) {
         const QString path = gui.WriteFile({'h', 'e', 'l', 'd'}, QStringLiteral("held.dll"));
         holder = OpenFileExclusive(FileSystemPath(path));
         return path;
       },
       "could not put the written file in place as "},
      {"the folder is a file",
       [](GuiFixture& gui, std::unique_ptr<ByteSource>&) {
         return gui.WriteFile({'f'}, QStringLiteral("plain")) + QStringLiteral("/new.dll");
       },
       "could not create a file in the folder of "},
      {"the folder is missing",
       [](GuiFixture& gui, std::unique_ptr<ByteSource>&) {
         return gui.FolderPath(QStringLiteral("missing/new.dll"));
       },
       "could not create a file in the folder of "},
  };
  return cases;
}

class SaveAsGuiTest : public QObject {
  Q_OBJECT

 private slots:
  // The new file holds the file with the edits, byte for byte; the file that was open is as it
  // was. The window then holds the new file as Open holds a file, with nothing to undo, and Save
  // writes into it.
  void WritesTheEditsToTheNewFileAndKeepsTheOpenOne_data() { AddFileRows(); }

  void WritesTheEditsToTheNewFileAndKeepsTheOpenOne() {
    QFETCH(int, file);
    const std::vector<std::uint8_t> original = FilesToEdit()[file].second;
    GuiFixture gui;
    const QString source = OpenCopy(gui, original);
    QVERIFY(gui.Action("MnuSaveAs").isEnabled());
    for (const int edit : {0, 2, 3, 4}) Edits()[edit].Make(gui);
    gui.Trigger("MnuUndo");
    gui.Trigger("MnuHexView");  // the base shown changes no byte
    std::vector<std::uint8_t> expected = original;
    for (const int edit : {0, 2, 3}) Edits()[edit].Patch(expected, Layout(original));

    const QString target = gui.FolderPath(QStringLiteral("saved as \u00E9.dll"));
    gui.Dialogs.FilesToSave = {target};
    gui.Dialogs.Answers = {DialogAnswer::Yes};  // should the rules ask whether to go on loading
    gui.Trigger("MnuSaveAs");
    QCOMPARE(gui.Dialogs.SaveDialogFileNames, std::vector<QString>{source});
    for (const UserMessage& message : gui.Dialogs.Messages()) {
      QVERIFY2(message.Icon != MessageIcon::Error, message.Text.c_str());
    }
    QCOMPARE(gui.View->windowTitle(), Caption(target));
    QVERIFY(ReadBack(gui) == expected);
    QVERIFY(!OpenFileReadOnly(FileSystemPath(target)));  // held as Open holds a file
    QVERIFY(FileBytes(source) == original);
    QCOMPARE(FolderNames(QFileInfo(source).path()),
             (QStringList{QFileInfo(source).fileName(), QFileInfo(target).fileName()}));
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    QVERIFY(!gui.Action("MnuRedo").isEnabled());
    QCOMPARE(gui.Label("StatusEdits").text(), QString());

    Edits()[1].Make(gui);
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSave");
    QCOMPARE(gui.Dialogs.Messages().back(), SaveComplete());
    Edits()[1].Patch(expected, Layout(original));
    QVERIFY(ReadBack(gui) == expected);
    QVERIFY(FileBytes(source) == original);
  }

  // Whatever step fails, the message names it with the system's reason; the target is as it was,
  // no temporary file is left, and the window keeps the open file with its edits.
  void AFailureLeavesEverythingAsItWas_data() { AddCaseRows(FailureCases()); }

  void AFailureLeavesEverythingAsItWas() {
    QFETCH(int, index);
    const FailureCase& c = FailureCases()[index];
    const std::vector<std::uint8_t> original = FilesToEdit().front().second;
    GuiFixture gui;
    const QString source = OpenCopy(gui, original);
    std::unique_ptr<ByteSource> holder;
    const QString target = QDir::toNativeSeparators(c.Prepare(gui, holder));
    const QStringList before = FolderNames(QFileInfo(source).path());
    Edits()[0].Make(gui);

    gui.Dialogs.FilesToSave = {target};
    gui.Trigger("MnuSaveAs");
    QCOMPARE(gui.Dialogs.Messages().size(), std::size_t{1});
    const UserMessage shown = gui.Dialogs.Messages().front();
    QCOMPARE(shown.Icon, MessageIcon::Error);
    const std::string start = "Save As failed: " + std::string(c.Step) + target.toStdString() + ": ";
    const std::string end = ".\nThe open file and " + target.toStdString() + " are as they were.";
    QVERIFY2(shown.Text.starts_with(start) && shown.Text.ends_with(end), shown.Text.c_str());
    QVERIFY2(shown.Text.size() > start.size() + end.size(), "the system's reason is missing");

    QCOMPARE(FolderNames(QFileInfo(source).path()), before);
    if (holder) QVERIFY(ReadBytes(*holder, 0, 16) == (std::vector<std::uint8_t>{'h', 'e', 'l', 'd'}));
    if (QFileInfo(target).isDir()) QVERIFY(QDir(target).isEmpty());
    QCOMPARE(gui.View->windowTitle(), Caption(source));
    QVERIFY(ReadBack(gui) == original);
    QCOMPARE(gui.Label("StatusEdits").text(), QStringLiteral("Modified"));
    QVERIFY(gui.Action("MnuUndo").isEnabled());
  }

  // Cancel in the progress window ends the copy with nothing written and nothing else changed.
  void CancelLeavesNothing() {
    const std::vector<std::uint8_t> original = FilesToEdit().front().second;
    GuiFixture gui;
    const QString source = OpenCopy(gui, original);
    Edits()[0].Make(gui);
    GatedSource& gate = GateTheFile(gui);
    const GateOpener openAtLast(gate);  // however this ends, the copy must end too
    const QStringList before = FolderNames(QFileInfo(source).path());
    QString shown;
    const auto watch = WhenProgressShows([&](QProgressDialog& progress) {
      shown = progress.windowTitle() + '|' + progress.labelText();
      progress.findChild<QPushButton*>()->click();
      gate.Open();
    });
    const QString target = gui.FolderPath(QStringLiteral("cancelled.dll"));
    gui.Dialogs.FilesToSave = {target};
    gui.Trigger("MnuSaveAs");
    QCOMPARE(shown, QStringLiteral("Save As|Writing ") + target + QStringLiteral("..."));
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(FolderNames(QFileInfo(source).path()), before);
    QCOMPARE(gui.View->windowTitle(), Caption(source));
    QCOMPARE(gui.Label("StatusEdits").text(), QStringLiteral("Modified"));
  }

  // Save As onto the open file is Save, with its question; a file open read-only is not written
  // over.
  void OntoTheOpenFileItIsSave() {
    const std::vector<std::uint8_t> original = FilesToEdit().front().second;
    GuiFixture gui;
    const QString source = OpenCopy(gui, original);
    Edits()[0].Make(gui);
    gui.Dialogs.FilesToSave = {source};
    gui.Dialogs.Answers = {DialogAnswer::Yes};
    gui.Trigger("MnuSaveAs");
    QCOMPARE(gui.Dialogs.Messages(), (std::vector<UserMessage>{SaveConfirmation(), SaveComplete()}));
    std::vector<std::uint8_t> expected = original;
    Edits()[0].Patch(expected, Layout(original));
    QVERIFY(ReadBack(gui) == expected);
    QVERIFY(!gui.Action("MnuUndo").isEnabled());
    gui.Trigger("MnuCloseFile");

    gui.Dialogs.FilesToOpen = {source};
    gui.Trigger("MnuOpenReadOnly");
    gui.Dialogs.Shown.clear();
    gui.Dialogs.FilesToSave = {source};
    gui.Trigger("MnuSaveAs");
    QCOMPARE(gui.Dialogs.Messages().size(), std::size_t{1});
    QCOMPARE(gui.Dialogs.Messages().front().Icon, MessageIcon::Warning);
    QVERIFY(ReadBack(gui) == expected);
  }

  // A file open read-only may be saved as another, which the window then holds for writing.
  void AReadOnlyFileSavesAsOneThatCanBeEdited() {
    const std::vector<std::uint8_t> original = FilesToEdit().front().second;
    GuiFixture gui;
    const QString source = gui.WriteFile(original);
    gui.Dialogs.FilesToOpen = {source};
    gui.Trigger("MnuOpenReadOnly");
    gui.Dialogs.Shown.clear();
    QVERIFY(!gui.Action("MnuSave").isEnabled());
    QVERIFY(gui.Action("MnuSaveAs").isEnabled());
    const QString target = gui.FolderPath(QStringLiteral("writable.dll"));
    gui.Dialogs.FilesToSave = {target};
    gui.Trigger("MnuSaveAs");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.View->windowTitle(), Caption(target));
    QVERIFY(ReadBack(gui) == original);
    QVERIFY(!gui.Edit("EdMachine").isReadOnly());
    QVERIFY(gui.Action("MnuSave").isEnabled());
    QVERIFY(gui.FileStream()->WriteAt(0, std::vector<std::uint8_t>{'M'}));
    QVERIFY(FileBytes(source) == original);
  }

  // A text that Save would refuse is refused the same way, its box pointed out, before any dialog.
  void ATextSaveRefusesIsRefusedTheSameWay() {
    GuiFixture gui;
    OpenCopy(gui, FilesToEdit().front().second);
    gui.Type("EdMachine", "12G");
    gui.Trigger("MnuSaveAs");
    QCOMPARE(gui.Dialogs.Messages(), std::vector<UserMessage>{PlainMessage("Invalid Hex value.")});
    QCOMPARE(gui.View->focusWidget(), &gui.Edit("EdMachine"));
    QVERIFY(gui.Dialogs.SaveDialogFileNames.empty());

    gui.Dialogs.Answers = {DialogAnswer::Discard};
    gui.Trigger("MnuCloseFile");
    QVERIFY(!gui.Action("MnuSaveAs").isEnabled());
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::SaveAsGuiTest)
#include "save_as_gui_test.moc"
