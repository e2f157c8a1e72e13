// The job store: a file is a job once, jobs go one range at a time or all at
// once, and a kept log goes with its job or with the next one kept for it.

#include "conversion/batch/job.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>

namespace {
// Paths apart by spaces.
QStringList names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each file gets a size of 10, which appendListsEachFileOnce looks for again in the stored job.
QList<JobFile> files(const char *spaced)
{
    QList<JobFile> list;
    for (const QString &path : names(spaced))
        list << JobFile{path, 10, QString()};
    return list;
}

QStringList paths(const Jobs &jobs)
{
    QStringList all;
    for (int i = 0; i < jobs.count(); ++i)
        all << jobs.at(i).path;
    return all;
}

// Writes a real file, so that a test can tell from the disk whether the store deleted the log.
QString keptLog(const QString &name)
{
    const QString path = TestSupport::IsolatedRoot() + QLatin1Char('/') + name;
    TestSupport::WriteFileAt(path, "log");
    return path;
}
} // namespace

class TestJobs : public QObject
{
    Q_OBJECT
private slots:
    // append() returns how many files were new: of a, b and a again it lists 2, of b and c only c,
    // and c once more gives 0.
    void appendListsEachFileOnce()
    {
        Jobs jobs;
        QSignalSpy appended(&jobs, &Jobs::appended);
        QCOMPARE(jobs.append(files("/v/a.mp4 /v/b.mp4 /v/a.mp4")), 2);
        QCOMPARE(jobs.append(files("/v/b.mp4 /v/c.mp4")), 1);
        QCOMPARE(jobs.append(files("/v/c.mp4")), 0);
        QCOMPARE(paths(jobs), names("/v/a.mp4 /v/b.mp4 /v/c.mp4"));
        QCOMPARE(appended.size(), 2); // nothing new: no signal
        // c.mp4 alone went in at index 2, so the range sent starts and ends at 2.
        QCOMPARE(appended.at(1), QVariantList({2, 2}));
        const Job &fresh = jobs.at(2);
        QCOMPARE(fresh.state, Job::State::Waiting);
        QCOMPARE(fresh.outcome.code, JobOutcome::Code::None);
        QCOMPARE(fresh.size, qint64(10));
    }

    void removedPathsCanComeBack()
    {
        Jobs jobs;
        jobs.append(files("/v/a.mp4 /v/b.mp4"));
        jobs.remove({0});
        QVERIFY(!jobs.contains(QStringLiteral("/v/a.mp4")));
        QCOMPARE(jobs.append(files("/v/a.mp4")), 1);
        // b.mp4 is still listed here, so its return below shows that clear() forgets the paths as
        // well as the jobs.
        jobs.clear();
        QCOMPARE(jobs.count(), 0);
        QCOMPARE(jobs.append(files("/v/b.mp4")), 1);
    }

    void remove_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("oneRange"); // removed signals; else a reset
        QTest::newRow("one") << QList<int>{1} << names("a c d e") << true;
        // Sorted and without the double 1 these are 1, 2 and 3, one unbroken range, so one removed
        // signal stands for all three.
        QTest::newRow("a range, in any order") << QList<int>{3, 1, 2, 1} << names("a e") << true;
        // 0, 2 and 4 have gaps between them, so a single reset is expected in place of a removed
        // signal per range.
        QTest::newRow("scattered") << QList<int>{0, 2, 4} << names("b d") << false;
        // With nothing removed neither signal is sent, so oneRange has no say here.
        QTest::newRow("out of range ignored") << QList<int>{-1, 9} << names("a b c d e") << true;
    }
    void remove()
    {
        QFETCH(QList<int>, indices);
        QFETCH(QStringList, kept);
        QFETCH(bool, oneRange);
        Jobs jobs;
        jobs.append(files("a b c d e"));
        QSignalSpy removed(&jobs, &Jobs::removed);
        QSignalSpy reset(&jobs, &Jobs::reset);
        jobs.remove(indices);
        QCOMPARE(paths(jobs), kept);
        const bool anything = kept.size() < 5;
        QCOMPARE(removed.size(), anything && oneRange ? 1 : 0);
        QCOMPARE(reset.size(), anything && !oneRange ? 1 : 0);
        // The rule follows: what went can come again, what stays cannot.
        for (const QString &path : names("a b c d e"))
            QCOMPARE(jobs.contains(path), kept.contains(path));
    }

    void keptLogsGoWithTheirJobs()
    {
        const QString first = keptLog(QStringLiteral("first.log"));
        const QString second = keptLog(QStringLiteral("second.log"));
        const QString removedLog = keptLog(QStringLiteral("removed.log"));
        const QString leftLog = keptLog(QStringLiteral("left.log"));
        {
            // The inner scope destroys the store before the last check, so that a log still held
            // by a job must go with it.
            Jobs jobs;
            jobs.append(files("a b c"));
            JobOutcome failed;
            failed.code = JobOutcome::Code::CannotConvert;
            failed.keptLog = first;
            jobs.settle(0, failed);
            QCOMPARE(jobs.at(0).state, Job::State::Failed);
            failed.keptLog = second;
            // Settling the same job again puts the second log in the first one's place, and the
            // first file is deleted.
            jobs.settle(0, failed);
            QVERIFY(!QFile::exists(first));
            QVERIFY(QFile::exists(second));
            jobs.dropKeptLog(0);
            QVERIFY(!QFile::exists(second));

            failed.keptLog = removedLog;
            jobs.settle(1, failed);
            jobs.remove({1});
            QVERIFY(!QFile::exists(removedLog));

            // Removing index 1 moved c from 2 to 1, so this settles c and not the job just
            // removed.
            failed.keptLog = leftLog;
            jobs.settle(1, failed);
        }
        QVERIFY(!QFile::exists(leftLog));
    }

    void stateChangesAreSignalledOnce()
    {
        Jobs jobs;
        jobs.append(files("a"));
        QSignalSpy changed(&jobs, &Jobs::changed);
        jobs.setState(0, Job::State::Converting);
        jobs.setState(0, Job::State::Converting);
        jobs.setPercent(0, 40);
        jobs.setPercent(0, 40);
        // Four calls but two changes: a value set a second time sends nothing. The count is taken
        // before settle(), which changes the job again.
        QCOMPARE(changed.size(), 2);
        QVERIFY(jobs.at(0).isRunning());
        JobOutcome done;
        done.code = JobOutcome::Code::Completed;
        jobs.settle(0, done);
        QCOMPARE(jobs.at(0).state, Job::State::Completed);
        // Settling also takes the 40 percent back to -1.
        QCOMPARE(jobs.at(0).percent, -1);
        QVERIFY(!jobs.at(0).isRunning());
    }
};

AUDIOLYTH_TEST_MAIN(TestJobs)
#include "tst_jobs.moc"
