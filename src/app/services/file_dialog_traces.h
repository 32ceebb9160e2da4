#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace zentara {

// The toolkit's file dialog writes its last folder, history, view mode and version into the
// user's settings (the registry on Windows, a file under the configuration folder on Linux) when
// it closes. The program keeps no settings of its own, so a guard around the dialog notes those
// settings as they were and puts them back: values restored, what was not there removed, and a
// store that was not there removed with the folders or keys made for it; a store or key that
// was there, empty or not, stays.
class FileDialogTraces {
 public:
  FileDialogTraces();
  ~FileDialogTraces();
  FileDialogTraces(const FileDialogTraces&) = delete;
  FileDialogTraces& operator=(const FileDialogTraces&) = delete;

 private:
  std::vector<std::string> missingPlaces_;
  QMap<QString, QVariant> dialogValues_;
};

}  // namespace zentara
