#pragma once

// The Job list: the jobs (conversion/batch/job.h) shown by a list control,
// one row per job with its path, its size and its status.

#include "conversion/batch/job.h"

#include <QList>
#include <QMetaObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The rows follow the jobs: a job appended, changed or taken out is a row
// appended, changed or taken out. A row's status is made from its job when
// the job changes, in the language of that moment: rows keep the language
// they were shown in. The path is shown escaped (ShownText) and kept as it is.
class JobList
{
public:
    explicit JobList(QTreeWidget *list);
    ~JobList();
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;

    Jobs &jobs() { return m_jobs; }
    const Jobs &jobs() const { return m_jobs; }

    // Jobs for the files no job lists yet, all in one insertion: each row
    // with its type's icon, its size and "Ready...".
    void add(const QList<JobFile> &files);
    // Takes out the selected rows.
    void removeSelected();
    // Takes out every row.
    void clear();

    int count() const;
    QString path(int row) const; // empty for a row that is not there
    // Shows a text in the row's Status, until its job changes.
    void setStatus(int row, const QString &status);
    // The path of the encoder's log kept for the row; empty when there is none.
    QString keptLog(int row) const;

private:
    void appendRows(int first, int last);
    void removeRows(int first, int last);
    void rebuild();
    void showStatus(int row);

    QTreeWidget *m_list;
    Jobs m_jobs;
    QList<bool> m_taken;      // the rows removeSelected() takes out, while it does
    bool m_following = false; // the list control is being brought in step with the jobs
    QMetaObject::Connection m_followReset;
};
