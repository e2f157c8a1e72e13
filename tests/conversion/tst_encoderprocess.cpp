/*
 * Runs the encoder process against a fake encoder whose doings are set by a short text of
 * key=value lines, and checks what the run reports. A test gets a program folder of its own from
 * init, builds a source and arguments, and lets runToEnd start the process, look at it each second
 * and collect its exit. Results are read from three places: the returned exit, the error text in
 * RunState, and the progress passed to a recording sink. The program folder, PATH and the log path
 * are shared by the whole test process, so tests that change them depend on their being put back.
 */
#include "common/localfiles.h"
#include "conversion/encoder/encoderprocess.h"
#include "fakeencoder.h"
#include "testsupport.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace {
// Keeps what the run reports. A maximum of -1 means that it was never set, and an empty list that
// the position never moved.
struct RecordingSink : ProgressSink
{
    int maximum = -1;
    QList<int> positions;
    void setProgressMaximum(int seconds) override { maximum = seconds; }
    void setProgressPosition(int seconds) override { positions.append(seconds); }
};

// A process started by the test itself, the way the program starts the
// encoder, so that the test only ever ends processes of its own.
struct OwnProcess
{
    QProcess process;
    // Input, channels and log file have to be set before start, because QProcess applies them when
    // it launches the program. Truncate empties a log that is already there. The wait makes the
    // process id and state usable right after construction.
    OwnProcess(const QString &program, const QString &output, const QStringList &args)
    {
        process.setStandardInputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(output, QIODevice::Truncate);
        process.start(program, args);
        process.waitForStarted(10000);
    }
    // A failed check returns from the test at once, so ending the process here keeps a hanging
    // encoder from outliving its test.
    ~OwnProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    bool running() { return process.state() == QProcess::Running; }
};

// Drives the encoder as the run does: a look a second, and one more once it
// has ended; gives its exit.
EncoderExit runToEnd(EncoderProcess &run, const QStringList &args)
{
    if (run.Start(args)) {
        QEventLoop loop;
        // Both the timer and the end of the process lead here. The loop is left only when Step
        // agrees and the process is gone, so a look during the run cannot end it early.
        const auto look = [&] {
            if (run.Step() && !run.isRunning())
                loop.quit();
        };
        QTimer looks;
        QObject::connect(&looks, &QTimer::timeout, &loop, look);
        // Queued, so that the final look runs from the event loop after the code that sent the
        // signal has returned, not in the midst of it.
        QObject::connect(&run, &EncoderProcess::ended, &loop, look, Qt::QueuedConnection);
        looks.start(1000);
        QTimer::singleShot(300000, &loop, &QEventLoop::quit); // never hang the suite
        loop.exec();
    }
    return run.Finish();
}
} // namespace

class TestEncoderProcess : public QObject
{
    Q_OBJECT
    QString m_folder;

    // The space in the file name checks on the way that the path reaches the encoder as one
    // argument.
    QString fakeSource(const QString &behaviour)
    {
        return FakeEncoder::MakeSourceIn(TestSupport::NewFolder(QStringLiteral("src")), QStringLiteral("in clip.avi"),
                                         behaviour);
    }
    // Each call makes a new output folder, so no run finds the output of another.
    QStringList argsFor(const QString &source)
    {
        return {QStringLiteral("-i"), source, QStringLiteral("-y"),
                TestSupport::NewFolder(QStringLiteral("out")) + QStringLiteral("/out.mp3")};
    }

private slots:
    // Qt Test calls this before each test and each data row, so the runs recorded in m_folder are
    // those of the current row alone.
    void init()
    {
        m_folder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        SetProgramFolder(m_folder);
    }
    void cleanup() { SetProgramFolder(QString()); }

