#include "app/services/file_dialog_traces.h"

#include <QSettings>

#include "platform/settings_store.h"

namespace zentara {
namespace {

// Where the toolkit's own dialogs keep what they remember.
const QString kToolkitOrganization = QStringLiteral("QtProject");
const QString kFileDialogGroup = QStringLiteral("FileDialog");

}  // namespace

FileDialogTraces::FileDialogTraces() {
  const QSettings settings(QSettings::UserScope, kToolkitOrganization);
  const QStringList keys = settings.allKeys();
  storeHeldAnything_ = !keys.isEmpty();
  for (const QString& key : keys) {
    if (key.startsWith(kFileDialogGroup + QLatin1Char('/'))) {
      dialogValues_.insert(key, settings.value(key));
    }
  }
}

FileDialogTraces::~FileDialogTraces() {
  QString location;
  {
    QSettings settings(QSettings::UserScope, kToolkitOrganization);
    settings.remove(kFileDialogGroup);
    for (auto value = dialogValues_.cbegin(); value != dialogValues_.cend(); ++value) {
      settings.setValue(value.key(), value.value());
    }
    settings.sync();
    if (storeHeldAnything_ || !settings.allKeys().isEmpty()) return;
    location = settings.fileName();
  }
  RemoveEmptySettingsStore(location.toStdString());
}

}  // namespace zentara
