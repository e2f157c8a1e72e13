#pragma once

// General routines shared by every part of the program: files, texts of the
// encoder log, waiting with a live window, paths and the desktop shell.

#include <QByteArray>
#include <QString>

#include <functional>

// path with a '/' at its end, added when missing.
QString WithTrailingSlash(const QString &path);

// The folder of the running executable, ending in '/'. The encoder, the
// language files and the end sound are found relative to it. Tests and tools
// may point it elsewhere with SetProgramFolder; an empty path restores the
// executable's folder.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);

// Size in bytes of the file or folder entry at path (0 for a folder), -1 when
// there is none. A link is measured by what it points to (-1 when that is gone).
qint64 GetFileSize64(const QString &path);

// The file-name part of path without its extension (from the last dot).
QString FileNameWithoutExt(const QString &path);

// The bytes of a file name as the file system stores it.
int FileNameBytes(const QString &name);

// The longest start of name that takes at most bytes bytes as a file name
// (FileNameBytes), cut between two characters, never inside one.
QString NameCutToBytes(const QString &name, int bytes);

// Makes the file writable, deletes it, and tells whether no file of that name
// exists afterwards.
bool ForceDeleteFile(const QString &path);

// The whole content of the file; empty when it is missing or unreadable. The
// file may be written by another process meanwhile.
QByteArray ReadFileBytes(const QString &path);

// The text after the first start marker, up to the next end marker after it;
// empty when either is missing.
QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker);

// At most count of the last lines of text, newest first, each followed by
// "\r\n". The first line of the text is never taken.
QString LastLines(const QString &text, int count);

// "hh:mm:ss" to seconds; a fraction of the seconds is dropped and fields
// after the third are ignored. A shorter clock is read from the right ("83",
// "1:23"). Anything that is not a clock ("", "N/A", a negative time) gives 0.
int ClockTextToSeconds(const QString &clockText);

// Waits at least ms milliseconds while the pending events are handled, so the
// windows stay responsive; uses no CPU while nothing happens. The wait ends
// early as soon as wakeWhen holds (tested after every batch of events). It
// keeps working after the application has been told to quit.
void WaitWithMessages(int ms);
void WaitWithMessages(int ms, const std::function<bool()> &wakeWhen);

// The user's private folder for temporary files, ending in '/'; empty when
// there is none (Platform::PrivateRuntimeFolder).
QString RuntimeFolder();

// "1.5 KB", "5 GB", "1024 bytes"; two decimals at most, trailing zeros dropped,
// the decimal separator of the user's locale.
QString FormatFileSize(qint64 bytes);

// The user's Documents folder ending in '/', or empty when there is none.
QString GetSpecialFolder();

// Asks the desktop to open a web address, a file or a folder. Failures are silent.
void OpenDocument(const QString &target);

// Opens an existing folder in the file manager; does nothing otherwise.
void OpenFolder(const QString &path);

// The program's own version as "major.minor.release.build".
QString GetAppVersion();
