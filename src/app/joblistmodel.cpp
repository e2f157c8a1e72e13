/*
 * Presents the jobs as table rows for a view. Paths and sizes are read from the jobs on request,
 * while status texts are stored here, one per row, and must stay aligned with the jobs. The jobs'
 * signals drive it: each "about to" signal opens a model change, and its partner updates the
 * stored texts and closes it. A reset also carries the old texts over to the jobs that remain.
 */
#include "app/joblistmodel.h"

#include "app/filetypeicon.h"
#include "common/filenames.h"
#include "common/texts.h"
#include "conversion/batch/job.h"
#include "conversion/batch/statustext.h"

#include <utility>

JobListModel::JobListModel(Jobs &jobs, QObject *parent)
    : QAbstractTableModel(parent)
    , m_jobs(jobs)
    , m_titles{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Status")}
{
    // Qt's begin calls must come before the data changes and the end calls after it, hence two
    // signals for each change.
    connect(&jobs, &Jobs::aboutToAppend, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&jobs, &Jobs::appended, this, &JobListModel::appendRows);
    connect(&jobs, &Jobs::aboutToRemove, this, [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&jobs, &Jobs::removed, this, &JobListModel::dropRows);
    connect(&jobs, &Jobs::aboutToReset, this, &JobListModel::beginReset);
    connect(&jobs, &Jobs::reset, this, &JobListModel::endReset);
    connect(&jobs, &Jobs::changed, this, &JobListModel::showJob);
    // Covers jobs that were there before the model; with none the range is 0 to -1 and the loop
    // adds nothing.
    addStatuses(0, jobs.count() - 1);
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    // Counts the stored texts, not the jobs, so the row count moves only when this model has
    // caught up.
    return parent.isValid() ? 0 : int(m_status.size());
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    // Also turns away an index of another model or beyond the last row, so the reads below stay in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case FileColumn:
            // Kept as it is, shown so that no byte of it is lost.
            return ShownText(m_jobs.at(row).path);
        case SizeColumn:
            return sizeText(row);
        default:
            return m_status.at(row);
        }
    case Qt::DecorationRole:
        if (index.column() == FileColumn)
            return FileTypeIcon(m_jobs.at(row).path);
        break;
    case Qt::AccessibleTextRole:
        if (index.column() == FileColumn) {
            return QString(ShownText(m_jobs.at(row).path) + QLatin1String(", ") + sizeText(row) + QLatin1String(", ")
                           + m_status.at(row));
        }
        break;
    default:
        break;
    }
    return {};
}

Qt::ItemFlags JobListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool JobListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= ColumnCount) {
        return false;
    }
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QString JobListModel::statusText(int row) const
{
    // value() gives an empty string for a row out of range, where at() would assert.
    return m_status.value(row);
}

void JobListModel::setStatusText(int row, const QString &text)
{
    // An unchanged text sends no signal, which spares the view a repaint.
    if (row < 0 || row >= m_status.size() || m_status.at(row) == text)
        return;
    m_status[row] = text;
    // The first cell tells a screen reader the whole row, the status too.
    emit dataChanged(index(row, FileColumn), index(row, StatusColumn));
}

void JobListModel::appendRows(int first, int last)
{
    // The texts must be in place before endInsertRows(), because views may read the new rows at
    // once.
    addStatuses(first, last);
    endInsertRows();
}

void JobListModel::addStatuses(int first, int last)
{
    m_status.reserve(m_jobs.count());
    // A waiting job's text is one for all: made once, shared by the rows.
    QString ready;
    for (int row = first; row <= last; ++row) {
        const Job &job = m_jobs.at(row);
        if (job.state != Job::State::Waiting) {
            m_status << StatusText(job);
            continue;
        }
        if (ready.isNull())
            ready = StatusText(job);
        m_status << ready;
    }
}

void JobListModel::dropRows(int first, int last)
{
    // Both ends are included: rows 2 to 4 are three texts.
    m_status.remove(first, last - first + 1);
    endRemoveRows();
}

void JobListModel::beginReset()
{
    beginResetModel();
    // Emptying the stored texts makes the row count 0 until the reset ends. The paths are copied
    // because the jobs themselves are about to change.
    m_statusBefore = std::exchange(m_status, {});
    m_pathsBefore.clear();
    m_pathsBefore.reserve(m_statusBefore.size());
    for (int row = 0; row < m_jobs.count(); ++row)
        m_pathsBefore << m_jobs.at(row).path;
}

// The jobs that stay keep their order: each keeps the status its row showed.
void JobListModel::endReset()
{
    m_status.reserve(m_jobs.count());
    qsizetype before = 0;
    for (int row = 0; row < m_jobs.count(); ++row) {
        const QString &path = m_jobs.at(row).path;
        // The search resumes after the last match, so equal paths pair up in order. With A, B, C
        // before and A, C now, A matches at 0, then C is sought from 1 and found at 2.
        qsizetype found = before;
        while (found < m_pathsBefore.size() && m_pathsBefore.at(found) != path)
            ++found;
        // A path not found before is a new row. The resume point stays where it was, so the rows
        // after it can still match.
        if (found == m_pathsBefore.size()) {
            m_status << StatusText(m_jobs.at(row));
            continue;
        }
        // The old text is reused rather than made again, which also preserves one given through
        // setStatusText().
        m_status << m_statusBefore.at(found);
        before = found + 1;
    }
    m_pathsBefore.clear();
    m_statusBefore.clear();
    endResetModel();
}

void JobListModel::showJob(int row)
{
    setStatusText(row, StatusText(m_jobs.at(row)));
}

QString JobListModel::sizeText(int row) const
{
    // Formatted anew at each request, unlike the status, so nothing has to be refreshed here when
    // rows move.
    return FormatFileSize(m_jobs.at(row).size);
}
