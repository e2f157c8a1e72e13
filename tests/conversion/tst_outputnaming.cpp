/*
 * Checks how an output's path is put together: OutputFolderFor picks the folder, KeptSubfolder the
 * part of the source's folders repeated below it, OutputExtensionFor the extension, and
 * OutputNames a free name among the batch's other files. Qt Test pairs a slot with the one of the
 * same name ending in _data, which fills a table; the slot then runs once a row and fetches the
 * columns by name. Where a batch of several outputs is named, the calls go startBatch, addSource
 * for the videos, then choose and take in turn, because a choice depends on what was added and
 * taken before it.
 */
#include "common/filenames.h"
#include "conversion/output/outputnaming.h"
#include "testsupport.h"

#include <QFileInfo>

// How outputs are named, from the paths alone; no file is looked at and no
// process started.
class TestOutputNaming : public QObject
{
    Q_OBJECT
private slots:
    // The source is /videos/trip/day1.mp4 in all rows, so only the two settings vary. The expected
    // folders end in exactly one slash, whether or not the setting had one, so that a file name or
    // a kept subfolder can be appended without a further check.
    void folder_data()
    {
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QString>("folder");
        QTest::newRow("the output folder") << false << "/music"
                                           << "/music/";
        QTest::newRow("the output folder, with its slash") << false << "/music/"
                                                           << "/music/";
        QTest::newRow("a relative output folder stays relative") << false << "out"
                                                                 << "out/";
        // The output folder is filled in here although it must have no effect: with besideSource
        // set, the result is the source's path up to its last slash.
        QTest::newRow("beside the video") << true << "/music"
                                          << "/videos/trip/";
    }
    void folder()
    {
        QFETCH(bool, besideSource);
        QFETCH(QString, outputFolder);
        QFETCH(QString, folder);
        QCOMPARE(OutputFolderFor(QStringLiteral("/videos/trip/day1.mp4"), besideSource, outputFolder), folder);
    }

    // The expected subfolder starts with the added folder's own name, not below it: /home/u/Videos
    // and /home/u/Videos/Trip/day1.mp4 give "Videos/Trip/". It has no leading slash and ends in
    // one, so it fits between the output folder and the file name. An empty result means the
    // output goes straight into the output folder.
    void keptSubfolder_data()
    {
        QTest::addColumn<QString>("addedFolder");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("directly inside") << "/home/u/Videos"
                                         << "/home/u/Videos/day1.mp4"
                                         << "Videos/";
        QTest::newRow("one folder down") << "/home/u/Videos"
                                         << "/home/u/Videos/Trip/day1.mp4"
                                         << "Videos/Trip/";
        QTest::newRow("two folders down") << "/home/u/Videos"
                                          << "/home/u/Videos/Trip/Day 1/a.mkv"
                                          << "Videos/Trip/Day 1/";
        // The added folder has to be tidied before it is compared. As plain text
        // "/home/u/./Videos/" is no beginning of the source's path, and the part after its last
        // slash, taken as the folder's name, would be empty.
        QTest::newRow("added with a slash and dots") << "/home/u/./Videos/"
                                                     << "/home/u/Videos/Trip/day1.mp4"
                                                     << "Videos/Trip/";
        QTest::newRow("added by itself") << QString() << "/home/u/Videos/day1.mp4" << QString();
        // "/home/u/Videos" is a textual beginning of "/home/u/Videos old/day1.mp4", so a bare
        // prefix test would accept this row. The match counts only where the folder's name ends at
        // a slash.
        QTest::newRow("a folder whose name begins alike is another one") << "/home/u/Videos"
                                                                         << "/home/u/Videos old/day1.mp4" << QString();
        QTest::newRow("outside the folder") << "/home/u/Videos"
                                            << "/home/u/day1.mp4" << QString();
        // There is no name to put in front for "/", so the result begins with the first folder
        // below it. It must not begin with a slash, which would double the one at the end of the
        // output folder.
        QTest::newRow("the root folder has no name") << "/"
                                                     << "/Trip/day1.mp4"
                                                     << "Trip/";
        QTest::newRow("inside the root folder") << "/"
                                                << "/day1.mp4" << QString();
    }
    void keptSubfolder()
    {
        QFETCH(QString, addedFolder);
        QFETCH(QString, source);
        QFETCH(QString, subfolder);
        QCOMPARE(KeptSubfolder(addedFolder, source), subfolder);
    }

