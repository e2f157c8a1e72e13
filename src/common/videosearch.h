#pragma once

// Which files count as videos, and which files a drop of files and folders
// brings: what the Job list takes from the desktop and what the command line
// converts. Paths hold their names' bytes (system/filenames.h).

#include <QList>
#include <QString>
#include <QStringList>

// The extensions of the video files the program takes, lower case, without dot.
QStringList VideoFileExtensions();
// Whether the file name ends in one of those extensions, in any letter case.
bool IsVideoFileName(const QString &fileName);
// Whether a search of a folder passes over a file or folder of this name: it
// starts with '.', as the file manager hides it (VideosOfDrop).
bool IsHiddenName(const QString &name);
// The text under which the file system tells paths apart: two paths name the
// same file when their keys are equal. Letter case counts on Linux; Windows
// and macOS ignore it.
QString FileSystemPathKey(const QString &path);

// The paths, each once as the file system compares them (FileSystemPathKey of
// the path without "." and ".." parts and extra slashes), in their order.
QStringList UniquePaths(const QStringList &paths);

// What to do with a path of a drop that names neither a file nor a folder.
enum class MissingPaths {
    Left, // left out, as the window does
    Kept, // kept in its place, for the conversion to report
};

// How far a folder of a drop is searched.
enum class FolderSearch {
    TopOnly,   // the video files directly inside it
    WholeTree, // and those of its subfolders at any depth, but for links to folders
};

// A file that a drop brings, and the folder of the drop it was found in:
// empty for a file named itself.
struct DroppedFile
{
    QString path;        // absolute
    qint64 size = -1;    // FileSize's: -1 when there is none, 0 for a folder
    QString addedFolder; // absolute, as named (not followed through links)
};

// The files that the files and folders of a drop stand for, in order, each
// with the folder of the drop it was found in: a folder stands for the video
// files inside it (searched as far as search says; with the whole tree, its
// own videos first, then each subfolder's, in name order) and is listed once
// however often it is named; a file stands for itself, whatever its name.
// A search passes over hidden files and folders (names starting with '.', as
// the file manager hides them: "._clip.mp4" beside a Mac's "clip.mp4"), but
// never over a folder it cannot read: that folder stands for itself, for the
// run to report, as does an entry with a video's name that cannot be looked
// at. Relative paths count from the working folder. Each entry has been
// looked at once (its size is known).
QList<DroppedFile> VideosOfDrop(const QStringList &paths, MissingPaths missing, FolderSearch search);
