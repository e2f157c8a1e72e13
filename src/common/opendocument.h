#pragma once

// Handing web addresses, files and folders to the desktop to open.

#include <QString>

// Asks the desktop to open a web address, a file or a folder. Failures are silent.
void OpenDocument(const QString &target);

// Opens an existing folder in the file manager; does nothing otherwise.
void OpenFolder(const QString &path);