    // A batch named with its folders kept: each row is "added folder|video"
    // (no added folder for a video added by itself), the output folder is /o.
    void keptFolders_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QStringList>("outputs");
        // Holds the added folder, the bar and the start of the video's path, so that appending
        // "Trip/day1.mp4" gives the row "/home/u/Videos|/home/u/Videos/Trip/day1.mp4".
        const QString videos = QStringLiteral("/home/u/Videos|/home/u/Videos/");
        QTest::newRow("a tree of two levels")
            << QStringList{videos + QStringLiteral("a.mp4"), videos + QStringLiteral("Trip/day1.mp4"),
                           videos + QStringLiteral("Trip/Night/day1.mp4")}
            << false
            << QStringList{QStringLiteral("/o/Videos/a.mp3"), QStringLiteral("/o/Videos/Trip/day1.mp3"),
                           QStringLiteral("/o/Videos/Trip/Night/day1.mp3")};
        // Names clash by whole path, not by file name: the talks in Trip and Concert both keep the
        // plain name, while talk.mkv meets the output of talk.mp4 in the same folder and gets the
        // number 2.
        QTest::newRow("one name in two folders, and twice in one")
            << QStringList{videos + QStringLiteral("Trip/talk.mp4"), videos + QStringLiteral("Concert/talk.mp4"),
                           videos + QStringLiteral("Trip/talk.mkv")}
            << false
            << QStringList{QStringLiteral("/o/Videos/Trip/talk.mp3"), QStringLiteral("/o/Videos/Concert/talk.mp3"),
                           QStringLiteral("/o/Videos/Trip/talk (2).mp3")};
        QTest::newRow("a video added by itself goes into the output folder")
            << QStringList{videos + QStringLiteral("talk.mp4"), QStringLiteral("|/elsewhere/talk.mp4")} << false
            << QStringList{QStringLiteral("/o/Videos/talk.mp3"), QStringLiteral("/o/talk.mp3")};
        // Only the last name of an added folder is kept, so /home/u/Videos and /mnt/Videos both
        // lead to /o/Videos/. Their talks meet there and the second is numbered, as two videos of
        // one folder would be.
        QTest::newRow("two added folders of one name")
            << QStringList{videos + QStringLiteral("talk.mp4"), QStringLiteral("/mnt/Videos|/mnt/Videos/talk.mp4")}
            << false << QStringList{QStringLiteral("/o/Videos/talk.mp3"), QStringLiteral("/o/Videos/talk (2).mp3")};
        QTest::newRow("beside the video the folders play no part")
            << QStringList{videos + QStringLiteral("Trip/day1.mp4")} << true
            << QStringList{QStringLiteral("/home/u/Videos/Trip/day1.mp3")};
    }
    void keptFolders()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, besideSource);
        QFETCH(QStringList, outputs);
        // Goes through the batch twice. All videos are made known first, since an output may not
        // take the path of a video further down the list; only then are the outputs chosen in row
        // order.
        OutputNames names;
        names.startBatch(QStringLiteral("/"));
        for (const QString &row : rows)
            names.addSource(row.section(QLatin1Char('|'), 1));
        QStringList named;
        for (const QString &row : rows) {
            const QString source = row.section(QLatin1Char('|'), 1);
            // Section 0 to 0 is the text before the bar, which is empty for a video added by
            // itself; KeptSubfolder then returns nothing and the output folder is used as it is.
            const QString subfolder = KeptSubfolder(row.section(QLatin1Char('|'), 0, 0), source);
            const QString folder = OutputFolderFor(source, besideSource, QStringLiteral("/o"), subfolder);
            named << names.choose(source, folder, QStringLiteral("mp3"), true);
            // The chosen path is reported back before the next row is named. Without this the two
            // talks of one folder would both be given /o/Videos/Trip/talk.mp3.
            names.take(named.last());
        }
        QCOMPARE(named, outputs);
    }

    // The probed codec matters only for index 8, "Original": the MP3 row passes "aac" and still
    // expects "mp3". With index 8 the extension follows the sound found, AAC to m4a and DVD PCM to
    // wav, and falls back to mka, Matroska audio, which can hold nearly any codec, when nothing
    // was found.
    void extension_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("probedCodec");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP3") << 0 << "aac"
                             << "mp3";
        QTest::newRow("FLAC") << 5 << QString() << "flac";
        QTest::newRow("Original, AAC") << 8 << "aac"
                                       << "m4a";
        QTest::newRow("Original, DVD PCM") << 8 << "pcm_dvd"
                                           << "wav";
        QTest::newRow("Original, not known") << 8 << QString() << "mka";
    }
    void extension()
    {
        QFETCH(int, codec);
        QFETCH(QString, probedCodec);
        QFETCH(QString, extension);
        EncoderSettings settings;
        settings.codecIndex = codec;
        QCOMPARE(OutputExtensionFor(settings, probedCodec), extension);
    }

    // Each row's source is named in turn; the paths are those of the batch's
    // rows, as they were added.
    void sameNameRule_data()
    {
        // The expected lists are in the order of the sources, and that order decides: the first to
        // ask for a name gets it plain, later ones count up from 2 until a free one is found. The
        // third talk finds both the plain name and number 2 gone and becomes "talk (3).mp3".
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("caseApart");
        QTest::addColumn<QStringList>("outputs");
        const QString talkA = QStringLiteral("/a/talk.mp4");
        const QString talkB = QStringLiteral("/b/talk.mp4");
        QTest::newRow("one name") << QStringList{talkA} << true << QStringList{QStringLiteral("/o/talk.mp3")};
        QTest::newRow("two of one name") << QStringList{
            talkA, talkB} << true << QStringList{QStringLiteral("/o/talk.mp3"), QStringLiteral("/o/talk (2).mp3")};
        QTest::newRow("three of one name")
            << QStringList{talkA, talkB, QStringLiteral("/c/talk.avi")} << true
            << QStringList{QStringLiteral("/o/talk.mp3"), QStringLiteral("/o/talk (2).mp3"),
                           QStringLiteral("/o/talk (3).mp3")};
        QTest::newRow("letter case told apart")
            << QStringList{QStringLiteral("/a/Talk.mp4"), talkB} << true
            << QStringList{QStringLiteral("/o/Talk.mp3"), QStringLiteral("/o/talk.mp3")};
        // With letter case ignored, Talk.mp3 and talk.mp3 are one file, so the second is numbered.
        // It still keeps its own spelling, "talk (2).mp3": case is set aside for the comparison
        // and not changed in the name.
        QTest::newRow("letter case ignored")
            << QStringList{QStringLiteral("/a/Talk.mp4"), talkB} << false
            << QStringList{QStringLiteral("/o/Talk.mp3"), QStringLiteral("/o/talk (2).mp3")};
        // The second row's output would be its own video: that is refused
        // later, when the run compares the files.
        QTest::newRow("another row's video is never overwritten")
            << QStringList{talkA, QStringLiteral("/o/talk.mp3")} << true
            << QStringList{QStringLiteral("/o/talk (2).mp3"), QStringLiteral("/o/talk.mp3")};
        // The first row would become /o/talk.mp3, which is the second row's video when case is
        // ignored, so it moves on to number 2. The second row's candidate matches nothing but its
        // own video, and that does not count as taken.
        QTest::newRow("another row's video, in another case")
            << QStringList{talkA, QStringLiteral("/o/TALK.MP3")} << false
            << QStringList{QStringLiteral("/o/talk (2).mp3"), QStringLiteral("/o/TALK.mp3")};
        // Refused later: the run never lets an encoder overwrite its source.
        QTest::newRow("a row's own video is not taken")
            << QStringList{QStringLiteral("/o/talk.mp3")} << true << QStringList{QStringLiteral("/o/talk.mp3")};
        // Cutting at the first dot would turn talk.mp3.avi into talk.mp3 and make it clash with
        // the output of a plain talk.avi.
        QTest::newRow("only the last extension goes")
            << QStringList{QStringLiteral("/a/talk.mp3.avi")} << true << QStringList{QStringLiteral("/o/talk.mp3.mp3")};
    }
    void sameNameRule()
    {
        QFETCH(QStringList, sources);
        QFETCH(bool, caseApart);
        QFETCH(QStringList, outputs);
        OutputNames names;
        names.startBatch(QStringLiteral("/home/user"));
        // All sources are added before any name is chosen; in the row with /o/talk.mp3 as second
        // video, the first choice could not avoid it otherwise.
        for (const QString &source : sources)
            names.addSource(source);
        QStringList named;
        for (const QString &source : sources) {
            named << names.choose(source, QStringLiteral("/o/"), QStringLiteral("mp3"), caseApart);
            names.take(named.last());
        }
        QCOMPARE(named, outputs);
    }

    // With every track its own output: the first keeps the plain name, the
    // others carry their number and language, and the same-name rule holds
    // for each name as for any.
    void trackNames_data()
    {
        QTest::addColumn<QStringList>("sources");
        // The same list is used for each source of the row, so the number of outputs is sources
        // times languages: two films with threeTracks give six names, listed film by film and
        // track by track within a film.
        QTest::addColumn<QStringList>("languages"); // one per track of each source
        QTest::addColumn<QStringList>("outputs");
        const QString film = QStringLiteral("/a/film.mkv");
        const QStringList threeTracks{QStringLiteral("eng"), QStringLiteral("deu"), QString()};
        QTest::newRow("tagged and untagged")
            << QStringList{film} << threeTracks
            << QStringList{QStringLiteral("/o/film.mp3"), QStringLiteral("/o/film (2, deu).mp3"),
                           QStringLiteral("/o/film (3).mp3")};
        QTest::newRow("the first untagged, the second tagged")
            << QStringList{film} << QStringList{QString(), QStringLiteral("fra")}
            << QStringList{QStringLiteral("/o/film.mp3"), QStringLiteral("/o/film (2, fra).mp3")};
        // The tag comes from the video file and becomes part of a path. Of "../x y" only "xy" is
        // left, so neither a slash nor dots reach the name and the output stays in its folder.
        QTest::newRow("a tag that is no code: only its letters")
            << QStringList{film} << QStringList{QString(), QStringLiteral("../x y")}
            << QStringList{QStringLiteral("/o/film.mp3"), QStringLiteral("/o/film (2, xy).mp3")};
        // The copy's number follows the track's suffix. The second film's first track clashes with
        // film.mp3 and becomes "film (2).mp3"; its German track clashes with "film (2, deu).mp3"
        // and becomes "film (2, deu) (2).mp3".
        QTest::newRow("two films of one name")
            << QStringList{film, QStringLiteral("/b/film.mp4")} << QStringList{QString(), QStringLiteral("deu")}
            << QStringList{QStringLiteral("/o/film.mp3"), QStringLiteral("/o/film (2, deu).mp3"),
                           QStringLiteral("/o/film (2).mp3"), QStringLiteral("/o/film (2, deu) (2).mp3")};
        // The third track of film.mkv would be called "film (3).mp3", which is the second row's
        // video, so it gets a copy number: "film (3) (2).mp3". The second row starts from the name
        // "film (3)"; its third track therefore ends as "film (3) (3).mp3", where the last 3 is
        // the track and not a copy.
        QTest::newRow("another row's video has a track's name")
            << QStringList{film, QStringLiteral("/o/film (3).mp3")} << threeTracks
            << QStringList{QStringLiteral("/o/film.mp3"),
                           QStringLiteral("/o/film (2, deu).mp3"),
                           QStringLiteral("/o/film (3) (2).mp3"),
                           QStringLiteral("/o/film (3).mp3"),
                           QStringLiteral("/o/film (3) (2, deu).mp3"),
                           QStringLiteral("/o/film (3) (3).mp3")};
    }
    void trackNames()
    {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, languages);
        QFETCH(QStringList, outputs);
        OutputNames names;
        names.startBatch(QStringLiteral("/home/user"));
        for (const QString &source : sources)
            names.addSource(source);
        QStringList named;
        for (const QString &source : sources) {
            for (int track = 0; track < languages.size(); ++track) {
                // TrackNameSuffix counts tracks from 0 but writes them from 1: index 1 with "deu"
                // gives " (2, deu)", and index 0 gives nothing whatever its language.
                named << names.choose(source, QStringLiteral("/o/"), QStringLiteral("mp3"), true,
                                      TrackNameSuffix(track, languages.at(track)));
                names.take(named.last());
            }
        }
        QCOMPARE(named, outputs);
    }

    // A name that does not fit its folder has the video's name cut short,
    // between characters, with the track, the number and the extension kept:
    // the same name every time, so that a later batch finds the output again.
    void longNames_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("languages"); // one per track of each source
        QTest::addColumn<int>("nameLimit");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QList<bool>>("shortened");
        // The lengths are worked out against 255 bytes. 251 letters and ".mp3" make exactly 255
        // and fit. " (2, deu)" takes 9 bytes and ".mp3" 4, which leaves 242 for the video's name;
        // " (2)" takes 4, which leaves 247.
        const QString a251(251, QLatin1Char('a'));
        const QString film = QStringLiteral("/a/") + a251 + QStringLiteral(".mkv");
        QTest::newRow("255 bytes fit") << QStringList{film} << QStringList{QString()} << 255
                                       << QStringList{QStringLiteral("/o/") + a251 + QStringLiteral(".mp3")}
                                       << QList<bool>{false};
        QTest::newRow("a track's suffix")
            << QStringList{film} << QStringList{QString(), QStringLiteral("deu")} << 255
            << QStringList{QStringLiteral("/o/") + a251 + QStringLiteral(".mp3"),
                           QStringLiteral("/o/") + a251.left(242) + QStringLiteral(" (2, deu).mp3")}
            << QList<bool>{false, true};
        QTest::newRow("a copy's number") << QStringList{film, QStringLiteral("/b/") + a251 + QStringLiteral(".mp4")}
                                         << QStringList{QString()} << 255
                                         << QStringList{QStringLiteral("/o/") + a251 + QStringLiteral(".mp3"),
                                                        QStringLiteral("/o/") + a251.left(247)
                                                            + QStringLiteral(" (2).mp3")}
                                         << QList<bool>{false, true};
        const QString umlauts(125, QChar(0xe4)); // "ä", 2 bytes each
        // 125 letters of 2 bytes and ".mp3" are 254 bytes and fit. With the suffix 242 bytes are
        // left, which is 121 letters; counting characters instead of bytes would have kept all 125
        // and passed the limit.
        QTest::newRow("between two-byte letters")
            << QStringList{QStringLiteral("/a/") + umlauts + QStringLiteral(".mp4")}
            << QStringList{QString(), QStringLiteral("deu")} << 255
            << QStringList{QStringLiteral("/o/") + umlauts + QStringLiteral(".mp3"),
                           QStringLiteral("/o/") + umlauts.left(121) + QStringLiteral(" (2, deu).mp3")}
            << QList<bool>{false, true};
        // The limit is a parameter and not fixed at 255: 12 bytes less the 4 of ".mp3" leave 8,
        // the letters "conferen".
        QTest::newRow("a folder of shorter names")
            << QStringList{QStringLiteral("/a/conference talk.mp4")} << QStringList{QString()} << 12
            << QStringList{QStringLiteral("/o/conferen.mp3")} << QList<bool>{true};
    }
    void longNames()
    {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, languages);
        QFETCH(int, nameLimit);
        QFETCH(QStringList, outputs);
        QFETCH(QList<bool>, shortened);
        // The second pass starts from a new OutputNames with the same input and must give the same
        // list, so a shortened name may depend on nothing but the batch itself.
        for (int batch = 0; batch < 2; ++batch) {
            OutputNames names;
            names.startBatch(QStringLiteral("/home/user"));
            for (const QString &source : sources)
                names.addSource(source);
            QStringList named;
            QList<bool> cut;
            for (const QString &source : sources) {
                for (int track = 0; track < languages.size(); ++track) {
                    bool wasCut = false;
                    named << names.choose(source, QStringLiteral("/o/"), QStringLiteral("mp3"), true,
                                          TrackNameSuffix(track, languages.at(track)), nameLimit, &wasCut);
                    cut << wasCut;
                    names.take(named.last());
                    // Checks the limit on the file name alone, without the folder, and in bytes,
                    // since QString's own length would count a two-byte letter once.
                    QVERIFY(FileNameBytes(QFileInfo(named.last()).fileName()) <= nameLimit);
                }
            }
            QCOMPARE(named, outputs);
            QCOMPARE(cut, shortened);
        }
    }

    // Both ways of occupying a name are used in the first batch: /o/talk.mp3 as a video and
    // /o/clip.mp3 as an output. After the second startBatch both must come back without a number.
    void namesAreForgottenByTheNextBatch()
    {
        OutputNames names;
        names.startBatch(QStringLiteral("/"));
        names.addSource(QStringLiteral("/o/talk.mp3"));
        names.take(QStringLiteral("/o/clip.mp3"));
        names.startBatch(QStringLiteral("/"));
        const QString folder = QStringLiteral("/o/");
        const QString mp3 = QStringLiteral("mp3");
        QCOMPARE(names.choose(QStringLiteral("/a/clip.mp4"), folder, mp3, true), QStringLiteral("/o/clip.mp3"));
        QCOMPARE(names.choose(QStringLiteral("/a/talk.mp4"), folder, mp3, true), QStringLiteral("/o/talk.mp3"));
    }

    // startBatch is given the folder that relative output folders start from. The result is
    // absolute and tidied: "../music/./" from /home/user gives /home/music. Names are compared as
    // text, so two spellings of one folder would otherwise pass as two different files.
    void relativeFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("output");
        QTest::newRow("relative") << "out/"
                                  << "/home/user/out/talk.mp3";
        QTest::newRow("upwards") << "../music/./"
                                 << "/home/music/talk.mp3";
        QTest::newRow("absolute") << "/o//x/"
                                  << "/o/x/talk.mp3";
    }
    void relativeFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, output);
        OutputNames names;
        names.startBatch(QStringLiteral("/home/user"));
        QCOMPARE(names.choose(QStringLiteral("/a/talk.mp4"), folder, QStringLiteral("mp3"), true), output);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it;
// the test's slots are found through the meta-object defined there.
AUDIOLYTH_TEST_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
