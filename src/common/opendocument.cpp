#include "common/opendocument.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void OpenDocument(const QString &target)
{
    // A relative path means the same folder as it does to the rest of the
    // program: relative to the working folder. A file URL must be absolute.
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target)
                                                           : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void OpenFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        OpenDocument(path);
}