    void encoderPaths()
    {
        QCOMPARE(EncoderPath(), m_folder + QStringLiteral("/ffmpeg/ffmpeg"));
        QCOMPARE(GetEncoderDir(), m_folder + QStringLiteral("/ffmpeg/"));
        QCOMPARE(GetLogFilePath(), RuntimeFolder() + QStringLiteral("conversion_output1.txt"));

        // Without one of its own, the program uses the encoder on PATH.
        const QString empty = TestSupport::NewFolder(QStringLiteral("bare"));
        SetProgramFolder(empty);
        // The fallback can only be checked where a real encoder is installed; without one the test
        // fails here rather than comparing two empty paths.
        QVERIFY(!TestSupport::RealEncoder().isEmpty());
        QCOMPARE(EncoderPath(), TestSupport::RealEncoder());
        QCOMPARE(GetEncoderDir(), QFileInfo(TestSupport::RealEncoder()).absolutePath() + QLatin1Char('/'));

        const QByteArray path = qgetenv("PATH");
        // With no encoder in the program folder and none on PATH, the answer is still the place in
        // the program folder, though no file is there.
        qputenv("PATH", "");
        QCOMPARE(EncoderPath(), empty + QStringLiteral("/ffmpeg/ffmpeg"));
        qputenv("PATH", path);
    }

    void encoderGetsArgumentsLogAndNullInput()
    {
        const QString source = fakeSource(QString());
        // Quotes, a percent sign, spaces and non-ASCII letters in one argument: it has to arrive
        // as it is, neither split nor expanded, which the comparison with the whole list below
        // proves.
        const QStringList args = argsFor(source) << QStringLiteral("--x=\"q\" %DEST% ünï");
        RunState state;
        RecordingSink sink;
        EncoderProcess run(state, &sink);
        const EncoderExit exit = runToEnd(run, args);
        QVERIFY(exit.succeeded());

        const auto runs = FakeEncoder::Runs(m_folder);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(FakeEncoder::Invocations(m_folder).first(), args);
        QCOMPARE(runs.first().value(QStringLiteral("cwd")).toString() + QLatin1Char('/'), GetEncoderDir());
        // FFmpeg takes key commands from standard input, so it must not inherit that of the
        // program.
        QVERIFY(runs.first().value(QStringLiteral("stdinIsNull")).toBool());
        // Standard output and standard error both went into the log.
        const QByteArray log = ReadFileBytes(GetLogFilePath());
        QVERIFY(log.contains("Duration: 00:00:02.00"));
        QVERIFY(log.contains("time=00:00:02.00 bitrate="));
    }

    void watchAndPoll_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("lastPosition"); // -1: never moved
        QTest::addColumn<bool>("endedByItself");
        QTest::addColumn<int>("exitCode");

