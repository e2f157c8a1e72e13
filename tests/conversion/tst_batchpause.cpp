// A batch paused and resumed, with the fake encoder and a fake ffprobe: the
// processes it started are held (stopped, as /proc tells) and go on, no job
// starts meanwhile, Stop and closing still leave nothing behind, and the time
// limits and the estimate stand still while it is paused.

#include "batchrecord.h"
#include "common/localfiles.h"
#include "conversion/batch/batch.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/output/outputfile.h"
#include "fakeencoder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// The temporary files and the outputs in folder: every file, hidden ones too.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The number of the process each run of the fake encoder had, oldest first.
QList<qint64> encoderProcesses(const QString &programFolder)
{
    QList<qint64> pids;
    for (const QJsonObject &run : FakeEncoder::Runs(programFolder))
        pids << run.value(QStringLiteral("pid")).toInteger();
    return pids;
}

// Whether every process is held (stopped), or none is.
bool allHeld(const QList<qint64> &pids, bool held)
{
    return !pids.isEmpty() && std::all_of(pids.cbegin(), pids.cend(), [held](qint64 pid) {
        const char state = TestSupport::ProcessState(pid);
        return held ? state == 'T' : state == 'R' || state == 'S';
    });
}
} // namespace

class TestBatchPause : public QObject
{
    Q_OBJECT
    QString m_program;
    QString m_sources;
    QString m_output;

    QString source(const QString &name, const QString &behaviour = QString())
    {
        return FakeEncoder::MakeSourceIn(m_sources, name, behaviour);
    }
    void prepare(BatchRecord &host)
    {
        host.folder = m_output;
        host.settings = EncoderSettings();
    }

private slots:
    void init()
    {
        m_program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        SetProgramFolder(m_program);
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output"));
        TestSupport::ResetIdleSleepRequests();
    }
    void cleanup() { SetProgramFolder(QString()); }

