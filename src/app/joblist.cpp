#include "joblist.h"

#include "videoextensions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTreeWidget>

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

QString AnyCaseFilter(const QString &filter)
{
    static const QRegularExpression withPatterns(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    QStringList filters = filter.split(QStringLiteral(";;"));
    for (QString &one : filters) {
        const QRegularExpressionMatch match = withPatterns.match(one);
        if (!match.hasMatch())
            continue;
        QStringList anyCase;
        for (const QString &pattern : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString letters;
            for (const QChar c : pattern) {
                const QChar lower = c.toLower();
                const QChar upper = c.toUpper();
                if (lower == upper)
                    letters += c;
                else
                    letters += QLatin1Char('[') + lower + upper + QLatin1Char(']');
            }
            anyCase << letters;
        }
        one += QStringLiteral(" (%1)").arg(anyCase.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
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
    // Looked up once per extension: a list of many files holds few types.
    static QHash<QString, QIcon> byExtension;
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
    if (icon.isNull())
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    byExtension.insert(extension, icon);
    return icon;
}

QString FileSystemPathKey(const QString &path)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return path.toCaseFolded();
#else
    return path;
#endif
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

ListedPaths::ListedPaths(QTreeWidget *list)
    : m_list(list)
{
    const QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            addRows(first, last);
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    dropRows(first, last);
            });
    connect(model, &QAbstractItemModel::modelReset, this, &ListedPaths::rebuild);
    rebuild();
}

QList<JobFile> ListedPaths::unlisted(const QList<JobFile> &files) const
{
    QList<JobFile> fresh;
    fresh.reserve(files.size());
    QSet<QString> taken;
    taken.reserve(files.size());
    for (const JobFile &file : files) {
        const QString key = FileSystemPathKey(file.path);
        if (m_keys.contains(key) || taken.contains(key))
            continue;
        taken.insert(key);
        fresh << file;
    }
    return fresh;
}

void ListedPaths::addRows(int first, int last)
{
    m_keys.reserve(m_keys.size() + last - first + 1);
    for (int row = first; row <= last; ++row)
        m_keys.insert(FileSystemPathKey(m_list->topLevelItem(row)->text(0)));
}

void ListedPaths::dropRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_keys.remove(FileSystemPathKey(m_list->topLevelItem(row)->text(0)));
}

void ListedPaths::rebuild()
{
    m_keys.clear();
    addRows(0, m_list->topLevelItemCount() - 1);
}

void SetOpenFilesDialog(OpenFilesDialog dialog)
{
    openFilesDialog() = std::move(dialog);
}

QStringList AskForFiles(QWidget *owner, const QString &filter)
{
    if (openFilesDialog())
        return openFilesDialog()(owner, filter);
    QFileDialog dialog(owner, QString(), QString(), AnyCaseFilter(filter));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
