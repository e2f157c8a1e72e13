// One window for every file opened, with real processes of the program: the
// first runs with a probe on its standard input (programprobe.cpp), the later
// starts are the program itself. All of them share this test's private
// runtime folder and home.

#include "app/singleinstance.h"
#include "common/filenames.h"
#include "fakeencoder.h"
#include "settings/preferences.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

namespace {

const int kWaitMs = 30000;

// The first start, with the probe.
class FirstInstance
{
public:
    FirstInstance(const QString &programFolder, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AUDIOLYTH_PROBE_PROGRAM_FOLDER"), programFolder);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(AUDIOLYTH_PROBE), arguments);
        m_process.waitForStarted(kWaitMs);
    }
    ~FirstInstance()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ask(QStringLiteral("quit"));
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    // The probe's answer to command, without its final "." line; a null text
    // when none came.
    QString ask(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs && m_process.state() != QProcess::NotRunning) {
            answer += m_process.readAllStandardOutput();
            if (answer == ".\n" || answer.endsWith("\n.\n")) {
                answer.chop(2);
                return QString::fromUtf8(answer).trimmed();
            }
            m_process.waitForReadyRead(200);
        }
        return QString();
    }

    // "<path>\t<status>" per row of its Job list.
    QStringList rows() { return ask(QStringLiteral("rows")).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    // Ends it the way a crash would: at once, leaving its socket behind.
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// A later start of the program in workingFolder; its exit status, or -1 when
// it did not end by itself. bytes: started by bash, which gives it the
// arguments' bytes whatever they are (a QProcess passes texts as UTF-8).
int startAgain(const QStringList &arguments, const QString &workingFolder = QString(), bool bytes = false)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(workingFolder.isEmpty() ? TestSupport::IsolatedRoot() : workingFolder);
    if (bytes) {
        QStringList words{QStringLiteral("exec"), TestSupport::BashWord(QStringLiteral(AUDIOLYTH_PROGRAM))};
        for (const QString &argument : arguments)
            words << TestSupport::BashWord(argument);
        process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), words.join(QLatin1Char(' '))});
    } else {
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM), arguments);
    }
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished(kWaitMs);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString makeVideo(const QString &folder, const QString &name, const QString &behaviour = QString())
{
    const QString path = folder + QLatin1Char('/') + name;
    FakeEncoder::MakeSource(path, behaviour);
    return path;
}

// A message as a later start sends it.
QByteArray message(const QStringList &paths)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << paths;
    return bytes;
}

