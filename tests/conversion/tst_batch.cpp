#include "batchrecord.h"
#include "common/filenames.h"
#include "common/localfiles.h"
#include "common/sound.h"
#include "conversion/batch/batch.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/encoderprocess.h"
#include "conversion/output/outputfile.h"
#include "conversion/output/outputnaming.h"
#include "fakeencoder.h"
#include "fatimage.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/processes.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QTimer>

#include <algorithm>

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

// The temporary files in folder that the encoders write outputs into.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (IsTemporaryName(name))
            found << name;
    }
    return found;
}

// Whether a temporary file for the output finalName is in folder.
bool writingTo(const QString &folder, const QString &finalName)
{
    return !FakeEncoder::TemporaryOutputOf(folder + QLatin1Char('/') + finalName).isEmpty();
}

// The output an encoder wrote, by the name of the temporary file it reached
// (FakeEncoder::ReachedOutputs); empty when it reached something else.
QString finalPathOf(const QString &reached)
{
    const QFileInfo temporary(reached);
    const QString name = temporary.fileName();
    if (!IsTemporaryName(name))
        return {};
    return temporary.path() + QLatin1Char('/') + name.mid(1, name.lastIndexOf(QLatin1String(".part-")) - 1);
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
}
} // namespace

// The run with the fake encoder: the checks, the outcome table, the batch,
// Stop and closing, outputs beside the videos, skipping converted videos, the
// kept logs of failed rows.
class TestBatch : public QObject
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
    bool fakeDurations(const QMap<QString, QString> &durations)
    {
        return FakeEncoder::SetProbeDurations(m_program, durations);
    }
    // The names of the outputs the encoders were told to write, in row order.
    QStringList outputNames(const BatchRecord &host) const
    {
        QStringList names;
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        const QList<QStringList> reached = FakeEncoder::ReachedOutputs(m_program);
        for (const QString &path : host.paths) {
            for (qsizetype i = 0; i < runs.size(); ++i) {
                if (runs.at(i).value(runs.at(i).indexOf(QStringLiteral("-i")) + 1) == path)
                    names << QFileInfo(finalPathOf(reached.at(i).last())).fileName();
            }
        }
        return names;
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
        TestSupport::ResetShutdownRequests();
        TestSupport::ResetIdleSleepRequests();
    }
    void cleanup()
    {
        SetFolderCaseRule({});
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
        BatchRecord host;
        for (int i = 0; i < rows; ++i)
            host.addRow(source(QStringLiteral("clip%1.avi").arg(i)));
        host.folder = folder == QLatin1String("<out>") ? m_output
            : folder == QLatin1String("<file>")        ? source(QStringLiteral("plain.txt"))
                                                       : folder;

        Batch run(host.jobs);
        host.watch(run);
        run.state().StopRequested = true;
        run.state().AppClosing = true;
        QVERIFY(RunBatch(run, host));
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
        // The encoder writes beside the output: what it wrote in vain never
        // takes the place of the earlier file.
        QTest::newRow("an earlier output survives a written failure")
            << "exit=1\nlast=Conversion failed!" << qint64(30000) << "Error: Conversion failed!" << qint64(30000);
        QTest::newRow("an earlier output survives a known error in the final log")
            << "last=[mp3 @ 0x1] : audio conversion failed" << qint64(30000) << "Error: Audio conversion failed"
            << qint64(30000);
        QTest::newRow("an earlier output survives too few bytes")
            << "output=3000" << qint64(30000) << cannot << qint64(30000);
        // A full disk: the encoder exits with 0 once its last writes have
        // failed, and what it wrote is cut short.
        QTest::newRow("a full disk at the end") << "last=Error writing trailer of /o/clip.mp3: No space left on device"
                                                << qint64(30000) << "Error: No space left on device" << qint64(30000);
        QTest::newRow("a file that cannot be closed") << "last=Error closing file /o/clip.mp3: Input/output error"
                                                      << qint64(-1) << "Error: Error closing file" << qint64(-1);
    }
    void outcomes()
    {
        QFETCH(QString, behaviour);
        QFETCH(qint64, before);
        QFETCH(QString, status);
        QFETCH(qint64, after);
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("clip.avi"), behaviour));
        const QString output = m_output + QStringLiteral("/clip.mp3");
        if (before >= 0)
            QVERIFY(writeFile(output, before));

        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        QCOMPARE(FileSize(output), after);
        // The earlier file untouched, or the whole new one; nothing else.
        if (after >= 0)
            QCOMPARE(ReadFileBytes(output), QByteArray(int(after), status == QLatin1String("Completed!") ? 'a' : 'o'));
        QCOMPARE(temporariesIn(m_output), QStringList());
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
        QCOMPARE(host.moments(), (QStringList{QStringLiteral("started"), QStringLiteral("finished")}));
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
    }

    // A bitrate or a sampling rate the encoder does not take is brought to
    // the nearest one it takes, and the completed row says so.
    void bitrateBroughtIntoRange_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("bitrate");  // index: 0 is 30 kbit/s, 8 is 320
        QTest::addColumn<int>("channels"); // index: 0 is mono
        QTest::addColumn<int>("rate");     // index: 2 is 48 kHz, 3 is 16
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("givenRate");
        QTest::addColumn<QString>("status");
        QTest::newRow("MP2 at 30 kbit/s") << 1 << 0 << 1 << 2 << "32k"
                                          << "48000"
                                          << "Completed! (at 32 kbit/s, the nearest bitrate MP2 takes)";
        QTest::newRow("OGG mono at 320 kbit/s") << 4 << 8 << 0 << 2 << "240k"
                                                << "48000"
                                                << "Completed! (at 240 kbit/s, the nearest bitrate OGG takes)";
        QTest::newRow("MP3 at 128 kbit/s") << 0 << 4 << 1 << 2 << "128k"
                                           << "48000"
                                           << "Completed!";
        QTest::newRow("AC3 at 16 kHz") << 6 << 4 << 1 << 3 << "128k"
                                       << "32000"
                                       << "Completed! (at 32000 Hz, the nearest sampling rate AC3 takes)";
        QTest::newRow("AC3 at 16 kHz and 30 kbit/s")
            << 6 << 0 << 1 << 3 << "32k"
            << "32000"
            << "Completed! (at 32 kbit/s, the nearest bitrate AC3 takes) (at 32000 Hz, the nearest sampling rate AC3 "
               "takes)";
        QTest::newRow("WAV at 16 kHz") << 2 << 4 << 0 << 3 << "128k"
                                       << "16000"
                                       << "Completed!";
    }
    void bitrateBroughtIntoRange()
    {
        QFETCH(int, codec);
        QFETCH(int, bitrate);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(QString, given);
        QFETCH(QString, givenRate);
        QFETCH(QString, status);
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = codec;
        host.settings.bitrateIndex = bitrate;
        host.settings.channelIndex = channels;
        host.settings.samplingRateIndex = rate;
        host.addRow(source(QStringLiteral("clip.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        const QStringList args = FakeEncoder::Invocations(m_program).value(0);
        QCOMPARE(args.value(args.indexOf(QStringLiteral("-ab")) + 1), given);
        QCOMPARE(args.value(args.indexOf(QStringLiteral("-ar")) + 1), givenRate);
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
        // The reports come seconds apart, so that the first look has read
        // the 100 MB and found the duration before the error is written, even
        // in a slow (sanitized) build on a busy machine.
        QTest::newRow("known error at the end, behind 100 MB")
            << "noise=100\nsteps=2\npace=4000\nlast=[mp3 @ 0x1] : audio conversion failed"
            << "Error: Audio conversion failed" << 2;
    }
    void settlesBehindANoisyLog()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        QFETCH(int, maximum);
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("clip.avi"), behaviour));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        QCOMPARE(host.maximum, maximum);
        QVERIFY(!QFile::exists(GetLogFilePath()));
        // A failed file's log is kept by its end only: the encoder's last words.
        for (const QString &kept : std::as_const(host.failedLogs)) {
            QVERIFY(FileSize(kept) > 0);
            QVERIFY(FileSize(kept) <= KeptLogBytes);
        }
    }

    void encoderCannotStart()
    {
        QVERIFY(QFile::setPermissions(EncoderPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("a.avi")));
        host.addRow(source(QStringLiteral("b.avi")));
        // Even an output that happens to be there does not make it a success.
        QVERIFY(writeFile(m_output + QStringLiteral("/b.mp3"), 30000));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Error: Cannot start FFMPEG")));
        // Every file failed: the machine may sleep again.
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        QCOMPARE(FileSize(m_output + QStringLiteral("/b.mp3")), qint64(30000));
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
        BatchRecord host;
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

        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(RunBatch(run, host));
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
            const auto reached = FakeEncoder::ReachedOutputs(m_program);
            QCOMPARE(runs.size(), 4 * round);
            for (const QString &path : std::as_const(host.paths)) {
                for (int i = 4 * (round - 1); i < runs.size(); ++i) {
                    if (runs.at(i).at(runs.at(i).indexOf(QStringLiteral("-i")) + 1) == path)
                        outputs << QFileInfo(finalPathOf(reached.at(i).last())).fileName();
                }
            }
            QCOMPARE(outputs,
                     (QStringList{QStringLiteral("clip.flac"), QStringLiteral("clip (2).flac"),
                                  QStringLiteral("clip.part1.flac"), QStringLiteral("clip (3).flac")}));
            QCOMPARE(FileSize(m_output + QStringLiteral("/self.flac")), qint64(9000));
            QCOMPARE(QDir(m_output).entryList(QDir::Files).size(), 5);
            QCOMPARE(temporariesIn(m_output), QStringList());
        }
        QCOMPARE(host.eventsStartingWith(QStringLiteral("status 2")),
                 QStringList(2, QStringLiteral("status 2 Error: cannot find the file")));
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
        QTest::newRow("all complete") << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                                     QStringLiteral("")}
                                      << QStringList{done, done, done, done};
        QTest::newRow("a missing source in the middle")
            << QStringList{QStringLiteral(""), QStringLiteral("gone"), QStringLiteral(""), QStringLiteral("")}
            << QStringList{done, QStringLiteral("Error: cannot find the file"), done, done};
        QTest::newRow("one fails while the other completes")
            << QStringList{QStringLiteral("steps=4\npace=300\nexit=1\nlast=Conversion failed!"),
                           QStringLiteral("steps=4\npace=200"), QStringLiteral("")}
            << QStringList{QStringLiteral("Error: Conversion failed!"), done, done};
    }
    void severalAtOnce()
    {
        QFETCH(QStringList, behaviours);
        QFETCH(QStringList, statuses);
        BatchRecord host;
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
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = 2;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, statuses);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), sources);
        for (int row = 0; row < statuses.size(); ++row) {
            const QString output = m_output + QStringLiteral("/clip%1.mp3").arg(row);
            QCOMPARE(QFile::exists(output), statuses.at(row) == QLatin1String("Completed!"));
        }
        QVERIFY(slotLogsLeft().isEmpty());
        QVERIFY(!QFile::exists(GetLogFilePath()));
        QCOMPARE(host.moments(), (QStringList{QStringLiteral("started"), QStringLiteral("finished")}));
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        QVERIFY(host.batchLines.contains(QStringLiteral("File %1 of %1 · 100%").arg(statuses.size())));
        QCOMPARE(host.batchLines.last(), QString());
    }

    // A batch that keeps running waits for jobs appended to its store, takes
    // in those appended while it converts others, tells each ended job by
    // its own index, and lets the ended jobs go whenever it has nothing left,
    // so that the store does not grow. It ends only when it is stopped or no
    // longer kept running.
    void keepsRunning_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("stopped") << true;
        QTest::newRow("no longer kept running") << false;
    }
    void keepsRunning()
    {
        QFETCH(bool, stopped);
        BatchRecord host;
        prepare(host);
        host.simultaneous = 2;
        Jobs &jobs = host.jobs;
        Batch run(jobs);
        QStringList ended; // "name status", as each job was told ended
        connect(&run, &Batch::jobEnded, &run, [&](int row) {
            ended << QFileInfo(jobs.at(row).path).fileName() + QLatin1Char(' ') + StatusText(jobs.at(row));
        });
        QSignalSpy finished(&run, &Batch::finished);
        run.setKeepsRunning(true);
        QVERIFY(run.start(host.options()));
        QVERIFY(run.isRunning());

        const auto add = [&](const QString &name, const QString &behaviour = QString()) {
            jobs.append({JobFile{source(name, behaviour), -1, QString()}});
            run.jobsAdded();
        };
        add(QStringLiteral("first.avi"));
        QTRY_COMPARE_WITH_TIMEOUT(ended, QStringList{QStringLiteral("first.avi Completed!")}, 60000);
        QTRY_COMPARE(jobs.count(), 0);

        const QString gate = m_sources + QStringLiteral("/gate");
        add(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        add(QStringLiteral("quick.avi"));
        QTRY_VERIFY_WITH_TIMEOUT(ended.contains(QStringLiteral("quick.avi Completed!")), 60000);
        // held.avi still runs: its row stays, and the next one comes after it.
        add(QStringLiteral("late.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        QTRY_VERIFY_WITH_TIMEOUT(ended.contains(QStringLiteral("late.avi Error: Unknown encoder")), 60000);
        QCOMPARE(jobs.count(), 3);
        QVERIFY(writeFile(gate, 1));
        QTRY_VERIFY_WITH_TIMEOUT(ended.contains(QStringLiteral("held.avi Completed!")), 60000);
        QTRY_COMPARE(jobs.count(), 0);
        QCOMPARE(ended.size(), 4);
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 4);
        QVERIFY(finished.isEmpty());
        QVERIFY(run.isRunning());

        add(QStringLiteral("again.avi"));
        QTRY_VERIFY_WITH_TIMEOUT(ended.contains(QStringLiteral("again.avi Completed!")), 60000);
        if (stopped)
            run.stop();
        else
            run.setKeepsRunning(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        const BatchSummary summary = run.summary();
        QCOMPARE(summary.converted, 4);
        QCOMPARE(summary.failed, 1);
        QVERIFY(slotLogsLeft().isEmpty());
    }

    void nextRowStartsWhenAJobEnds()
    {
        BatchRecord host;
        prepare(host);
        const QString go = m_sources + QStringLiteral("/go");
        host.addRow(source(QStringLiteral("waits.avi"), QStringLiteral("until=") + go));
        host.addRow(source(QStringLiteral("quick.avi")));
        host.addRow(source(QStringLiteral("third.avi")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = 2;
        QString firstRowWhenTheThirdStarted;
        host.onStatus = [&](int row, const QString &status) {
            if (row != 2 || status != QLatin1String("Converting..."))
                return;
            firstRowWhenTheThirdStarted = host.statuses.at(0);
            QVERIFY(writeFile(go, 1));
        };
        QVERIFY(RunBatch(run, host));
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
        BatchRecord host;
        prepare(host);
        const QString slow = QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100");
        host.addRow(source(QStringLiteral("one.avi"), slow));
        host.addRow(source(QStringLiteral("two.avi"), slow));
        host.addRow(source(QStringLiteral("three.avi")));
        QVERIFY(writeFile(m_output + QStringLiteral("/three.mp3"), 7000));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = 2;
        host.onStatus = [&](int row, const QString &status) {
            if (row == 1 && status == QLatin1String("Converting..."))
                QTimer::singleShot(1500, this, [&] {
                    QVERIFY(writingTo(m_output, QStringLiteral("one.mp3")));
                    QVERIFY(writingTo(m_output, QStringLiteral("two.mp3")));
                    if (closing)
                        run.close();
                    else
                        host.stop(run);
                });
        };
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 (QStringList{QStringLiteral("Stopped"), QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/one.mp3")));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/two.mp3")));
        QCOMPARE(temporariesIn(m_output), QStringList());
        QCOMPARE(FileSize(m_output + QStringLiteral("/three.mp3")), qint64(7000));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
        QVERIFY(slotLogsLeft().isEmpty());
        QStringList buttons{QStringLiteral("started")};
        if (!closing)
            buttons << QStringLiteral("stop");
        buttons << QStringLiteral("finished");
        QCOMPARE(host.moments(), buttons);
    }

    void relativeOutputFolder()
    {
        const QString work = TestSupport::NewFolder(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work + QStringLiteral("/out")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work));
        BatchRecord host;
        host.folder = QStringLiteral("out");
        host.addRow(source(QStringLiteral("clip.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QDir::setCurrent(previous);
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(finalPathOf(FakeEncoder::ReachedOutputs(m_program).first().last()),
                 work + QStringLiteral("/out/clip.mp3"));
        QCOMPARE(FileSize(work + QStringLiteral("/out/clip.mp3")), qint64(20000));
    }

    // "Original" asks the prober beside the encoder, here a script that
    // gives its answer ("hang": never answers) and notes its arguments.
    void originalSoundAsksTheProbe_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("output"); // empty: the encoder does not run
        QTest::addColumn<QString>("encoder");
        QTest::newRow("AC-3") << "codec_name=ac3\n"
                              << "Completed!"
                              << "clip.ac3"
                              << "copy";
        QTest::newRow("PCM") << "codec_name=pcm_s24le\nsample_fmt=s32\nbits_per_raw_sample=24\n"
                             << "Completed!"
                             << "clip.wav"
                             << "copy";
        QTest::newRow("DVD PCM, 24 bits") << "codec_name=pcm_dvd\nsample_fmt=s32\nbits_per_raw_sample=24\n"
                                          << "Completed!"
                                          << "clip.wav"
                                          << "pcm_s24le";
        QTest::newRow("Blu-ray PCM, 16 bits") << "codec_name=pcm_bluray\nsample_fmt=s16\nbits_per_raw_sample=N/A\n"
                                              << "Completed!"
                                              << "clip.wav"
                                              << "pcm_s16le";
        QTest::newRow("no sound named: a container for any codec") << ""
                                                                   << "Completed!"
                                                                   << "clip.mka"
                                                                   << "copy";
        QTest::newRow("the probe fails") << "fail"
                                         << "Completed!"
                                         << "clip.mka"
                                         << "copy";
        QTest::newRow("Stop while the probe runs") << "hang"
                                                   << "Stopped"
                                                   << ""
                                                   << "";
    }
    void originalSoundAsksTheProbe()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, output);
        QFETCH(QString, encoder);
        const QString probe = m_program + QStringLiteral("/ffmpeg/ffprobe");
        QVERIFY(writeText(probe + QStringLiteral(".answer"), answer.toUtf8()));
        QVERIFY(writeText(probe,
                          "#!/bin/sh\n"
                          "echo \"$@\" > \"$0.args\"\n"
                          "case \"$(cat \"$0.answer\")\" in\n"
                          "hang) exec sleep 60 ;;\n"
                          "fail) echo codec_name=aac; exit 1 ;;\n"
                          "*) cat \"$0.answer\" ;;\n"
                          "esac\n"));
        QFile::setPermissions(probe, QFile::permissions(probe) | QFileDevice::ExeOwner);

        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        const QString clip = source(QStringLiteral("clip.avi"));
        host.addRow(clip);
        Batch run(host.jobs);
        host.watch(run);
        if (answer == QLatin1String("hang"))
            QTimer::singleShot(300, this, [&run, &host] { host.stop(run); });
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});

        QTRY_VERIFY(QFile::exists(probe + QStringLiteral(".args")));
        QCOMPARE(readText(probe + QStringLiteral(".args")).trimmed(),
                 QStringLiteral("-v error -select_streams a:0 -show_entries "
                                "stream=codec_name,sample_fmt,bits_per_raw_sample -of default=nw=1 ")
                     + clip);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        if (output.isEmpty()) {
            QVERIFY(runs.isEmpty());
            return;
        }
        QCOMPARE(runs.size(), 1);
        QCOMPARE(finalPathOf(FakeEncoder::ReachedOutputs(m_program).first().last()),
                 m_output + QLatin1Char('/') + output);
        QVERIFY(runs.first().join(QLatin1Char(' ')).contains(QLatin1String("-acodec ") + encoder));
    }

    // ffprobe that does not answer in time is given up on, and the row says
    // so: a choice that needs the video's streams (a track per file, a
    // language, the tags) cannot be made and the row fails with that reason;
    // "Original" keeps the sound in a container that holds any.
    void probeGivenUp_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("output"); // empty: the encoder does not run
        const QString failed = QStringLiteral("Error: the look at the video's streams was given up after 1 s");
        QTest::newRow("all tracks") << 0 << kAllTracks << false << failed << "";
        QTest::newRow("a language") << 0 << kLanguageTrack << false << failed << "";
        QTest::newRow("the tags") << 0 << kDefaultTrack << true << failed << "";
        QTest::newRow("original")
            << kOriginalSoundCodec << kDefaultTrack << false
            << "Completed! (the look at the video's sound was given up after 1 s: kept as it is in Matroska)"
            << "clip.mka";
    }
    void probeGivenUp()
    {
        QFETCH(int, codec);
        QFETCH(int, track);
        QFETCH(bool, keepTags);
        QFETCH(QString, status);
        QFETCH(QString, output);
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = codec;
        host.settings.trackChoice = track;
        host.settings.trackLanguage = QStringLiteral("deu");
        host.settings.keepTags = keepTags;
        const QString clip = source(QStringLiteral("clip.avi"));
        QVERIFY(fakeDurations({{clip, QStringLiteral("hang")}}));
        host.addRow(clip);
        host.addRow(source(QStringLiteral("next.avi")));
        Batch run(host.jobs);
        host.watch(run);
        run.setProbeTimeout(1000);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses.value(0), status);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), output.isEmpty() ? 1 : 2);
        if (!output.isEmpty())
            QCOMPARE(finalPathOf(FakeEncoder::ReachedOutputs(m_program).first().last()),
                     m_output + QLatin1Char('/') + output);
        // The next row goes on as ever; with the streams known it ends without a note.
        QVERIFY(host.statuses.value(1).startsWith(QLatin1String("Completed!")));
        QVERIFY(!host.statuses.value(1).contains(QLatin1String("given up")));
    }

    // ffprobe that notes each call, "pid path" a line in "ffprobe.log" beside
    // it, and answers with the codec that the source's "sound=" line names
    // ("hang": it never answers; none: no sound named).
    bool fakeNotingProbe()
    {
        const QString probe = m_program + QStringLiteral("/ffmpeg/ffprobe");
        return writeText(probe,
                         "#!/bin/sh\n"
                         "for last; do :; done\n"
                         "echo \"$$ $last\" >> \"$0.log\"\n"
                         "sound=$(sed -n 's/^sound=//p' \"$last\")\n"
                         "case \"$sound\" in\n"
                         "hang) exec sleep 60 ;;\n"
                         "'') ;;\n"
                         "*) echo \"codec_name=$sound\" ;;\n"
                         "esac\n")
            && QFile::setPermissions(probe, QFile::permissions(probe) | QFileDevice::ExeOwner);
    }
    // The paths ffprobe was asked about so far, in the order it was asked;
    // pids: the processes, the same way.
    QStringList probedPaths(QList<qint64> *pids = nullptr) const
    {
        QStringList paths;
        const QString log = readText(m_program + QStringLiteral("/ffmpeg/ffprobe.log"));
        for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            paths << line.mid(space + 1);
            if (pids)
                *pids << line.left(space).toLongLong();
        }
        return paths;
    }

    // "Original" asks ffprobe about the rows next in line while the encoders
    // of those above them still run, and each row then takes that answer:
    // every video is asked about once.
    void originalLooksAhead_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two at once") << 2;
    }
    void originalLooksAhead()
    {
        QFETCH(int, simultaneous);
        QVERIFY(fakeNotingProbe());
        const QString release = m_sources + QStringLiteral("/release");
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        host.simultaneous = simultaneous;
        QStringList clips;
        for (int row = 0; row < simultaneous + 2; ++row) {
            // The first rows' encoders are held until the test lets them go.
            const QString hold = row < simultaneous ? QStringLiteral("until=") + release : QString();
            clips << source(QStringLiteral("clip%1.avi").arg(row), hold + QStringLiteral("\nsound=ac3"));
            host.addRow(clips.last());
        }
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(host.start(run));
        // Without a look ahead, that row would wait for the held encoders.
        QTRY_VERIFY_WITH_TIMEOUT(probedPaths().contains(clips.at(simultaneous)), 60000);
        QVERIFY(writeText(release, ""));
        QVERIFY(ended.wait(300000));

        QCOMPARE(host.statuses, QStringList(clips.size(), QStringLiteral("Completed!")));
        QStringList probed = probedPaths();
        probed.sort();
        QCOMPARE(probed, clips);
        for (int row = 0; row < clips.size(); ++row)
            QCOMPARE(FileSize(m_output + QStringLiteral("/clip%1.ac3").arg(row)), qint64(20000));
    }

    // A row asked about ahead takes that answer only while it still holds:
    // changed settings or a changed video are asked about again, or not at
    // all where the format needs no answer.
    void lookAheadOutdated_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("probes"); // of the second row's video
        QTest::newRow("the format, to MP3") << "format"
                                            << "next.mp3" << 1;
        QTest::newRow("the video, now with PCM sound") << "video"
                                                       << "next.wav" << 2;
    }
    void lookAheadOutdated()
    {
        QFETCH(QString, change);
        QFETCH(QString, output);
        QFETCH(int, probes);
        QVERIFY(fakeNotingProbe());
        const QString release = m_sources + QStringLiteral("/release");
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        host.addRow(
            source(QStringLiteral("clip.avi"), QStringLiteral("until=") + release + QStringLiteral("\nsound=ac3")));
        const QString next = source(QStringLiteral("next.avi"), QStringLiteral("sound=ac3"));
        host.addRow(next);
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QTRY_VERIFY_WITH_TIMEOUT(probedPaths().contains(next), 60000);
        if (change == QLatin1String("format")) {
            BatchOptions options = host.options();
            options.encoder = EncoderSettings();
            run.setOptions(options);
        } else {
            QVERIFY(FakeEncoder::MakeSource(next, QStringLiteral("sound=pcm_s16le")));
        }
        QVERIFY(writeText(release, ""));
        QVERIFY(ended.wait(300000));

        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(probedPaths().count(next), probes);
        QCOMPARE(FileSize(m_output + QStringLiteral("/clip.ac3")), qint64(20000));
        QCOMPARE(FileSize(m_output + QLatin1Char('/') + output), qint64(20000));
    }

    // Stop and closing end ffprobe asked about a row ahead, which is then
    // never asked again.
    void endWhileLookingAhead_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("Stop") << false;
        QTest::newRow("closing") << true;
    }
    void endWhileLookingAhead()
    {
        QFETCH(bool, close);
        QVERIFY(fakeNotingProbe());
        BatchRecord host;
        prepare(host);
        host.settings.codecIndex = kOriginalSoundCodec;
        host.addRow(source(QStringLiteral("clip.avi"), QStringLiteral("hang=1\nsound=ac3")));
        const QString next = source(QStringLiteral("next.avi"), QStringLiteral("sound=hang"));
        host.addRow(next);
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(host.start(run));
        QTRY_VERIFY_WITH_TIMEOUT(probedPaths().contains(next) && FakeEncoder::Runs(m_program).size() == 1, 60000);
        if (close)
            run.close();
        else
            host.stop(run);
        QVERIFY(!ended.isEmpty() || ended.wait(300000));

        QCOMPARE(host.statuses.first(), QStringLiteral("Stopped"));
        QCOMPARE(host.jobs.at(1).state, Job::State::Waiting);
        QList<qint64> pids;
        QCOMPARE(probedPaths(&pids).count(next), 1);
        const qint64 lookAhead = pids.at(probedPaths().indexOf(next));
        QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(lookAhead)));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
    }

    // ffprobe for a film with three sound tracks (eng, deu, none), here a
    // script; it gives the durations of the video and its outputs from a
    // table ("path<TAB>seconds" lines).
    bool fakeThreeTrackProbe(const QMap<QString, QString> &durations = {})
    {
        const QString probe = m_program + QStringLiteral("/ffmpeg/ffprobe");
        QByteArray table;
        for (auto it = durations.cbegin(); it != durations.cend(); ++it)
            table += it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n';
        if (!writeText(probe + QStringLiteral(".durations"), table)
            || !writeText(probe + QStringLiteral(".streams"), R"({"streams": [
                {"index": 0, "codec_type": "video", "codec_name": "h264"},
                {"index": 1, "codec_type": "audio", "codec_name": "aac", "channels": 2,
                 "disposition": {"default": 1}, "tags": {"language": "eng"}},
                {"index": 2, "codec_type": "audio", "codec_name": "aac", "channels": 2, "tags": {"language": "deu"}},
                {"index": 3, "codec_type": "audio", "codec_name": "aac", "channels": 2}]})")
            || !writeText(probe,
                          "#!/bin/sh\n"
                          "case \"$*\" in *stream=index*) cat \"$0.streams\"; exit 0 ;; esac\n"
                          "for last; do :; done\n"
                          "seconds=$(awk -F '\t' -v p=\"$last\" '$1 == p { print $2 }' \"$0.durations\")\n"
                          "case \"$*\" in\n"
                          "*packet=*) [ -n \"$seconds\" ] && echo \"0.000000,$seconds\" ;;\n"
                          "*) echo \"{\\\"streams\\\":[{\\\"duration\\\":\\\"$seconds\\\"}],\\\"format\\\":{}}\" ;;\n"
                          "esac\n"))
            return false;
        return QFile::setPermissions(probe, QFile::permissions(probe) | QFileDevice::ExeOwner);
    }

    // "All tracks": one encoder writes an output per track; the row is
    // completed only when every output is, and otherwise leaves none of them
    // (an earlier file under the first name stays as it was) and keeps its log.
    void allTracks_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::newRow("every track whole") << ""
                                           << "Completed!";
        QTest::newRow("one track's output too small") << "small=(2, deu)"
                                                      << "Error: Cannot convert this file";
        QTest::newRow("the encoder fails") << "exit=1\nlast=Conversion failed!"
                                           << "Error: Conversion failed!";
    }
    void allTracks()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        QVERIFY(fakeThreeTrackProbe());
        BatchRecord host;
        prepare(host);
        host.settings.trackChoice = kAllTracks;
        host.addRow(source(QStringLiteral("film.mkv"), behaviour));
        const QString earlier = m_output + QStringLiteral("/film.mp3");
        QVERIFY(writeText(earlier, "earlier"));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});

        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 1);
        QStringList told;
        const QList<QStringList> reached = FakeEncoder::ReachedOutputs(m_program);
        for (const QString &path : reached.first())
            told << QFileInfo(finalPathOf(path)).fileName();
        QCOMPARE(told,
                 (QStringList{QStringLiteral("film.mp3"), QStringLiteral("film (2, deu).mp3"),
                              QStringLiteral("film (3).mp3")}));
        QVERIFY(temporariesIn(m_output).isEmpty());
        const QStringList left = QDir(m_output).entryList(QDir::Files, QDir::Name);
        if (status == QLatin1String("Completed!")) {
            QStringList sorted = told;
            sorted.sort();
            QCOMPARE(left, sorted);
            for (const QString &name : left)
                QCOMPARE(FileSize(m_output + QLatin1Char('/') + name), qint64(20000));
            QVERIFY(host.failedLogs.isEmpty());
        } else {
            QCOMPARE(left, QStringList{QStringLiteral("film.mp3")});
            QCOMPARE(ReadFileBytes(earlier), QByteArray("earlier"));
            QVERIFY(host.failedLogs.contains(0));
        }
    }

    // "Skip converted" with every track its own output: skipped only when
    // every output is there and as long as the video's sound.
    void allTracksSkipConverted_data()
    {
        QTest::addColumn<QString>("secondsText"); // of each output there, split by commas; empty: none there
        QTest::addColumn<bool>("skipped");
        QTest::newRow("all three converted") << "2.0,2.0,2.0" << true;
        QTest::newRow("the last one missing") << "2.0,2.0," << false;
        QTest::newRow("the second one cut off") << "2.0,0.5,2.0" << false;
        QTest::newRow("the first one cut off") << "0.5,2.0,2.0" << false;
    }
    void allTracksSkipConverted()
    {
        QFETCH(QString, secondsText);
        QFETCH(bool, skipped);
        const QStringList seconds = secondsText.split(QLatin1Char(','));
        BatchRecord host;
        prepare(host);
        host.skip = true;
        host.settings.trackChoice = kAllTracks;
        const QString film = source(QStringLiteral("film.mkv"));
        host.addRow(film);
        const QStringList names{QStringLiteral("film.mp3"), QStringLiteral("film (2, deu).mp3"),
                                QStringLiteral("film (3).mp3")};
        QMap<QString, QString> durations{{film, QStringLiteral("2.0")}};
        for (int i = 0; i < names.size(); ++i) {
            if (seconds.at(i).isEmpty())
                continue;
            const QString output = m_output + QLatin1Char('/') + names.at(i);
            QVERIFY(writeFile(output, 6000));
            durations.insert(output, seconds.at(i));
        }
        QVERIFY(fakeThreeTrackProbe(durations));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 QStringList{skipped ? QStringLiteral("Skipped: already converted") : QStringLiteral("Completed!")});
        QCOMPARE(FakeEncoder::Runs(m_program).size(), skipped ? 0 : 1);
        for (const QString &name : names)
            QCOMPARE(FileSize(m_output + QLatin1Char('/') + name), qint64(skipped ? 6000 : 20000));
    }

    // A video whose name takes 251 bytes: its output's name takes the 255 a
    // folder allows, and its temporary file a shorter one that fits. With
    // every track its own output, the names with a track's number are cut
    // short and the row says so; the next batch finds every output again
    // and skips the video.
    void longNames_data()
    {
        QTest::addColumn<bool>("allTracks");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("status");
        const QString a251(251, QLatin1Char('a'));
        QTest::newRow("255 bytes") << false << QStringList{a251 + QStringLiteral(".mp3")} << "Completed!";
        QTest::newRow("255 bytes, all tracks")
            << true
            << QStringList{a251 + QStringLiteral(".mp3"), a251.left(242) + QStringLiteral(" (2, deu).mp3"),
                           a251.left(247) + QStringLiteral(" (3).mp3")}
            << "Completed! (the name was cut short to fit the folder)";
    }
    void longNames()
    {
        QFETCH(bool, allTracks);
        QFETCH(QStringList, names);
        QFETCH(QString, status);
        const QString film = source(QString(251, QLatin1Char('a')) + QStringLiteral(".avi"));
        QMap<QString, QString> durations{{film, QStringLiteral("2.0")}};
        for (const QString &name : std::as_const(names))
            durations.insert(m_output + QLatin1Char('/') + name, QStringLiteral("2.0"));
        QVERIFY(fakeThreeTrackProbe(durations));
        BatchRecord host;
        prepare(host);
        host.settings.trackChoice = allTracks ? kAllTracks : kDefaultTrack;
        host.addRow(film);
        {
            Batch run(host.jobs);
            host.watch(run);
            QVERIFY(RunBatch(run, host));
        }
        QCOMPARE(host.statuses, QStringList{status});
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(QDir(m_output).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
        for (const QString &name : std::as_const(names))
            QCOMPARE(FileSize(m_output + QLatin1Char('/') + name), qint64(20000));

        host.skip = true;
        Batch again(host.jobs);
        host.watch(again);
        QVERIFY(RunBatch(again, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Skipped: already converted")});
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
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
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("one.avi")));
        host.addRow(source(QStringLiteral("slow.avi"), QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100")));
        host.addRow(source(QStringLiteral("three.avi")));
        // Rows below the stopped one keep their text and their files.
        QVERIFY(writeFile(m_output + QStringLiteral("/three.mp3"), 7000));

        Batch run(host.jobs);
        host.watch(run);
        QStringList sleepRequestsDuringTheRun;
        host.onStatus = [&](int row, const QString &status) {
            if (row != 1 || status != QLatin1String("Converting..."))
                return;
            sleepRequestsDuringTheRun = TestSupport::IdleSleepRequests();
            QTimer::singleShot(1500, this, [&] {
                QVERIFY(writingTo(m_output, QStringLiteral("slow.mp3")));
                if (how == QLatin1String("stop")) {
                    host.stop(run);
                } else {
                    run.close();
                    if (how == QLatin1String("quit"))
                        QCoreApplication::quit();
                }
            });
        };
        if (how == QLatin1String("quit")) {
            QTimer::singleShot(0, this, [&run, &host] { host.start(run); });
            QCoreApplication::exec();
        } else {
            QVERIFY(RunBatch(run, host));
        }
        QVERIFY(!run.isRunning());

        QCOMPARE(host.statuses,
                 (QStringList{QStringLiteral("Completed!"), QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/slow.mp3")));
        QCOMPARE(temporariesIn(m_output), QStringList());
        QCOMPARE(FileSize(m_output + QStringLiteral("/one.mp3")), qint64(20000));
        QCOMPARE(FileSize(m_output + QStringLiteral("/three.mp3")), qint64(7000));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
        QVERIFY(!QFile::exists(GetLogFilePath()));
        // A stopped file is no failure: no log is kept.
        QVERIFY(host.failedLogs.isEmpty());

        QStringList expectedButtons{QStringLiteral("started")};
        if (how == QLatin1String("stop"))
            expectedButtons << QStringLiteral("stop");
        expectedButtons << QStringLiteral("finished");
        QCOMPARE(host.moments(), expectedButtons);
        // Awake during the files, and no longer once they are over.
        QCOMPARE(sleepRequestsDuringTheRun, QStringList{QStringLiteral("prevent")});
        QCOMPARE(TestSupport::IdleSleepRequests(), (QStringList{QStringLiteral("prevent"), QStringLiteral("allow")}));
        // However the loop ended: the end once, after every row has its status.
        QCOMPARE(host.events.last(), QStringLiteral("finished"));
    }

    // Loudness: each file is measured by an encoder run that writes nothing,
    // then converted with the measured gain; where the filter had to fall
    // back, "Completed!" says so. A measuring run that fails or measures
    // nothing settles its row as a failed conversion: the log kept, no file.
    void loudnessInTwoPasses_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("runs"); // encoder runs for each row
        const QString done = QStringLiteral("Completed!");
        QTest::newRow("one gain") << "" << 1 << done << 2;
        QTest::newRow("one gain, two at once") << "" << 2 << done << 2;
        QTest::newRow("the filter fell back")
            << "normalization=dynamic" << 1
            << "Completed! (loudness evened out dynamically: the peak allowed no single gain)" << 2;
        QTest::newRow("nothing measured") << "loudness=0" << 1 << "Error: Cannot convert this file" << 1;
        QTest::newRow("nothing measured, two at once") << "loudness=0" << 2 << "Error: Cannot convert this file" << 1;
        QTest::newRow("the measuring run failed")
            << "exit=1\nlast=Conversion failed!" << 1 << "Error: Conversion failed!" << 1;
        QTest::newRow("a known error while measuring")
            << "error=x.avi: Invalid data found when processing input\nhang=1" << 1
            << "Error: Invalid data found when processing input" << 1;
    }
    void loudnessInTwoPasses()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, simultaneous);
        QFETCH(QString, status);
        QFETCH(int, runs);
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.addRow(source(QStringLiteral("one.avi"), behaviour));
        host.addRow(source(QStringLiteral("two.avi"), behaviour));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, (QStringList{status, status}));

        const QList<QStringList> encoders = FakeEncoder::Invocations(m_program);
        QCOMPARE(encoders.size(), 2 * runs);
        for (const QString &path : std::as_const(host.paths)) {
            QList<QStringList> own;
            for (const QStringList &args : encoders) {
                if (args.value(args.indexOf(QStringLiteral("-i")) + 1) == path)
                    own << args;
            }
            QCOMPARE(own.size(), runs);
            QCOMPARE(own.first().mid(own.first().size() - 3),
                     (QStringList{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}));
            QCOMPARE(own.first().value(own.first().indexOf(QStringLiteral("-af")) + 1),
                     QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7:print_format=json"));
            if (runs == 2)
                QCOMPARE(own.last().value(own.last().indexOf(QStringLiteral("-af")) + 1),
                         QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7.00:measured_I=-54.49:measured_TP=-48.02:"
                                        "measured_LRA=2.90:measured_thresh=-64.49:offset=-1.96:linear=true:"
                                        "print_format=json"));
        }
        if (status.startsWith(QLatin1String("Completed!"))) {
            QCOMPARE(QDir(m_output).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}));
            QVERIFY(host.failedLogs.isEmpty());
        } else {
            QCOMPARE(QDir(m_output).entryList(QDir::Files | QDir::Hidden), QStringList());
            QCOMPARE(host.failedLogs.keys(), (QList<int>{0, 1}));
            // The measuring run's log, the only run of the row.
            QVERIFY(ReadFileBytes(host.failedLogs.value(0)).contains("Duration"));
        }
        QVERIFY(!QFile::exists(GetLogFilePath()));
        QCOMPARE(slotLogsLeft(), QStringList());
    }

    // The bar follows each pass of a file one at a time, and the batch
    // counts both passes.
    void loudnessProgress()
    {
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.addRow(source(QStringLiteral("clip.avi"), QStringLiteral("duration=00:00:10.00\nsteps=5\npace=500")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(host.maximum, 10);
        // Each pass moves the bar, which starts again for the second.
        const auto moved = [&](qsizetype from) {
            return std::find_if(host.positions.cbegin() + from, host.positions.cend(), [](int at) { return at > 0; })
                - host.positions.cbegin();
        };
        const qsizetype first = moved(0);
        const qsizetype again = host.positions.indexOf(0, first);
        QVERIFY(first < host.positions.size() && again > first);
        QVERIFY(moved(again) < host.positions.size());
        // Half the batch is done when the measuring is.
        const QString positions = host.batchLines.join(QLatin1Char('|'));
        QVERIFY2(positions.contains(QStringLiteral("File 1 of 1 · 50%")), qPrintable(positions));
    }

    // The loudness target chosen goes into the measuring run and into the
    // conversion that applies the measured gain.
    void loudnessTarget_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("filter");
        QTest::newRow("-23") << -23 << "loudnorm=I=-23:TP=-1.5";
        QTest::newRow("-14, a peak of -1 dBTP") << -14 << "loudnorm=I=-14:TP=-1";
    }
    void loudnessTarget()
    {
        QFETCH(int, target);
        QFETCH(QString, filter);
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.settings.loudnessTarget = target;
        host.addRow(source(QStringLiteral("clip.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.first().value(runs.first().indexOf(QStringLiteral("-af")) + 1),
                 filter + QStringLiteral(":LRA=7:print_format=json"));
        QCOMPARE(runs.last().value(runs.last().indexOf(QStringLiteral("-af")) + 1),
                 filter
                     + QStringLiteral(":LRA=7.00:measured_I=-54.49:measured_TP=-48.02:measured_LRA=2.90:"
                                      "measured_thresh=-64.49:offset=-1.96:linear=true:print_format=json"));
    }

    // With the video's date kept, every output of the row, whatever the
    // format and the number of tracks, has the access and modification
    // times the video had when the row started (reading the video for
    // measuring or probing changes its access time); otherwise it has the
    // time it was written.
    void datesKept_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("outputs");
        QTest::newRow("one output") << "mp3" << true << 1;
        QTest::newRow("all tracks") << "all tracks" << true << 3;
        QTest::newRow("Original") << "original" << true << 1;
        QTest::newRow("loudness measured first") << "loudness" << true << 1;
        QTest::newRow("not kept") << "mp3" << false << 1;
        QTest::newRow("all tracks, not kept") << "all tracks" << false << 3;
    }
    void datesKept()
    {
        QFETCH(QString, mode);
        QFETCH(bool, keep);
        QFETCH(int, outputs);
        BatchRecord host;
        prepare(host);
        host.keepDates = keep;
        if (mode == QLatin1String("all tracks")) {
            QVERIFY(fakeThreeTrackProbe());
            host.settings.trackChoice = kAllTracks;
        } else if (mode == QLatin1String("original")) {
            QVERIFY(fakeDurations({}));
            host.settings.codecIndex = kOriginalSoundCodec;
        } else if (mode == QLatin1String("loudness")) {
            host.settings.evenLoudness = true;
        }
        const QString film = source(QStringLiteral("film.mkv"));
        QVERIFY(TestSupport::SetFileTimes(film, TestSupport::kPastAccessedNs, TestSupport::kPastModifiedNs));
        // Written just before the batch: the file system's own clock.
        const QString before = m_sources + QStringLiteral("/before");
        QVERIFY(TestSupport::WriteFileAt(before, "now"));
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});

        const QStringList written = QDir(m_output).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(written.size(), outputs);
        for (const QString &name : written) {
            const Platform::FileStamp output = Platform::StampOfFile(m_output + QLatin1Char('/') + name);
            if (keep) {
                QCOMPARE(output.modifiedNs, TestSupport::kPastModifiedNs);
                QCOMPARE(output.accessedNs, TestSupport::kPastAccessedNs);
            } else {
                QVERIFY2(output.modifiedNs >= Platform::StampOfFile(before).modifiedNs, qPrintable(name));
            }
        }
    }

    // Stop and closing during the measuring run end it as they end a
    // conversion: the row "Stopped", no file, no encoder left.
    void stopWhileMeasuring_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("Stop") << "stop" << 1;
        QTest::newRow("Stop, two at once") << "stop" << 2;
        QTest::newRow("closing") << "close" << 1;
    }
    void stopWhileMeasuring()
    {
        QFETCH(QString, how);
        QFETCH(int, simultaneous);
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.addRow(source(QStringLiteral("slow.avi"), QStringLiteral("hang=1")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QList<QStringList> runsWhenStopped;
        host.onStatus = [&](int, const QString &status) {
            if (status != QLatin1String("Converting..."))
                return;
            QTimer::singleShot(1500, this, [&] {
                runsWhenStopped = FakeEncoder::Invocations(m_program);
                if (how == QLatin1String("stop"))
                    host.stop(run);
                else
                    run.close();
            });
        };
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Stopped")});
        QCOMPARE(runsWhenStopped.size(), 1);
        QVERIFY(runsWhenStopped.first().contains(QStringLiteral("null")));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        const qint64 pid = FakeEncoder::Runs(m_program).first().value(QStringLiteral("pid")).toInteger();
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        QCOMPARE(QDir(m_output).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(host.failedLogs.isEmpty());
        QVERIFY(!QFile::exists(GetLogFilePath()));
        QCOMPARE(slotLogsLeft(), QStringList());
    }

    // "Original" copies the sound as it is: nothing to measure.
    void originalIsNotMeasured()
    {
        QVERIFY(fakeDurations({}));
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.settings.codecIndex = kOriginalSoundCodec;
        host.addRow(source(QStringLiteral("clip.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 1);
        QVERIFY(!runs.first().contains(QStringLiteral("-af")));
    }

    // Two sources in two folders, and two of one name in one folder: each
    // output beside its video, the same-name rule within each folder; no
    // output folder is needed.
    void besideTheVideo()
    {
        BatchRecord host;
        host.folder = QString();
        host.besideSource = true;
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(source(QStringLiteral("b/clip.avi")));
        host.addRow(source(QStringLiteral("a/clip.mkv")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QVERIFY(host.eventsStartingWith(QStringLiteral("warning")).isEmpty());
        QCOMPARE(host.statuses, QStringList(3, QStringLiteral("Completed!")));
        QCOMPARE(QDir(m_sources + QStringLiteral("/a")).entryList({QStringLiteral("*.mp3")}, QDir::Files),
                 (QStringList{QStringLiteral("clip (2).mp3"), QStringLiteral("clip.mp3")}));
        QCOMPARE(FileSize(m_sources + QStringLiteral("/b/clip.mp3")), qint64(20000));
        QVERIFY(QDir(m_output).isEmpty());
    }

    // Videos that came in with the added folder Videos, and one added by
    // itself: a tree of two levels under the output folder, one name twice in
    // one subfolder, the folders made when their rows start. Where a file
    // stands in the way of a folder, only that row fails. Beside the videos
    // the folders play no part.
    void keptFolders_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QStringList>("tree"); // the output folder's files afterwards
        const QStringList kept{QStringLiteral("Blocked"),
                               QStringLiteral("Videos/Trip/Night/day1.mp3"),
                               QStringLiteral("Videos/Trip/day1 (2).mp3"),
                               QStringLiteral("Videos/Trip/day1.mp3"),
                               QStringLiteral("Videos/a.mp3"),
                               QStringLiteral("day1.mp3")};
        QTest::newRow("one at a time") << 1 << false << kept;
        QTest::newRow("two at once") << 2 << false << kept;
        QTest::newRow("beside the videos") << 1 << true << QStringList{QStringLiteral("Blocked")};
    }
    void keptFolders()
    {
        QFETCH(int, simultaneous);
        QFETCH(bool, beside);
        QFETCH(QStringList, tree);
        BatchRecord host;
        prepare(host);
        host.besideSource = beside;
        const QString videos = m_sources + QStringLiteral("/Videos");
        const QString blocked = m_sources + QStringLiteral("/Blocked");
        const QList<QPair<QString, QString>> rows{
            {videos, QStringLiteral("Videos/a.avi")},
            {videos, QStringLiteral("Videos/Trip/day1.avi")},
            {videos, QStringLiteral("Videos/Trip/Night/day1.avi")},
            {videos, QStringLiteral("Videos/Trip/day1.mkv")},
            {QString(), QStringLiteral("loose/day1.avi")},
            {blocked, QStringLiteral("Blocked/clip.avi")},
        };
        for (const auto &[addedFolder, name] : rows) {
            host.addRow(source(name));
            host.subfolders << KeptSubfolder(addedFolder, host.paths.last());
        }
        QVERIFY(writeFile(m_output + QStringLiteral("/Blocked"), 10));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));

        QStringList statuses(5, QStringLiteral("Completed!"));
        statuses << (beside ? QStringLiteral("Completed!")
                            : QStringLiteral("Error: cannot write to the output folder"));
        QCOMPARE(host.statuses, statuses);
        QStringList found;
        QDirIterator files(m_output, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << QDir(m_output).relativeFilePath(files.next());
        found.sort();
        QCOMPARE(found, tree);
        if (beside) {
            QVERIFY(QFile::exists(m_sources + QStringLiteral("/Videos/Trip/day1.mp3")));
            QVERIFY(QFile::exists(m_sources + QStringLiteral("/Videos/Trip/Night/day1.mp3")));
        }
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
        BatchRecord host;
        host.folder = QString();
        host.besideSource = true;
        const QString audio = source(QStringLiteral("talk.mp3"));
        const QString video = source(QStringLiteral("talk.mp4"));
        const QByteArray audioBytes = ReadFileBytes(audio);
        host.addRow(audioFirst ? audio : video);
        host.addRow(audioFirst ? video : audio);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        const QString refused = QStringLiteral("Error: Cannot convert this file");
        const QString completed = QStringLiteral("Completed!");
        QCOMPARE(host.statuses, audioFirst ? (QStringList{refused, completed}) : (QStringList{completed, refused}));
        QCOMPARE(ReadFileBytes(audio), audioBytes);
        QCOMPARE(FileSize(m_sources + QStringLiteral("/talk (2).mp3")), qint64(20000));
    }

    void besideAnUnwritableVideo()
    {
        const QString folder = m_sources + QStringLiteral("/locked");
        BatchRecord host;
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
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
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
        QTest::addColumn<qint64>("before");   // size of the output already there
        QTest::addColumn<QString>("seconds"); // its duration as ffprobe gives it; empty: not known
        QTest::addColumn<QString>("status");
        const QString skipped = QStringLiteral("Skipped: already converted");
        const QString done = QStringLiteral("Completed!");
        QTest::newRow("a finished conversion is skipped") << true << qint64(6000) << "2.0" << skipped;
        QTest::newRow("5001 bytes are a good output") << true << qint64(5001) << "2.0" << skipped;
        QTest::newRow("a second apart is the same") << true << qint64(6000) << "1.0" << skipped;
        QTest::newRow("5000 bytes are converted again") << true << qint64(5000) << "2.0" << done;
        QTest::newRow("100 bytes are converted again") << true << qint64(100) << "2.0" << done;
        QTest::newRow("option off: converted again") << false << qint64(6000) << "2.0" << done;
        // A file cut off by a crash of an earlier version, or another video's
        // of the same name, is no conversion of this video.
        QTest::newRow("a shorter file is converted again") << true << qint64(6000) << "0.9" << done;
        QTest::newRow("another video's file is converted again") << true << qint64(6000) << "95.3" << done;
        QTest::newRow("a file of unknown duration is converted again") << true << qint64(6000) << "" << done;
    }
    void skipConverted()
    {
        QFETCH(bool, skip);
        QFETCH(qint64, before);
        QFETCH(QString, seconds);
        QFETCH(QString, status);
        BatchRecord host;
        prepare(host);
        host.skip = skip;
        const QString clip = source(QStringLiteral("clip.avi"));
        host.addRow(clip);
        const QString output = m_output + QStringLiteral("/clip.mp3");
        QVERIFY(writeFile(output, before));
        QMap<QString, QString> durations{{clip, QStringLiteral("2.0")}};
        if (!seconds.isEmpty())
            durations.insert(output, seconds);
        QVERIFY(fakeDurations(durations));
        const QDateTime stamp(QDate(2020, 1, 1), QTime(12, 0));
        {
            QFile file(output);
            QVERIFY(file.open(QIODevice::Append) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        const QByteArray content = ReadFileBytes(output);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        const bool skipped = status.startsWith(QLatin1String("Skipped"));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), skipped ? 0 : 1);
        if (skipped) {
            QCOMPARE(ReadFileBytes(output), content);
            QCOMPARE(QFileInfo(output).lastModified(), stamp);
        } else {
            QCOMPARE(FileSize(output), qint64(20000));
        }
    }

    // Each row of the batch is told once, as it gets its final status, with
    // how it ended; the counts follow. A host may leave the machine free to
    // sleep.
    void settledRowsAndCounts_data()
    {
        QTest::addColumn<bool>("keepAwake");
        QTest::addColumn<QStringList>("sleepRequests");
        QTest::newRow("kept awake") << true << QStringList{QStringLiteral("prevent"), QStringLiteral("allow")};
        QTest::newRow("free to sleep") << false << QStringList{};
    }
    void settledRowsAndCounts()
    {
        QFETCH(bool, keepAwake);
        QFETCH(QStringList, sleepRequests);
        BatchRecord host;
        prepare(host);
        host.skip = true;
        host.keepAwake = keepAwake;
        const QString done = source(QStringLiteral("done.avi"));
        QVERIFY(writeFile(m_output + QStringLiteral("/done.mp3"), 6000));
        QVERIFY(fakeDurations(
            {{done, QStringLiteral("2.0")}, {m_output + QStringLiteral("/done.mp3"), QStringLiteral("2.0")}}));
        host.addRow(source(QStringLiteral("good.avi")));
        host.addRow(source(QStringLiteral("bad.avi"),
                           QStringLiteral("error=bad.avi: Invalid data found when processing input")));
        host.addRow(m_sources + QStringLiteral("/gone.avi"));
        host.addRow(done);
        Batch run(host.jobs);
        host.watch(run);
        QStringList told;
        connect(&run, &Batch::jobEnded, this, [&](int row) {
            // The state and status are final, and a failure's log kept, when it is told.
            const Job::State state = host.jobs.at(row).state;
            const char *name = state == Job::State::Completed ? "Completed"
                : state == Job::State::Failed                 ? "Failed"
                : state == Job::State::Skipped                ? "Skipped"
                                                              : "other";
            told << QStringLiteral("%1 %2 %3 log:%4")
                        .arg(row)
                        .arg(QLatin1String(name))
                        .arg(host.statuses.at(row))
                        .arg(host.failedLogs.contains(row));
        });
        QVERIFY(RunBatch(run, host));
        told.sort();
        QCOMPARE(told,
                 (QStringList{QStringLiteral("0 Completed Completed! log:0"),
                              QStringLiteral("1 Failed Error: Invalid data found when processing input log:1"),
                              QStringLiteral("2 Failed Error: cannot find the file log:0"),
                              QStringLiteral("3 Skipped Skipped: already converted log:0")}));
        QCOMPARE(run.summary().converted, 1);
        QCOMPARE(run.summary().failed, 2);
        QCOMPARE(run.summary().skipped, 1);
        QCOMPARE(TestSupport::IdleSleepRequests(), sleepRequests);
    }

    // A batch resumed with the skip on names its outputs as the whole batch
    // did: the skipped row keeps its name, so the second source of that name
    // is converted into "clip (2)", or skipped when that is there too.
    void skippedRowKeepsItsName()
    {
        BatchRecord host;
        prepare(host);
        host.skip = true;
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(source(QStringLiteral("b/clip.avi")));
        host.addRow(source(QStringLiteral("c/clip.avi")));
        QVERIFY(writeFile(m_output + QStringLiteral("/clip.mp3"), 6000));
        QVERIFY(writeFile(m_output + QStringLiteral("/clip (2).mp3"), 6000));
        QMap<QString, QString> durations;
        for (const QString &path : std::as_const(host.paths))
            durations.insert(path, QStringLiteral("2.0"));
        durations.insert(m_output + QStringLiteral("/clip.mp3"), QStringLiteral("2.0"));
        durations.insert(m_output + QStringLiteral("/clip (2).mp3"), QStringLiteral("2.0"));
        QVERIFY(fakeDurations(durations));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        const QString skipped = QStringLiteral("Skipped: already converted");
        QCOMPARE(host.statuses, (QStringList{skipped, skipped, QStringLiteral("Completed!")}));
        QCOMPARE(finalPathOf(FakeEncoder::ReachedOutputs(m_program).first().last()),
                 m_output + QStringLiteral("/clip (3).mp3"));
        QCOMPARE(FileSize(m_output + QStringLiteral("/clip.mp3")), qint64(6000));
    }

    // While ffprobe looks at rows' outputs, the other slots go on; Stop ends
    // the looks.
    void skipWithSeveralAtOnce_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<bool>("stop");
        QTest::newRow("one at a time") << 1 << false;
        QTest::newRow("two at once") << 2 << false;
        QTest::newRow("one at a time, Stop while ffprobe looks") << 1 << true;
        QTest::newRow("two at once, Stop while ffprobe looks") << 2 << true;
    }
    void skipWithSeveralAtOnce()
    {
        QFETCH(int, simultaneous);
        QFETCH(bool, stop);
        BatchRecord host;
        prepare(host);
        host.skip = true;
        const QString talk = source(QStringLiteral("talk.avi"));
        const QString cut = source(QStringLiteral("cut.avi"));
        const QString fresh = source(QStringLiteral("fresh.avi"), QStringLiteral("steps=20\npace=100"));
        host.addRow(talk);
        host.addRow(cut);
        host.addRow(fresh);
        QVERIFY(writeFile(m_output + QStringLiteral("/talk.mp3"), 6000));
        QVERIFY(writeFile(m_output + QStringLiteral("/cut.mp3"), 6000));
        QVERIFY(fakeDurations(
            {{talk, QStringLiteral("2.0")},
             {cut, QStringLiteral("2.0")},
             {fresh, QStringLiteral("2.0")},
             {m_output + QStringLiteral("/talk.mp3"), stop ? QStringLiteral("hang") : QStringLiteral("2.0")},
             {m_output + QStringLiteral("/cut.mp3"), QStringLiteral("0.5")}}));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        if (stop)
            QTimer::singleShot(1000, this, [&run, &host] { host.stop(run); });
        QVERIFY(RunBatch(run, host));
        const QString done = QStringLiteral("Completed!");
        if (stop) {
            QCOMPARE(host.statuses.first(), QStringLiteral("Stopped"));
            QCOMPARE(ReadFileBytes(m_output + QStringLiteral("/talk.mp3")), QByteArray(6000, 'o'));
        } else {
            QCOMPARE(host.statuses, (QStringList{QStringLiteral("Skipped: already converted"), done, done}));
            QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
            QCOMPARE(FileSize(m_output + QStringLiteral("/cut.mp3")), qint64(20000));
            QCOMPARE(ReadFileBytes(m_output + QStringLiteral("/talk.mp3")), QByteArray(6000, 'o'));
        }
        QCOMPARE(temporariesIn(m_output), QStringList());
    }

    // A link under the output's name, beside the video or in the output
    // folder, is replaced by the output; what it points to stays as it was.
    void linkUnderTheOutputName_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("output folder, one at a time") << false << 1;
        QTest::newRow("output folder, two at once") << false << 2;
        QTest::newRow("beside the video, one at a time") << true << 1;
        QTest::newRow("beside the video, two at once") << true << 2;
    }
    void linkUnderTheOutputName()
    {
        QFETCH(bool, beside);
        QFETCH(int, simultaneous);
        BatchRecord host;
        prepare(host);
        host.besideSource = beside;
        host.addRow(source(QStringLiteral("clip.avi")));
        host.addRow(source(QStringLiteral("other.avi")));
        const QString folder = beside ? m_sources : m_output;
        const QString target = TestSupport::NewFolder(QStringLiteral("home")) + QStringLiteral("/.bashrc");
        QVERIFY(writeText(target, "alias ll='ls -l'\n"));
        QVERIFY(QFile::link(target, folder + QStringLiteral("/clip.mp3")));
        QVERIFY(QFile::link(target, folder + QStringLiteral("/other.mp3")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(readText(target), QStringLiteral("alias ll='ls -l'\n"));
        for (const char *name : {"/clip.mp3", "/other.mp3"}) {
            QVERIFY(!QFileInfo(folder + QLatin1String(name)).isSymLink());
            QCOMPARE(FileSize(folder + QLatin1String(name)), qint64(20000));
        }
        QCOMPARE(temporariesIn(folder), QStringList());
    }

    // A folder under the output's name, there before the batch or made while
    // the encoder runs, is left as it is, and the row says why it failed.
    void folderUnderTheOutputName_data()
    {
        QTest::addColumn<bool>("beforeTheEncoder");
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("there before, one at a time") << true << 1;
        QTest::newRow("there before, two at once") << true << 2;
        QTest::newRow("made meanwhile, one at a time") << false << 1;
        QTest::newRow("made meanwhile, two at once") << false << 2;
    }
    void folderUnderTheOutputName()
    {
        QFETCH(bool, beforeTheEncoder);
        QFETCH(int, simultaneous);
        const QString gate = m_sources + QStringLiteral("/gate");
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("clip.avi"), beforeTheEncoder ? QString() : QStringLiteral("until=") + gate));
        host.addRow(source(QStringLiteral("other.avi")));
        const QString folder = m_output + QStringLiteral("/clip.mp3");
        // Made once the encoder writes its temporary file, then the encoder may end.
        QTimer meanwhile;
        meanwhile.setInterval(20);
        connect(&meanwhile, &QTimer::timeout, this, [&] {
            if (!writingTo(m_output, QStringLiteral("clip.mp3")))
                return;
            meanwhile.stop();
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        });
        if (beforeTheEncoder)
            QVERIFY(QDir().mkdir(folder));
        else
            meanwhile.start();
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 (QStringList{QStringLiteral("Error: a folder has the output's name"), QStringLiteral("Completed!")}));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(temporariesIn(m_output), QStringList());
        // Nothing is encoded for a name that a folder holds already.
        QCOMPARE(outputNames(host),
                 beforeTheEncoder ? QStringList{QStringLiteral("other.mp3")}
                                  : (QStringList{QStringLiteral("clip.mp3"), QStringLiteral("other.mp3")}));
    }

    // Another user who may write into the video's folder puts a link to a
    // file of the user's under the temporary name while the encoder starts:
    // the encoder still writes into the file the program made, the other
    // file stays as it was, and nothing is placed under the output's name.
    void linkSwappedForTheTemporary()
    {
        BatchRecord host;
        host.besideSource = true;
        const QString gate = m_sources + QStringLiteral("/gate");
        host.addRow(source(QStringLiteral("talk.avi"), QStringLiteral("until=") + gate));
        const QString victim = TestSupport::NewFolder(QStringLiteral("home")) + QStringLiteral("/.bashrc");
        QVERIFY(writeText(victim, "alias ll='ls -l'\n"));
        const QString output = m_sources + QStringLiteral("/talk.mp3");
        Batch run(host.jobs);
        host.watch(run);
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(host.start(run));
        // The encoder has started, and waits before it opens its output.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        const QString temporary = FakeEncoder::TemporaryOutputOf(output);
        QVERIFY(!temporary.isEmpty());
        QCOMPARE(FakeEncoder::ReachedOutputs(m_program).first(), QStringList{temporary});
        const QString link = m_sources + QStringLiteral("/swap");
        QVERIFY(QFile::link(victim, link));
        QVERIFY(Platform::ReplaceFile(link, temporary));
        QVERIFY(writeText(gate, ""));
        QVERIFY(ended.wait(300000));
        QCOMPARE(readText(victim), QStringLiteral("alias ll='ls -l'\n"));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Error: Cannot convert this file")});
        QVERIFY(!QFileInfo::exists(output));
    }

    // Names as the file system holds them: each output keeps its video's
    // bytes, in a kept folder of any bytes too, and the encoder is given
    // names of valid text that lead to the video and the output.
    void namesOfBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin-1") << bytes("Caf\xe9.avi");
        QTest::newRow("a lone 0xff") << bytes("a\xff.avi");
        QTest::newRow("a line break") << QStringLiteral("a\nb.avi");
        QTest::newRow("escape sequences") << QStringLiteral("x\x1b]0;T\x07\x1b[2Jy.avi");
    }
    void namesOfBytes()
    {
        QFETCH(QString, name);
        BatchRecord host;
        prepare(host);
        // The duration comes from the video itself: the encoder read that file.
        host.addRow(source(name, QStringLiteral("duration=00:00:07.00")));
        host.addRow(source(bytes("D\xe9j\xe0/") + name));
        host.subfolders << QString() << KeptSubfolder(m_sources, host.paths.last());
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        QVERIFY(host.positions.contains(7));
        const QString audio = name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".mp3");
        const QString kept = QFileInfo(m_sources).fileName() + QLatin1Char('/') + bytes("D\xe9j\xe0");
        QStringList top{audio, QFileInfo(m_sources).fileName()};
        top.sort();
        QCOMPARE(TestSupport::NamesIn(m_output), top);
        QCOMPARE(TestSupport::NamesIn(m_output + QLatin1Char('/') + kept), QStringList{audio});
        QCOMPARE(FileSize(m_output + QLatin1Char('/') + audio), qint64(20000));
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 2);
        for (const QStringList &args : runs) {
            for (const QString &arg : args)
                QVERIFY2(Platform::IsTextName(arg), qPrintable(ShownText(arg)));
        }
    }

    // Two videos whose names differ only in letter case get one output name
    // in a folder that ignores case; the folder's rule is put in place here.
    void letterCaseOfTheOutputFolder_data()
    {
        QTest::addColumn<bool>("caseApart");
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<QStringList>("outputs");
        const QStringList apart{QStringLiteral("Talk.mp3"), QStringLiteral("talk.mp3")};
        const QStringList ignored{QStringLiteral("Talk.mp3"), QStringLiteral("talk (2).mp3")};
        QTest::newRow("case told apart, one at a time") << true << 1 << apart;
        QTest::newRow("case told apart, two at once") << true << 2 << apart;
        QTest::newRow("case ignored, one at a time") << false << 1 << ignored;
        QTest::newRow("case ignored, two at once") << false << 2 << ignored;
    }
    void letterCaseOfTheOutputFolder()
    {
        QFETCH(bool, caseApart);
        QFETCH(int, simultaneous);
        QFETCH(QStringList, outputs);
        QStringList asked;
        SetFolderCaseRule([&](const QString &folder) {
            asked << folder;
            return caseApart;
        });
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("a/Talk.avi")));
        host.addRow(source(QStringLiteral("b/talk.avi")));
        host.addRow(source(QStringLiteral("c/TALK.MP3.avi")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(3, QStringLiteral("Completed!")));
        QCOMPARE(outputNames(host), outputs + QStringList{QStringLiteral("TALK.MP3.mp3")});
        // Asked once for the batch's one folder.
        QCOMPARE(asked, QStringList{m_output});
    }

    // On a real FAT file system, as on a memory stick: the folder's rule is
    // asked of the file system itself.
    void letterCaseOnAFatStick_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two at once") << 2;
    }
    void letterCaseOnAFatStick()
    {
        QFETCH(int, simultaneous);
        FatImage stick;
        QString why;
        if (!stick.mount(TestSupport::NewFolder(QStringLiteral("stick")), &why))
            QSKIP(qPrintable(why));
        BatchRecord host;
        prepare(host);
        host.folder = stick.mountPoint();
        host.addRow(source(QStringLiteral("a/Talk.avi")));
        host.addRow(source(QStringLiteral("b/talk.avi")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        const QStringList names{QStringLiteral("Talk.mp3"), QStringLiteral("talk (2).mp3")};
        QCOMPARE(outputNames(host), names);
        QCOMPARE(QDir(stick.mountPoint()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        for (const QString &name : names)
            QCOMPARE(FileSize(stick.mountPoint() + QLatin1Char('/') + name), qint64(20000));
    }

    // An encoder killed mid-way (by the user, the system, a crash) leaves
    // nothing under the output's name: no file, or the earlier one as it was.
    void killedEncoderLeavesNoOutput_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("no earlier output, one at a time") << qint64(-1) << 1;
        QTest::newRow("no earlier output, two at once") << qint64(-1) << 2;
        QTest::newRow("earlier output, one at a time") << qint64(30000) << 1;
        QTest::newRow("earlier output, two at once") << qint64(30000) << 2;
    }
    void killedEncoderLeavesNoOutput()
    {
        QFETCH(qint64, before);
        QFETCH(int, simultaneous);
        BatchRecord host;
        prepare(host);
        // Its output grows by 333 bytes a step over its minute: it has written
        // the 6000 bytes the killer waits for within two seconds, long before
        // it would end by itself.
        host.addRow(source(QStringLiteral("clip.avi"),
                           QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100\noutput=200000")));
        host.addRow(source(QStringLiteral("other.avi")));
        const QString output = m_output + QStringLiteral("/clip.mp3");
        if (before >= 0)
            QVERIFY(writeFile(output, before));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        // Killed once it has written more than an output needs.
        QTimer killer;
        connect(&killer, &QTimer::timeout, this, [&] {
            for (const QJsonObject &encoder : FakeEncoder::Runs(m_program)) {
                const QString args =
                    encoder.value(QStringLiteral("args")).toVariant().toStringList().join(QLatin1Char(' '));
                const QStringList written = temporariesIn(m_output).filter(QStringLiteral(".clip.mp3.part-"));
                if (args.contains(QLatin1String("clip.avi")) && !written.isEmpty()
                    && FileSize(m_output + QLatin1Char('/') + written.first()) > 6000) {
                    Platform::KillProcess(encoder.value(QStringLiteral("pid")).toInteger());
                    killer.stop();
                }
            }
        });
        killer.start(100);
        QVERIFY(RunBatch(run, host));
        QVERIFY2(host.statuses.first().startsWith(QLatin1String("Error:")), qPrintable(host.statuses.first()));
        QCOMPARE(host.statuses.last(), QStringLiteral("Completed!"));
        QCOMPARE(FileSize(output), before);
        if (before >= 0)
            QCOMPARE(ReadFileBytes(output), QByteArray(int(before), 'o'));
        QCOMPARE(temporariesIn(m_output), QStringList());
    }

    // Converting a row again replaces its kept log: by the new one when it
    // fails again, by none when it completes.
    void keptLogFollowsTheRow()
    {
        BatchRecord host;
        prepare(host);
        const QString clip = source(QStringLiteral("clip.avi"), QStringLiteral("output=0\nexit=1\nlast=first failure"));
        host.addRow(clip);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        const QString first = host.failedLogs.value(0);
        QVERIFY(ReadFileBytes(first).contains("first failure"));
        QVERIFY(FakeEncoder::MakeSource(clip, QStringLiteral("output=0\nexit=1\nlast=second failure")));
        QVERIFY(RunBatch(run, host));
        QVERIFY(host.failedLogs.value(0) != first);
        QVERIFY(ReadFileBytes(host.failedLogs.value(0)).contains("second failure"));
        QVERIFY(FakeEncoder::MakeSource(clip));
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QVERIFY(host.failedLogs.isEmpty());
    }

    // A listener may open an event loop of its own on any of the batch's
    // signals, as a message box does, and press Stop or close the window in
    // it: the batch goes on meanwhile (its looks and its encoders' ends come
    // inside that loop), every row ends once, and the batch ends once, after
    // every row has its status.
    void listenerWithAnEventLoop_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<QString>("when"); // "ended": as row 0 ends; "converting": as row 1 starts converting
        QTest::addColumn<QString>("how");  // within the loop: "" nothing, "stop", "close"
        QTest::addColumn<QStringList>("statuses");
        const QString done = QStringLiteral("Completed!");
        QTest::newRow("one at a time, row 0's end waits for the last row's") << 1 << "ended"
                                                                             << "" << QStringList(3, done);
        QTest::newRow("two at once, row 0's end waits for the last row's") << 2 << "ended"
                                                                           << "" << QStringList(3, done);
        QTest::newRow("Stop within the loop as row 1 converts")
            << 1 << "converting"
            << "stop" << QStringList{done, QStringLiteral("Stopped"), QStringLiteral("Ready...")};
        QTest::newRow("closing within the loop as row 1 converts")
            << 1 << "converting"
            << "close" << QStringList{done, QStringLiteral("Stopped"), QStringLiteral("Ready...")};
    }
    void listenerWithAnEventLoop()
    {
        QFETCH(int, simultaneous);
        QFETCH(QString, when);
        QFETCH(QString, how);
        QFETCH(QStringList, statuses);
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("a.avi")));
        // Slow enough that the looks see it going; it hangs where it is to be stopped.
        host.addRow(source(QStringLiteral("b.avi"),
                           how.isEmpty() ? QStringLiteral("steps=6\npace=300") : QStringLiteral("hang=1")));
        host.addRow(source(QStringLiteral("c.avi")));
        Batch run(host.jobs);
        host.watch(run);
        host.simultaneous = simultaneous;
        QMap<int, int> endings;
        connect(&run, &Batch::jobEnded, this, [&](int row) { ++endings[row]; });
        bool opened = false;
        bool finishedInside = false;
        const auto openLoop = [&] {
            opened = true;
            QEventLoop loop;
            // Until the last row has ended, or the batch has.
            connect(&run, &Batch::jobEnded, &loop, [&](int row) {
                if (row == 2)
                    loop.quit();
            });
            connect(&run, &Batch::finished, &loop, [&] {
                finishedInside = true;
                loop.quit();
            });
            if (how == QLatin1String("stop"))
                QTimer::singleShot(0, &loop, [&] { host.stop(run); });
            else if (how == QLatin1String("close"))
                QTimer::singleShot(0, &loop, [&] { run.close(); });
            QTimer limit;
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(120000);
            loop.exec();
        };
        if (when == QLatin1String("ended")) {
            connect(&run, &Batch::jobEnded, this, [&](int row) {
                if (row == 0 && !opened)
                    openLoop();
            });
        } else {
            connect(&run, &Batch::jobChanged, this, [&](int row) {
                if (row == 1 && host.jobs.at(row).state == Job::State::Converting && !opened)
                    openLoop();
            });
        }
        QVERIFY(RunBatch(run, host));
        QVERIFY(opened);
        QVERIFY(!run.isRunning());
        QCOMPARE(host.statuses, statuses);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(endings.value(row), statuses.at(row) == QLatin1String("Ready...") ? 0 : 1);
        QCOMPARE(host.moments().count(QStringLiteral("finished")), 1);
        QCOMPARE(host.events.last(), QStringLiteral("finished"));
        QCOMPARE(host.batchLines.last(), QString());
        if (!how.isEmpty())
            QVERIFY(finishedInside);
        QCOMPARE(temporariesIn(m_output), QStringList());
        QVERIFY(slotLogsLeft().isEmpty());
        // No encoder outlives its row.
        for (const QJsonObject &encoder : FakeEncoder::Runs(m_program))
            QVERIFY(
                !QFileInfo::exists(QStringLiteral("/proc/%1").arg(encoder.value(QStringLiteral("pid")).toInteger())));
    }

    // A batch of chosen rows runs them alone, in row order, from "Ready...",
    // and counts only them; the rows it leaves keep their statuses, and their
    // outputs their names: the second clip.avi is "clip (2)" again, not the
    // first one's "clip".
    void chosenRowsOnly_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two at once") << 2;
    }
    void chosenRowsOnly()
    {
        QFETCH(int, simultaneous);
        BatchRecord host;
        prepare(host);
        host.skip = true;
        host.simultaneous = simultaneous;
        const QString done = source(QStringLiteral("done.avi"));
        QVERIFY(writeFile(m_output + QStringLiteral("/done.mp3"), 6000));
        QVERIFY(fakeDurations(
            {{done, QStringLiteral("2.0")}, {m_output + QStringLiteral("/done.mp3"), QStringLiteral("2.0")}}));
        const QString broken = source(QStringLiteral("b/clip.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        const QString gone = m_sources + QStringLiteral("/gone.avi");
        host.addRow(source(QStringLiteral("a/clip.avi")));
        host.addRow(broken);
        host.addRow(done);
        host.addRow(source(QStringLiteral("c.avi")));
        host.addRow(gone);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        const QString completed = QStringLiteral("Completed!");
        const QString skipped = QStringLiteral("Skipped: already converted");
        QCOMPARE(host.statuses,
                 (QStringList{completed, QStringLiteral("Error: Unknown encoder"), skipped, completed,
                              QStringLiteral("Error: cannot find the file")}));
        QList<Job> before;
        QList<bool> retryable;
        for (int row = 0; row < host.jobs.count(); ++row) {
            before << host.jobs.at(row);
            retryable << host.jobs.at(row).isRetryable();
        }
        QCOMPARE(retryable, (QList<bool>{false, true, false, false, true}));

        QVERIFY(FakeEncoder::MakeSource(broken));
        QVERIFY(FakeEncoder::MakeSource(gone));
        FakeEncoder::ClearInvocations(m_program);
        host.batchLines.clear();
        QStringList atStart;
        connect(&run, &Batch::started, &run, [&] {
            for (const int row : {1, 4})
                atStart << StatusText(host.jobs.at(row));
        });
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(run.start(host.options(), {4, 1, 4}));
        QVERIFY(!run.isRunning() || ended.wait(300000));
        QCOMPARE(atStart, QStringList(2, QStringLiteral("Ready...")));
        QCOMPARE(host.statuses, (QStringList{completed, completed, skipped, completed, completed}));
        for (const int row : {0, 2, 3}) {
            QCOMPARE(host.jobs.at(row).state, before.at(row).state);
            QVERIFY(host.jobs.at(row).outcome == before.at(row).outcome);
        }
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
        QCOMPARE(outputNames(host), (QStringList{QStringLiteral("clip (2).mp3"), QStringLiteral("gone.mp3")}));
        QCOMPARE(FileSize(m_output + QStringLiteral("/done.mp3")), qint64(6000));
        QCOMPARE(run.summary().converted, 2);
        QCOMPARE(run.summary().failed, 0);
        QVERIFY(host.batchLines.contains(QStringLiteral("File 2 of 2 · 100%")));
        for (const QString &line : std::as_const(host.batchLines))
            QVERIFY2(line.isEmpty() || line.contains(QStringLiteral(" of 2 · ")), qPrintable(line));
    }

    // A stopped batch leaves the rows it did not reach Waiting: they are to be
    // converted again, as the stopped row is; a completed row is not, nor one
    // added after the batch, which no batch had. Converting those again
    // reaches them all.
    void rowsAStopNeverReached()
    {
        BatchRecord host;
        prepare(host);
        const QString gate = m_sources + QStringLiteral("/gate");
        host.addRow(source(QStringLiteral("one.avi")));
        host.addRow(source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate));
        host.addRow(source(QStringLiteral("three.avi")));
        host.addRow(source(QStringLiteral("four.avi")));
        Batch run(host.jobs);
        host.watch(run);
        host.onStatus = [&](int row, const QString &status) {
            if (row == 1 && status == QLatin1String("Converting..."))
                host.stop(run);
        };
        QVERIFY(RunBatch(run, host));
        const QString ready = QStringLiteral("Ready...");
        QCOMPARE(host.statuses, (QStringList{QStringLiteral("Completed!"), QStringLiteral("Stopped"), ready, ready}));
        const QString late = source(QStringLiteral("late.avi"));
        host.addRow(late);
        host.jobs.append({JobFile{late, -1, QString()}});
        QList<int> again;
        for (int row = 0; row < host.jobs.count(); ++row) {
            if (host.jobs.at(row).isRetryable())
                again << row;
        }
        QCOMPARE(again, (QList<int>{1, 2, 3}));

        host.onStatus = {};
        QVERIFY(writeFile(gate, 1));
        FakeEncoder::ClearInvocations(m_program);
        QSignalSpy ended(&run, &Batch::finished);
        QVERIFY(run.start(host.options(), again));
        QVERIFY(!run.isRunning() || ended.wait(300000));
        QCOMPARE(host.statuses, (QStringList{4, QStringLiteral("Completed!")} << ready));
        for (int row = 0; row < host.jobs.count(); ++row)
            QVERIFY(!host.jobs.at(row).isRetryable());
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 3);
    }

    void convertIgnoredWhileRunning()
    {
        BatchRecord host;
        prepare(host);
        host.addRow(source(QStringLiteral("one.avi")));
        Batch run(host.jobs);
        host.watch(run);
        int nestedCalls = 0;
        host.onStatus = [&](int, const QString &status) {
            if (status == QLatin1String("Converting...") && nestedCalls++ == 0)
                host.start(run);
        };
        QVERIFY(RunBatch(run, host));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(host.moments().size(), 2);
    }
};

AUDIOLYTH_TEST_MAIN(TestBatch)
#include "tst_batch.moc"
