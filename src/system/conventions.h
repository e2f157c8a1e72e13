#pragma once

// How the system names files and programs and keeps settings.

#include <QString>

namespace Platform {

// Whether c ends a folder's part in a path.
bool IsPathDelimiter(QChar c);

// Whether the file system tells names apart without regard to letter case
// (Windows, macOS); Linux counts it.
bool FileNamesIgnoreLetterCase();

// Whether the settings store keeps the kind of every value (the registry), or
// only texts (the INI file that QSettings writes elsewhere).
bool SettingsStoreKeepsKinds();

// The file name of an executable program called name ("ffmpeg").
QString ExecutableFileName(const QString &name);

} // namespace Platform
