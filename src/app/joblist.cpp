#include "app/joblist.h"

#include "app/filetypeicon.h"
#include "common/filenames.h"
#include "common/functions.h"
#include "conversion/batch/statustext.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include <algorithm>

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
{
    QObject::connect(&m_jobs, &Jobs::appended, m_list, [this](int first, int last) { appendRows(first, last); });
    QObject::connect(&m_jobs, &Jobs::removed, m_list, [this](int first, int last) { removeRows(first, last); });
    QObject::connect(&m_jobs, &Jobs::reset, m_list, [this] { rebuild(); });
    QObject::connect(&m_jobs, &Jobs::changed, m_list, [this](int row) { showStatus(row); });
    // The list control emptied by itself (QTreeWidget::clear()) takes the jobs with it.
    m_followReset = QObject::connect(m_list->model(), &QAbstractItemModel::modelReset, m_list, [this] {
        if (!m_following && m_list->topLevelItemCount() == 0 && m_jobs.count() > 0)
            m_jobs.clear();
    });
}

JobList::~JobList()
{
    QObject::disconnect(m_followReset);
}

void JobList::add(const QList<JobFile> &files)
{
    m_jobs.append(files);
}

void JobList::appendRows(int first, int last)
{
    const QString ready = StatusText(Job());
    QList<QTreeWidgetItem *> fresh;
    fresh.reserve(last - first + 1);
    for (int index = first; index <= last; ++index) {
        const Job &job = m_jobs.at(index);
        auto row = new JobRow;
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        row->setIcon(0, FileTypeIcon(job.path));
        row->setText(0, ShownText(job.path));
        row->setText(1, FormatFileSize(job.size));
        row->setText(2, ready);
        fresh << row;
    }
    m_list->addTopLevelItems(fresh);
}

void JobList::removeSelected()
{
    const QItemSelection selection = m_list->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    QList<int> selected;
    m_taken = QList<bool>(m_list->topLevelItemCount(), false);
    for (const QItemSelectionRange &range : selection) {
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            selected << row;
            m_taken[row] = true;
        }
    }
    m_jobs.remove(selected);
    m_taken.clear();
}

void JobList::removeRows(int first, int last)
{
    for (int row = last; row >= first; --row)
        delete m_list->takeTopLevelItem(row);
}

void JobList::rebuild()
{
    const QScopedValueRollback<bool> following(m_following, true);
    if (!m_taken.isEmpty()) {
        // Taking rows one by one shifts all those below each time; the rows
        // are taken all at once instead and the kept ones put back.
        const QList<QTreeWidgetItem *> taken = m_list->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> kept;
        for (qsizetype i = 0; i < taken.size(); ++i) {
            if (i < m_taken.size() && m_taken.at(i))
                delete taken.at(i);
            else
                kept << taken.at(i);
        }
        m_list->addTopLevelItems(kept);
        return;
    }
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->setUpdatesEnabled(true);
    appendRows(0, m_jobs.count() - 1);
}

void JobList::clear()
{
    m_jobs.clear();
}

int JobList::count() const
{
    return m_jobs.count();
}

QString JobList::path(int row) const
{
    return row >= 0 && row < m_jobs.count() ? m_jobs.at(row).path : QString();
}

void JobList::showStatus(int row)
{
    setStatus(row, StatusText(m_jobs.at(row)));
}

void JobList::setStatus(int row, const QString &status)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setText(2, status);
}

QString JobList::keptLog(int row) const
{
    return row >= 0 && row < m_jobs.count() ? m_jobs.at(row).outcome.keptLog : QString();
}
