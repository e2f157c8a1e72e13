#include "batchrecord.h"
#include "common/localfiles.h"
#include "conversion/batch/batch.h"
#include "conversion/output/outputfile.h"
#include "fakeencoder.h"
#include "system/filenames.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// ffprobe's JSON for a video with these tags ("title", "artist", ...) and
// one sound track.
QByteArray tagsAnswer(const QMap<QString, QString> &tags)
{
    QJsonObject tagObject;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        tagObject.insert(it.key(), it.value());
    QJsonObject track{{QStringLiteral("index"), 1},
                      {QStringLiteral("codec_type"), QStringLiteral("audio")},
                      {QStringLiteral("codec_name"), QStringLiteral("aac")},
                      {QStringLiteral("channels"), 2}};
    const QJsonObject top{{QStringLiteral("streams"), QJsonArray{track}},
                          {QStringLiteral("format"), QJsonObject{{QStringLiteral("tags"), tagObject}}}};
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}
} // namespace

// Outputs named by a file-name template, with the fake encoder and an
// ffprobe that tells each video's tags from a file beside it
// ("<video>.probe"): the folders the template makes, the tags in the names,
// the same-name rule and the letter case rule over what it gives, and no
// ffprobe where the template needs no tags.
class TestTemplateNames : public QObject
{
    Q_OBJECT
    QString m_program;
    QString m_sources;
    QString m_output;

    // The files under the output folder, the sources' folder named "sources".
    QStringList written() const
    {
        QStringList files = filesUnder(m_output);
        files.replaceInStrings(QFileInfo(m_sources).fileName() + QLatin1Char('/'), QStringLiteral("sources/"));
        files.sort();
        return files;
    }
    // A video for the fake encoder with these tags.
    QString taggedSource(const QString &name, const QMap<QString, QString> &tags = {})
    {
        const QString path = FakeEncoder::MakeSourceIn(m_sources, name);
        if (!tags.isEmpty())
            writeText(path + QStringLiteral(".probe"), tagsAnswer(tags));
        return path;
    }
    void prepare(BatchRecord &host, const QString &nameTemplate)
    {
        host.folder = m_output;
        host.settings = EncoderSettings();
        host.settings.nameTemplate = nameTemplate;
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
    void cleanup()
    {
        SetFolderCaseRule({});
        SetProgramFolder(QString());
    }

    // Two videos of one album, one of another artist, one without tags.
    void namesFromTags_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<int>("simultaneous");
        QTest::addColumn<QStringList>("outputs"); // under the output folder
        QTest::newRow("artist and album folders, the row's number and the title")
            << "{artist}/{album}/{n} {title}" << 1
            << QStringList{QStringLiteral("Ann Artist/Best Of/1 My Film.mp3"),
                           QStringLiteral("Ann Artist/Best Of/2 Second.mp3"), QStringLiteral("Bob/3 Third.mp3"),
                           QStringLiteral("4.mp3")};
        QTest::newRow("two at once") << "{artist}/{album}/{n} {title}" << 2
                                     << QStringList{QStringLiteral("Ann Artist/Best Of/1 My Film.mp3"),
                                                    QStringLiteral("Ann Artist/Best Of/2 Second.mp3"),
                                                    QStringLiteral("Bob/3 Third.mp3"), QStringLiteral("4.mp3")};
        QTest::newRow("one name for two: the same-name rule numbers them")
            << "{artist}" << 1
            << QStringList{QStringLiteral("Ann Artist (2).mp3"), QStringLiteral("Ann Artist.mp3"),
                           QStringLiteral("Bob.mp3"), QStringLiteral("untagged.mp3")};
        QTest::newRow("the date and the video's folder")
            << "{folder}/{date} {name}" << 1
            << QStringList{QStringLiteral("sources/2021 one.mp3"), QStringLiteral("sources/2021 two.mp3"),
                           QStringLiteral("sources/three.mp3"), QStringLiteral("sources/untagged.mp3")};
    }
    void namesFromTags()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(int, simultaneous);
        QFETCH(QStringList, outputs);
        outputs.sort();
        BatchRecord host;
        prepare(host, nameTemplate);
        host.simultaneous = simultaneous;
        const QString album = QStringLiteral("Best Of");
        const QString ann = QStringLiteral("Ann Artist");
        host.addRow(taggedSource(QStringLiteral("one.mkv"),
                                 {{QStringLiteral("title"), QStringLiteral("My Film")},
                                  {QStringLiteral("artist"), ann},
                                  {QStringLiteral("album"), album},
                                  {QStringLiteral("date"), QStringLiteral("2021")}}));
        // Tags of any letter case, and the day of a creation time for a date.
        host.addRow(taggedSource(QStringLiteral("two.mkv"),
                                 {{QStringLiteral("TITLE"), QStringLiteral("Second")},
                                  {QStringLiteral("ARTIST"), ann},
                                  {QStringLiteral("ALBUM"), album},
                                  {QStringLiteral("creation_time"), QStringLiteral("2021-05-17T09:30:00.000000Z")}}));
        host.addRow(taggedSource(
            QStringLiteral("three.mkv"),
            {{QStringLiteral("title"), QStringLiteral("Third")}, {QStringLiteral("artist"), QStringLiteral("Bob")}}));
        host.addRow(taggedSource(QStringLiteral("untagged.mkv")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(4, QStringLiteral("Completed!")));
        if (nameTemplate == QLatin1String("{folder}/{date} {name}")) {
            // A creation time gives its day.
            outputs.replace(1, QStringLiteral("sources/2021-05-17 two.mp3"));
            outputs.sort();
        }
        QCOMPARE(written(), outputs);
    }

