#include "common/videosearch.h"

#include "common/videoextensions.h"
#include "system/conventions.h"

#include <QDir>
#include <QSet>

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

namespace {
QFileInfoList videoEntriesOf(const QString &folder)
{
    QFileInfoList videos;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &entry : entries) {
        if (IsVideoFileName(entry.fileName()))
            videos << entry;
    }
    return videos;
}
} // namespace

QStringList VideoFilesInFolder(const QString &folder)
{
    QStringList files;
    for (const QFileInfo &entry : videoEntriesOf(folder))
        files << entry.absoluteFilePath();
    return files;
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
// The folders directly inside folder that a search of the whole tree enters,
// in name order: hidden ones are left out as the file manager leaves them
// out, and links to folders, which may lead back up the tree.
QFileInfoList subfoldersOf(const QString &folder)
{
    QFileInfoList subfolders;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            subfolders << entry;
    }
    return subfolders;
}

void addVideosOfTree(const QString &folder, const QString &addedFolder, QList<DroppedFile> &files)
{
    for (const QFileInfo &entry : videoEntriesOf(folder))
        files.append({entry, addedFolder});
    for (const QFileInfo &subfolder : subfoldersOf(folder))
        addVideosOfTree(subfolder.absoluteFilePath(), addedFolder, files);
}
} // namespace

QList<DroppedFile> VideosOfDrop(const QStringList &paths, MissingPaths missing, FolderSearch search)
{
    QList<DroppedFile> files;
    for (const QString &path : UniquePaths(paths)) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QString folder = info.absoluteFilePath();
            if (search == FolderSearch::WholeTree) {
                addVideosOfTree(folder, folder, files);
                continue;
            }
            for (const QFileInfo &entry : videoEntriesOf(folder))
                files.append({entry, folder});
        } else if (info.isFile() || missing == MissingPaths::Kept) {
            files.append({info, QString()});
        }
    }
    return files;
}
