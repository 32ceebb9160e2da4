#pragma once

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/main_window/frm_view.h"
#include "app/main_window/section_pages.h"
#include "app/scripted_context_menu.h"
#include "app/scripted_dialogs.h"

namespace zentara {
class TFrmStrings;
}
class QProgressDialog;

namespace zentara::testing {

// Every row of a list as it shows them, its cells joined by "|".
QStringList ListRows(const QAbstractItemModel& model);

// Selects every line of the strings window and copies them, as the user would.
QString CopyAllLines(TFrmStrings& strings);

// Acts on the progress window of a job once it shows, from inside the event loop that window runs,
// for as long as the watch returned is kept.
[[nodiscard]] std::unique_ptr<QObject> WhenProgressShows(
    std::function<void(QProgressDialog& progress)> act);

// The rows of a data-driven test over a table of cases: one row a case, named by the case and
// holding its index in column "index".
template <typename Cases>
void AddCaseRows(const Cases& cases) {
  QTest::addColumn<int>("index");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    QTest::newRow(cases[i].Name) << static_cast<int>(i);
  }
}

// The program's windows with scripted dialogs, and a folder for the crafted files they open.
class GuiFixture {
 public:
  enum class Start { Shown, Hidden };
  // The Shell menu switches ContextMenu.
  explicit GuiFixture(Start start = Start::Shown);
  // The Shell menu switches the given registration, which must outlive the fixture.
  explicit GuiFixture(ContextMenuRegistration& contextMenu, Start start = Start::Shown);
  ~GuiFixture();

  // Writes a crafted file into the fixture's folder and returns its path.
  QString WriteFile(const std::vector<std::uint8_t>& bytes, const QString& name = "image.exe");
  // Opens a file through File > Open and the (scripted) open dialog.
  void Open(const QString& path);
  void OpenBytes(const std::vector<std::uint8_t>& bytes) { Open(WriteFile(bytes)); }
  void Trigger(const char* actionName);

  QLineEdit& Edit(const char* name) const;
  QLabel& Label(const char* name) const;
  QAction& Action(const char* name) const;
  QCheckBox& CheckBox(const char* name) const;
  QTabWidget& PageControl(const char* name) const;
  bool TabShown(const char* pageControl, const char* tab) const;
  QString TabCaption(const char* pageControl, const char* tab) const;
  SectionTabWidget& Sections() const;
  // A window that start-up made beside the main window.
  template <typename Window>
  Window& Secondary() const {
    auto* window = View->findChild<Window*>();
    if (!window) throw std::runtime_error("no such window");
    return *window;
  }
  // The main window's open file and loaded image, which no control shows. The tests read and
  // change the file through the window's own handle: on Windows the open shares it with nobody.
  ByteSource* FileStream() const { return View->file_.Stream.get(); }
  const LoadedImage* Image() const { return View->file_.Image ? &*View->file_.Image : nullptr; }
  // Puts a stand-in of the test's making between the window and its open file.
  void WrapFileStream(
      const std::function<std::shared_ptr<ByteSource>(std::shared_ptr<ByteSource>)>& wrap) {
    View->file_.Stream = wrap(std::move(View->file_.Stream));
  }
  // The path of a file in the fixture's folder, which the folder may or may not hold.
  QString FolderPath(const QString& name) const { return folder_.filePath(name); }
  // Types text into a box as the user would, replacing what it held.
  void Type(QLineEdit& box, const QString& text);
  void Type(const char* box, const QString& text) { Type(Edit(box), text); }

  ScriptedDialogs Dialogs;
  ScriptedContextMenu ContextMenu;
  std::unique_ptr<TFrmView> View;

 private:
  QTemporaryDir folder_;
};

}  // namespace zentara::testing
