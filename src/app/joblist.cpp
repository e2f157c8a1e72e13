#include "app/joblist.h"

#include "app/filetypeicon.h"
#include "common/filenames.h"
#include "common/functions.h"
#include "language/language.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Where a row keeps its path, which the first column shows escaped (ShownText).
const int kPathRole = Qt::UserRole;
// Where a row keeps the path of its failed conversion's log.
const int kKeptLogRole = Qt::UserRole + 1;
// Where a row keeps its JobFile::subfolder.
const int kSubfolderRole = Qt::UserRole + 2;

QString pathOf(const QTreeWidgetItem *row)
{
    return row->data(0, kPathRole).toString();
}
} // namespace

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
        m_keys.insert(FileSystemPathKey(pathOf(m_list->topLevelItem(row))));
}

void ListedPaths::dropRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_keys.remove(FileSystemPathKey(pathOf(m_list->topLevelItem(row))));
}

void ListedPaths::rebuild()
{
    m_keys.clear();
    addRows(0, m_list->topLevelItemCount() - 1);
}

namespace {
// A row of the list. A screen reader reads its first cell: that gives the
// whole row, "file, size, status", so that moving through the list tells each
// row's state. Made from the cells when asked, so it always matches them.
class JobRow : public QTreeWidgetItem
{
public:
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::AccessibleTextRole)
            return QString(text(0) + QLatin1String(", ") + text(1) + QLatin1String(", ") + text(2));
        return QTreeWidgetItem::data(column, role);
    }
};
} // namespace

JobList::JobList(QTreeWidget *list)
    : m_list(list)
    , m_listed(list)
{
}

JobList::~JobList()
{
    deleteKeptLogs(rows());
}

QList<QTreeWidgetItem *> JobList::rows() const
{
    QList<QTreeWidgetItem *> all;
    all.reserve(m_list->topLevelItemCount());
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        all << m_list->topLevelItem(row);
    return all;
}

void JobList::add(const QList<JobFile> &files)
{
    const QString ready = LanguageText(QStringLiteral("sMex5"), QStringLiteral("Ready..."));
    QList<QTreeWidgetItem *> fresh;
    for (const JobFile &file : m_listed.unlisted(files)) {
        auto row = new JobRow;
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        row->setIcon(0, FileTypeIcon(file.path));
        // The path is kept as it is and shown so that no byte of it is lost.
        row->setData(0, kPathRole, file.path);
        row->setText(0, ShownText(file.path));
        row->setText(1, FormatFileSize(file.size));
        row->setText(2, ready);
        if (!file.subfolder.isEmpty())
            row->setData(0, kSubfolderRole, file.subfolder);
        fresh << row;
    }
    m_list->addTopLevelItems(fresh);
}

void JobList::removeSelected()
{
    // Taking rows one by one shifts all those below each time; the rows
    // are taken all at once instead and the kept ones put back.
    const QItemSelection selection = m_list->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    QList<bool> selected(m_list->topLevelItemCount(), false);
    for (const QItemSelectionRange &range : selection) {
        if (!range.parent().isValid())
            std::fill(selected.begin() + range.top(), selected.begin() + range.bottom() + 1, true);
    }
    const QList<QTreeWidgetItem *> taken = m_list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem *> kept;
    QList<QTreeWidgetItem *> removed;
    for (qsizetype i = 0; i < taken.size(); ++i)
        (selected.at(i) ? removed : kept) << taken.at(i);
    deleteKeptLogs(removed);
    qDeleteAll(removed);
    m_list->addTopLevelItems(kept);
}

void JobList::clear()
{
    deleteKeptLogs(rows());
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->setUpdatesEnabled(true);
}

int JobList::count() const
{
    return m_list->topLevelItemCount();
}

QString JobList::path(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? pathOf(item) : QString();
}

void JobList::setStatus(int row, const QString &status)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setText(2, status);
}

QString JobList::subfolder(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? item->data(0, kSubfolderRole).toString() : QString();
}

QString JobList::keptLog(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? item->data(0, kKeptLogRole).toString() : QString();
}

void JobList::setKeptLog(int row, const QString &logPath)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item) {
        if (!logPath.isEmpty())
            ForceDeleteFile(logPath);
        return;
    }
    const QString earlier = item->data(0, kKeptLogRole).toString();
    if (!earlier.isEmpty() && earlier != logPath)
        ForceDeleteFile(earlier);
    item->setData(0, kKeptLogRole, logPath.isEmpty() ? QVariant() : QVariant(logPath));
}

void JobList::deleteKeptLogs(const QList<QTreeWidgetItem *> &rows)
{
    for (const QTreeWidgetItem *row : rows) {
        const QString log = row->data(0, kKeptLogRole).toString();
        if (!log.isEmpty())
            ForceDeleteFile(log);
    }
}