QString ready(const QString &path)
{
    return path + QStringLiteral("\tReady...");
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QString m_programFolder;

private slots:
    void initTestCase() { m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program")); }

    void init()
    {
        // Each case starts with no instance and no socket left by another.
        QVERIFY(!QFile::exists(InstanceSocketPath()));
    }

    void filesOfALaterStartJoinTheRunningWindow()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("videos"));
        const QString first = makeVideo(folder, QStringLiteral("first.mkv"));
        FirstInstance instance(m_programFolder, {first});
        QCOMPARE(instance.rows(), QStringList{ready(first)});

        // A file, a folder (its videos only) and a path relative to the later
        // start's own working folder, which the running window does not share.
        const QString inside = TestSupport::NewFolder(QStringLiteral("inside"));
        const QString insideVideo = makeVideo(inside, QStringLiteral("clip.avi"));
        makeVideo(inside, QStringLiteral("notes.txt"));
        const QString second = makeVideo(folder, QStringLiteral("second.mp4"));
        const QString elsewhere = TestSupport::NewFolder(QStringLiteral("elsewhere"));
        const QString relative = makeVideo(elsewhere, QStringLiteral("relative.webm"));
        QCOMPARE(startAgain({second, inside, QStringLiteral("relative.webm")}, elsewhere), 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            instance.rows(), (QStringList{ready(first), ready(second), ready(insideVideo), ready(relative)}), kWaitMs);

        // A start without files only brings the window forward, and still ends.
        QCOMPARE(startAgain({}), 0);
        QCOMPARE(instance.rows().size(), 4);
        QVERIFY(instance.process().state() == QProcess::Running);
    }

    // A later start names files by their bytes, whatever they are: the
    // running window lists them under exactly those (the probe reports the
    // rows as shown, escaped), a file named and a folder's.
    void namesOfBytesJoinTheRunningWindow()
    {
        const QString folder =
            TestSupport::NewFolder(QStringLiteral("videos")) + Platform::DecodeFileName("/Caf\xe9 \n");
        QVERIFY(Platform::MakeFolders(folder));
        const QString named = makeVideo(folder, Platform::DecodeFileName("a\xff.mkv"));
        const QString found = makeVideo(folder, Platform::DecodeFileName("b\xe9.mkv"));
        FirstInstance instance(m_programFolder, {});
        QCOMPARE(instance.rows(), QStringList());
        QCOMPARE(startAgain({named, folder}, QString(), true), 0);
        QTRY_COMPARE_WITH_TIMEOUT(instance.rows(), (QStringList{ready(ShownText(named)), ready(ShownText(found))}),
                                  kWaitMs);
    }

    // A folder named at the first start is searched as one named by a later
    // start, here with the folders of added folders kept: through its tree.
    void firstAndLaterStartsSearchFoldersAlike()
    {
        Preferences().setKeepFolders(true);
        const QString first = TestSupport::NewFolder(QStringLiteral("first"));
        const QString firstTop = makeVideo(first, QStringLiteral("top.mkv"));
        QVERIFY(QDir(first).mkpath(QStringLiteral("Trip")));
        const QString firstDeep = makeVideo(first, QStringLiteral("Trip/deep.mp4"));
        const QString later = TestSupport::NewFolder(QStringLiteral("later"));
        QVERIFY(QDir(later).mkpath(QStringLiteral("Trip")));
        const QString laterDeep = makeVideo(later, QStringLiteral("Trip/deep.avi"));

        FirstInstance instance(m_programFolder, {first});
        QCOMPARE(instance.rows(), (QStringList{ready(firstTop), ready(firstDeep)}));
        QCOMPARE(startAgain({later}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(instance.rows(), (QStringList{ready(firstTop), ready(firstDeep), ready(laterDeep)}),
                                  kWaitMs);
        TestSupport::ClearStore();
    }

    // What reaches the socket from elsewhere is no start of the program: a
    // count of paths far beyond any command line, or endless bytes, ends that
    // connection and leaves the window as it was.
    void implausibleMessagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("huge count") << QByteArray("\xff\xff\xff\xf0", 4);
        QTest::newRow("endless bytes") << QByteArray(9 * 1024 * 1024, 'x');
        QTest::newRow("more paths than one message may list")
            << message(QStringList(kMostPathsInAMessage + 1, QStringLiteral("/")));
    }
    void implausibleMessagesAreRefused()
    {
        QFETCH(QByteArray, message);
        const QString folder = TestSupport::NewFolder(QStringLiteral("videos"));
        const QString first = makeVideo(folder, QStringLiteral("first.mkv"));
        FirstInstance instance(m_programFolder, {first});
        QCOMPARE(instance.rows(), QStringList{ready(first)});
        QLocalSocket socket;
        socket.connectToServer(InstanceSocketPath());
        QVERIFY(socket.waitForConnected(kWaitMs));
        socket.write(message);
        socket.waitForBytesWritten(kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, kWaitMs);
        QCOMPARE(instance.rows(), QStringList{ready(first)});
        QVERIFY(instance.process().state() == QProcess::Running);
    }

    // One message naming a folder a great many times lists it once.
    void eachFolderIsListedOnce()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("videos"));
        const QString first = makeVideo(folder, QStringLiteral("first.mkv"));
        const QString second = makeVideo(folder, QStringLiteral("second.mkv"));
        FirstInstance instance(m_programFolder, {});
        QCOMPARE(instance.rows(), QStringList());
        QStringList paths;
        for (int i = 0; i < kMostPathsInAMessage / 2; ++i)
            paths << folder << folder + QLatin1Char('/');
        QLocalSocket socket;
        socket.connectToServer(InstanceSocketPath());
        QVERIFY(socket.waitForConnected(kWaitMs));
        socket.write(message(paths));
        QVERIFY(socket.waitForBytesWritten(kWaitMs));
        QVERIFY(socket.waitForReadyRead(kWaitMs));
        QCOMPARE(instance.rows(), (QStringList{ready(first), ready(second)}));
    }

    // A later start naming more paths than one message lists sends them all,
    // in several messages.
    void manyPathsArriveWhole()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("many"));
        const QString last = makeVideo(folder, QStringLiteral("last.mkv"));
        FirstInstance instance(m_programFolder, {});
        QCOMPARE(instance.rows(), QStringList());
        QStringList arguments;
        for (int i = 0; i < kMostPathsInAMessage; ++i)
            arguments << QLatin1Char('n') + QString::number(i, 36);
        arguments << last;
        QCOMPARE(startAgain(arguments, folder), 0);
        QTRY_COMPARE_WITH_TIMEOUT(instance.rows(), QStringList{ready(last)}, kWaitMs);
    }

    void duringABatchTheyWaitForTheNextConvert()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("batch"));
        const QString gate = folder + QStringLiteral("/gate");
        const QString held = makeVideo(folder, QStringLiteral("held.mkv"), QStringLiteral("until=") + gate);
        const QString next = makeVideo(folder, QStringLiteral("next.mkv"));
        FakeEncoder::ClearInvocations(m_programFolder);
        FirstInstance instance(m_programFolder, {held, next});
        QCOMPARE(instance.rows().size(), 2);
        instance.ask(QStringLiteral("convert"));
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Invocations(m_programFolder).size(), 1, kWaitMs);
        QCOMPARE(instance.ask(QStringLiteral("state")), QStringLiteral("converting"));

        const QString late = makeVideo(folder, QStringLiteral("late.mkv"));
        QCOMPARE(startAgain({late}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(instance.rows().value(2), ready(late), kWaitMs);

        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(instance.ask(QStringLiteral("state")), QStringLiteral("idle"), kWaitMs);
        // The batch converted the rows it had when it started, and no other.
        const QList<QStringList> runs = FakeEncoder::Invocations(m_programFolder);
        QCOMPARE(runs.size(), 2);
        QVERIFY(runs.at(0).contains(held));
        QVERIFY(runs.at(1).contains(next));
        const QStringList rows = instance.rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1), next + QStringLiteral("\tCompleted!"));
        QCOMPARE(rows.at(2), ready(late));
    }

    void socketOfACrashedInstanceIsTakenOver()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("crash"));
        {
            FirstInstance crashed(m_programFolder, {});
            QCOMPARE(crashed.ask(QStringLiteral("state")), QStringLiteral("idle"));
            crashed.crash();
        }
        QVERIFY(QFile::exists(InstanceSocketPath()));

        const QString mine = makeVideo(folder, QStringLiteral("mine.mkv"));
        FirstInstance instance(m_programFolder, {mine});
        QCOMPARE(instance.rows(), QStringList{ready(mine)});
        const QString forwarded = makeVideo(folder, QStringLiteral("forwarded.mkv"));
        QCOMPARE(startAgain({forwarded}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(instance.rows(), (QStringList{ready(mine), ready(forwarded)}), kWaitMs);
    }

    void cleanup()
    {
        // The instance of a case has ended by now, and removed its socket
        // (the crashed one's was replaced by its successor's).
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(InstanceSocketPath()), kWaitMs);
    }
};

AUDIOLYTH_TEST_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