    // The running encoders are held where they are and their rows say so;
    // resumed, they go on and complete. The machine may sleep meanwhile.
    void encodersHeldAndContinued_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two at once") << 2;
    }
    void encodersHeldAndContinued()
    {
        QFETCH(int, simultaneous);
        const QString gate = m_sources + QStringLiteral("/gate");
        BatchRecord host;
        prepare(host);
        host.simultaneous = simultaneous;
        for (int row = 0; row < simultaneous; ++row)
            host.addRow(source(QStringLiteral("clip%1.avi").arg(row), QStringLiteral("until=") + gate));
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy paused(&run, &Batch::pausedChanged);
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), simultaneous, 60000);
        const QList<qint64> encoders = encoderProcesses(m_program);
        QTRY_VERIFY_WITH_TIMEOUT(allHeld(encoders, false), 60000);

        QVERIFY(run.pause());
        QVERIFY(run.isPaused());
        QVERIFY(!run.pause());
        QTRY_VERIFY_WITH_TIMEOUT(allHeld(encoders, true), 60000);
        QCOMPARE(paused.size(), 1);
        QCOMPARE(paused.first().first().toBool(), true);
        QCOMPARE(host.statuses, QStringList(simultaneous, QStringLiteral("Paused")));
        for (int row = 0; row < simultaneous; ++row)
            QCOMPARE(host.jobs.at(row).state, Job::State::Paused);
        QVERIFY2(host.batchLines.last().endsWith(QStringLiteral(" · paused")), qPrintable(host.batchLines.last()));
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        // Held, the encoders cannot take the gate.
        QVERIFY(writeFile(gate));

        QVERIFY(run.resume());
        QVERIFY(!run.isPaused());
        QCOMPARE(paused.size(), 2);
        QCOMPARE(paused.last().first().toBool(), false);
        QCOMPARE(host.statuses, QStringList(simultaneous, QStringLiteral("Converting...")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(host.statuses, QStringList(simultaneous, QStringLiteral("Completed!")));
        for (int row = 0; row < simultaneous; ++row)
            QCOMPARE(FileSize(m_output + QStringLiteral("/clip%1.mp3").arg(row)), qint64(20000));
        QCOMPARE(TestSupport::IdleSleepRequests(),
                 (QStringList{QStringLiteral("prevent"), QStringLiteral("allow"), QStringLiteral("prevent"),
                              QStringLiteral("allow")}));
    }

    // Paused as a job ends, the batch starts no other until it is resumed.
    void noJobStartsWhilePaused()
    {
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("first.avi")));
        host.addRow(source(QStringLiteral("second.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy progress(&run, &Batch::progressChanged);
        qsizetype progressAtPause = -1;
        connect(&run, &Batch::jobEnded, &run, [&](int row) {
            if (row == 0 && run.pause())
                progressAtPause = progress.size();
        });
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QTRY_VERIFY_WITH_TIMEOUT(progressAtPause >= 0, 60000);
        // The move that would have started the next job comes after the pause.
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() > progressAtPause, 60000);
        QVERIFY(run.isPaused());
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(host.jobs.at(1).state, Job::State::Waiting);
        QCOMPARE(host.statuses, (QStringList{QStringLiteral("Completed!"), QStringLiteral("Ready...")}));

        QVERIFY(run.resume());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(host.statuses, (QStringList{QStringLiteral("Completed!"), QStringLiteral("Completed!")}));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
    }

    // A batch that keeps running (a watched folder) pauses between arrivals
    // too: a job appended meanwhile waits for the resume.
    void aBatchThatKeepsRunningPausesToo()
    {
        BatchRecord host;
        prepare(host);
        Jobs &jobs = host.jobs;
        Batch run(jobs);
        QSignalSpy progress(&run, &Batch::progressChanged);
        QSignalSpy ended(&run, &Batch::jobEnded);
        QSignalSpy finished(&run, &Batch::finished);
        run.setKeepsRunning(true);
        QVERIFY(run.start(host.options()));
        QVERIFY(run.pause());

        jobs.append({JobFile{source(QStringLiteral("arrived.avi")), -1, QString()}});
        progress.clear();
        run.jobsAdded();
        QVERIFY(progress.wait(60000));
        QCOMPARE(jobs.at(0).state, Job::State::Waiting);
        QVERIFY(FakeEncoder::Runs(m_program).isEmpty());

        QVERIFY(run.resume());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(FileSize(m_output + QStringLiteral("/arrived.mp3")), qint64(20000));
        run.setKeepsRunning(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(run.summary().converted, 1);
    }

    // Stop and closing end a paused batch as a running one: the held
    // encoders are gone, and neither an output nor a temporary file stays.
    void stopOrCloseWhilePaused_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("Stop") << false << 1;
        QTest::newRow("Stop, two at once") << false << 2;
        QTest::newRow("closing") << true << 1;
        QTest::newRow("closing, two at once") << true << 2;
    }
    void stopOrCloseWhilePaused()
    {
        QFETCH(bool, closing);
        QFETCH(int, simultaneous);
        BatchRecord host;
        prepare(host);
        host.simultaneous = simultaneous;
        for (int row = 0; row < simultaneous; ++row)
            host.addRow(source(QStringLiteral("slow%1.avi").arg(row),
                               QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100")));
        host.addRow(source(QStringLiteral("next.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        // Each encoder has written part of its output.
        for (int row = 0; row < simultaneous; ++row)
            QTRY_VERIFY_WITH_TIMEOUT(
                FileSize(FakeEncoder::TemporaryOutputOf(m_output + QStringLiteral("/slow%1.mp3").arg(row))) > 0, 60000);
        const QList<qint64> encoders = encoderProcesses(m_program);
        QCOMPARE(encoders.size(), simultaneous);
        QVERIFY(run.pause());
        QTRY_VERIFY_WITH_TIMEOUT(allHeld(encoders, true), 60000);

        if (closing) {
            run.close();
            QCOMPARE(finished.size(), 1);
        } else {
            run.stop();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        }
        QVERIFY(!run.isRunning());
        QVERIFY(!run.isPaused());
        QStringList expected(simultaneous, QStringLiteral("Stopped"));
        expected << QStringLiteral("Ready...");
        QCOMPARE(host.statuses, expected);
        QCOMPARE(filesIn(m_output), QStringList());
        for (const qint64 encoder : encoders)
            QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::ProcessRuns(encoder), 60000);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), simultaneous);
        QCOMPARE(TestSupport::IdleSleepRequests().last(), QStringLiteral("allow"));
    }

    // ffprobe is held too, and the time it is given counts only while the
    // batch runs: paused for a minute, a probe given five seconds is still
    // waited for afterwards, and given up on once its five seconds are over.
    void timeLimitsStandStill()
    {
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        const QString clip = source(QStringLiteral("clip.avi"));
        QVERIFY(FakeEncoder::SetProbeDurations(m_program, {{clip, QStringLiteral("hang")}}));
        host.addRow(clip);
        Batch run(host.jobs);
        host.watch(run);
        qint64 now = 0;
        run.setClockSource([&now] { return now; });
        run.setProbeTimeout(5000);
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QCOMPARE(host.jobs.at(0).state, Job::State::Probing);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ChildProcesses().size(), 1, 60000);
        const qint64 probe = TestSupport::ChildProcesses().first();

        QVERIFY(run.pause());
        QTRY_VERIFY_WITH_TIMEOUT(allHeld({probe}, true), 60000);
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Paused")});
        now += 60000;
        QVERIFY(run.resume());
        QTRY_VERIFY_WITH_TIMEOUT(allHeld({probe}, false), 60000);
        // The move that follows the resume, then a look.
        QSignalSpy progress(&run, &Batch::progressChanged);
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 60000);
        QCOMPARE(host.jobs.at(0).state, Job::State::Probing);
        QVERIFY(TestSupport::ProcessRuns(probe));

        now += 5000;
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(host.statuses,
                 QStringList{QStringLiteral(
                     "Completed! (the look at the video's sound was given up after 5 s: kept as it is in Matroska)")});
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::ProcessRuns(probe), 60000);
    }

    // The time left is neither counted down nor shown while the batch is
    // paused, and after the pause it is what it was: twenty videos of the
    // same size, each 1000 s of sound, two converted in 20 s of the batch's
    // time, leave 18000 s at 100 a second; ten minutes paused change nothing.
    void estimateStandsStill()
    {
        const QString open = m_sources + QStringLiteral("/gate0");
        const QString second = m_sources + QStringLiteral("/gate1");
        const QString rest = m_sources + QStringLiteral("/gate2");
        QVERIFY(writeFile(open));
        BatchRecord host;
        prepare(host);
        const QString duration = QStringLiteral("duration=00:16:40.00\nuntil=");
        host.addRow(source(QStringLiteral("clip00.avi"), duration + open));
        host.addRow(source(QStringLiteral("clip01.avi"), duration + second));
        for (int row = 2; row < 20; ++row)
            host.addRow(source(QStringLiteral("clip%1.avi").arg(row, 2, 10, QLatin1Char('0')), duration + rest));
        Batch run(host.jobs);
        host.watch(run);
        qint64 now = 0;
        run.setClockSource([&now] { return now; });
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QTRY_COMPARE_WITH_TIMEOUT(host.jobs.at(1).soundSeconds, 1000, 60000);
        QCOMPARE(host.statuses.at(0), QStringLiteral("Completed!"));

        now = 20000;
        QVERIFY(writeFile(second));
        const QString running = QStringLiteral("File 3 of 20 · 10% · about 3 min left");
        QTRY_COMPARE_WITH_TIMEOUT(host.batchLines.last(), running, 60000);
        QCOMPARE(host.statuses.at(2), QStringLiteral("Converting..."));

        QVERIFY(run.pause());
        QCOMPARE(host.batchLines.last(), QStringLiteral("File 3 of 20 · 10% · paused"));
        now += 600000;
        QVERIFY(run.resume());
        QCOMPARE(host.batchLines.last(), running);
        // Still so at the next looks.
        QSignalSpy progress(&run, &Batch::progressChanged);
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 60000);
        QCOMPARE(host.batchLines.last(), running);

        run.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(run.summary().converted, 2);
    }
};

AUDIOLYTH_TEST_MAIN(TestBatchPause)
#include "tst_batchpause.moc"
