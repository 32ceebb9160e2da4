#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace zentara {

// The file a path names: Unicode on Windows, the encoded bytes elsewhere.
inline std::filesystem::path FileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
  return path.toStdWString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

}  // namespace zentara
