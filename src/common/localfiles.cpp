/*
 * Finds the program's folders and measures, reads and deletes single files, telling failure by the
 * returned value: -1, false or empty. Folder paths leave here with a closing '/', so a file name
 * can be appended directly. Only the folder override outlives a call.
 */
#include "common/localfiles.h"

#include "common/filenames.h"
#include "system/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString &folder)
{
    // Empty stays empty, because ProgramFolder reads it as no override; a lone '/' would name the
    // root.
    programFolderOverride() = folder.isEmpty() ? QString() : WithTrailingSlash(folder);
}

qint64 FileSize(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const Platform::FileStamp file = Platform::StampOfFile(path);
    if (!file.exists)
        return -1;
    return file.isFolder ? 0 : file.size;
}

bool ForceDeleteFile(const QString &path)
{
    const QFileInfo info(path);
    // A link is removed itself; making it writable would change its target.
    if (info.exists() && !info.isSymLink())
        QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    QFile::remove(path);
    // What is left decides, not the result of remove(): a file already missing counts as deleted.
    // exists() follows links, so isSymLink() catches a dangling one.
    const QFileInfo after(path);
    return !after.exists() && !after.isSymLink();
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString RuntimeFolder()
{
    const QString folder = Platform::PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : WithTrailingSlash(folder);
}

QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.trimmed().isEmpty())
        return {};
    return WithTrailingSlash(folder);
}
