/*
 * Catches one JobRun in a chosen step, ends it there by Stop or by closing, and checks what is
 * left behind. Each data row picks a step and a way to end it; the one test body sets the options
 * that lead start() into that step and makes a probe or the fake encoder hang, so that the step is
 * still open when the end comes. The flag in the tables' state is set before the call that ends
 * the job.
 */
#include "common/localfiles.h"
#include "conversion/batch/jobrun.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/output/outputfile.h"
#include "fakeencoder.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

Q_DECLARE_METATYPE(JobRun::Step)

// One job's steps on their own, without a batch around them: in every step
// Stop and closing end the job, closing before it returns; the job ends
// once, and once ended nothing moves it again: not its processes' late
// words, not a look, not another call of the batch.
class TestJobRun : public QObject
{
    Q_OBJECT
    QString m_program;
    QString m_sources;
    QString m_output;

private slots:
    void init()
    {
        m_program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        SetProgramFolder(m_program);
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output"));
    }
    // Runs even when a row has failed, so the fake's folder does not stay set for the next one.
    void cleanup() { SetProgramFolder(QString()); }

    void endsOnceFromEveryStep_data()
    {
        QTest::addColumn<JobRun::Step>("step");
        QTest::addColumn<bool>("closing");
        const QList<QPair<const char *, JobRun::Step>> steps{{"probing", JobRun::Step::Probing},
                                                             {"checking", JobRun::Step::Checking},
                                                             {"measuring", JobRun::Step::Measuring},
                                                             {"converting", JobRun::Step::Converting}};
        for (const auto &step : steps) {
            QTest::addRow("Stop while %s", step.first) << step.second << false;
            QTest::addRow("closing while %s", step.first) << step.second << true;
        }
    }
    void endsOnceFromEveryStep()
    {
        QFETCH(JobRun::Step, step);
        QFETCH(bool, closing);
        const bool encoding = step == JobRun::Step::Measuring || step == JobRun::Step::Converting;
        // The step the job is caught in never ends by itself.
        const QString clip = FakeEncoder::MakeSourceIn(m_sources, QStringLiteral("clip.avi"),
                                                       encoding ? QStringLiteral("hang=1") : QString());
        const QString output = m_output + QStringLiteral("/clip.mp3");
        QMap<QString, QString> durations{{clip, QStringLiteral("hang")}};
        // A check needs a converted file already in place. The source answers 2.0 and the output
        // hangs, so the check cannot get both answers.
        if (step == JobRun::Step::Checking) {
            QVERIFY(TestSupport::WriteFileAt(output, QByteArray(6000, 'o')));
            durations = {{clip, QStringLiteral("2.0")}, {output, QStringLiteral("hang")}};
        }
        QVERIFY(FakeEncoder::SetProbeDurations(m_program, durations));

        // Declared before the tables that point at it, and both before the run, so that the run is
        // destroyed first and the timer last.
        QTimer looks;
        BatchTables tables;
        tables.baseFolder = QDir::currentPath();
        tables.options.outputFolder = m_output;
        tables.options.skipConverted = step == JobRun::Step::Checking;
        tables.looks = &looks;
        tables.estimate = std::make_unique<BatchEstimate>(1, [] { return qint64(0); });
        tables.names.startBatch(tables.baseFolder);
        tables.names.addSource(clip);
        tables.logs.startBatch(1, true);
        JobRun::Setup setup;
        setup.row = 0;
        setup.source = clip;
        setup.outputFolder = m_output;
        // The settings choose the step: the original sound codec leads to probing, even loudness
        // to measuring, neither of them to converting, or to checking when converted files are
        // skipped.
        if (step == JobRun::Step::Probing)
            setup.settings.codecIndex = kOriginalSoundCodec;
        setup.settings.evenLoudness = step == JobRun::Step::Measuring;
        setup.logPath = tables.logs.pathFor(0);

        JobRun run(tables, setup);
        QSignalSpy ended(&run, &JobRun::ended);
        QSignalSpy changed(&run, &JobRun::changed);
        run.start();
        // No events are handled after start(), so the step must be reached within that call.
        QCOMPARE(run.step(), step);
        // Waits until the fake has recorded its run; ended earlier, the job might leave no process
        // id to check below.
        if (encoding)
            QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        QCOMPARE(ended.count(), 0);

        if (closing) {
            tables.state.AppClosing = true;
            run.endNow();
            QCOMPARE(ended.count(), 1);
        } else {
            tables.state.StopRequested = true;
            run.stop();
            // Ffprobe is let go at once; an encoder is waited for until it is gone.
            if (encoding)
                QVERIFY(ended.count() == 1 || ended.wait(60000));
            QCOMPARE(ended.count(), 1);
        }
        QCOMPARE(run.step(), JobRun::Step::Ended);
        QCOMPARE(run.state(), Job::State::Stopped);
        QCOMPARE(run.outcome().code, JobOutcome::Code::Stopped);
        QVERIFY(run.outcome().keptLog.isEmpty());

        // Events are handled both before and after the late calls, so that words still queued, and
        // whatever the calls themselves queue, would show in the counts.
        const qsizetype changes = changed.count();
        QCoreApplication::processEvents();
        run.look();
        run.stop();
        run.endNow();
        run.takeAnswer();
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(changed.count(), changes);

        // An entry under /proc stays for a killed process until its parent has waited for it, so
        // the encoder must be reaped, not only killed.
        for (const QJsonObject &encoder : FakeEncoder::Runs(m_program))
            QVERIFY(
                !QFileInfo::exists(QStringLiteral("/proc/%1").arg(encoder.value(QStringLiteral("pid")).toInteger())));
        // Hidden files are listed too, so a partial output under a hidden name would show. Only
        // the file placed for a check may remain.
        QCOMPARE(QDir(m_output).entryList(QDir::Files | QDir::Hidden),
                 step == JobRun::Step::Checking ? QStringList{QStringLiteral("clip.mp3")} : QStringList());
    }
};

AUDIOLYTH_TEST_MAIN(TestJobRun)
#include "tst_jobrun.moc"
