// How the program ends when the system steps in: a termination signal
// settles a running batch as closing does and ends the program, and the
// encoder never outlives the program, not even one killed outright. The
// program runs in a child process (programhelper.cpp).

#include "fakeencoder.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

// The helper program, started by this test; it never outlives the test.
class Helper
{
public:
    explicit Helper(const QStringList &args)
    {
        // Errors of the child appear directly in the test's own output, while standard output
        // stays readable for lines().
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(AUDIOLYTH_PROGRAM_HELPER), args);
    }
    ~Helper()
    {
        // A failed check leaves the test function early, with the child perhaps still running.
        // Killing it and waiting here makes sure it is gone before m_process is destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // processId() is 0 when nothing runs, and kill() with pid 0 would signal the test's own
    // process group, hence the check first.
    bool signal(int number) { return m_process.processId() > 0 && ::kill(pid_t(m_process.processId()), number) == 0; }
    // Call it straight after signal(), without running the event loop in between:
    // waitForFinished() returns false for a process already seen to have ended.
    bool waitForEnd() { return m_process.waitForFinished(60000); }
    bool endedNormally() const
    {
        // A process that dies from a signal reports CrashExit, so this holds only if the program
        // caught the signal and left with code 0.
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    // The lines printed so far.
    QStringList lines()
    {
        // Reading drains the process, so the bytes are collected and decoded again as a whole.
        // Each call thus sees the output from its start, and a character split between two reads
        // still comes out right.
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool said(const QString &line) { return lines().contains(line); }
    // The rest of the line that starts with "name: "; "<none>" without one.
    QString reported(const QString &name)
    {
        const QString prefix = name + QStringLiteral(": ");
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return QStringLiteral("<none>");
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void endSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("settingsOpen"); // the Settings window is open during the batch
        for (const auto &[number, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
            QTest::addRow("%s during a batch", name) << number << true << false;
            QTest::addRow("%s during a batch, Settings open", name) << number << true << true;
            QTest::addRow("%s, no batch", name) << number << false << false;
        }
    }
    void endSignals()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, batch);
        QFETCH(bool, settingsOpen);
        const QString program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        const QString output = TestSupport::NewFolder(QStringLiteral("output"));
        QStringList args{!batch             ? QStringLiteral("idle")
                             : settingsOpen ? QStringLiteral("batch-under-settings")
                                            : QStringLiteral("batch")};
        // The first source is set up to keep the encoder busy when the signal comes, and the
        // second is still waiting then.
        if (batch)
            args << program << output
                 << FakeEncoder::MakeSourceIn(sources, QStringLiteral("slow.avi"),
                                              QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100"))
                 << FakeEncoder::MakeSourceIn(sources, QStringLiteral("next.avi"));

        Helper helper(args);
        // The signal must not arrive before the helper has reached the state under test, so its
        // own message is awaited. The macro keeps the event loop running, which lets the output
        // come in.
        QTRY_VERIFY_WITH_TIMEOUT(helper.said(batch ? QStringLiteral("converting") : QStringLiteral("ready")), 60000);
        QVERIFY(helper.signal(signalNumber));
        QVERIFY(helper.waitForEnd());
        QVERIFY(helper.endedNormally());

        if (batch) {
            // One status per source, in order: the running one was stopped, the waiting one was
            // never touched.
            QCOMPARE(helper.reported(QStringLiteral("statuses")), QStringLiteral("Stopped|Ready..."));
            QVERIFY(!QFile::exists(output + QStringLiteral("/slow.mp3")));
            QVERIFY(!QFile::exists(output + QStringLiteral("/next.mp3")));
            QCOMPARE(FakeEncoder::TemporaryOutputOf(output + QStringLiteral("/slow.mp3")), QString());
            const auto runs = FakeEncoder::Runs(program);
            // A single run shows that stopping the first file did not start the encoder for the
            // next one.
            QCOMPARE(runs.size(), 1);
            QVERIFY(!TestSupport::ProcessRuns(runs.first().value(QStringLiteral("pid")).toInteger()));
            // Sleep was held off once for the batch and allowed again before the program ended.
            QCOMPARE(helper.reported(QStringLiteral("sleep")), QStringLiteral("prevent,allow"));
        } else {
            QCOMPARE(helper.reported(QStringLiteral("statuses")), QString());
            QCOMPARE(helper.reported(QStringLiteral("sleep")), QString());
        }
    }

    void encoderDiesWithTheProgram()
    {
        const QString program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        const QString source = FakeEncoder::MakeSourceIn(TestSupport::NewFolder(QStringLiteral("sources")),
                                                         QStringLiteral("hang.avi"), QStringLiteral("hang=1"));
        Helper helper({QStringLiteral("encode"), program, source,
                       TestSupport::NewFolder(QStringLiteral("output")) + QStringLiteral("/hang.mp3")});
        // The encoder's process id is known only once its run is recorded, so wait for that entry
        // before reading it.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(program).size(), 1, 60000);
        const qint64 encoder = FakeEncoder::Runs(program).first().value(QStringLiteral("pid")).toInteger();
        // Without a living encoder at this point, the last check would prove nothing.
        QVERIFY(TestSupport::ProcessRuns(encoder));

        // SIGKILL can't be caught, so the program gets no chance to stop the encoder itself.
        QVERIFY(helper.signal(SIGKILL));
        QVERIFY(helper.waitForEnd());
        // Polled, since the encoder may vanish a moment after the program does.
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::ProcessRuns(encoder), 60000);
    }
};

AUDIOLYTH_TEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
