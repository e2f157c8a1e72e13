#include "batchrecord.h"
#include "common/localfiles.h"
#include "conversion/batch/batch.h"
#include "fakeencoder.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Every file under folder, hidden ones too, by its path from folder.
QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// ffprobe's answer for a film of five seconds in three chapters, the second
// of whose titles holds what no file name may; tracks gives its sound
// tracks' streams.
QByteArray threeChapters(const QByteArray &tracks = R"({"index": 1, "codec_type": "audio", "codec_name": "aac"})")
{
    return R"({"streams": [)" + tracks + R"(],
        "chapters": [
            {"start_time": "0.000000", "end_time": "1.500000", "tags": {"title": "Intro"}},
            {"start_time": "1.500000", "end_time": "3.200000", "tags": {"title": "Middle: part/two"}},
            {"start_time": "3.200000", "end_time": "5.000000", "tags": {"title": "End"}}],
        "format": {"start_time": "0.000000", "duration": "5.000000",
                   "tags": {"title": "My Film", "artist": "Ann"}}})";
}

const QStringList kChapterNames{QStringLiteral("film - 01 Intro.mp3"), QStringLiteral("film - 02 Middle_ part_two.mp3"),
                                QStringLiteral("film - 03 End.mp3")};

// The value after option in args, each time it comes.
QStringList valuesOf(const QStringList &args, const QString &option)
{
    QStringList values;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == option)
            values << args.at(i + 1);
    }
    return values;
}
} // namespace

// One file per chapter, with the fake encoder and an ffprobe that tells each
// video's chapters from a file beside it ("<video>.probe"): the names, the
// encoder's one run with its cuts, the row judged over all its files, the
// skip and the loudness of each chapter, and videos that have no chapters
// to split.
class TestChapters : public QObject
{
    Q_OBJECT
    QString m_program;
    QString m_sources;
    QString m_output;

    QString film(const QByteArray &answer = threeChapters(), const QString &behaviour = QString())
    {
        const QString path = FakeEncoder::MakeSourceIn(m_sources, QStringLiteral("film.mkv"), behaviour);
        writeText(path + QStringLiteral(".probe"), answer);
        return path;
    }
    void prepare(BatchRecord &host)
    {
        host.folder = m_output;
        host.settings = EncoderSettings();
        host.settings.splitChapters = true;
    }

private slots:
    void init()
    {
        m_program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        SetProgramFolder(m_program);
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output"));
        QVERIFY(FakeEncoder::SetProbeDescriptions(m_program));
    }
    void cleanup() { SetProgramFolder(QString()); }

