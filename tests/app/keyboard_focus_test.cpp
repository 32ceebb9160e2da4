#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/about/frm_about.h"
#include "app/gui_fixture.h"
#include "app/services/dialogs.h"
#include "app/start_up.h"
#include "support/pe_builder.h"

namespace zentara::testing {
namespace {

// Where no window manager runs, nothing hands the keyboard to the main window when it first shows
// or back when a box it opened closes: the program does both. The offscreen platform gives a window
// the keyboard as it shows but hands nothing back, so a key given to the window system after a box
// closes reaches the window only if the program took the keyboard back.

// Closes the modal window on top as soon as one shows, for as long as it is kept.
class ModalCloser {
 public:
  explicit ModalCloser(std::function<void(QWidget& modal)> close) {
    QObject::connect(&timer_, &QTimer::timeout, [close = std::move(close)] {
      if (QWidget* modal = QApplication::activeModalWidget()) close(*modal);
    });
    timer_.start(20);
  }

 private:
  QTimer timer_;
};

void Reject(QWidget& modal) {
  if (auto* dialog = qobject_cast<QDialog*>(&modal)) dialog->reject();
}

struct BoxCase {
  const char* Name;
  // Opens a box over the main window, as the program does, and closes it as the user would.
  std::function<void(GuiFixture& gui, QtDialogs& dialogs, const QString& openFile)> OpenAndClose;
};

const std::vector<BoxCase>& BoxCases() {
  static const std::vector<BoxCase> cases = {
      {"message box",
       [](GuiFixture& gui, QtDialogs& dialogs, const QString&) {
         const ModalCloser closer([](QWidget& modal) {
           if (auto* box = qobject_cast<QMessageBox*>(&modal)) box->button(QMessageBox::Ok)->click();
         });
         dialogs.ShowMessage(gui.View.get(), {"Invalid Hex value.", "Zentara",
                                              MessageIcon::Error, MessageButtons::Ok});
       }},
      {"About box",
       [](GuiFixture& gui, QtDialogs& dialogs, const QString&) {
         const ModalCloser closer(Reject);
         dialogs.ShowModal(gui.Secondary<TFrmAbout>());
       }},
      {"open dialog cancelled",
       [](GuiFixture& gui, QtDialogs& dialogs, const QString& openFile) {
         const ModalCloser closer(Reject);
         dialogs.ChooseFileToOpen(gui.View.get(), openFile);
       }},
      {"open dialog with a file chosen",
       [](GuiFixture& gui, QtDialogs& dialogs, const QString& openFile) {
         const ModalCloser closer([openFile](QWidget& modal) {
           auto* dialog = qobject_cast<QFileDialog*>(&modal);
           if (dialog == nullptr) return;
           dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(openFile);
           static_cast<QDialog*>(dialog)->accept();
         });
         dialogs.ChooseFileToOpen(gui.View.get(), openFile);
       }},
  };
  return cases;
}

std::vector<std::uint8_t> AnImage() {
  return PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x200, 0x200).Build();
}

// Presses Convert's key where the window system sends keys, and tells whether the fields switched.
bool ConvertKeyReachesTheWindow(GuiFixture& gui) {
  const bool hexadecimal = gui.Action("MnuHexView").isChecked();
  if (!gui.Action("MnuHexView").isEnabled()) return false;
  QWindow* focus = QGuiApplication::focusWindow();
  if (focus == nullptr) return false;
  QTest::keyClick(focus, Qt::Key_F4);
  return gui.Action("MnuHexView").isChecked() != hexadecimal;
}

class KeyboardFocusTest : public QObject {
  Q_OBJECT

 private slots:
  // The toolkit's open dialog, where a test can type; its store goes to a folder of the test's.
  void initTestCase() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(configuration_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration_.path()));
  }

  void TheMainWindowTakesTheKeyboardWhenItFirstShows() {
    GuiFixture gui(GuiFixture::Start::Hidden);
    gui.OpenBytes(AnImage());
    ShowMainWindow(*gui.View);
    QTRY_COMPARE(QGuiApplication::focusWindow(), gui.View->windowHandle());
    QVERIFY(ConvertKeyReachesTheWindow(gui));
  }

  void TheWindowThatOpenedABoxTakesTheKeyboardBack_data() { AddCaseRows(BoxCases()); }

  void TheWindowThatOpenedABoxTakesTheKeyboardBack() {
    QFETCH(int, index);
    GuiFixture gui(GuiFixture::Start::Hidden);
    const QString file = gui.WriteFile(AnImage());
    gui.Open(file);
    ShowMainWindow(*gui.View);
    QTRY_COMPARE(QGuiApplication::focusWindow(), gui.View->windowHandle());

    QtDialogs dialogs;
    BoxCases()[index].OpenAndClose(gui, dialogs, file);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTRY_COMPARE(QGuiApplication::focusWindow(), gui.View->windowHandle());
    QVERIFY(ConvertKeyReachesTheWindow(gui));
  }

 private:
  QTemporaryDir configuration_;
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::KeyboardFocusTest)
#include "keyboard_focus_test.moc"
