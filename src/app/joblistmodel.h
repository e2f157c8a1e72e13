#pragma once

// The Job list as an item model: one row per job (conversion/batch/job.h),
// in the jobs' order, with the columns File, Size and Status.

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class Jobs;

// The rows follow the jobs: a job appended, changed or taken out is a row
// appended, changed or taken out. The path is shown escaped (ShownText) with
// its type's icon, and kept as it is. A row's status is made from its job
// when the job changes, in the language of that moment: rows keep the
// language they were shown in. A screen reader reads a row's first cell,
// which gives the whole row, "file, size, status", so that moving through
// the list tells each row's state.
class JobListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        FileColumn,
        SizeColumn,
        StatusColumn,
        ColumnCount
    };

    explicit JobListModel(Jobs &jobs, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The column titles follow the interface language.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    // The text the row's Status shows; empty for a row that is not there.
    QString statusText(int row) const;
    // Shows a text in the row's Status, until its job changes.
    void setStatusText(int row, const QString &text);

private:
    void appendRows(int first, int last);
    void addStatuses(int first, int last);
    void dropRows(int first, int last);
    void beginReset();
    void endReset();
    void showJob(int row);
    QString sizeText(int row) const;

    Jobs &m_jobs;
    // The status each row shows, made when it was set.
    QList<QString> m_status;
    // While the jobs are read again: the paths and statuses of the rows before.
    QList<QString> m_pathsBefore;
    QList<QString> m_statusBefore;
    QString m_titles[ColumnCount];
};
