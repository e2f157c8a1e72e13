#include "joblist.h"

#include <QTreeWidget>

QString FileSystemPathKey(const QString &path)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return path.toCaseFolded();
#else
    return path;
#endif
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
