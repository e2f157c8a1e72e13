#include "common/videosearch.h"

#include "common/filenames.h"
#include "common/localfiles.h"
#include "common/videoextensions.h"
#include "system/conventions.h"
#include "system/files.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

QStringList VideoFileExtensions()
{
    QStringList extensions;
    for (const char *extension : kVideoFileExtensions)
        extensions << QLatin1String(extension);
    return extensions;
}

bool IsVideoFileName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && VideoFileExtensions().contains(name.mid(dot + 1).toLower());
}

bool IsHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

QString FileSystemPathKey(const QString &path)
{
    return Platform::FileNamesIgnoreLetterCase() ? path.toCaseFolded() : path;
}

QStringList UniquePaths(const QStringList &paths)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString key = FileSystemPathKey(QDir::cleanPath(path));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique << path;
    }
    return unique;
}

namespace {
// The entries of a folder in name order, as the file manager sorts them: by
// the user's language, letter case aside; names it takes for equal keep the
// order of their characters, so that every search lists them alike.
void sortByName(QList<Platform::FolderEntry> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(),
              [&collator](const Platform::FolderEntry &a, const Platform::FolderEntry &b) {
                  const int order = collator.compare(a.name, b.name);
                  return order != 0 ? order < 0 : a.name < b.name;
              });
}

bool isHidden(const Platform::FolderEntry &entry)
{
    return IsHiddenName(entry.name);
}

// A video of a folder: a file, or an entry that could not be looked at, with
// a video's name; the latter is listed for the run to report.
bool isVideo(const Platform::FolderEntry &entry)
{
    return (entry.isFile || !entry.lookedAt) && IsVideoFileName(entry.name);
}

// The videos of folder and, with the whole tree, those of its subfolders but
// for links to folders, which may lead back up the tree. A folder that cannot
// be read stands for itself.
void addVideosOf(const QString &folder, const QString &addedFolder, FolderSearch search, QList<DroppedFile> &files)
{
    std::optional<QList<Platform::FolderEntry>> entries = Platform::ReadFolder(folder);
    if (!entries) {
        files.append({folder, FileSize(folder), addedFolder});
        return;
    }
    entries->removeIf(isHidden);
    sortByName(*entries);
    const QString prefix = WithTrailingSlash(folder);
    for (const Platform::FolderEntry &entry : std::as_const(*entries)) {
        if (isVideo(entry))
            files.append({prefix + entry.name, entry.size, addedFolder});
    }
    if (search != FolderSearch::WholeTree)
        return;
    for (const Platform::FolderEntry &entry : std::as_const(*entries)) {
        if (entry.isFolder && !entry.isLink)
            addVideosOf(prefix + entry.name, addedFolder, search, files);
    }
}
} // namespace

QList<DroppedFile> VideosOfDrop(const QStringList &paths, MissingPaths missing, FolderSearch search)
{
    QList<DroppedFile> files;
    for (const QString &path : UniquePaths(paths)) {
        const QString absolute = AbsolutePath(path);
        const Platform::FileStamp entry = Platform::StampOfFile(absolute);
        if (entry.isFolder)
            addVideosOf(absolute, absolute, search, files);
        else if (entry.isFile || missing == MissingPaths::Kept)
            files.append({absolute, entry.exists ? entry.size : -1, QString()});
    }
    return files;
}
