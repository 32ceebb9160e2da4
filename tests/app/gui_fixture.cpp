/*
 * Builds the application's windows around scripted dialogs and a context menu registration, and
 * writes crafted files into a temporary folder. Controls are found by object name under the main
 * window. Opening goes through the real File > Open action, with the path queued for the scripted
 * open dialog. The free helpers read list models, copy the strings window's text through the
 * clipboard, and poll for the progress window of a job.
 */
#include "app/gui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/start_up.h"
#include "app/strings_window/frm_strings.h"
#include "app/strings_window/strings_view.h"

namespace zentara::testing {
namespace {

// Searches the whole object tree under root and throws when no child of type T has that name, so a
// renamed control fails the test with its name rather than a null dereference.
template <typename T>
T& Find(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no control named ") + name);
  return *found;
}

}  // namespace

GuiFixture::GuiFixture(Start start) : GuiFixture(ContextMenu, start) {}

GuiFixture::GuiFixture(ContextMenuRegistration& contextMenu, Start start)
    : View(CreateApplicationWindows(Dialogs, contextMenu)) {
  if (start == Start::Shown) View->show();
}

GuiFixture::~GuiFixture() = default;

QString GuiFixture::WriteFile(const std::vector<std::uint8_t>& bytes, const QString& name) {
  const QString path = folder_.filePath(name);
  QFile file(path);
  // Truncate lets a test write the same name twice and get only the new bytes.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write the fixture file");
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

void GuiFixture::Open(const QString& path) {
  // The path is queued before the action fires, so the scripted open dialog has a file to answer
  // with.
  Dialogs.FilesToOpen.push_back(path);
  Trigger("MnuOpen");
}

void GuiFixture::Trigger(const char* actionName) { Action(actionName).trigger(); }

QLineEdit& GuiFixture::Edit(const char* name) const { return Find<QLineEdit>(*View, name); }
QLabel& GuiFixture::Label(const char* name) const { return Find<QLabel>(*View, name); }
QAction& GuiFixture::Action(const char* name) const { return Find<QAction>(*View, name); }
QCheckBox& GuiFixture::CheckBox(const char* name) const { return Find<QCheckBox>(*View, name); }
QTabWidget& GuiFixture::PageControl(const char* name) const {
  return Find<QTabWidget>(*View, name);
}

bool GuiFixture::TabShown(const char* pageControl, const char* tab) const {
  QTabWidget& control = PageControl(pageControl);
  // The page is looked up under the tab control itself and then mapped to its index there.
  return control.isTabVisible(control.indexOf(&Find<QWidget>(control, tab)));
}

QString GuiFixture::TabCaption(const char* pageControl, const char* tab) const {
  QTabWidget& control = PageControl(pageControl);
  return control.tabText(control.indexOf(&Find<QWidget>(control, tab)));
}

SectionTabWidget& GuiFixture::Sections() const {
  return Find<SectionTabWidget>(*View, "PageControl3");
}

void GuiFixture::Type(QLineEdit& box, const QString& text) {
  box.setFocus();
  // Selecting all first makes the typed keys replace the old text rather than insert into it.
  box.selectAll();
  QTest::keyClicks(&box, text);
}

QStringList ListRows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      cells << model.index(row, column).data().toString();
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

QString CopyAllLines(TFrmStrings& strings) {
  auto* memo = strings.findChild<StringsView*>(QStringLiteral("MemoStrings"));
  // Clearing first means that a copy which never happens returns an empty string, not text from an
  // earlier step.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  return QGuiApplication::clipboard()->text();
}

std::unique_ptr<QObject> WhenProgressShows(std::function<void(QProgressDialog& progress)> act) {
  constexpr int kLookMs = 5;
  auto look = std::make_unique<QTimer>();
  QTimer* timer = look.get();
  // Every 5 ms the timer checks the active modal widget and acts only on a QProgressDialog named
  // WorkProgress. It stops itself before calling act, so act runs once.
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!progress || progress->objectName() != QStringLiteral("WorkProgress")) return;
    timer->stop();
    act(*progress);
  });
  timer->start(kLookMs);
  // Destroying the returned timer ends the watch.
  return look;
}

}  // namespace zentara::testing
