#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "app/gui_fixture.h"
#include "app/services/dialogs.h"
#include "support/pe_builder.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace zentara::testing {
namespace {

// The program keeps no settings: what the toolkit's Open dialog remembers is put back, and a
// whole session leaves the user's settings as they were (the registry on Windows, the
// configuration folder on Linux).

const QString kToolkitOrganization = QStringLiteral("QtProject");

// The toolkit's settings store and the place that holds it: on Windows the organization's key
// and the key below it, on Linux the configuration folder and the file in it.
#if defined(Q_OS_WIN)
const wchar_t* const kPlaceKey = L"Software\\QtProject";
const wchar_t* const kStoreKey = L"Software\\QtProject\\OrganizationDefaults";

bool KeyExists(const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

void MakeKey(const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    ::RegCloseKey(key);
  }
}

bool PlaceExists() { return KeyExists(kPlaceKey); }
bool StoreExists() { return KeyExists(kStoreKey); }
void MakePlace() { MakeKey(kPlaceKey); }
void MakeEmptyStore() { MakeKey(kStoreKey); }
void RemovePlace() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kPlaceKey); }
#else
QString StorePath() { return QSettings(QSettings::UserScope, kToolkitOrganization).fileName(); }
QString PlacePath() { return QFileInfo(StorePath()).absolutePath(); }

bool PlaceExists() { return QFileInfo::exists(PlacePath()); }
bool StoreExists() { return QFileInfo::exists(StorePath()); }
void MakePlace() { QDir().mkpath(PlacePath()); }
void MakeEmptyStore() { QFile(StorePath()).open(QIODevice::WriteOnly); }
void RemovePlace() { QDir(PlacePath()).removeRecursively(); }
#endif

// Whether the place and the store exist, and every value in the store.
struct StoreState {
  bool Place = false;
  bool Store = false;
  std::map<QString, QVariant> Values;
  bool operator==(const StoreState&) const = default;
};

StoreState StateNow() {
  StoreState state{PlaceExists(), StoreExists(), {}};
  // Only a store that exists is opened: opening one on Windows makes its keys.
  if (state.Store) {
    const QSettings settings(QSettings::UserScope, kToolkitOrganization);
    for (const QString& key : settings.allKeys()) state.Values[key] = settings.value(key);
  }
  return state;
}

struct StoreCase {
  const char* Name;
  std::function<void()> Make;
};

const std::vector<StoreCase>& StoreCases() {
  static const std::vector<StoreCase> cases = {
      {"no place and no store", [] {}},
      {"an empty place", [] { MakePlace(); }},
      {"an empty store",
       [] {
         MakePlace();
         MakeEmptyStore();
       }},
      {"a store with the dialog's values and others",
       [] {
         QSettings settings(QSettings::UserScope, kToolkitOrganization);
         settings.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///x"));
         settings.setValue(QStringLiteral("Other/kept"), 7);
       }},
  };
  return cases;
}

// Everything the user's settings hold: under Software in the registry, every file of the
// configuration folder with its bytes on Linux.
std::map<QString, QVariant> UserSettings() {
  std::map<QString, QVariant> settings;
#if defined(Q_OS_WIN)
  const QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
  for (const QString& key : registry.allKeys()) settings[key] = registry.value(key);
#else
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    settings[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
#endif
  return settings;
}

// Plays the user in the toolkit's open dialog while kept: picks path, or cancels when it is empty.
class OpenDialogUser {
 public:
  explicit OpenDialogUser(const QString& path = QString()) {
    QObject::connect(&timer_, &QTimer::timeout, [path] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        // Typed whole into the name box, as selecting it may wait for the folder's listing.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

class UserSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // On Linux the tests make and remove the toolkit's store, in a configuration folder of their
  // own, never the user's. The open dialog is the toolkit's own on every platform, where the test
  // can type a path; it remembers all that the system's dialog does, and more.
  void initTestCase() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#if !defined(Q_OS_WIN)
    QVERIFY(configuration_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration_.path()));
    QVERIFY(StorePath().startsWith(configuration_.path()));
#endif
  }

  void TheOpenDialogPutsTheStoreBackAsItWas_data() { AddCaseRows(StoreCases()); }

  void TheOpenDialogPutsTheStoreBackAsItWas() {
    QFETCH(int, index);
    RemovePlace();
    StoreCases()[index].Make();
    const StoreState before = StateNow();
    for (const QString& chosen : {QString(), QCoreApplication::applicationFilePath()}) {
      const OpenDialogUser user(chosen);
      QtDialogs().ChooseFileToOpen(nullptr, QString());
      QCOMPARE(StateNow(), before);
    }
    RemovePlace();
  }

  // Opened through the toolkit's dialog, every page shown, an edit saved, the file closed.
  void AWholeSessionLeavesTheUserSettingsAsTheyWere() {
    const std::map<QString, QVariant> before = UserSettings();
    {
      GuiFixture gui;
      const QString path = gui.WriteFile(
          PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010).Build());
      gui.Dialogs.UseToolkitOpenDialog = true;
      {
        const OpenDialogUser user(path);
        gui.Trigger("MnuOpen");
      }
      QVERIFY(gui.FileStream() != nullptr);
      for (QTabWidget* pages : gui.View->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
          pages->setCurrentIndex(page);
          QCoreApplication::processEvents();
        }
      }
      gui.Type("EdMajorLinker", "2A");
      gui.Dialogs.Answers = {DialogAnswer::Yes};
      gui.Trigger("MnuSave");
      QCOMPARE(gui.Dialogs.Messages().back().Text, "Save complete!");
      gui.Trigger("MnuCloseFile");
      QCOMPARE(gui.FileStream(), nullptr);
    }
    QCOMPARE(UserSettings(), before);
  }

 private:
#if !defined(Q_OS_WIN)
  QTemporaryDir configuration_;
#endif
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::UserSettingsTest)
#include "user_settings_test.moc"
