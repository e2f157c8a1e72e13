#include "conversionrun.h"
#include "encodercommand.h"
#include "encoderprocess.h"
#include "fakeencoder.h"
#include "functions.h"
#include "plainhost.h"
#include "sound.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace {
bool writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray(int(size), 'o')) == size;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// The run with the fake encoder: the checks, the outcome table, the batch,
// Stop and closing, outputs beside the videos, skipping converted videos, the
// kept logs of failed rows.
class TestConversionRun : public QObject
{
    Q_OBJECT
    QString m_program;
    QString m_sources;
    QString m_output;

    QString source(const QString &name, const QString &behaviour = QString())
    {
        return FakeEncoder::MakeSourceIn(m_sources, name, behaviour);
    }
    // Logs of jobs running several at once that are still there.
    static QStringList slotLogsLeft()
    {
        return QDir(RuntimeFolder()).entryList({QStringLiteral("conversion_output_*")}, QDir::Files);
    }
    void prepare(PlainHost &host)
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
        TestSupport::ResetShutdownRequests();
        TestSupport::ResetIdleSleepRequests();
    }
    void cleanup()
    {
        SetProgramFolder(QString());
        SetSoundPlayer({});
    }

    void startChecks_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("folder"); // "<out>" is an existing folder
        QTest::addColumn<QString>("warning");
        const QString noFiles = QStringLiteral("There are no files to convert!");
        const QString noFolder = QStringLiteral("The destination folder does not exist!");
        QTest::newRow("empty list, missing folder") << 0 << "/nonexistent/folder" << noFiles;
        QTest::newRow("empty list, good folder") << 0 << "<out>" << noFiles;
        QTest::newRow("missing folder") << 2 << "/nonexistent/folder" << noFolder;
        QTest::newRow("empty folder text") << 2 << "" << noFolder;
        QTest::newRow("folder text names a file") << 2 << "<file>" << noFolder;
    }
    void startChecks()
    {
        QFETCH(int, rows);
        QFETCH(QString, folder);
        QFETCH(QString, warning);
        PlainHost host;
        for (int i = 0; i < rows; ++i)
            host.addRow(source(QStringLiteral("clip%1.avi").arg(i)));
        host.folder = folder == QLatin1String("<out>") ? m_output
            : folder == QLatin1String("<file>")        ? source(QStringLiteral("plain.txt"))
                                                       : folder;

        ConversionRun run(host);
        run.state().StopRequested = true;
        run.state().AppClosing = true;
        QVERIFY(RunBatch(run));
        QCOMPARE(host.events, QStringList{QStringLiteral("warning ") + warning});
        QVERIFY(run.state().StopRequested && run.state().AppClosing);
        QVERIFY(TestSupport::IdleSleepRequests().isEmpty());
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 0);
        QVERIFY(!run.isRunning());
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<qint64>("before"); // size of an output already there; -1: none
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("after"); // size of the output afterwards; -1: none

        const QString done = QStringLiteral("Completed!");
        const QString cannot = QStringLiteral("Error: Cannot convert this file");
        QTest::newRow("converted") << "" << qint64(-1) << done << qint64(20000);
        QTest::newRow("5000 bytes are too few") << "output=5000" << qint64(-1) << cannot << qint64(-1);
        QTest::newRow("5001 bytes are enough") << "output=5001" << qint64(-1) << done << qint64(5001);
        QTest::newRow("no output") << "output=0" << qint64(-1) << cannot << qint64(-1);
        QTest::newRow("an earlier output is overwritten") << "" << qint64(30000) << done << qint64(20000);
        QTest::newRow("duration unknown")
            << "duration=N/A\nhang=1" << qint64(-1) << "Error: DURATION_UNKNOWN" << qint64(-1);
        QTest::newRow("no duration") << "duration=none\noutput=0" << qint64(-1) << "Error: DURATION_EMPTY"
                                     << qint64(-1);
        QTest::newRow("known error while the encoder runs")
            << "error=x.avi: Invalid data found when processing input\nhang=1" << qint64(-1)
            << "Error: Invalid data found when processing input" << qint64(-1);
        QTest::newRow("known error found in the final log: output deleted")
            << "last=[mp3 @ 0x1] : audio conversion failed" << qint64(-1) << "Error: Audio conversion failed"
            << qint64(-1);
        QTest::newRow("error exit with a big output: not completed")
            << "exit=1\nlast=Conversion failed!" << qint64(-1) << "Error: Conversion failed!" << qint64(-1);
        QTest::newRow("error exit says why")
            << "output=0\nexit=1\nlast=Output file #0 does not contain any stream" << qint64(-1)
            << "Error: Output file #0 does not contain any stream" << qint64(-1);
        // Files the encoder did not write are the user's: judged, never deleted.
        QTest::newRow("an untouched earlier output is no success")
            << "output=0" << qint64(30000) << cannot << qint64(30000);
        QTest::newRow("an untouched earlier output survives a failure")
            << "output=0\nexit=1\nlast=/o/clip.mp3: Permission denied" << qint64(30000)
            << "Error: /o/clip.mp3: Permission denied" << qint64(30000);
        QTest::newRow("an untouched small earlier output is kept")
            << "output=0" << qint64(100) << cannot << qint64(100);
        QTest::newRow("an untouched earlier output survives a known error")
            << "error=x.avi: Invalid data found when processing input\nhang=1" << qint64(30000)
            << "Error: Invalid data found when processing input" << qint64(30000);
    }
    void outcomes()
    {
        QFETCH(QString, behaviour);
        QFETCH(qint64, before);
        QFETCH(QString, status);
        QFETCH(qint64, after);
        PlainHost host;
        prepare(host);
        host.addRow(source(QStringLiteral("clip.avi"), behaviour));
        const QString output = m_output + QStringLiteral("/clip.mp3");
        if (before >= 0)
            QVERIFY(writeFile(output, before));

        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList{status});
        QCOMPARE(GetFileSize64(output), after);
        QCOMPARE(host.positions.last(), 0);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QVERIFY(!QFile::exists(GetLogFilePath()));
        // A row that ends in an error keeps the encoder's log, which the
        // encoder wrote; a completed one keeps none.
        if (status.startsWith(QLatin1String("Error:"))) {
            QCOMPARE(host.failedLogs.keys(), QList<int>{0});
            const QString kept = host.failedLogs.value(0);
            QCOMPARE(QFileInfo(kept).absolutePath() + QLatin1Char('/'), RuntimeFolder());
            QVERIFY(QFileInfo(kept).fileName().contains(QString::number(QCoreApplication::applicationPid())));
            QVERIFY(ReadFileBytes(kept).contains("Duration") || behaviour.contains(QLatin1String("duration")));
        } else {
            QVERIFY(host.failedLogs.isEmpty());
        }
        QCOMPARE(host.eventsStartingWith(QStringLiteral("buttons")),
                 (QStringList{QStringLiteral("buttons RunStarts"), QStringLiteral("buttons RunEnds")}));
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
    }

    // A damaged stream makes the encoder print warnings by the hundred
    // megabytes before it says anything else; the file still settles as it
    // would without them.
    void settlesBehindANoisyLog_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("maximum");
        QTest::newRow("converted behind 300 MB") << "noise=300"
                                                 << "Completed!" << 2;
        QTest::newRow("known error behind 100 MB")
            << "noise=100\nerror=x.avi: Invalid data found when processing input\nhang=1"
            << "Error: Invalid data found when processing input" << 0;
        QTest::newRow("duration unknown behind 100 MB") << "noise=100\nduration=N/A\nhang=1"
                                                        << "Error: DURATION_UNKNOWN" << 0;
        QTest::newRow("known error at the end, behind 100 MB")
            << "noise=100\nsteps=2\npace=1000\nlast=[mp3 @ 0x1] : audio conversion failed"
            << "Error: Audio conversion failed" << 2;
    }
    void settlesBehindANoisyLog()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        QFETCH(int, maximum);
        PlainHost host;
        prepare(host);
        host.addRow(source(QStringLiteral("clip.avi"), behaviour));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList{status});
        QCOMPARE(host.maximum, maximum);
        QVERIFY(!QFile::exists(GetLogFilePath()));
        // A failed file's log is kept by its end only: the encoder's last words.
        for (const QString &kept : std::as_const(host.failedLogs)) {
            QVERIFY(GetFileSize64(kept) > 0);
            QVERIFY(GetFileSize64(kept) <= KeptLogBytes);
        }
    }

    void encoderCannotStart()
    {
        QVERIFY(QFile::setPermissions(EncoderPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        PlainHost host;
        prepare(host);
        host.addRow(source(QStringLiteral("a.avi")));
        host.addRow(source(QStringLiteral("b.avi")));
        // Even an output that happens to be there does not make it a success.
        QVERIFY(writeFile(m_output + QStringLiteral("/b.mp3"), 30000));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Error: Cannot start FFMPEG")));
        // Every file failed: the machine may sleep again.
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        QCOMPARE(GetFileSize64(m_output + QStringLiteral("/b.mp3")), qint64(30000));
    }

    void batch_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        // Outputs are named in row order as the rows start: the same names
        // land on the same rows whatever the number.
        QTest::newRow("two at once") << 2;
        QTest::newRow("three at once") << 3;
    }
    void batch()
    {
        QFETCH(int, simultaneous);
        PlainHost host;
        prepare(host);
        host.settings.codecIndex = 5; // FLAC
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(source(QStringLiteral("b/clip.mov")));
        host.addRow(m_sources + QStringLiteral("/gone.avi"));
        host.addRow(source(QStringLiteral("c/clip.part1.avi")));
        host.addRow(source(QStringLiteral("d/clip.avi")));
        // A source whose output would be the source itself is refused untouched.
        QVERIFY(writeFile(m_output + QStringLiteral("/self.flac"), 9000));
        host.addRow(m_output + QStringLiteral("/self.flac"));

        ConversionRun run(host);
        run.setSimultaneous(simultaneous);
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(RunBatch(run));
            const QString done = QStringLiteral("Completed!");
            QCOMPARE(host.statuses,
                     (QStringList{done, done, QStringLiteral("Error: cannot find the file"), done, done,
                                  QStringLiteral("Error: Cannot convert this file")}));
            // Same names from different folders do not overwrite each other
            // within a batch; the next batch starts afresh. Encoders started
            // together may record their runs in any order: each output is
            // found by its source, in row order.
            QStringList outputs;
            const auto runs = FakeEncoder::Invocations(m_program);
            QCOMPARE(runs.size(), 4 * round);
            for (const QString &path : std::as_const(host.paths)) {
                for (int i = 4 * (round - 1); i < runs.size(); ++i) {
                    if (runs.at(i).at(runs.at(i).indexOf(QStringLiteral("-i")) + 1) == path)
                        outputs << QFileInfo(runs.at(i).last()).fileName();
                }
            }
            QCOMPARE(outputs, (QStringList{"clip.flac", "clip (2).flac", "clip.part1.flac", "clip (3).flac"}));
            QCOMPARE(GetFileSize64(m_output + QStringLiteral("/self.flac")), qint64(9000));
            QCOMPARE(QDir(m_output).entryList(QDir::Files).size(), 5);
        }
        QCOMPARE(host.eventsStartingWith(QStringLiteral("status 2")),
                 QStringList(2, QStringLiteral("status 2 Error: cannot find the file (shutdowns 0)")));
        QVERIFY(!QFile::exists(GetLogFilePath()));
        QVERIFY(slotLogsLeft().isEmpty());
    }

    // Several at once: each row settles as it would alone, a missing source
    // takes no slot, and the next row starts as soon as any job ends.
    void severalAtOnce_data()
    {
        QTest::addColumn<QStringList>("behaviours"); // "gone": a missing source
        QTest::addColumn<QStringList>("statuses");
        const QString done = QStringLiteral("Completed!");
        QTest::newRow("all complete") << QStringList{"", "", "", ""} << QStringList{done, done, done, done};
        QTest::newRow("a missing source in the middle")
            << QStringList{"", "gone", "", ""}
            << QStringList{done, QStringLiteral("Error: cannot find the file"), done, done};
        QTest::newRow("one fails while the other completes")
            << QStringList{"steps=4\npace=300\nexit=1\nlast=Conversion failed!", "steps=4\npace=200", ""}
            << QStringList{QStringLiteral("Error: Conversion failed!"), done, done};
    }
    void severalAtOnce()
    {
        QFETCH(QStringList, behaviours);
        QFETCH(QStringList, statuses);
        PlainHost host;
        prepare(host);
        int sources = 0;
        for (int row = 0; row < behaviours.size(); ++row) {
            const QString name = QStringLiteral("clip%1.avi").arg(row);
            if (behaviours.at(row) == QLatin1String("gone")) {
                host.addRow(m_sources + QLatin1Char('/') + name);
                continue;
            }
            host.addRow(source(name, behaviours.at(row)));
            ++sources;
        }
        ConversionRun run(host);
        run.setSimultaneous(2);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, statuses);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), sources);
        for (int row = 0; row < statuses.size(); ++row) {
            const QString output = m_output + QStringLiteral("/clip%1.mp3").arg(row);
            QCOMPARE(QFile::exists(output), statuses.at(row) == QLatin1String("Completed!"));
        }
        QVERIFY(slotLogsLeft().isEmpty());
        QVERIFY(!QFile::exists(GetLogFilePath()));
        QCOMPARE(host.eventsStartingWith(QStringLiteral("buttons")),
                 (QStringList{QStringLiteral("buttons RunStarts"), QStringLiteral("buttons RunEnds")}));
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        QVERIFY(host.batchLines.contains(QStringLiteral("File %1 of %1 · 100%").arg(statuses.size())));
        QCOMPARE(host.batchLines.last(), QString());
    }

    void nextRowStartsWhenAJobEnds()
    {
        PlainHost host;
        prepare(host);
        const QString go = m_sources + QStringLiteral("/go");
        host.addRow(source(QStringLiteral("waits.avi"), QStringLiteral("until=") + go));
        host.addRow(source(QStringLiteral("quick.avi")));
        host.addRow(source(QStringLiteral("third.avi")));
        ConversionRun run(host);
        run.setSimultaneous(2);
        QString firstRowWhenTheThirdStarted;
        host.onStatus = [&](int row, const QString &status) {
            if (row != 2 || status != QLatin1String("Converting..."))
                return;
            firstRowWhenTheThirdStarted = host.statuses.at(0);
            QVERIFY(writeFile(go, 1));
        };
        QVERIFY(RunBatch(run));
        // The third row took the quick row's slot while the first still waited.
        QVERIFY2(firstRowWhenTheThirdStarted.startsWith(QLatin1String("Converting...")),
                 qPrintable(firstRowWhenTheThirdStarted));
        QCOMPARE(host.statuses, QStringList(3, QStringLiteral("Completed!")));
    }

    void stopWithTwoRunning_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("Stop") << false;
        QTest::newRow("closing") << true;
    }
    void stopWithTwoRunning()
    {
        QFETCH(bool, closing);
        PlainHost host;
        prepare(host);
        const QString slow = QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100");
        host.addRow(source(QStringLiteral("one.avi"), slow));
        host.addRow(source(QStringLiteral("two.avi"), slow));
        host.addRow(source(QStringLiteral("three.avi")));
        QVERIFY(writeFile(m_output + QStringLiteral("/three.mp3"), 7000));
        ConversionRun run(host);
        run.setSimultaneous(2);
        host.onStatus = [&](int row, const QString &status) {
            if (row == 1 && status == QLatin1String("Converting..."))
                QTimer::singleShot(1500, this, [&] {
                    QVERIFY(QFile::exists(m_output + QStringLiteral("/one.mp3")));
                    QVERIFY(QFile::exists(m_output + QStringLiteral("/two.mp3")));
                    if (closing)
                        run.requestClose();
                    else
                        run.requestStop();
                });
        };
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses,
                 (QStringList{QStringLiteral("Stopped"), QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/one.mp3")));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/two.mp3")));
        QCOMPARE(GetFileSize64(m_output + QStringLiteral("/three.mp3")), qint64(7000));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
        QVERIFY(slotLogsLeft().isEmpty());
        QCOMPARE(host.eventsStartingWith(QStringLiteral("shutdown switch read")).size(), 1);
        QStringList buttons{QStringLiteral("buttons RunStarts")};
        if (!closing)
            buttons << QStringLiteral("buttons StopPressed");
        buttons << QStringLiteral("buttons RunEnds");
        QCOMPARE(host.eventsStartingWith(QStringLiteral("buttons")), buttons);
    }

    void relativeOutputFolder()
    {
        const QString work = TestSupport::NewFolder(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work + QStringLiteral("/out")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work));
        PlainHost host;
        host.folder = QStringLiteral("out");
        host.addRow(source(QStringLiteral("clip.avi")));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QDir::setCurrent(previous);
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(FakeEncoder::Invocations(m_program).first().last(), work + QStringLiteral("/out/clip.mp3"));
        QCOMPARE(GetFileSize64(work + QStringLiteral("/out/clip.mp3")), qint64(20000));
    }

    // "Original" asks the prober beside the encoder, here a script that
    // gives its answer ("hang": never answers) and notes its arguments.
    void originalSoundAsksTheProbe_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("output"); // empty: the encoder does not run
        QTest::newRow("AC-3") << "ac3\n"
                              << "Completed!"
                              << "clip.ac3";
        QTest::newRow("PCM") << "pcm_s24le\n"
                             << "Completed!"
                             << "clip.wav";
        QTest::newRow("no sound named: a container for any codec") << ""
                                                                   << "Completed!"
                                                                   << "clip.mka";
        QTest::newRow("the probe fails") << "fail"
                                         << "Completed!"
                                         << "clip.mka";
        QTest::newRow("Stop while the probe runs") << "hang"
                                                   << "Stopped"
                                                   << "";
    }
    void originalSoundAsksTheProbe()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, output);
        const QString probe = m_program + QStringLiteral("/ffmpeg/ffprobe");
        QVERIFY(writeText(probe + QStringLiteral(".answer"), answer.toUtf8()));
        QVERIFY(writeText(probe,
                          "#!/bin/sh\n"
                          "echo \"$@\" > \"$0.args\"\n"
                          "case \"$(cat \"$0.answer\")\" in\n"
                          "hang) exec sleep 60 ;;\n"
                          "fail) echo aac; exit 1 ;;\n"
                          "*) cat \"$0.answer\" ;;\n"
                          "esac\n"));
        QFile::setPermissions(probe, QFile::permissions(probe) | QFileDevice::ExeOwner);

        PlainHost host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        const QString clip = source(QStringLiteral("clip.avi"));
        host.addRow(clip);
        ConversionRun run(host);
        if (answer == QLatin1String("hang"))
            QTimer::singleShot(300, this, [&run] { run.requestStop(); });
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList{status});

        QTRY_VERIFY(QFile::exists(probe + QStringLiteral(".args")));
        QCOMPARE(readText(probe + QStringLiteral(".args")).trimmed(),
                 QStringLiteral("-v error -select_streams a:0 -show_entries stream=codec_name -of "
                                "default=nw=1:nk=1 ")
                     + clip);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        if (output.isEmpty()) {
            QVERIFY(runs.isEmpty());
            return;
        }
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().last(), m_output + QLatin1Char('/') + output);
        QVERIFY(runs.first().join(QLatin1Char(' ')).contains(QLatin1String("-acodec copy")));
    }

    void stopAndClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("closing") << "close";
        QTest::newRow("closing, the application quits") << "quit";
    }
    void stopAndClosing()
    {
        QFETCH(QString, how);
        PlainHost host;
        prepare(host);
        host.shutdown = true;
        host.sound = true;
        host.addRow(source(QStringLiteral("one.avi")));
        host.addRow(source(QStringLiteral("slow.avi"), QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100")));
        host.addRow(source(QStringLiteral("three.avi")));
        // Rows below the stopped one keep their text and their files.
        QVERIFY(writeFile(m_output + QStringLiteral("/three.mp3"), 7000));

        ConversionRun run(host);
        QStringList sleepRequestsDuringTheRun;
        host.onStatus = [&](int row, const QString &status) {
            if (row != 1 || status != QLatin1String("Converting..."))
                return;
            sleepRequestsDuringTheRun = TestSupport::IdleSleepRequests();
            QTimer::singleShot(1500, this, [&] {
                QVERIFY(QFile::exists(m_output + QStringLiteral("/slow.mp3")));
                if (how == QLatin1String("stop")) {
                    run.requestStop();
                } else {
                    run.requestClose();
                    if (how == QLatin1String("quit"))
                        QCoreApplication::quit();
                }
            });
        };
        if (how == QLatin1String("quit")) {
            QTimer::singleShot(0, this, [&run] { run.start(); });
            QCoreApplication::exec();
        } else {
            QVERIFY(RunBatch(run));
        }
        QVERIFY(!run.isRunning());

        QCOMPARE(host.statuses,
                 (QStringList{QStringLiteral("Completed!"), QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/slow.mp3")));
        QCOMPARE(GetFileSize64(m_output + QStringLiteral("/one.mp3")), qint64(20000));
        QCOMPARE(GetFileSize64(m_output + QStringLiteral("/three.mp3")), qint64(7000));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
        QVERIFY(!QFile::exists(GetLogFilePath()));
        // A stopped file is no failure: no log is kept.
        QVERIFY(host.failedLogs.isEmpty());

        QStringList expectedButtons{QStringLiteral("buttons RunStarts")};
        if (how == QLatin1String("stop"))
            expectedButtons << QStringLiteral("buttons StopPressed");
        expectedButtons << QStringLiteral("buttons RunEnds");
        QCOMPARE(host.eventsStartingWith(QStringLiteral("buttons")), expectedButtons);
        // Awake during the files, and no longer once they are over.
        QCOMPARE(sleepRequestsDuringTheRun, QStringList{QStringLiteral("prevent")});
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        // However the loop ended: the shutdown once, after the loop, before the sound.
        QCOMPARE(TestSupport::ShutdownRequests(), 1);
        const QStringList tail = host.events.mid(host.events.size() - 3);
        QCOMPARE(tail,
                 (QStringList{QStringLiteral("shutdown switch read"), QStringLiteral("sound switch read (shutdowns 1)"),
                              QStringLiteral("buttons RunEnds")}));
        for (const QString &event : host.eventsStartingWith(QStringLiteral("status")))
            QVERIFY2(event.endsWith(QLatin1String("(shutdowns 0)")), qPrintable(event));
    }

    void endOfBatchAfterTheLastRow_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("soundFile"); // the end sound beside the program
        QTest::newRow("shutdown and sound") << true << true << true;
        QTest::newRow("sound only") << false << true << true;
        QTest::newRow("shutdown only") << true << false << true;
        QTest::newRow("sound switch on, no sound file") << false << true << false;
    }
    void endOfBatchAfterTheLastRow()
    {
        QFETCH(bool, shutdown);
        QFETCH(bool, sound);
        QFETCH(bool, soundFile);
        PlainHost host;
        prepare(host);
        host.shutdown = shutdown;
        host.sound = sound;
        if (soundFile) {
            QVERIFY(QDir().mkpath(m_program + QStringLiteral("/sound")));
            QVERIFY(writeFile(m_program + QStringLiteral("/sound/success.wav"), 100));
        }
        SetSoundPlayer([&host](const QString &path) {
            host.events << QStringLiteral("sound played %1 (shutdowns %2)")
                               .arg(QFileInfo(path).fileName())
                               .arg(TestSupport::ShutdownRequests());
        });
        host.addRow(source(QStringLiteral("one.avi")));
        host.addRow(source(QStringLiteral("two.avi")));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(TestSupport::ShutdownRequests(), shutdown ? 1 : 0);
        // The sound once, after the power-off request, before the buttons come back.
        const QString shutdowns = QString::number(shutdown ? 1 : 0);
        QStringList expectedTail{QStringLiteral("shutdown switch read"),
                                 QStringLiteral("sound switch read (shutdowns %1)").arg(shutdowns)};
        if (sound && soundFile)
            expectedTail << QStringLiteral("sound played success.wav (shutdowns %1)").arg(shutdowns);
        expectedTail << QStringLiteral("buttons RunEnds");
        QCOMPARE(host.events.mid(host.events.size() - expectedTail.size()), expectedTail);
        QCOMPARE(host.eventsStartingWith(QStringLiteral("sound played")).size(), sound && soundFile ? 1 : 0);
        QVERIFY(!QFile::exists(GetLogFilePath()));
    }

    // Two sources in two folders, and two of one name in one folder: each
    // output beside its video, the same-name rule within each folder; no
    // output folder is needed.
    void besideTheVideo()
    {
        PlainHost host;
        host.folder = QString();
        host.besideSource = true;
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(source(QStringLiteral("b/clip.avi")));
        host.addRow(source(QStringLiteral("a/clip.mkv")));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QVERIFY(host.eventsStartingWith(QStringLiteral("warning")).isEmpty());
        QCOMPARE(host.statuses, QStringList(3, QStringLiteral("Completed!")));
        QCOMPARE(QDir(m_sources + QStringLiteral("/a")).entryList({QStringLiteral("*.mp3")}, QDir::Files),
                 (QStringList{QStringLiteral("clip (2).mp3"), QStringLiteral("clip.mp3")}));
        QCOMPARE(GetFileSize64(m_sources + QStringLiteral("/b/clip.mp3")), qint64(20000));
        QVERIFY(QDir(m_output).isEmpty());
    }

    // A video in the list whose name another row's output would take
    // (talk.mp3 beside talk.mp4) is never overwritten, whichever row comes
    // first: the other output takes the next free name.
    void anotherRowsVideoIsNeverOverwritten_data()
    {
        QTest::addColumn<bool>("audioFirst");
        QTest::newRow("video row first") << false;
        QTest::newRow("audio row first") << true;
    }
    void anotherRowsVideoIsNeverOverwritten()
    {
        QFETCH(bool, audioFirst);
        PlainHost host;
        host.folder = QString();
        host.besideSource = true;
        const QString audio = source(QStringLiteral("talk.mp3"));
        const QString video = source(QStringLiteral("talk.mp4"));
        const QByteArray audioBytes = ReadFileBytes(audio);
        host.addRow(audioFirst ? audio : video);
        host.addRow(audioFirst ? video : audio);
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        const QString refused = QStringLiteral("Error: Cannot convert this file");
        const QString completed = QStringLiteral("Completed!");
        QCOMPARE(host.statuses, audioFirst ? (QStringList{refused, completed}) : (QStringList{completed, refused}));
        QCOMPARE(ReadFileBytes(audio), audioBytes);
        QCOMPARE(GetFileSize64(m_sources + QStringLiteral("/talk (2).mp3")), qint64(20000));
    }

    void besideAnUnwritableVideo()
    {
        const QString folder = m_sources + QStringLiteral("/locked");
        PlainHost host;
        host.besideSource = true;
        host.addRow(source(QStringLiteral("locked/clip.avi")));
        host.addRow(source(QStringLiteral("open/clip.avi")));
        // Permissions do not hold back the superuser; an immutable folder does.
        const bool superuser = geteuid() == 0;
        auto lock = [&](bool locked) {
            if (superuser)
                return QProcess::execute(QStringLiteral("chattr"),
                                         {locked ? QStringLiteral("+i") : QStringLiteral("-i"), folder})
                    == 0;
            return QFile::setPermissions(folder,
                                         locked ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
        };
        if (!lock(true) || QFileInfo(folder).isWritable()) {
            lock(false);
            QSKIP("no way to make a folder unwritable here");
        }
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        lock(false);
        QCOMPARE(
            host.statuses,
            (QStringList{QStringLiteral("Error: cannot write to the video's folder"), QStringLiteral("Completed!")}));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QVERIFY(host.failedLogs.isEmpty());
    }

    void skipConverted_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<qint64>("before"); // size of the output already there
        QTest::addColumn<QString>("status");
        QTest::newRow("a good output is skipped") << true << qint64(6000) << "Skipped: already converted";
        QTest::newRow("5001 bytes are a good output") << true << qint64(5001) << "Skipped: already converted";
        QTest::newRow("5000 bytes are converted again") << true << qint64(5000) << "Completed!";
        QTest::newRow("100 bytes are converted again") << true << qint64(100) << "Completed!";
        QTest::newRow("option off: converted again") << false << qint64(6000) << "Completed!";
    }
    void skipConverted()
    {
        QFETCH(bool, skip);
        QFETCH(qint64, before);
        QFETCH(QString, status);
        PlainHost host;
        prepare(host);
        host.skip = skip;
        host.addRow(source(QStringLiteral("clip.avi")));
        const QString output = m_output + QStringLiteral("/clip.mp3");
        QVERIFY(writeFile(output, before));
        const QDateTime stamp(QDate(2020, 1, 1), QTime(12, 0));
        {
            QFile file(output);
            QVERIFY(file.open(QIODevice::Append) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        const QByteArray content = ReadFileBytes(output);
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList{status});
        const bool skipped = status.startsWith(QLatin1String("Skipped"));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), skipped ? 0 : 1);
        if (skipped) {
            QCOMPARE(ReadFileBytes(output), content);
            QCOMPARE(QFileInfo(output).lastModified(), stamp);
        } else {
            QCOMPARE(GetFileSize64(output), qint64(20000));
        }
    }

    // A batch resumed with the skip on names its outputs as the whole batch
    // did: the skipped row keeps its name, so the second source of that name
    // is converted into "clip (2)", or skipped when that is there too.
    void skippedRowKeepsItsName()
    {
        PlainHost host;
        prepare(host);
        host.skip = true;
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(source(QStringLiteral("b/clip.avi")));
        host.addRow(source(QStringLiteral("c/clip.avi")));
        QVERIFY(writeFile(m_output + QStringLiteral("/clip.mp3"), 6000));
        QVERIFY(writeFile(m_output + QStringLiteral("/clip (2).mp3"), 6000));
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        const QString skipped = QStringLiteral("Skipped: already converted");
        QCOMPARE(host.statuses, (QStringList{skipped, skipped, QStringLiteral("Completed!")}));
        QCOMPARE(FakeEncoder::Invocations(m_program).first().last(), m_output + QStringLiteral("/clip (3).mp3"));
        QCOMPARE(GetFileSize64(m_output + QStringLiteral("/clip.mp3")), qint64(6000));
    }

    // Converting a row again replaces its kept log: by the new one when it
    // fails again, by none when it completes.
    void keptLogFollowsTheRow()
    {
        PlainHost host;
        prepare(host);
        const QString clip = source(QStringLiteral("clip.avi"), QStringLiteral("output=0\nexit=1\nlast=first failure"));
        host.addRow(clip);
        ConversionRun run(host);
        QVERIFY(RunBatch(run));
        const QString first = host.failedLogs.value(0);
        QVERIFY(ReadFileBytes(first).contains("first failure"));
        QVERIFY(FakeEncoder::MakeSource(clip, QStringLiteral("output=0\nexit=1\nlast=second failure")));
        QVERIFY(RunBatch(run));
        QVERIFY(host.failedLogs.value(0) != first);
        QVERIFY(ReadFileBytes(host.failedLogs.value(0)).contains("second failure"));
        QVERIFY(FakeEncoder::MakeSource(clip));
        QVERIFY(RunBatch(run));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QVERIFY(host.failedLogs.isEmpty());
    }

    void convertIgnoredWhileRunning()
    {
        PlainHost host;
        prepare(host);
        host.addRow(source(QStringLiteral("one.avi")));
        ConversionRun run(host);
        int nestedCalls = 0;
        host.onStatus = [&](int, const QString &status) {
            if (status == QLatin1String("Converting...") && nestedCalls++ == 0)
                run.start();
        };
        QVERIFY(RunBatch(run));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(host.eventsStartingWith(QStringLiteral("buttons")).size(), 2);
    }
};

AUDIOLYTH_TEST_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