    // One encoder writes every chapter, each cut from the film, and one
    // output more, thrown away, that reads it whole; names follow the
    // template, a plain "{name}" becoming "{name} - {chapter} {chapter_title}".
    void oneRunOfCuts_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("status");
        const QString completed = QStringLiteral("Completed!");
        QTest::newRow("the plain name") << "{name}" << 0 << kChapterNames << completed;
        QTest::newRow("a template without {chapter} gets it")
            << "{artist}/{title}" << 0
            << QStringList{QStringLiteral("Ann/My Film - 01.mp3"), QStringLiteral("Ann/My Film - 02.mp3"),
                           QStringLiteral("Ann/My Film - 03.mp3")}
            << completed;
        QTest::newRow("a template with it")
            << "{chapter}. {chapter_title}" << 0
            << QStringList{QStringLiteral("01. Intro.mp3"), QStringLiteral("02. Middle_ part_two.mp3"),
                           QStringLiteral("03. End.mp3")}
            << completed;
        QTest::newRow("Original: whole packets, and the row says so")
            << "{name}" << int(kOriginalSoundCodec)
            << QStringList{QStringLiteral("film - 01 Intro.m4a"), QStringLiteral("film - 02 Middle_ part_two.m4a"),
                           QStringLiteral("film - 03 End.m4a")}
            << QStringLiteral(
                   "Completed! (the chapters were cut at the nearest packets: the sound is copied as it is)");
    }
    void oneRunOfCuts()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(int, codec);
        QFETCH(QStringList, outputs);
        QFETCH(QString, status);
        BatchRecord host;
        prepare(host);
        host.settings.nameTemplate = nameTemplate;
        host.settings.codecIndex = codec;
        host.addRow(film());
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        QStringList sorted = outputs;
        sorted.sort();
        QCOMPARE(filesUnder(m_output), sorted);

        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 1);
        const QStringList &args = runs.first();
        QCOMPARE(valuesOf(args, QStringLiteral("-map_chapters")), QStringList(3, QStringLiteral("-1")));
        if (codec == kOriginalSoundCodec) {
            QCOMPARE(valuesOf(args, QStringLiteral("-ss")),
                     (QStringList{QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("3.2")}));
            QCOMPARE(valuesOf(args, QStringLiteral("-to")),
                     (QStringList{QStringLiteral("1.5"), QStringLiteral("3.2"), QStringLiteral("5")}));
        } else {
            QCOMPARE(valuesOf(args, QStringLiteral("-af")),
                     (QStringList{QStringLiteral("atrim=start=0:end=1.5,asetpts=PTS-STARTPTS,volume=5dB"),
                                  QStringLiteral("atrim=start=1.5:end=3.2,asetpts=PTS-STARTPTS,volume=5dB"),
                                  QStringLiteral("atrim=start=3.2:end=5,asetpts=PTS-STARTPTS,volume=5dB")}));
        }
        QCOMPARE(args.mid(args.size() - 3),
                 (QStringList{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}));
    }

    // A video without chapters, or of one, is converted as without the
    // choice, under its plain name; it is asked for its chapters all the same.
    void nothingToSplit_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no chapters") << QByteArray(R"({"streams": [], "chapters": []})");
        QTest::newRow("one chapter") << QByteArray(R"({"chapters": [
            {"start_time": "0.000000", "end_time": "5.000000", "tags": {"title": "Chapter 1"}}]})");
        QTest::newRow("chapters beyond the end") << QByteArray(R"({"chapters": [
            {"start_time": "0.000000", "end_time": "5.000000"}, {"start_time": "6.000000", "end_time": "8.000000"}],
            "format": {"duration": "5.000000"}})");
    }
    void nothingToSplit()
    {
        QFETCH(QByteArray, answer);
        BatchRecord host;
        prepare(host);
        host.addRow(film(answer));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(filesUnder(m_output), QStringList{QStringLiteral("film.mp3")});
        QCOMPARE(FakeEncoder::DescribedPaths(m_program).size(), 1);

        // The encoder's arguments are those without the choice.
        const QStringList split = FakeEncoder::Invocations(m_program).first();
        FakeEncoder::ClearInvocations(m_program);
        host.settings.splitChapters = false;
        QVERIFY(RunBatch(run, host));
        const QStringList whole = FakeEncoder::Invocations(m_program).first();
        QCOMPARE(split.mid(0, split.size() - 1), whole.mid(0, whole.size() - 1));
    }

    // The row's files are judged together: a chapter of a moment makes a
    // small file of its own, and the row completes; when all of them
    // together are too small, none is left, and what stood under their names
    // stays as it was.
    void judgedTogether_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<qint64>>("sizes"); // of the three outputs afterwards; -1: none
        QTest::newRow("one small chapter") << "small=End"
                                           << "Completed!" << QList<qint64>{20000, 20000, 100};
        QTest::newRow("all too small") << "small=film"
                                       << "Error: Cannot convert this file" << QList<qint64>{7, -1, -1};
        QTest::newRow("the encoder fails") << "exit=1\nlast=Conversion failed!"
                                           << "Error: Conversion failed!" << QList<qint64>{7, -1, -1};
    }
    void judgedTogether()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        QFETCH(QList<qint64>, sizes);
        BatchRecord host;
        prepare(host);
        host.addRow(film(threeChapters(), behaviour));
        QVERIFY(writeText(m_output + QLatin1Char('/') + kChapterNames.first(), "earlier"));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        for (int i = 0; i < kChapterNames.size(); ++i)
            QCOMPARE(FileSize(m_output + QLatin1Char('/') + kChapterNames.at(i)), sizes.at(i));
        for (const QString &name : filesUnder(m_output))
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    // Stopped while the chapters are written: none takes its name.
    void stoppedLeavesNone()
    {
        BatchRecord host;
        prepare(host);
        host.addRow(film(threeChapters(), QStringLiteral("hang=1")));
        Batch run(host.jobs);
        host.watch(run);
        host.onStatus = [&](int, const QString &status) {
            if (status.startsWith(QLatin1String("Converting")))
                host.stop(run);
        };
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Stopped")});
        QCOMPARE(filesUnder(m_output), QStringList());
    }

    // "Skip videos already converted" skips the film only when every chapter
    // is there and as long as its chapter.
    void skipChecksEveryChapter_data()
    {
        QTest::addColumn<QString>("secondsText"); // of each chapter's file there
        QTest::addColumn<int>("smallest");        // bytes of the last chapter's file
        QTest::addColumn<bool>("skipped");
        QTest::newRow("every chapter") << "1.5,1.7,1.8" << 6000 << true;
        QTest::newRow("the last one a small file") << "1.5,1.7,1.8" << 300 << true;
        QTest::newRow("the last one cut off") << "1.5,1.7,0.5" << 6000 << false;
        QTest::newRow("the whole film in the first") << "5.0,1.7,1.8" << 6000 << false;
        QTest::newRow("one missing") << "1.5,,1.8" << 6000 << false;
        QTest::newRow("one empty") << "1.5,1.7,1.8" << 0 << false;
    }
    void skipChecksEveryChapter()
    {
        QFETCH(QString, secondsText);
        QFETCH(int, smallest);
        QFETCH(bool, skipped);
        BatchRecord host;
        prepare(host);
        host.skip = true;
        const QString video = film();
        host.addRow(video);
        QMap<QString, QString> durations{{video, QStringLiteral("5.0")}};
        const QStringList seconds = secondsText.split(QLatin1Char(','));
        for (int i = 0; i < kChapterNames.size(); ++i) {
            if (seconds.at(i).isEmpty())
                continue;
            const QString output = m_output + QLatin1Char('/') + kChapterNames.at(i);
            QVERIFY(writeText(output, QByteArray(i + 1 == kChapterNames.size() ? smallest : 6000, 'o')));
            durations.insert(output, seconds.at(i));
        }
        QVERIFY(FakeEncoder::SetProbeDescriptions(m_program, durations));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 QStringList{skipped ? QStringLiteral("Skipped: already converted") : QStringLiteral("Completed!")});
        QCOMPARE(FakeEncoder::Runs(m_program).size(), skipped ? 0 : 1);
    }

    // The loudness of each chapter is measured by itself, reading only that
    // chapter; the conversion gives each its own measurement after its cut.
    void loudnessOfEachChapter()
    {
        BatchRecord host;
        prepare(host);
        host.settings.evenLoudness = true;
        host.addRow(film());
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 4);
        const QStringList starts{QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("3.2")};
        const QStringList ends{QStringLiteral("1.5"), QStringLiteral("3.2"), QStringLiteral("5")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(runs.at(i).mid(0, 4),
                     (QStringList{QStringLiteral("-ss"), starts.at(i), QStringLiteral("-to"), ends.at(i)}));
            QCOMPARE(runs.at(i).last(), QStringLiteral("-"));
        }
        const QStringList filters = valuesOf(runs.last(), QStringLiteral("-af"));
        QCOMPARE(filters.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString cut =
                QStringLiteral("atrim=start=%1:end=%2,asetpts=PTS-STARTPTS,").arg(starts.at(i), ends.at(i));
            QVERIFY2(filters.at(i).startsWith(cut + QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=")),
                     qPrintable(filters.at(i)));
            QVERIFY2(filters.at(i).contains(QLatin1String("measured_I=")), qPrintable(filters.at(i)));
        }
        QCOMPARE(filesUnder(m_output), kChapterNames);
    }

    // With every track its own file, each track is split: the track's number
    // and language follow the chapter's name.
    void everyTrackSplit()
    {
        BatchRecord host;
        prepare(host);
        host.settings.trackChoice = kAllTracks;
        host.addRow(film(threeChapters(R"({"index": 1, "codec_type": "audio", "codec_name": "aac",
                                           "disposition": {"default": 1}, "tags": {"language": "eng"}},
                                          {"index": 2, "codec_type": "audio", "codec_name": "aac",
                                           "tags": {"language": "deu"}})")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QStringList outputs = kChapterNames;
        for (const QString &name : kChapterNames)
            outputs << QString(name).replace(QStringLiteral(".mp3"), QStringLiteral(" (2, deu).mp3"));
        outputs.sort();
        QCOMPARE(filesUnder(m_output), outputs);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(valuesOf(runs.first(), QStringLiteral("-map")).mid(0, 6),
                 (QStringList{QStringLiteral("0:1"), QStringLiteral("0:1"), QStringLiteral("0:1"),
                              QStringLiteral("0:2"), QStringLiteral("0:2"), QStringLiteral("0:2")}));
    }

    // "Keep the video's date" gives every chapter's file the video's times.
    void datesKeptOnEveryChapter()
    {
        BatchRecord host;
        prepare(host);
        host.keepDates = true;
        const QString video = film();
        QVERIFY(TestSupport::SetFileTimes(video, TestSupport::kPastAccessedNs, TestSupport::kPastModifiedNs));
        host.addRow(video);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        for (const QString &name : kChapterNames) {
            const Platform::FileStamp audio = Platform::StampOfFile(m_output + QLatin1Char('/') + name);
            QCOMPARE(audio.modifiedNs, TestSupport::kPastModifiedNs);
            QCOMPARE(audio.accessedNs, TestSupport::kPastAccessedNs);
        }
    }
};

AUDIOLYTH_TEST_MAIN(TestChapters)
#include "tst_chapters.moc"
