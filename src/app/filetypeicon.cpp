/*
 * Finds an icon for a path's extension and keeps it in a function-wide table without a lock, so
 * calls must not overlap across threads.
 */
#include "app/filetypeicon.h"

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>

QIcon FileTypeIcon(const QString &path)
{
    // Looked up once per extension: a list of many files holds few types.
    static QHash<QString, QIcon> byExtension;
    // Dots in folder names must not count: "/a.b/clip" has no extension and shares the empty key.
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toString();
    const auto cached = byExtension.constFind(extension);
    if (cached != byExtension.constEnd())
        return *cached;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    // Last resort when the theme has neither icon.
    if (icon.isNull())
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    byExtension.insert(extension, icon);
    return icon;
}