    // A tag that would climb out of the output folder, hide its file or pass
    // for an option stays a name in the output folder.
    void hostileTags_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("output");
        QTest::newRow("parent folders") << "../../escaped"
                                        << "_._.._escaped.mp3";
        QTest::newRow("an absolute path") << "/tmp/escaped"
                                          << "_tmp_escaped.mp3";
        QTest::newRow("a hidden name") << ".hidden"
                                       << "_hidden.mp3";
        QTest::newRow("an option") << "--help"
                                   << "_-help.mp3";
        QTest::newRow("a line break and an escape")
            << QStringLiteral("one\ntwo\x1b]0;title\x07") << QStringLiteral("one_two_]0;title_.mp3");
        QTest::newRow("what a memory stick refuses") << "a:b*c?d"
                                                     << "a_b_c_d.mp3";
    }
    void hostileTags()
    {
        QFETCH(QString, title);
        QFETCH(QString, output);
        BatchRecord host;
        prepare(host, QStringLiteral("{title}"));
        host.addRow(taggedSource(QStringLiteral("film.mkv"), {{QStringLiteral("title"), title}}));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(written(), QStringList{output});
        QVERIFY(!QFileInfo::exists(m_output + QStringLiteral("/../escaped.mp3")));
        QVERIFY(!QFileInfo::exists(m_output + QStringLiteral("/../../escaped.mp3")));
    }

    // A template of the video's own name, its folder and the row's number asks
    // ffprobe nothing; one of tags asks once for each row.
    void probesOnlyForTags_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<int>("probes");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("the default") << "{name}" << 0 << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")};
        QTest::newRow("folder and number")
            << "{folder}/{n} - {name}" << 0
            << QStringList{QStringLiteral("sources/1 - a.mp3"), QStringLiteral("sources/2 - b.mp3")};
        QTest::newRow("a tag") << "{name} {title}" << 2
                               << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")};
        QTest::newRow("one that cannot be used: the video's name")
            << "../{title}" << 0 << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")};
    }
    void probesOnlyForTags()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(int, probes);
        QFETCH(QStringList, outputs);
        BatchRecord host;
        prepare(host, nameTemplate);
        host.addRow(taggedSource(QStringLiteral("a.avi")));
        host.addRow(taggedSource(QStringLiteral("b.avi")));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(written(), outputs);
        QCOMPARE(FakeEncoder::DescribedPaths(m_program).size(), probes);
        // The encoder's arguments are those of today, whatever the name.
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 2);
        QVERIFY(runs.first().contains(QStringLiteral("-vn")));
        QVERIFY(!runs.first().contains(QStringLiteral("-map")));
    }

    // The video's own name and its folder's keep their bytes in the names the
    // template gives, also where they are no text.
    void bytesOfTheNameKept()
    {
        const QString folder = m_sources + QStringLiteral("/") + Platform::DecodeFileName("Vid\xe9os");
        const QString video = FakeEncoder::MakeSourceIn(folder, Platform::DecodeFileName("Caf\xe9.avi"));
        BatchRecord host;
        prepare(host, QStringLiteral("{folder}/{n} {name}"));
        host.addRow(video);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        const QString made = m_output + QLatin1Char('/') + Platform::DecodeFileName("Vid\xe9os");
        QCOMPARE(TestSupport::NamesIn(m_output), QStringList{Platform::DecodeFileName("Vid\xe9os")});
        QCOMPARE(TestSupport::NamesIn(made), QStringList{Platform::DecodeFileName("1 Caf\xe9.mp3")});
    }

    // The row's number is as wide as the batch's count.
    void rowNumbers()
    {
        BatchRecord host;
        prepare(host, QStringLiteral("{n}"));
        for (int i = 1; i <= 10; ++i)
            host.addRow(taggedSource(QStringLiteral("clip%1.avi").arg(i)));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QStringList outputs;
        for (int i = 1; i <= 10; ++i)
            outputs << QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(written(), outputs);
    }

    // Names the template gives that differ by letter case alone are one in a
    // folder that ignores it, also in a folder the template makes.
    void letterCase_data()
    {
        QTest::addColumn<bool>("caseApart");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("a folder that tells case apart")
            << true << QStringList{QStringLiteral("Ann/Film.mp3"), QStringLiteral("ann/film.mp3")};
        QTest::newRow("a folder that ignores it")
            << false << QStringList{QStringLiteral("Ann/Film.mp3"), QStringLiteral("ann/film (2).mp3")};
    }
    void letterCase()
    {
        QFETCH(bool, caseApart);
        QFETCH(QStringList, outputs);
        SetFolderCaseRule([caseApart](const QString &) { return caseApart; });
        BatchRecord host;
        prepare(host, QStringLiteral("{artist}/{title}"));
        host.addRow(taggedSource(
            QStringLiteral("one.avi"),
            {{QStringLiteral("artist"), QStringLiteral("Ann")}, {QStringLiteral("title"), QStringLiteral("Film")}}));
        host.addRow(taggedSource(
            QStringLiteral("two.avi"),
            {{QStringLiteral("artist"), QStringLiteral("ann")}, {QStringLiteral("title"), QStringLiteral("film")}}));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));
        // The fake's folders tell case apart: "ann" is a folder of its own.
        QCOMPARE(written(), outputs);
    }

    // A name the template makes too long for its folder is cut, and the row
    // says so; its folders are cut to the folder's limit too.
    void longNames()
    {
        BatchRecord host;
        prepare(host, QStringLiteral("{artist}/{title}"));
        const QString artist(300, QLatin1Char('a'));
        const QString title(300, QLatin1Char('t'));
        host.addRow(taggedSource(QStringLiteral("film.avi"),
                                 {{QStringLiteral("artist"), artist}, {QStringLiteral("title"), title}}));
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed! (the name was cut short to fit the folder)")});
        QCOMPARE(written(),
                 QStringList{QString(255, QLatin1Char('a')) + QLatin1Char('/') + QString(251, QLatin1Char('t'))
                             + QStringLiteral(".mp3")});
    }

    // Without the tags the names cannot be made: a video whose ffprobe does
    // not answer in time fails, as it does where its track is to be chosen.
    void probeGivenUp()
    {
        BatchRecord host;
        prepare(host, QStringLiteral("{title}"));
        host.addRow(taggedSource(QStringLiteral("hang.avi")));
        Batch run(host.jobs);
        run.setProbeTimeout(200);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 QStringList{QStringLiteral("Error: the look at the video's streams was given up after 0 s")});
        QVERIFY(written().isEmpty());
    }

    // With every track its own file, a template that names the tracks needs
    // no number after the name; one that does not keeps it.
    void tracksNamed_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("the language in brackets")
            << "{name} ({lang})"
            << QStringList{QStringLiteral("film (deu).mp3"), QStringLiteral("film (eng).mp3"),
                           QStringLiteral("film.mp3")};
        QTest::newRow("the track's number")
            << "{track} {name}"
            << QStringList{QStringLiteral("1 film.mp3"), QStringLiteral("2 film.mp3"), QStringLiteral("3 film.mp3")};
        QTest::newRow("neither: the number and language after the name")
            << "{folder}/{name}"
            << QStringList{QStringLiteral("sources/film (2, deu).mp3"), QStringLiteral("sources/film (3).mp3"),
                           QStringLiteral("sources/film.mp3")};
    }
    void tracksNamed()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QStringList, outputs);
        const QString film = taggedSource(QStringLiteral("film.mkv"));
        QVERIFY(writeText(film + QStringLiteral(".probe"), R"({"streams": [
            {"index": 0, "codec_type": "video", "codec_name": "h264"},
            {"index": 1, "codec_type": "audio", "codec_name": "aac", "channels": 2,
             "disposition": {"default": 1}, "tags": {"language": "eng"}},
            {"index": 2, "codec_type": "audio", "codec_name": "aac", "channels": 2, "tags": {"language": "deu"}},
            {"index": 3, "codec_type": "audio", "codec_name": "aac", "channels": 2}]})"));
        BatchRecord host;
        prepare(host, nameTemplate);
        host.settings.trackChoice = kAllTracks;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(written(), outputs);
    }

    // "Skip videos already converted" finds the outputs under the names the
    // template gives.
    void skipConvertedUnderTheTemplate()
    {
        BatchRecord host;
        prepare(host, QStringLiteral("{artist}/{title}"));
        const QString film = taggedSource(
            QStringLiteral("film.avi"),
            {{QStringLiteral("artist"), QStringLiteral("Ann")}, {QStringLiteral("title"), QStringLiteral("Film")}});
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(written(), QStringList{QStringLiteral("Ann/Film.mp3")});
        const QString output = m_output + QStringLiteral("/Ann/Film.mp3");
        QVERIFY(FakeEncoder::SetProbeDescriptions(m_program,
                                                  {{film, QStringLiteral("2.0")}, {output, QStringLiteral("2.0")}}));
        host.skip = true;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Skipped: already converted")});
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
    }
};

AUDIOLYTH_TEST_MAIN(TestTemplateNames)
#include "tst_templatenames.moc"
