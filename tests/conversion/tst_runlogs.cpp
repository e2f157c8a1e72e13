// The logs kept for failed files: the old ones go when a batch starts, those
// of an instance that still runs stay.

#include "conversion/batch/runlogs.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// A log at path, last written ageMinutes before now.
bool makeLog(const QString &path, const QDateTime &now, qint64 ageMinutes)
{
    QFile log(path);
    return log.open(QIODevice::WriteOnly) && log.write("Error while opening encoder\n") > 0 && log.flush()
        && log.setFileTime(now.addSecs(-60 * ageMinutes), QFileDevice::FileModificationTime);
}

QString logName(qint64 pid, int serial)
{
    return QStringLiteral("failed_log_%1_%2.txt").arg(pid).arg(serial);
}
} // namespace

class TestRunLogs : public QObject
{
    Q_OBJECT
    QString m_folder;
    qint64 m_gone = 0;          // a process that has ended
    QProcess m_otherProgram;    // another program, running
    QProcess m_anotherInstance; // a program of this program's name, running

    static qint64 startWaiting(QProcess &process, const QString &program)
    {
        process.start(program, {QStringLiteral("600")});
        return process.waitForStarted() ? process.processId() : 0;
    }

private slots:
    void initTestCase()
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QProcess ended;
        ended.start(QStandardPaths::findExecutable(QStringLiteral("true")), QStringList());
        QVERIFY(ended.waitForStarted());
        m_gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        QVERIFY(startWaiting(m_otherProgram, sleep) > 0);
        // The other instance is a copy of sleep under this test's own name.
        const QString copy = TestSupport::NewFolder(QStringLiteral("instance")) + QLatin1Char('/')
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(QFile::copy(sleep, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(sleep)));
        QVERIFY(startWaiting(m_anotherInstance, copy) > 0);
    }
    void cleanupTestCase()
    {
        for (QProcess *process : {&m_otherProgram, &m_anotherInstance}) {
            process->kill();
            process->waitForFinished();
        }
    }
    void init() { m_folder = TestSupport::NewFolder(QStringLiteral("logs")); }

    // By age: a log of more than 30 days goes unless its instance still runs.
    void byAge_data()
    {
        QTest::addColumn<QString>("keeper"); // "gone", "other program", "this instance", "another instance"
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<bool>("stays");
        QTest::newRow("a day old") << "gone" << 1 << true;
        QTest::newRow("29 days old") << "gone" << 29 << true;
        QTest::newRow("31 days old") << "gone" << 31 << false;
        QTest::newRow("31 days old, another program under its number") << "other program" << 31 << false;
        QTest::newRow("31 days old, this instance runs") << "this instance" << 31 << true;
        QTest::newRow("a year old, another instance runs") << "another instance" << 365 << true;
    }
    void byAge()
    {
        QFETCH(QString, keeper);
        QFETCH(int, ageDays);
        QFETCH(bool, stays);
        const qint64 pid = keeper == QLatin1String("gone") ? m_gone
            : keeper == QLatin1String("other program")     ? m_otherProgram.processId()
            : keeper == QLatin1String("this instance")     ? QCoreApplication::applicationPid()
                                                           : m_anotherInstance.processId();
        const QDateTime now = QDateTime::currentDateTime();
        const QString log = m_folder + QLatin1Char('/') + logName(pid, 1);
        QVERIFY(makeLog(log, now, qint64(ageDays) * 24 * 60));
        // Other files of the folder are never a kept log, however old.
        const QStringList others{QStringLiteral("conversion_output1.txt"), QStringLiteral("failed_log_x.txt"),
                                 QStringLiteral("failed_log_%1_1.txt.part").arg(m_gone)};
        for (const QString &other : others)
            QVERIFY(makeLog(m_folder + QLatin1Char('/') + other, now, 400 * 24 * 60));

        QCOMPARE(RemoveOldKeptLogs(m_folder, now), stays ? 0 : 1);
        QCOMPARE(QFileInfo::exists(log), stays);
        for (const QString &other : others)
            QVERIFY(QFileInfo::exists(m_folder + QLatin1Char('/') + other));
    }

    // By number: beyond the newest 200 the older ones go, except those of an
    // instance that still runs, which count among the 200 all the same.
    void byNumber()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const int count = KeptLogCount + 4;
        QStringList logs; // newest first
        for (int i = 0; i < count; ++i) {
            const bool running = i == 10 || i == count - 1;
            const qint64 pid = running ? QCoreApplication::applicationPid() : m_gone;
            logs << m_folder + QLatin1Char('/') + logName(pid, i + 1);
            QVERIFY(makeLog(logs.last(), now, i));
        }
        QCOMPARE(RemoveOldKeptLogs(m_folder, now), 3);
        for (int i = 0; i < count; ++i)
            QVERIFY2(QFileInfo::exists(logs.at(i)) == (i < KeptLogCount || i == count - 1), qPrintable(logs.at(i)));
        QCOMPARE(RemoveOldKeptLogs(m_folder, now), 0);
    }

    void noFolder() { QCOMPARE(RemoveOldKeptLogs(QString(), QDateTime::currentDateTime()), 0); }
};

AUDIOLYTH_TEST_MAIN(TestRunLogs)

#include "tst_runlogs.moc"