        // 41.99 seconds give 41 for both maximum and position: the fraction is cut, not rounded.
        QTest::newRow("duration and progress, fractions cut") << "duration=00:00:41.99\nsteps=1"
                                                              << "" << 41 << 41 << true << 0;
        // One minute and 23.45 seconds: 60 + 23 = 83.
        QTest::newRow("longer source") << "duration=00:01:23.45\nsteps=3"
                                       << "" << 83 << 83 << true << 0;
        // The fake encoder would hang for good, so the run has to stop it. That is why
        // endedByItself is false and the exit code, which is then not compared, is just -1.
        QTest::newRow("duration N/A wins over a known error, encoder stopped")
            << "duration=N/A\nerror=in.avi: Invalid data found when processing input\nhang=1"
            << "DURATION_UNKNOWN" << -1 << -1 << false << -1;
        QTest::newRow("known error while the encoder runs: stopped")
            << "error=in.avi: Invalid data found when processing input\nhang=1"
            << "Invalid data found when processing input" << -1 << -1 << false << -1;
        // Nothing stops this encoder; the error has to be picked up although the process is
        // already ending by itself with code 1.
        QTest::newRow("known error, no duration, encoder ends")
            << "duration=none\nerror=in.avi: No such file or directory\noutput=0\nexit=1"
            << "No such file or directory" << -1 << -1 << true << 1;
        QTest::newRow("no duration, encoder ends") << "duration=none\noutput=0"
                                                   << "DURATION_EMPTY" << -1 << -1 << true << 0;
        QTest::newRow("silent encoder") << "silent=1\noutput=0"
                                        << "DURATION_EMPTY" << -1 << -1 << true << 0;
        QTest::newRow("empty duration") << "duration="
                                        << "DURATION_EMPTY" << -1 << -1 << true << 0;
        // No duration is set here, so the fake encoder's own of 2 seconds applies. A bad exit code
        // alone leaves EncoderError empty; it shows only in the exit.
        QTest::newRow("error exit after the watch") << "exit=1\nlast=Conversion failed!"
                                                    << "" << 2 << 2 << true << 1;
    }
    void watchAndPoll()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, error);
        QFETCH(int, maximum);
        QFETCH(int, lastPosition);
        QFETCH(bool, endedByItself);
        QFETCH(int, exitCode);

        RunState state;
        RecordingSink sink;
        EncoderProcess run(state, &sink);
        const EncoderExit exit = runToEnd(run, argsFor(fakeSource(behaviour)));
        QVERIFY(exit.started);
        QCOMPARE(state.EncoderError, error);
        QCOMPARE(sink.maximum, maximum);
        QCOMPARE(sink.positions.isEmpty() ? -1 : sink.positions.last(), lastPosition);
        QCOMPARE(exit.endedByItself, endedByItself);
        // A process that was stopped has no exit code of its own to compare.
        if (endedByItself) {
            QVERIFY(exit.normalExit);
            QCOMPARE(exit.exitCode, exitCode);
        }
    }

    void stopAndClosingEndTheWatchAndThePoll_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("after"); // ms
        // 300 ms is before the first look, which comes after 1000 ms, so the request is already
        // there when the log is first read and the maximum stays at -1.
        QTest::newRow("Stop while no duration has come") << "duration=none\nhang=1" << false << -1 << 300;
        QTest::newRow("closing while no duration has come") << "duration=none\nhang=1" << true << -1 << 300;
        // The watch looks at the log a second after the start.
        QTest::newRow("Stop during progress") << "duration=00:01:00.00\nsteps=600\npace=100" << false << 60 << 1500;
        // At 1500 ms the first look has set the maximum to 60, from 00:01:00.00, and the encoder
        // is still at work.
        QTest::newRow("closing during progress") << "duration=00:01:00.00\nsteps=600\npace=100" << true << 60 << 1500;
    }
    void stopAndClosingEndTheWatchAndThePoll()
    {
        QFETCH(QString, behaviour);
        QFETCH(bool, closing);
        QFETCH(int, maximum);
        QFETCH(int, after);
        RunState state;
        // The timer is set before the run but fires inside the event loop of runToEnd, so the flag
        // changes between two looks and on the same thread.
        QTimer::singleShot(after, this, [closing, &state] {
            if (closing)
                state.AppClosing = true;
            else
                state.StopRequested = true;
        });
        RecordingSink sink;
        EncoderProcess run(state, &sink);
        const EncoderExit exit = runToEnd(run, argsFor(fakeSource(behaviour)));
        QVERIFY(exit.started);
        QVERIFY(!exit.endedByItself);
        // Being stopped or closed is not an error of the encoder, so no text may be left behind.
        QVERIFY(state.EncoderError.isEmpty());
        QCOMPARE(sink.maximum, maximum);
        QCOMPARE(FakeEncoder::Runs(m_folder).size(), 1);
    }

    void cannotStart_data()
    {
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("encoder not executable") << true;
        QTest::newRow("no encoder anywhere") << false;
    }
    void cannotStart()
    {
        QFETCH(bool, inProgramFolder);
        const QByteArray path = qgetenv("PATH");
        if (inProgramFolder) {
            // The file stays in place but may not be executed. PATH is left as it is, so the run
            // must fail rather than turn to an encoder found there.
            QVERIFY(QFile::setPermissions(EncoderPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else {
            SetProgramFolder(TestSupport::NewFolder(QStringLiteral("bare")));
            qputenv("PATH", "");
        }
        RunState state;
        RecordingSink sink;
        EncoderProcess run(state, &sink);
        const EncoderExit exit = runToEnd(run, argsFor(fakeSource(QString())));
        // Put back before the first check, since a failed check returns at once and would leave
        // later tests with an empty PATH.
        qputenv("PATH", path);
        QVERIFY(!exit.started);
        QCOMPARE(state.EncoderError, QStringLiteral("Cannot start FFMPEG"));
        QCOMPARE(FakeEncoder::Runs(m_folder).size(), 0);
    }

    // An error already in RunState blocks the start, and its text has to remain as it was, not be
    // replaced by one about starting.
    void earlierErrorMeansNoStart()
    {
        RunState state;
        state.EncoderError = QStringLiteral("x");
        RecordingSink sink;
        EncoderProcess run(state, &sink);
        QVERIFY(!runToEnd(run, argsFor(fakeSource(QString()))).started);
        QCOMPARE(FakeEncoder::Runs(m_folder).size(), 0);
        QCOMPARE(state.EncoderError, QStringLiteral("x"));
    }

    // Four processes differ in program and log file, and only those that match in both may be
    // ended.
    void killOnlyEncodersWritingTheLog()
    {
        FakeEncoder::SetBehaviour(m_folder, QStringLiteral("hang=1"));
        const QString encoder = EncoderPath();
        const QString log = GetLogFilePath();
        const QStringList args{QStringLiteral("-i"), QStringLiteral("x"), QStringLiteral("y")};

        // An encoder of an earlier file, whose log has been deleted since.
        OwnProcess leftOver(encoder, log, args);
        QVERIFY(leftOver.running());
        // Has to happen between the two starts: the first encoder keeps writing to the deleted
        // file, while the next one creates a new file at the same path. Both count as writing the
        // log.
        QVERIFY(ForceDeleteFile(log));
        // The encoder of the current log, as a second instance would have it.
        OwnProcess current(encoder, log, args);
        // The same program doing other work.
        OwnProcess otherWork(encoder, TestSupport::NewFolder(QStringLiteral("w")) + QStringLiteral("/own.log"), args);
        // Another program that writes into the log.
        const QString otherFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("other"));
        FakeEncoder::SetBehaviour(otherFolder, QStringLiteral("hang=1"));
        const QString otherProgram = otherFolder + QStringLiteral("/ffmpeg/ffmpeg");
        OwnProcess otherProgramOnLog(otherProgram, log, args);
        // All have to be alive before the kill, or an encoder that had ended early could pass for
        // one that was spared or killed.
        QVERIFY(current.running() && otherWork.running() && otherProgramOnLog.running());

        KillProcessByPath(encoder);
        QVERIFY(leftOver.process.waitForFinished(10000));
        QVERIFY(current.process.waitForFinished(10000));
        // CrashExit is how QProcess reports an end by a signal, which tells a killed encoder from
        // one that finished normally.
        QCOMPARE(leftOver.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(current.process.exitStatus(), QProcess::CrashExit);
        QVERIFY(otherWork.running());
        QVERIFY(otherProgramOnLog.running());
    }

    // Here the id alone decides: the process writes to a log of its own, which KillProcessByPath
    // would pass over.
    void terminateProcessById()
    {
        FakeEncoder::SetBehaviour(m_folder, QStringLiteral("hang=1"));
        OwnProcess own(EncoderPath(), TestSupport::NewFolder(QStringLiteral("t")) + QStringLiteral("/log"), {});
        QVERIFY(own.running());
        QVERIFY(TerminateProcessById(own.process.processId()));
        QVERIFY(own.process.waitForFinished(10000));
        QCOMPARE(own.process.exitStatus(), QProcess::CrashExit);
    }
};

AUDIOLYTH_TEST_MAIN(TestEncoderProcess)
#include "tst_encoderprocess.moc"
