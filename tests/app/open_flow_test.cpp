/*
 * Drives the main window's open path with files built in memory and checks what each outcome
 * leaves behind: the boxes shown and their owner, the window caption, which tabs and menu items
 * are on, and whether the file is still held. A table of cases pairs each file maker with scripted
 * dialog answers, the expected messages and how far the load got. The remaining tests cover the
 * read-only open, the pending command-line file, drops onto the window, Exit, the About box and
 * Unicode names. Tests that need the window build their own GuiFixture, so nothing carries over
 * from one test to the next.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>
#include <map>

#include "app/gui_fixture.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/flag_check_box.h"
#include "app/message_printing.h"
#include "app/start_up.h"
#include "build_info/version.h"
#include "command_line/desktop_command_line.h"
#include "platform/open_file.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// Both DOS cases expect this one text. One file is too short to hold a PE header; the other has an
// e_lfanew that points at no PE signature.
constexpr const char* kDos = "The file does not have PE header. It's a DOS executable file";

// Builds a zero-filled file of size bytes that carries only the MZ mark and e_lfanew. e_lfanew is
// stored little-endian at offset 60, so size must be at least 64. For example, lfanew 128 puts
// 0x80 at byte 60 and zeros at bytes 61 to 63.
std::vector<std::uint8_t> Mz(std::size_t size, std::uint32_t lfanew) {
  std::vector<std::uint8_t> bytes(size, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<std::uint8_t>(lfanew >> (8 * i));
  return bytes;
}

// Writes the signature at offset 128, where Mz(256, 128) points e_lfanew. No terminating zero is
// written, and every byte after the signature stays zero.
std::vector<std::uint8_t> MzWithSignature(const char* signature) {
  std::vector<std::uint8_t> bytes = Mz(256, 128);
  for (int i = 0; signature[i] != '\0'; ++i)
    bytes[128 + i] = static_cast<std::uint8_t>(signature[i]);
  return bytes;
}

// A PE32 image with one laid-out .text section and an entry point set. Several outcome cases
// change a single field of it to reach one refusal each.
PeBuilder ValidPe32() {
  return PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010);
}

// How far a load gets: nothing kept, only the MZ page, or the PE page as well. EveryOutcome
// derives all of its checks on tabs, menu items and sections from this value.
enum class Kept { No, Mz, Pe };

// Answers are the replies queued for any question the load asks. Messages lists every box the load
// must show, in the order they appear.
struct OutcomeCase {
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  std::vector<DialogAnswer> Answers;
  std::vector<UserMessage> Messages;
  Kept State;
};

UserMessage Plain(const char* text) { return PlainMessage(text); }

// The table is built once, on first use, and returned by reference. This lets a _data slot and its
// test slot index the same rows.
const std::vector<OutcomeCase>& OutcomeCases() {
  static const std::vector<OutcomeCase> cases = {
      {"not executable",
       [] {
         // Five bytes with no MZ mark, so the very first check refuses the file.
         return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'};
       },
       {},
       {Plain("File is not executable. It has no MZ header.")},
       Kept::No},
      {"DOS, too short", [] { return Mz(96, 64); }, {}, {Plain(kDos)}, Kept::Mz},
      {"DOS, no PE signature", [] { return Mz(200, 128); }, {}, {Plain(kDos)}, Kept::Mz},
      {"NE",
       [] { return MzWithSignature("NE"); },
       {},
       {Plain("This is NE(16 bit windows) file.")},
       Kept::Mz},
      {"LE",
       [] { return MzWithSignature("LE"); },
       {},
       {Plain("This is LE(16 bit windows VXD) file.")},
       Kept::Mz},
      {"no sections",
       [] { return PeBuilder::Pe32().Build(); },
       {},
       {Plain("File contains No sections. File might be corrupted.")},
       Kept::No},
      {"97 sections",
       [] { return ValidPe32().NumberOfSections(97).Build(); },
       {},
       {Plain("There is more than 96 sections. File might be corrupted.")},
       Kept::No},
      {"ROM",
       [] { return ValidPe32().Magic(0x107).Build(); },
       {},
       {Plain("This is ROM file. Zentara does not support ROM format.")},
       Kept::No},
      {"unknown magic",
       [] { return ValidPe32().Magic(0x999).Build(); },
       {},
       {Plain("This is Unknown PE file. Zentara does not understand the format and will not "
              "load PE header.")},
       Kept::No},
      {"valid PE32", [] { return ValidPe32().Build(); }, {}, {}, Kept::Pe},
      {"valid PE32+",
       [] { return PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x1800, 0x1800).Build(); },
       {},
       {},
       Kept::Pe},
      {"invalid, answered No",
       [] { return ValidPe32().Machine(0).Build(); },
       {DialogAnswer::No},
       {Plain("Not a valid PE file. Header machine field is zero"), ContinueLoadingQuestion()},
       Kept::No},
      {"invalid, answered Yes",
       [] { return ValidPe32().Machine(0).Build(); },
       {DialogAnswer::Yes},
       {Plain("Not a valid PE file. Header machine field is zero"), ContinueLoadingQuestion()},
       Kept::Pe},
  };
  return cases;
}

class OpenFlowTest : public QObject {
  Q_OBJECT

 private slots:
  // AddCaseRows adds one row per case and carries the case's index. The test then looks that index
  // up in the same table.
  void EveryOutcome_data() { AddCaseRows(OutcomeCases()); }

  void EveryOutcome() {
    QFETCH(int, index);
    const OutcomeCase& c = OutcomeCases()[index];
    GuiFixture gui;
    // Answers must be queued before Open, because any question is asked during the load itself.
    gui.Dialogs.Answers.assign(c.Answers.begin(), c.Answers.end());
    const QString path = gui.WriteFile(c.File());
    // Open takes a real path so that the caption, which quotes the path, can be compared exactly.
    gui.Open(path);

    QCOMPARE(gui.Dialogs.Messages(), c.Messages);
    // Every box, including the continue question, must be owned by the main window.
    for (const ShownMessage& message : gui.Dialogs.Shown) {
      QCOMPARE(message.Owner, static_cast<QWidget*>(gui.View.get()));
    }

    // Any load that keeps at least the MZ page counts as open. In that case the file stays held,
    // Open turns off, Close, Hex and Save turn on, and Hex starts checked.
    const bool open = c.State != Kept::No;
    QCOMPARE(gui.View->windowTitle(),
             open ? QStringLiteral("Zentara  -  [") + path + QStringLiteral("]")
                  : QStringLiteral("Zentara"));
    QCOMPARE(gui.TabShown("PageControl1", "TabMZ"), open);
    QCOMPARE(gui.TabShown("PageControl1", "TabPE"), c.State == Kept::Pe);
    QCOMPARE(gui.Action("MnuOpen").isEnabled(), !open);
    QCOMPARE(gui.Action("MnuCloseFile").isEnabled(), open);
    QCOMPARE(gui.Action("MnuHexView").isEnabled(), open);
    QCOMPARE(gui.Action("MnuHexView").isChecked(), open);
    QCOMPARE(gui.Action("MnuSave").isEnabled(), open);
    QCOMPARE(gui.FileStream() != nullptr, open);
    // Only a full PE load lists sections, and each PE case in the table has exactly one section.
    QCOMPARE(gui.Sections().count(), c.State == Kept::Pe ? 1 : 0);
    // A refused load never leaves the window half shown: the MZ boxes are empty again.
    if (!open) QCOMPARE(gui.Edit("EdLastPage").text(), QString());
  }

  // The refusals after the PE signature show the PE page behind their message, with the file
  // header when the load got that far, also as the first file, while the pages are still hidden;
  // the close that follows hides the tabs again.
  void ThePePageStandsBehindTheRefusalsThatReachIt_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("machine");
    // Only the four refusals named here get a row. The value is the machine label expected while
    // the box is up; it is empty for the refusals that stop before the file header is filled.
    const std::map<std::string, QString> machines = {
        {"no sections", QString()},
        {"97 sections", QString()},
        {"ROM", QStringLiteral("Intel i386")},
        {"unknown magic", QStringLiteral("Intel i386")}};
    // Rows take their names and indices from the outcome table, so the test finds the same file.
    for (std::size_t i = 0; i < OutcomeCases().size(); ++i) {
      const auto machine = machines.find(OutcomeCases()[i].Name);
      if (machine == machines.end()) continue;
      QTest::newRow(OutcomeCases()[i].Name) << static_cast<int>(i) << machine->second;
    }
  }

  void ThePePageStandsBehindTheRefusalsThatReachIt() {
    QFETCH(int, index);
    QFETCH(QString, machine);
    GuiFixture gui;
    bool peTabShown = false;
    QString machineShown;
    // The hook runs while the box is up. It therefore records what stands behind the message, not
    // what remains after the box closes.
    gui.Dialogs.WhileMessageShown = [&](const UserMessage&) {
      peTabShown =
          gui.PageControl("PageControl1").isVisible() && gui.TabShown("PageControl1", "TabPE");
      machineShown = gui.Label("LabelMachineType").text();
    };
    gui.OpenBytes(OutcomeCases()[index].File());
    // Each of these refusals shows exactly one box and asks no question.
    QCOMPARE(gui.Dialogs.Shown.size(), std::size_t{1});
    QVERIFY(peTabShown);
    QCOMPARE(machineShown, machine);
    // After the box closes, the PE tab is hidden again, yet the page control itself stays visible.
    QVERIFY(!gui.TabShown("PageControl1", "TabPE"));
    QVERIFY(gui.PageControl("PageControl1").isVisible());
  }

  void SaveStaysOffWhenThePeHeaderStartsInsideTheMzHeader() {
    GuiFixture gui;
    gui.Dialogs.Answers.push_back(DialogAnswer::Yes);  // whatever the rules say of it
    // At 0x20 the optional header's SizeOfCode lies over e_lfanew, so it must say 0x20 as well.
    gui.OpenBytes(ValidPe32().PeHeaderOffset(0x20).SetOptional(4, 4, 0x20).Build());
    QVERIFY(gui.TabShown("PageControl1", "TabPE"));
    QVERIFY(gui.Action("MnuCloseFile").isEnabled());
    QVERIFY(!gui.Action("MnuSave").isEnabled());
  }

  // The page control stays hidden until a load gets at least as far as the MZ header. A one-byte
  // file leaves it hidden; a 96-byte DOS file shows it, along with the directory pages.
  void PagesAppearOnlyWithTheFirstFile() {
    GuiFixture gui;
    auto& pages = gui.PageControl("PageControl1");
    QVERIFY(pages.isHidden());
    gui.OpenBytes({'x'});
    QVERIFY(pages.isHidden());
    gui.OpenBytes(Mz(96, 64));
    QVERIFY(!pages.isHidden());
    QVERIFY(!gui.PageControl("PageControlDirectory").isHidden());
  }

  // A path that cannot be opened gives one error box naming the path. The window keeps its plain
  // caption and Open stays on.
  void CannotOpenAMissingFile() {
    GuiFixture gui;
    gui.Open(QStringLiteral("/nonexistent/folder/file.exe"));
    QCOMPARE(gui.Dialogs.Messages(),
             (std::vector<UserMessage>{{"Can't open file /nonexistent/folder/file.exe", "Zentara",
                                        MessageIcon::Error, MessageButtons::Ok}}));
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara"));
    QVERIFY(gui.Action("MnuOpen").isEnabled());
  }

  void AFileHeldOpenElsewhereCannotBeOpened() {
    GuiFixture first;
    const QString path = first.WriteFile(ValidPe32().Build());
    first.Open(path);
    QVERIFY(first.FileStream());
    GuiFixture second;
    second.Open(path);
    // While the first fixture holds the file, the second open of the same path fails with Open's
    // usual message.
    QCOMPARE(second.Dialogs.Messages().size(), std::size_t{1});
    QCOMPARE(second.Dialogs.Messages()[0].Text, "Can't open file " + path.toStdString());
    // Once the first window closes the file, the same path opens in the second window.
    first.Trigger("MnuCloseFile");
    second.Open(path);
    QVERIFY(second.FileStream());
  }

  // No file is queued for the dialog, so Open returns nothing. The dialog was shown once, with one
  // start name recorded, and no box follows.
  void CancellingTheOpenDialogChangesNothing() {
    GuiFixture gui;
    gui.Trigger("MnuOpen");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Dialogs.OpenDialogFileNames.size(), std::size_t{1});
    QVERIFY(gui.Action("MnuOpen").isEnabled());
  }

  // A file only its owner may read becomes writable again when it is opened. This holds even
  // though these two bytes are then refused as not executable.
  void AReadOnlyFileOpensAndLosesItsReadOnlyState() {
    GuiFixture gui;
    const QString path = gui.WriteFile({'n', 'o'});
    QFile::setPermissions(path, QFile::ReadOwner);
    gui.Open(path);
    QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
  }

  // Open Read-Only leaves the file as it is and shares it with other readers: every page shows,
  // nothing can be edited or saved, and the caption says so. The next file opens as ever.
  void OpenReadOnlyShowsEverythingAndWritesNothing() {
    GuiFixture gui;
    const std::vector<std::uint8_t> bytes =
        ValidPe32().AddLaidOutSection(".data", 0x200, 0x200).Build();
    const QString path = gui.WriteFile(bytes);
    QFile::setPermissions(path, QFile::ReadOwner);
    // The open dialog returns this path when Open Read-Only asks for a file.
    gui.Dialogs.FilesToOpen.push_back(path);
    gui.Trigger("MnuOpenReadOnly");
    QVERIFY(gui.FileStream());
    QCOMPARE(gui.View->windowTitle(),
             QStringLiteral("Zentara  -  [") + path + QStringLiteral("] (read-only)"));
    QCOMPARE(QFile::permissions(path) & QFile::WriteOwner, QFile::Permissions());
    // While the window holds the file, another read-only open of it must still succeed.
    auto otherReader = OpenFileReadOnly(std::filesystem::path(path.toStdWString()));
    QVERIFY(otherReader);
    for (const char* action :
         {"MnuOpen", "MnuOpenReadOnly", "MnuSave", "MnuChanges", "MnuPutCheckSum", "MnuUndo"}) {
      QVERIFY2(!gui.Action(action).isEnabled(), action);
    }
    QVERIFY(gui.Action("MnuHexView").isEnabled());
    for (const char* box : {"EdLastPage", "EdMachine", "EdCheckSum", "EditImpVA"}) {
      QVERIFY2(gui.Edit(box).isReadOnly(), box);
    }
    QVERIFY(!gui.CheckBox("CheckBoxDLL").isEnabled());
    for (const FieldEdit* box : gui.View->Section(1).Boxes) QVERIFY(box->isReadOnly());
    for (const QCheckBox* flag : gui.View->Section(1).Flags) QVERIFY(!flag->isEnabled());
    // Typing into a read-only box changes nothing: EdMachine keeps 014C, the machine value shown
    // in hexadecimal.
    gui.Type("EdMachine", "8664");
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("014C"));
    gui.Trigger("MnuHexView");  // the display still switches
    // With hex off, 0x014C is shown as its decimal value, 332.
    QCOMPARE(gui.Edit("EdMachine").text(), QStringLiteral("332"));
    // A write through the held stream itself fails as well, not just edits through the boxes.
    QVERIFY(!gui.FileStream()->WriteAt(0, std::vector<std::uint8_t>{'X'}));

    gui.Trigger("MnuCloseFile");
    QVERIFY(gui.Dialogs.Shown.empty());
    otherReader.reset();  // an exclusive open shares with no reader
    // The write bit is restored so that the plain open that follows can take write access.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    gui.Open(path);
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara  -  [") + path + QStringLiteral("]"));
    QVERIFY(!gui.Edit("EdMachine").isReadOnly());
    QVERIFY(gui.CheckBox("CheckBoxDLL").isEnabled());
    QVERIFY(gui.Action("MnuSave").isEnabled());
  }

  // The pending name opens only after a pause that follows the first show, and the surrounding
  // quotes are stripped before the open.
  void TheCommandLineFileOpensOnceTheWindowIsShownAndOnlyOnce() {
    GuiFixture gui(GuiFixture::Start::Hidden);
    const QString path = gui.WriteFile(ValidPe32().Build(), QStringLiteral("quoted.exe"));
    gui.View->SetPendingCommandLineFile(QStringLiteral("\"") + path + QStringLiteral("\""));
    gui.View->show();
    QCOMPARE(gui.FileStream(), nullptr);  // not before the pause
    QTRY_VERIFY(gui.FileStream() != nullptr);
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara  -  [") + path + QStringLiteral("]"));
    QVERIFY(gui.Dialogs.OpenDialogFileNames.empty());
    // Consumed: later showings and activations open nothing.
    gui.Trigger("MnuCloseFile");
    gui.View->hide();
    gui.View->show();
    gui.View->FormActivate();
    // Gives any later show or activation 150 ms to start an open. The file must still be closed
    // afterwards, because the pending name was used once already.
    QTest::qWait(150);
    QCOMPARE(gui.FileStream(), nullptr);
    // The open dialog starts from the file that was opened last.
    gui.Trigger("MnuOpen");
    // The dialog starts from the last file opened, which here came from the command line.
    QCOMPARE(gui.Dialogs.OpenDialogFileNames, std::vector<QString>{path});
  }

  void AWindowThatIsNeverActivatedStillOpensTheCommandLineFile() {
    // What a desktop without a window manager does: the window is shown and stays inactive.
    class NoActivation final : public QObject {
     protected:
      // Swallows every WindowActivate event: returning true stops it, so the window is never
      // activated.
      bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::WindowActivate;
      }
    } noActivation;
    GuiFixture gui(GuiFixture::Start::Hidden);
    gui.View->installEventFilter(&noActivation);
    const QString path = gui.WriteFile(ValidPe32().Build());
    gui.View->SetPendingCommandLineFile(path);
    gui.View->show();
    // The file still opens, so the pending open hangs on the window showing, not on it being
    // activated.
    QTRY_VERIFY(gui.FileStream() != nullptr);
    // No activation reached the window: it would have set the Shell item's caption.
    QCOMPARE(gui.Action("MnuContextMenu").text(), QString());
  }

  // A leading quote makes the open drop the first and the last character. Here the trailing X goes
  // and the bare path remains.
  void AQuoteLosesTheFirstAndLastCharacterWhateverTheyAre() {
    GuiFixture gui(GuiFixture::Start::Hidden);
    const QString path = gui.WriteFile(ValidPe32().Build(), QStringLiteral("a.exe"));
    gui.View->SetPendingCommandLineFile(QStringLiteral("\"") + path + QStringLiteral("X"));
    gui.View->show();
    QTRY_VERIFY(gui.FileStream() != nullptr);
  }

  void OnlyTheFirstArgumentIsTheFile() {
    // Feeds the arguments after the program name to the desktop parser, then asks
    // PendingCommandLineFile which file, if any, to open.
    const auto pending = [](const QStringList& arguments) {
      std::vector<std::string> after;
      for (qsizetype i = 1; i < arguments.size(); ++i) after.push_back(arguments[i].toStdString());
      return PendingCommandLineFile(arguments, ParseDesktopCommandLine(after).FileArgument);
    };
    // No argument gives no file. Of two names only the first counts. After -- a name that starts
    // with a dash is still a file, and -- on its own leaves none.
    QCOMPARE(pending({QStringLiteral("zentara")}), std::nullopt);
    QCOMPARE(pending({QStringLiteral("zentara"), QStringLiteral("a.exe"), QStringLiteral("b.exe")}),
             std::optional<QString>(QStringLiteral("a.exe")));
    QCOMPARE(pending({QStringLiteral("zentara"), QStringLiteral("--"), QStringLiteral("-a.exe")}),
             std::optional<QString>(QStringLiteral("-a.exe")));
    QCOMPARE(pending({QStringLiteral("zentara"), QStringLiteral("--")}), std::nullopt);
  }

  // A file dropped anywhere on the window opens as Open opens it; anything else is left alone.
  void AFileDroppedOnTheWindowOpensAsOpenOpensIt() {
    GuiFixture gui;
    const QString first = gui.WriteFile(ValidPe32().Build(), QStringLiteral("first.exe"));
    const QString second = gui.WriteFile(ValidPe32().Build(), QStringLiteral("second.exe"));
    // Any line edit serves as the drop target, since the test expects the whole window to take
    // file drops.
    QWidget* target = gui.View->findChild<QLineEdit*>();
    QVERIFY(target);
    const auto drop = [&](const QList<QUrl>& urls) {
      QMimeData data;
      data.setUrls(urls);
      // The payload also carries text, so a drop that a line edit took as plain text would not
      // open a file.
      data.setText(QStringLiteral("text a line edit would take"));
      const QPoint at(2, 2);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      QCoreApplication::processEvents();
      // A drop counts only when both the enter event and the drop event were accepted.
      return enter.isAccepted() && dropped.isAccepted();
    };

    // A web address must open nothing: either the drop is refused, or no file is held afterwards.
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/a.exe"))}) ||
            gui.FileStream() == nullptr);
    QCOMPARE(gui.FileStream(), nullptr);

    // Of two dropped files only the first opens. The open may finish after the events return, so
    // the check retries.
    QVERIFY(drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    QTRY_VERIFY(gui.FileStream() != nullptr);
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara  -  [") +
                                          QDir::toNativeSeparators(first) + QStringLiteral("]"));
    // One file at a time: while one is open, a drop is refused as Open is.
    QVERIFY(!drop({QUrl::fromLocalFile(second)}));
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara  -  [") +
                                          QDir::toNativeSeparators(first) + QStringLiteral("]"));
    QVERIFY(gui.Dialogs.Shown.empty());

    // A file that cannot be opened gives Open's own message.
    gui.Trigger("MnuCloseFile");
    // This path names no file. The drop is still accepted, and Open's own error follows.
    const QString missing = QDir::toNativeSeparators(first + QStringLiteral(".missing"));
    QVERIFY(drop({QUrl::fromLocalFile(missing)}));
    QTRY_COMPARE(gui.Dialogs.Shown.size(), std::size_t{1});
    QCOMPARE(gui.Dialogs.Shown[0].Message.Text, "Can't open file " + missing.toStdString());
  }

  // With no answer queued, the first Exit leaves the window shown and the file held. Once Ok is
  // queued, Exit hides the window and releases the file.
  void ExitAsksFirst() {
    GuiFixture gui;
    gui.OpenBytes(ValidPe32().Build());
    gui.Trigger("MnuExit");
    QCOMPARE(gui.Dialogs.Messages(),
             (std::vector<UserMessage>{{"Are you sure you want to exit?", "Exit",
                                        MessageIcon::Question, MessageButtons::OkCancel}}));
    QVERIFY(gui.View->isVisible());
    QVERIFY(gui.FileStream());

    gui.Dialogs.Answers.push_back(DialogAnswer::Ok);
    gui.Trigger("MnuExit");
    QVERIFY(!gui.View->isVisible());
    QCOMPARE(gui.FileStream(), nullptr);
  }

  // About goes through the dialog service as one modal window. Equal minimum and maximum sizes
  // mean it cannot be resized, and each link label opens its link outside the program.
  void AboutIsShownModallyOverTheMainWindow() {
    GuiFixture gui;
    gui.Trigger("MnuAbout");
    QCOMPARE(gui.Dialogs.ModalWindows.size(), std::size_t{1});
    QDialog& about = *gui.Dialogs.ModalWindows[0];
    QCOMPARE(about.windowTitle(), QStringLiteral("About Zentara"));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("ButClose"))->text(),
             QStringLiteral("Close"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("LabelVersion"))->text(),
             QStringLiteral("Version ") + QString::fromLatin1(kZentaraVersion));
    for (const char* link : {"LinkLabel1", "LinkLabel2", "LinkLabel3"}) {
      QVERIFY(about.findChild<QLabel*>(QString::fromLatin1(link))->openExternalLinks());
    }
  }

  // Names outside every single-byte code page: on Windows the path must reach the system whole.
  void AFileWithAUnicodeNameOpensFromTheCommandLine() {
    GuiFixture gui(GuiFixture::Start::Hidden);
    const QString path =
        gui.WriteFile(ValidPe32().Build(), QString::fromUtf8("Zentara Ü \u03a9 \u0101.exe"));
    gui.View->SetPendingCommandLineFile(path);
    gui.View->show();
    QTRY_VERIFY(gui.FileStream() != nullptr);
    QCOMPARE(gui.View->windowTitle(), QStringLiteral("Zentara  -  [") + path + QStringLiteral("]"));
    // No box at all means the Unicode name reached the file system intact.
    QVERIFY(gui.Dialogs.Shown.empty());
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::OpenFlowTest)
#include "open_flow_test.moc"
