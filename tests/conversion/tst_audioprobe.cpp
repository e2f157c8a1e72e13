/*
 * Feeds ffprobe answers written out as literals to the parsers and compares what comes back, then
 * takes the parsed streams on through the choice of a track and the list of outputs. The path
 * under test is ParseStreamsProbe, then ChooseStreams, then OutputChoicesOf; the sound, duration
 * and packet parsers each stand alone. Slots with a _data twin run once for each row that the twin
 * adds, so column names and types must match the QFETCH lines. The tests share no state and can
 * run in any order.
 */
#include "conversion/encoder/audioprobe.h"
#include "testsupport.h"

Q_DECLARE_METATYPE(SourceSound)

// Reading ffprobe's answers: what the source's sound is, and how long a
// file's sound lasts.
class TestAudioProbe : public QObject
{
    Q_OBJECT
private slots:
    void soundProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("sampleFormat");
        QTest::addColumn<int>("rawBits");
        // "N/A" is no number: it must come out as 0 bits, the same as when the line is missing.
        QTest::newRow("AAC") << QByteArray("codec_name=aac\nsample_fmt=fltp\nbits_per_raw_sample=N/A\n") << "aac"
                             << "fltp" << 0;
        // FFmpeg has no sample format of 24 bits, so such sound is reported as s32; the raw bits
        // alone tell it from real 32-bit sound.
        QTest::newRow("DVD, 24 bits") << QByteArray("codec_name=pcm_dvd\nsample_fmt=s32\nbits_per_raw_sample=24\n")
                                      << "pcm_dvd"
                                      << "s32" << 24;
        // A transport stream lists its streams under their program too.
        QTest::newRow("listed twice: the first counts")
            << QByteArray("codec_name=pcm_bluray\nsample_fmt=s16\ncodec_name=pcm_bluray\nsample_fmt=s32\n")
            << "pcm_bluray"
            << "s16" << 0;
        QTest::newRow("no sound") << QByteArray() << ""
                                  << "" << 0;
        // Blanks around the key and the value go, and so does the carriage return. The sample
        // format is not in the answer and stays empty.
        QTest::newRow("carriage returns, blanks") << QByteArray(" codec_name = ac3 \r\n") << "ac3"
                                                  << "" << 0;
        // The first line has no equals sign and the second has no key before it. Both are passed
        // over, and "x" must not end up as a value.
        QTest::newRow("not key=value") << QByteArray("ac3\n=x\n") << ""
                                       << "" << 0;
    }
    void soundProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, codec);
        QFETCH(QString, sampleFormat);
        QFETCH(int, rawBits);
        const SourceSound sound = ParseSoundProbe(answer);
        QCOMPARE(sound.codec, codec);
        QCOMPARE(sound.sampleFormat, sampleFormat);
        QCOMPARE(sound.rawBits, rawBits);
    }

    // Every stream of a film with three sound tracks and a cover, as
    // ffprobe 5.1 answers (trimmed), and answers that tell less.
    void streamsProbe()
    {
        // Each stream is here for a case: 0 is a moving picture and no cover, 2 has its tag names
        // in capitals and its bits as a string, 3 is listed twice, 4 is a picture of a type not
        // taken as cover, and 5 and 6 both could be one.
        const QByteArray film = R"({"programs": [], "streams": [
            {"index": 0, "codec_name": "mpeg4", "codec_type": "video",
             "disposition": {"default": 1, "attached_pic": 0}, "tags": {"language": "und"}},
            {"index": 1, "codec_name": "aac", "codec_type": "audio", "sample_fmt": "fltp", "channels": 1,
             "disposition": {"default": 1, "attached_pic": 0}, "tags": {"language": "eng", "title": "English"}},
            {"index": 2, "codec_name": "pcm_dvd", "codec_type": "audio", "sample_fmt": "s32",
             "bits_per_raw_sample": "24", "channels": 6,
             "disposition": {"default": 0, "attached_pic": 0}, "tags": {"LANGUAGE": "deu", "TITLE": "Deutsch"}},
            {"index": 3, "codec_name": "ac3", "codec_type": "audio", "channels": 2,
             "disposition": {"default": 0, "attached_pic": 0}, "tags": {"language": "und"}},
            {"index": 3, "codec_name": "ac3", "codec_type": "audio", "channels": 2},
            {"index": 4, "codec_name": "bmp", "codec_type": "video", "disposition": {"attached_pic": 1}},
            {"index": 5, "codec_name": "mjpeg", "codec_type": "video", "disposition": {"attached_pic": 1}},
            {"index": 6, "codec_name": "png", "codec_type": "video", "disposition": {"attached_pic": 1}},
            {"index": 7, "codec_name": "subrip", "codec_type": "subtitle"}],
            "format": {"tags": {"title": "My Film", "artist": "Ann"}}})";
        const SourceStreams streams = ParseStreamsProbe(film);
        QCOMPARE(streams.title, QStringLiteral("My Film"));
        QCOMPARE(streams.coverIndex, 5); // the first JPEG or PNG picture
        // Stream 3 counts once although it is listed twice, and streams 0 and 4 to 7 are not
        // audio: 1, 2 and 3 are left.
        QCOMPARE(streams.tracks.size(), 3);
        const AudioTrack &english = streams.tracks.at(0);
        // A track's place in the list is not its stream index: place 0 is ffprobe's stream 1,
        // because the video comes first. StreamChoice's track is a place, this index is ffprobe's
        // own number.
        QCOMPARE(english.index, 1);
        QCOMPARE(english.sound.codec, QStringLiteral("aac"));
        QCOMPARE(english.sound.sampleFormat, QStringLiteral("fltp"));
        QCOMPARE(english.channels, 1);
        QVERIFY(english.isDefault);
        QCOMPARE(english.language, QStringLiteral("eng"));
        QCOMPARE(english.title, QStringLiteral("English"));
        const AudioTrack &german = streams.tracks.at(1);
        QCOMPARE(german.index, 2);
        // ffprobe gives this number as the JSON string "24", unlike channels, which is a plain
        // number; both forms have to be read.
        QCOMPARE(german.sound.rawBits, 24);
        QCOMPARE(german.channels, 6);
        QVERIFY(!german.isDefault);
        // The answer has LANGUAGE and TITLE here, so tag names are matched whatever their letter
        // case.
        QCOMPARE(german.language, QStringLiteral("deu"));
        QCOMPARE(german.title, QStringLiteral("Deutsch"));
        QCOMPARE(streams.tracks.at(2).index, 3);
        QCOMPARE(streams.tracks.at(2).language, QString()); // "und" is no language

        // No answer, an answer that is not JSON, and an empty list all give the same empty result.
        // The cover is then -1, since 0 would be the index of a real stream.
        for (const QByteArray &answer :
             {QByteArray(), QByteArray("codec_name=aac\n"), QByteArray(R"({"streams":[]})")}) {
            const SourceStreams none = ParseStreamsProbe(answer);
            QVERIFY(none.tracks.isEmpty());
            QCOMPARE(none.coverIndex, -1);
            QVERIFY(none.title.isEmpty());
        }
    }

    // The tags and chapters of a film, asked for its outputs' names and cuts:
    // the chapters count from the file's start, those of no length or
    // beyond the file's end are left out, and they come in the order of time.
    void describedFilm()
    {
        // The file starts at 1.4 and lasts 10 s, so 1.4 is taken off each chapter time and 10 is
        // the latest end. "Intro" becomes 0 to 1.6, the untitled one 1.6 to 6, and "Last" 6 to
        // 97.6, cut to 10. "Beyond" would start at 10.6 and is dropped, as are the empty chapter
        // and the one without a start time.
        const QByteArray film = R"({"streams": [{"index": 0, "codec_type": "audio", "codec_name": "aac"}],
            "chapters": [
                {"start_time": "1.400000", "end_time": "3.000000", "tags": {"title": "Intro"}},
                {"start_time": "7.400000", "end_time": "99.000000", "tags": {"TITLE": "Last"}},
                {"start_time": "3.000000", "end_time": "7.400000"},
                {"start_time": "5.000000", "end_time": "5.000000", "tags": {"title": "Empty"}},
                {"start_time": "N/A", "end_time": "7.000000"},
                {"start_time": "12.000000", "end_time": "14.000000", "tags": {"title": "Beyond"}}],
            "format": {"start_time": "1.400000", "duration": "10.000000",
                       "tags": {"title": "My Film", "ARTIST": "Ann", "album": "Best Of",
                                "creation_time": "2024-05-17T09:30:00.000000Z"}}})";
        const SourceStreams streams = ParseStreamsProbe(film);
        QCOMPARE(streams.title, QStringLiteral("My Film"));
        QCOMPARE(streams.artist, QStringLiteral("Ann"));
        QCOMPARE(streams.album, QStringLiteral("Best Of"));
        // There is no date tag, so the day is taken from the creation time, without its time of
        // day.
        QCOMPARE(streams.date, QStringLiteral("2024-05-17"));
        QCOMPARE(streams.chapters.size(), 3);
        // Differences such as 3.0 - 1.4 are not exact in binary, and QCOMPARE's tolerance for
        // doubles is relative, which is of no use where 0 is expected. Hence a fixed tolerance.
        const auto near = [](double a, double b) { return qAbs(a - b) < 1e-9; };
        QVERIFY(near(streams.chapters.at(0).start, 0) && near(streams.chapters.at(0).end, 1.6));
        QCOMPARE(streams.chapters.at(0).title, QStringLiteral("Intro"));
        QVERIFY(near(streams.chapters.at(1).start, 1.6) && near(streams.chapters.at(1).end, 6));
        QCOMPARE(streams.chapters.at(1).title, QString());
        QVERIFY(near(streams.chapters.at(2).start, 6) && near(streams.chapters.at(2).end, 10));
        QCOMPARE(streams.chapters.at(2).title, QStringLiteral("Last"));

        // A date tag wins over the creation time; none at all is none.
        QCOMPARE(ParseStreamsProbe(R"({"format": {"tags": {"date": "2021", "creation_time": "2024-05-17T09:30:00Z"}}})")
                     .date,
                 QStringLiteral("2021"));
        // A creation time that does not hold a date gives no date, rather than its raw text.
        QCOMPARE(ParseStreamsProbe(R"({"format": {"tags": {"creation_time": "yesterday"}}})").date, QString());
        QVERIFY(ParseStreamsProbe(R"({"chapters": []})").chapters.isEmpty());
    }

    // Asked for the tags and chapters, ffprobe is asked with the streams'
    // entries and more; otherwise as ever.
    void describeArguments()
    {
        EncoderSettings plain;
        // Plain settings need nothing from ffprobe, and the empty argument list says so. The extra
        // argument true below forces a probe with the very same settings.
        QVERIFY(!ProbesSource(plain));
        QVERIFY(SourceProbeArguments(plain, QStringLiteral("/v/a.mkv")).isEmpty());
        QVERIFY(ProbesSource(plain, true));
        const QStringList described = SourceProbeArguments(plain, QStringLiteral("/v/a.mkv"), true);
        QCOMPARE(described, StreamsProbeArguments(QStringLiteral("/v/a.mkv"), true));
        // The entries are one argument, the one right after the option; the loop only asks that
        // each group is somewhere in it.
        const QString entries = described.at(described.indexOf(QStringLiteral("-show_entries")) + 1);
        for (const char *entry : {"format_tags=title,artist,album,date,creation_time", "chapter=start_time,end_time",
                                  "chapter_tags=title", "format=start_time,duration"})
            QVERIFY2(entries.contains(QLatin1String(entry)), entry);
        // Keeping the tags needs the streams but not the chapters, so the arguments must equal
        // those of the call without the extra flag.
        EncoderSettings tags;
        tags.keepTags = true;
        QCOMPARE(SourceProbeArguments(tags, QStringLiteral("/v/a.mkv")),
                 StreamsProbeArguments(QStringLiteral("/v/a.mkv")));
    }

    // The track each choice takes of a film with tracks in eng (default,
    // mono), deu and none (stereo).
    void chooseStreams_data()
    {
        QTest::addColumn<int>("trackChoice");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withTracks");
        // The place in the list of tracks, not ffprobe's index: deu is stream 2 but place 1. -1
        // means no track.
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("fellBack");
        QTest::newRow("default") << kDefaultTrack << "deu" << true << 0 << false;
        QTest::newRow("language") << kLanguageTrack << "deu" << true << 1 << false;
        QTest::newRow("letter case and blanks") << kLanguageTrack << " DEU " << true << 1 << false;
        // ISO 639-2 has two codes for German, "ger" and "deu"; either one must find a track tagged
        // with the other.
        QTest::newRow("the other code of German") << kLanguageTrack << "ger" << true << 1 << false;
        QTest::newRow("no such track: the default one") << kLanguageTrack << "fra" << true << 0 << true;
        // The third track has no language either, once "und" is read as none. An empty choice must
        // not match it: the result is place 0, not 2.
        QTest::newRow("no code typed: the default one") << kLanguageTrack << "" << true << 0 << true;
        QTest::newRow("\"und\" names no track") << kLanguageTrack << "und" << true << 0 << true;
        // Falling back means that another track was taken instead. Without any track there is none
        // to take, so fellBack stays false.
        QTest::newRow("no sound at all: nothing to fall back to") << kLanguageTrack << "deu" << false << -1 << false;
    }
    void chooseStreams()
    {
        QFETCH(int, trackChoice);
        QFETCH(QString, language);
        QFETCH(bool, withTracks);
        QFETCH(int, track);
        QFETCH(bool, fellBack);
        const QByteArray film = R"({"streams": [
            {"index": 1, "codec_name": "aac", "codec_type": "audio", "channels": 1,
             "disposition": {"default": 1}, "tags": {"language": "eng"}},
            {"index": 2, "codec_name": "aac", "codec_type": "audio", "channels": 1,
             "disposition": {"default": 0}, "tags": {"language": "deu"}},
            {"index": 3, "codec_name": "aac", "codec_type": "audio", "channels": 2,
             "disposition": {"default": 0}, "tags": {"language": "und"}}]})";
        EncoderSettings settings;
        settings.trackChoice = trackChoice;
        settings.trackLanguage = language;
        // Only the default track can be taken without knowing the streams; a language has to be
        // looked up in them.
        QVERIFY(NeedsStreams(settings) == (trackChoice != kDefaultTrack));
        // "{}" is an answer without streams, not a missing answer: the choice is still known, and
        // its track is -1.
        const StreamChoice choice = ChooseStreams(ParseStreamsProbe(withTracks ? film : QByteArray("{}")), settings);
        QVERIFY(choice.known);
        QCOMPARE(choice.track, track);
        QCOMPARE(choice.fellBack, fellBack);
        // With track -1 the sound must come back empty instead of being looked up in the list at
        // that place.
        QCOMPARE(SoundOf(choice).codec, withTracks ? QStringLiteral("aac") : QString());
    }

    // The outputs each choice gives: with "All tracks" one per track of a
    // film with two or more; otherwise the one track chosen.
    void outputChoices_data()
    {
        QTest::addColumn<int>("trackChoice");
        QTest::addColumn<int>("trackCount"); // the first of eng, deu, none
        QTest::addColumn<QList<int>>("tracks");
        QTest::newRow("all of three") << kAllTracks << 3 << QList<int>{0, 1, 2};
        QTest::newRow("all of two") << kAllTracks << 2 << QList<int>{0, 1};
        QTest::newRow("all of one: that one") << kAllTracks << 1 << QList<int>{0};
        // A film without sound still gets one entry, with track -1, so that its row has an output
        // to settle on; an empty list would leave it with none.
        QTest::newRow("all of none: the output without sound") << kAllTracks << 0 << QList<int>{-1};
        // None of the streams built for this test is marked as default, so this row also shows
        // that the first track then stands in.
        QTest::newRow("default") << kDefaultTrack << 3 << QList<int>{0};
        QTest::newRow("language") << kLanguageTrack << 3 << QList<int>{1};
    }
    void outputChoices()
    {
        QFETCH(int, trackChoice);
        QFETCH(int, trackCount);
        QFETCH(QList<int>, tracks);
        const QStringList languages{QStringLiteral("eng"), QStringLiteral("deu"), QStringLiteral("und")};
        QStringList streams;
        // Stream indexes start at 1, as if a video stream came first, so that an index mistaken
        // for a place shows up. With no tracks the loop adds nothing and the answer is an empty
        // list of streams.
        for (int i = 0; i < trackCount; ++i)
            streams << QStringLiteral(R"({"index": %1, "codec_name": "ac3", "codec_type": "audio", "channels": 2,
                                          "tags": {"language": "%2"}})")
                           .arg(i + 1)
                           .arg(languages.at(i));
        const QByteArray answer = QStringLiteral("{\"streams\": [%1]}").arg(streams.join(QLatin1Char(','))).toUtf8();
        EncoderSettings settings;
        settings.trackChoice = trackChoice;
        settings.trackLanguage = QStringLiteral("deu");
        QVERIFY(NeedsStreams(settings) == (trackChoice != kDefaultTrack));
        // Two steps: ChooseStreams settles on one choice for the video, and OutputChoicesOf
        // spreads it over the outputs. The settings go to both, since "All tracks" only has its
        // effect in the second.
        const QList<StreamChoice> choices =
            OutputChoicesOf(ChooseStreams(ParseStreamsProbe(answer), settings), settings);
        QList<int> chosen;
        // Each choice carries the full list of tracks, not just its own; only the place in it
        // differs from one output to the next.
        for (const StreamChoice &choice : choices) {
            QVERIFY(choice.known);
            QCOMPARE(choice.streams.tracks.size(), trackCount);
            chosen << choice.track;
        }
        QCOMPARE(chosen, tracks);
        // Nothing asked of ffprobe: the one output as ever.
        QCOMPARE(OutputChoicesOf(StreamChoice(), settings).size(), 1);
    }

    void durationProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("seconds");
        // The sound may end before the file does: the stream's 61.5 wins over the file's 62.0.
        // ffprobe gives both as JSON strings.
        QTest::newRow("the stream's") << QByteArray(R"({"streams":[{"duration":"61.5"}],"format":{"duration":"62.0"}})")
                                      << 61.5;
        QTest::newRow("the stream's unknown: the file's")
            << QByteArray(R"({"programs":[],"streams":[{"duration":"N/A"}],"format":{"duration":"12.25"}})") << 12.25;
        QTest::newRow("no sound stream: the file's")
            << QByteArray(R"({"streams":[],"format":{"duration":"3"}})") << 3.0;
        // Unknown is -1, so that it cannot be taken for a file of no length.
        QTest::newRow("nothing known") << QByteArray(R"({"streams":[],"format":{}})") << -1.0;
        QTest::newRow("no answer") << QByteArray() << -1.0;
        QTest::newRow("not JSON") << QByteArray("duration=3\n") << -1.0;
    }
    void durationProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, seconds);
        QCOMPARE(ParseDurationProbe(answer), seconds);
    }

    void estimatedDuration()
    {
        // The message begins with an address that changes from run to run, so only its wording can
        // be relied on. Other warnings, as in the last line, must not count as an estimate.
        QVERIFY(DurationIsEstimated("[aac @ 0x5640] Estimating duration from bitrate, this may be inaccurate\n"));
        QVERIFY(!DurationIsEstimated(""));
        QVERIFY(!DurationIsEstimated("[mp3 @ 0x1] Skipping 0 bytes of junk at 417.\n"));
    }

    void packetProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("seconds");
        // The last packet's start plus its duration, less the first start: 600 + 0.021333 - 0.
        // Adding up the durations would give only 0.063999 and miss the gap.
        QTest::newRow("from the first start to the last end")
            << QByteArray("0.000000,0.021333\n0.021333,0.021333\n600.000000,0.021333\n") << 600.021333;
        // The last packet ends at 2.5 and the first starts at 1.5, so the sound lasts 1 s; time
        // before the first packet is not counted.
        QTest::newRow("a late first packet") << QByteArray("1.500000,0.500000\n2.000000,0.500000\n") << 1.0;
        // A duration of "N/A" counts as 0, so the last packet ends where it starts, at 4.
        QTest::newRow("unknown durations") << QByteArray("0.000000,N/A\n4.000000,N/A\n") << 4.0;
        QTest::newRow("packets without a time are passed over") << QByteArray("N/A,0.02\n0.000000,0.5\n\n") << 0.5;
        QTest::newRow("no packets") << QByteArray() << -1.0;
    }
    void packetProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, seconds);
        // QCOMPARE allows doubles a tiny relative difference, which the sum 600 + 0.021333 may
        // need to equal the literal.
        QCOMPARE(ParsePacketProbe(answer), seconds);
    }

    void sameDuration_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << 1800.0 << 1800.0 << true;
        // The limit itself still counts as the same; 1.1 s apart in the next row does not.
        QTest::newRow("one second apart") << 1800.0 << 1799.0 << true;
        QTest::newRow("more than a second") << 1800.0 << 1798.9 << false;
        QTest::newRow("a cut file") << 1800.0 << 660.0 << false;
        QTest::newRow("one unknown") << -1.0 << 0.5 << false;
        // The two are equal as numbers, so being unknown has to be checked apart from the
        // difference. Otherwise two files that nothing is known about would pass as equally long.
        QTest::newRow("both unknown") << -1.0 << -1.0 << false;
    }
    void sameDuration()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(SameDuration(a, b), same);
        // The order of the two must not matter, so each row is tried both ways round.
        QCOMPARE(SameDuration(b, a), same);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output for it has to be included here,
// after the class.
AUDIOLYTH_TEST_MAIN(TestAudioProbe)
#include "tst_audioprobe.moc"
