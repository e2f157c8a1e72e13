#include "joblist.h"

#include "videoextensions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {
OpenFilesDialog &openFilesDialog()
{
    static OpenFilesDialog dialog;
    return dialog;
}
} // namespace

QStringList VideoFileExtensions()
{
    QStringList extensions;
    for (const char *extension : kVideoFileExtensions)
        extensions << QLatin1String(extension);
    return extensions;
}

QString VideoFileFilter()
{
    QStringList patterns;
    for (const QString &extension : VideoFileExtensions())
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Video Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

bool IsVideoFileName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && VideoFileExtensions().contains(name.mid(dot + 1).toLower());
}

QStringList VideoFilesInFolder(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &entry : entries) {
        if (IsVideoFileName(entry.fileName()))
            files << entry.absoluteFilePath();
    }
    return files;
}

QIcon FileTypeIcon(const QString &path)
{
    static QHash<QString, QIcon> cache;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const auto cached = cache.constFind(type.name());
    if (cached != cache.constEnd())
        return *cached;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    cache.insert(type.name(), icon);
    return icon;
}

void SetOpenFilesDialog(OpenFilesDialog dialog)
{
    openFilesDialog() = std::move(dialog);
}

QStringList AskForFiles(QWidget *owner, const QString &filter)
{
    if (openFilesDialog())
        return openFilesDialog()(owner, filter);
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
