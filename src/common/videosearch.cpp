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

QList<QFileInfo> FilesOfDrop(const QStringList &paths, MissingPaths missing)
{
    QList<QFileInfo> files;
    for (const QString &path : UniquePaths(paths)) {
        const QFileInfo info(path);
        if (info.isDir())
            files << videoEntriesOf(info.absoluteFilePath());
        else if (info.isFile() || missing == MissingPaths::Kept)
            files << info;
    }
    return files;
}
