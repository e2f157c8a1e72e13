#pragma once

// The files and folders the program reads, measures and removes, and the
// folders it works in: its own, the private runtime folder and Documents.

#include <QByteArray>
#include <QString>

// The folder of the running executable, ending in '/'. The encoder, the
// language files and the end sound are found relative to it. Tests and tools
// may point it elsewhere with SetProgramFolder; an empty path restores the
// executable's folder.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);

// Size in bytes of the file or folder entry at path (0 for a folder), -1 when
// there is none. A link is measured by what it points to (-1 when that is gone).
qint64 FileSize(const QString &path);

// Makes the file writable, deletes it, and tells whether no file of that name
// exists afterwards.
bool ForceDeleteFile(const QString &path);

// The whole content of the file; empty when it is missing or unreadable. The
// file may be written by another process meanwhile.
QByteArray ReadFileBytes(const QString &path);

// The user's private folder for temporary files, ending in '/'; empty when
// there is none (Platform::PrivateRuntimeFolder).
QString RuntimeFolder();

// The user's Documents folder ending in '/', or empty when there is none.
QString DocumentsFolder();
