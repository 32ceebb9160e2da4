#include "app/services/file_dialog_traces.h"

#include <QSettings>

#include "platform/settings_store.h"

namespace zentara {
namespace {

// Where the toolkit's own dialogs keep what they remember.
const QString kToolkitOrganization = QStringLiteral("QtProject");
const QString kFileDialogGroup = QStringLiteral("FileDialog");

}  // namespace

FileDialogTraces::FileDialogTraces()
    : missingPlaces_(MissingSettingsPlaces(kToolkitOrganization.toStdString())) {
  const QSettings settings(QSettings::UserScope, kToolkitOrganization);
  for (const QString& key : settings.allKeys()) {
    if (key.startsWith(kFileDialogGroup + QLatin1Char('/'))) {
      dialogValues_.insert(key, settings.value(key));
    }
  }
}

FileDialogTraces::~FileDialogTraces() {
  {
    QSettings settings(QSettings::UserScope, kToolkitOrganization);
    settings.remove(kFileDialogGroup);
    for (auto value = dialogValues_.cbegin(); value != dialogValues_.cend(); ++value) {
      settings.setValue(value.key(), value.value());
    }
  }
  // Written out and closed before what it left empty goes.
  RemoveEmptySettingsPlaces(missingPlaces_);
}

}  // namespace zentara
