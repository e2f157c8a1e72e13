/*
 * Converts small generated videos with the real ffmpeg found on PATH and looks at the results with
 * ffprobe and the loudness filter, so the program's encoder arguments meet real tools.
 * initTestCase has to run first: it fills the shared clip paths the tests read, and the richer
 * films are made in the same folder by the first test that needs them. Apart from the pause test
 * and the descriptor test, each test sets folder and settings on a BatchRecord, adds rows, builds
 * a Batch on its jobs, has the record watch it, and calls RunBatch. The row statuses are then
 * compared word for word, usually followed by the files in the output folder.
 */
#include "batchrecord.h"
#include "common/filenames.h"
#include "common/localfiles.h"
#include "conversion/batch/batch.h"
#include "conversion/batch/outcome.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/encoderprocess.h"
#include "conversion/output/outputfile.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <unistd.h>

// The run with the encoder of this machine, on clips made at test time.
class TestRealEncoder : public QObject
{
    Q_OBJECT
    QString m_clips;
    // The progress checks expect a maximum of 2, so the length of this clip and those checks have
    // to change together.
    QString m_clip;    // two seconds of picture and tone
    QString m_silent;  // picture only
    QString m_corrupt; // not a video at all

    // A clip of picture and a tone whose sound the real encoder stores with
    // audioEncoder; toneFilter, when given, shapes the tone first.
    static bool makeClipWithSound(const QString &path, const QString &audioEncoder, int seconds,
                                  const QString &toneFilter = {})
    {
        // Picture and tone get the same length, so that -shortest has next to nothing to cut from
        // either.
        const QString duration = QString::number(seconds);
        QString tone = QStringLiteral("sine=f=440:d=") + duration;
        // A comma chains filters inside one lavfi description: with "volume=-20dB" and 8 seconds
        // the input reads "sine=f=440:d=8,volume=-20dB".
        if (!toneFilter.isEmpty())
            tone += QLatin1Char(',') + toneFilter;
        // The encoder applies options to the file that follows them, so both inputs come first,
        // then the codecs, and the output path last. No output format is named: the extension of
        // path picks the container, which is how callers choose between avi, mkv, mov and mp4.
        return TestSupport::RunRealEncoder({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=s=160x120:r=10:d=") + duration,
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone,
                                            QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                            audioEncoder, QStringLiteral("-shortest"), path});
    }

    // ffprobe's values of entries (e.g. "format=duration"), one a line.
    static QStringList probeEntries(const QString &path, const QString &entries)
    {
        // Process and probe run synchronously. A probe that cannot start, or that needs more than
        // a minute, gives an empty list, and callers then compare against that instead of
        // blocking.
        QProcess probe;
        // The writer options drop the section wrappers and the key names, so "format=duration"
        // prints just a line such as 2.000000.
        probe.start(TestSupport::RealProbe(),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), entries,
                     QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
        if (!probe.waitForFinished(60000))
            return {};
        // The output ends with a newline, which would leave an empty last element; with empty
        // parts skipped, callers can compare the list exactly, as with a single "audio".
        return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A film as a phone or a shop gives it: picture, three sound tracks (a
    // default English one in mono, a German one, and an untagged one in
    // stereo, which the most channels would pick), a JPEG cover and tags.
    // A film with three audio tracks and a cover picture. The cover is a
    // picture file of its own: a one-frame stream of a generated video cuts
    // the whole film short with FFmpeg 7.
    static bool makeFilm(const QString &path)
    {
        // The cover lands beside the film, so the film's folder must be writable, and a second
        // film made in the same folder would share the name cover.jpg.
        const QString cover = QFileInfo(path).absolutePath() + QStringLiteral("/cover.jpg");
        if (!TestSupport::RunRealEncoder({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc=s=64x64:d=0.1"), QStringLiteral("-frames:v"),
                                          QStringLiteral("1"), cover}))
            return false;
        // Inputs count from 0 in the order of their -i: 0 is the picture, 1 to 3 the tones, 4 the
        // cover. The -map options put them out in that order, so the later specifiers count the
        // output's streams: a:0 is the mono 440 Hz tone (eng, default), a:1 the mono 300 Hz one
        // (deu), a:2 the stereo 600 Hz one without a language, and v:1 the cover. Reordering the
        // maps would move tags and dispositions to other streams.
        return TestSupport::RunRealEncoder({QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("testsrc=s=160x120:r=10:d=2"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=f=440:d=2"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=f=300:d=2"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=f=600:d=2,pan=stereo|c0=c0|c1=c0"),
                                            QStringLiteral("-i"),
                                            cover,
                                            QStringLiteral("-map"),
                                            QStringLiteral("0:v"),
                                            QStringLiteral("-map"),
                                            QStringLiteral("1:a"),
                                            QStringLiteral("-map"),
                                            QStringLiteral("2:a"),
                                            QStringLiteral("-map"),
                                            QStringLiteral("3:a"),
                                            QStringLiteral("-map"),
                                            QStringLiteral("4:v"),
                                            QStringLiteral("-c:v:0"),
                                            QStringLiteral("mpeg4"),
                                            QStringLiteral("-c:v:1"),
                                            QStringLiteral("mjpeg"),
                                            QStringLiteral("-disposition:v:1"),
                                            QStringLiteral("attached_pic"),
                                            QStringLiteral("-c:a"),
                                            QStringLiteral("aac"),
                                            QStringLiteral("-disposition:a:0"),
                                            QStringLiteral("default"),
                                            QStringLiteral("-disposition:a:1"),
                                            QStringLiteral("0"),
                                            QStringLiteral("-disposition:a:2"),
                                            QStringLiteral("0"),
                                            QStringLiteral("-metadata"),
                                            QStringLiteral("title=My Film"),
                                            QStringLiteral("-metadata"),
                                            QStringLiteral("artist=Ann Artist"),
                                            QStringLiteral("-metadata:s:a:0"),
                                            QStringLiteral("language=eng"),
                                            QStringLiteral("-metadata:s:a:1"),
                                            QStringLiteral("language=deu"),
                                            QStringLiteral("-t"),
                                            QStringLiteral("2"),
                                            path});
    }

    // A file's tags: the file's own, then those of its first sound stream
    // (where Ogg files keep theirs), "tag:" left out.
    static QMap<QString, QString> tagsOf(const QString &path)
    {
        // One probe asks for the tags of the file and of the stream a:0 together, since formats
        // differ in where they keep them. On a timeout the map stays empty, and every value looked
        // up in it is an empty string.
        QProcess probe;
        probe.start(TestSupport::RealProbe(),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                     QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("format_tags:stream_tags"),
                     QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
        if (!probe.waitForFinished(60000))
            return {};
        // Keys are stored in lower case because some formats write them in capitals: a line
        // "TAG:TITLE=My Film" becomes title with the value "My Film".
        QMap<QString, QString> tags;
        const QStringList lines =
            QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The line is taken by value, since the prefix is cut off in place.
        for (QString line : lines) {
            line.remove(QRegularExpression(QStringLiteral("^TAG:"), QRegularExpression::CaseInsensitiveOption));
            // Only the first equals sign separates key and value, so a value may hold more of
            // them. A line without one gives -1 and a line with an empty key gives 0; both are
            // passed over. When a key comes twice, the value printed first stays.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && !tags.contains(line.left(eq).toLower()))
                tags.insert(line.left(eq).toLower(), line.mid(eq + 1));
        }
        return tags;
    }

    // An empty answer from the probe becomes an empty string here and then 0.0, which fails a
    // caller's length check without an out-of-range access.
    static double durationOf(const QString &path)
    {
        return probeEntries(path, QStringLiteral("format=duration")).value(0).toDouble();
    }

    // The integrated loudness in LUFS, measured by the loudness filter in
    // analysis mode. The filter prints its measurement as a flat JSON object
    // among the encoder's other lines, which differ between versions (FFmpeg
    // 7 writes its summary and the last progress report after it).
    static double integratedLoudnessOf(const QString &path) { return loudnessOf(path, QStringLiteral("input_i")); }
    // One of the measured values of that object: "input_i", "input_lra", ...
    static double loudnessOf(const QString &path, const QString &key)
    {
        // The whole sound is decoded into the null output, so nothing is written to disk; the
        // filter is there only for the report it prints at the end.
        QProcess measure;
        // The encoder writes its log to the error channel; merged, one readAll after the process
        // has ended gets all of it.
        measure.setProcessChannelMode(QProcess::MergedChannels);
        measure.start(TestSupport::RealEncoder(),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-nostdin"),
                       QStringLiteral("-i"), path, QStringLiteral("-af"), QStringLiteral("loudnorm=print_format=json"),
                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        if (!measure.waitForFinished(60000))
            return 0;
        const QByteArray log = measure.readAll();
        // Other log lines may hold braces too, so each opening brace is tried in turn: the text up
        // to the next closing brace is parsed, and anything that is not JSON gives an empty object
        // without the key. Taking the nearest closing brace works because the measurement has no
        // nested objects.
        for (qsizetype open = log.indexOf('{'); open >= 0; open = log.indexOf('{', open + 1)) {
            const qsizetype close = log.indexOf('}', open);
            // Without a closing brace after this position there is none after a later one either.
            if (close < 0)
                break;
            const QJsonObject measured = QJsonDocument::fromJson(log.mid(open, close - open + 1)).object();
            if (measured.contains(key))
                return measured.value(key).toString().toDouble();
        }
        // No measurement reads as 0, which is far from the loudness targets used here (-14, -16
        // and -23): a check for at most 1 LU of distance then fails instead of passing by chance.
        return 0;
    }

private slots:
    // Qt Test calls this once before the other slots, and a failed check here keeps them from
    // running. Its steps build on each other: the tools must be found before clips can be made
    // with them.
    void initTestCase()
    {
        QVERIFY2(!TestSupport::RealEncoder().isEmpty(), "ffmpeg is not on PATH");
        QVERIFY2(!TestSupport::RealProbe().isEmpty(), "ffprobe is not on PATH");
        // A program folder without an encoder of its own: the one on PATH runs.
        SetProgramFolder(TestSupport::NewFolder(QStringLiteral("program")));
        // The helpers and the program have to use one and the same encoder, else the tests would
        // judge a different one than the batch runs.
        QCOMPARE(EncoderPath(), TestSupport::RealEncoder());

        m_clips = TestSupport::NewFolder(QStringLiteral("clips"));
        m_clip = m_clips + QStringLiteral("/clip.avi");
        m_silent = m_clips + QStringLiteral("/silent.avi");
        m_corrupt = m_clips + QStringLiteral("/corrupt.avi");
        QVERIFY(TestSupport::MakeClip(m_clip, 2));
        // The last argument leaves the sound out, which gives the video without a sound stream.
        QVERIFY(TestSupport::MakeClip(m_silent, 2, false));
        QFile corrupt(m_corrupt);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The bytes follow from a formula, so the damaged file is the same on every run. Byte 1 is
        // 7919 & 0xff = 239, and byte 13 is (102947 + 1) & 0xff = 36; the i / 13 term keeps the
        // pattern from simply repeating every 256 bytes. The largest product, 29999 * 7919, still
        // fits an int.
        QByteArray noise(30000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + i / 13) & 0xff);
        // The file object goes out of scope at the end of this function, which closes it and puts
        // the bytes on disk before the first test reads them.
        corrupt.write(noise);
    }

    // Codec, rate and channels are positions in the program's own lists, while the strings are
    // what ffprobe should report. As the rows show, rate 0, 1 and 2 mean 32000, 44100 and 48000
    // Hz, and channels 0 and 1 mean mono and stereo. An entry inserted into one of those lists
    // shifts these numbers.
    void everyFormat_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("sampleRate");
        QTest::addColumn<QString>("channelCount");
        QTest::newRow("MP3") << 0 << 1 << 0 << "mp3"
                             << "44100"
                             << "1";
        QTest::newRow("MP2") << 1 << 2 << 1 << "mp2"
                             << "48000"
                             << "2";
        QTest::newRow("WAV") << 2 << 0 << 1 << "pcm_s16le"
                             << "32000"
                             << "2";
        QTest::newRow("WMA") << 3 << 1 << 1 << "wmav2"
                             << "44100"
                             << "2";
        QTest::newRow("OGG") << 4 << 2 << 0 << "vorbis"
                             << "48000"
                             << "1";
        QTest::newRow("FLAC") << 5 << 1 << 1 << "flac"
                              << "44100"
                              << "2";
        QTest::newRow("AC3") << 6 << 2 << 1 << "ac3"
                             << "48000"
                             << "2";
        QTest::newRow("AAC") << 7 << 2 << 1 << "aac"
                             << "48000"
                             << "2";
    }
    void everyFormat()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, codecName);
        QFETCH(QString, sampleRate);
        QFETCH(QString, channelCount);

        // The listing further down must show exactly one file, so the output folder has to start
        // out empty.
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        // Declared before the Batch, so it is destroyed after it: the Batch is built on its jobs
        // and reports to it.
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.samplingRateIndex = rate;
        host.settings.channelIndex = channels;
        host.addRow(m_clip);
        Batch run(host.jobs);
        // The record has to watch before the run starts, or early status and progress changes
        // would be missing from what is checked below.
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});

        // Hidden files are listed as well, so a temporary file left behind under a dotted name
        // would fail the comparison too.
        const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QStringLiteral("clip.") + GetOutputExtension(host.settings)});
        // ProbeAudio returns its values as text, which is why the rate and channel columns are
        // strings.
        const auto audio = TestSupport::ProbeAudio(out + QLatin1Char('/') + files.first());
        QCOMPARE(audio.value(QStringLiteral("codec_name")), codecName);
        QCOMPARE(audio.value(QStringLiteral("sample_rate")), sampleRate);
        QCOMPARE(audio.value(QStringLiteral("channels")), channelCount);

        // The progress ran over the clip's two seconds and was reset after the file.
        QCOMPARE(host.maximum, 2);
        // The next lines read the last two positions, so there must be at least two before they
        // are taken.
        QVERIFY(host.positions.size() >= 2);
        QCOMPARE(host.positions.last(), 0);
        // The last entry is the reset to 0, so the one before it is the last real progress. With
        // positions 0, 1, 2, 0 it is 2; 1 passes as well, since the encoder's last report may come
        // before the final second is complete.
        const int final = host.positions.at(host.positions.size() - 2);
        QVERIFY2(final >= 1 && final <= 2, qPrintable(QString::number(final)));
    }

    // The newer formats, probed for their container as well. An Opus stream
    // always decodes at 48 kHz; the rate it was made from stands in its
    // header, "OpusHead", as a 32-bit little-endian number 12 bytes in.
    void newFormats_data()
    {
        // The rate is a position in the list of the codec under test, and the two lists differ: in
        // the Opus rows 0, 2 and 4 stand for 8000, 16000 and 48000 Hz, in the M4A rows 0 and 1 for
        // 32000 and 44100 Hz. The expected rate is a number here because for Opus it is compared
        // with one read from the header.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate"); // of the list the codec uses
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<QString>("channelCount");
        // Bitrate position 8 is 320 kbit/s, more than one Opus channel takes, so this row also
        // goes through the wording for a lowered bitrate.
        QTest::newRow("OPUS, 16 kHz mono at 320 kbit/s") << kOpusCodec << 2 << 0 << 8 << "opus"
                                                         << "ogg" << 16000 << "1";
        QTest::newRow("OPUS, 48 kHz stereo") << kOpusCodec << 4 << 1 << 4 << "opus"
                                             << "ogg" << 48000 << "2";
        QTest::newRow("OPUS, 8 kHz stereo") << kOpusCodec << 0 << 1 << 0 << "opus"
                                            << "ogg" << 8000 << "2";
        QTest::newRow("M4A, 44.1 kHz stereo") << kM4aCodec << 1 << 1 << 4 << "aac"
                                              << "M4A" << 44100 << "2";
        QTest::newRow("M4A, 32 kHz mono at 320 kbit/s") << kM4aCodec << 0 << 0 << 8 << "aac"
                                                        << "M4A" << 32000 << "1";
    }
    void newFormats()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bitrate);
        QFETCH(QString, codecName);
        QFETCH(QString, container);
        QFETCH(int, sampleRate);
        QFETCH(QString, channelCount);

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.bitrateIndex = bitrate;
        // The position goes into the setting that the codec reads, and the other setting gets 1.
        // In the 16 kHz Opus row the Opus setting is 2 and the general one 1: were the general one
        // used by mistake, the encoder would be asked for 44.1 kHz and the row would not complete.
        host.settings.samplingRateIndex = codec == kOpusCodec ? 1 : rate; // 44.1 kHz, which Opus refuses
        host.settings.opusSamplingRateIndex = codec == kOpusCodec ? rate : 1;
        host.settings.channelIndex = channels;
        host.addRow(m_clip);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        // Opus takes at most 256 kbit/s a channel and AAC at 32 kHz in mono at
        // most 192: 320 is brought down there and the row says so.
        const QString label = codec == kOpusCodec ? QStringLiteral("OPUS") : QStringLiteral("M4A");
        // The expected words are put together with the program's own functions, so this checks
        // that the row speaks up exactly when the bitrate was changed and names the bitrate
        // actually used. The bitrate itself is not compared with a number from the table.
        const QString status = BitrateIsFitted(host.settings)
            ? QStringLiteral("Completed! (at %1 kbit/s, the nearest bitrate %2 takes)")
                  .arg(EncoderBitrateOf(host.settings))
                  .arg(label)
            : QStringLiteral("Completed!");
        QCOMPARE(host.statuses, QStringList{status});

        const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QStringLiteral("clip.") + GetOutputExtension(host.settings)});
        const QString output = out + QLatin1Char('/') + files.first();
        const auto audio = TestSupport::ProbeAudio(output);
        QCOMPARE(audio.value(QStringLiteral("codec_name")), codecName);
        QCOMPARE(audio.value(QStringLiteral("channels")), channelCount);
        // The two formats need different proof. For Opus the container name and the rate in the
        // header are read; for M4A it is the brand, which is stored in four characters and so
        // comes with a blank at the end that is trimmed off, and the rate ffprobe reports.
        if (codec == kOpusCodec) {
            QCOMPARE(probeEntries(output, QStringLiteral("format=format_name")), QStringList{container});
            QFile file(output);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The identification header stands in the first page of an Ogg file, so the first 4096
            // bytes are enough to find it.
            const QByteArray head = file.read(4096);
            const qsizetype at = head.indexOf("OpusHead");
            // The last byte read is at + 15, so 16 bytes from the marker on must be there before
            // the lambda may index them.
            QVERIFY(at >= 0 && at + 16 <= head.size());
            // The cast to an unsigned byte comes first: a plain char of 0x80 may be negative and
            // would widen to 0xffffff80, which would spoil the higher bytes once they are joined.
            const auto byte = [&](int i) { return quint32(quint8(head.at(at + 12 + i))); };
            // For 48000 the four bytes are 80 bb 00 00 in hex: 0x80 + (0xbb << 8) = 128 + 47872 =
            // 48000.
            QCOMPARE(int(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24), sampleRate);
        } else {
            // An MP4 file that says it is M4A audio.
            QCOMPARE(probeEntries(output, QStringLiteral("format_tags=major_brand")).value(0).trimmed(), container);
            QCOMPARE(audio.value(QStringLiteral("sample_rate")), QString::number(sampleRate));
        }
    }

    // With the tags kept, the film's title and artist and the track's
    // language reach the file, and its cover where the format holds one.
    // The track is the one the encoder would take by itself.
    void tagsAndCover_data()
    {
        // The cover column says whether a picture has to be in the output, so the rows with false
        // check that none is written, and that the conversion still completes with the tags kept.
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("cover");
        QTest::newRow("MP3") << 0 << "mp3" << true;
        QTest::newRow("M4A") << kM4aCodec << "m4a" << true;
        QTest::newRow("FLAC") << 5 << "flac" << true;
        QTest::newRow("OPUS: Ogg takes no cover from FFmpeg 5") << kOpusCodec << "opus" << false;
        QTest::newRow("Original: AAC copied into M4A") << kOriginalSoundCodec << "m4a" << true;
        QTest::newRow("WAV") << 2 << "wav" << false;
    }
    void tagsAndCover()
    {
        QFETCH(int, codec);
        QFETCH(QString, extension);
        QFETCH(bool, cover);
        // The film is made by the first test that needs it and then found by the others, whatever
        // order or selection of tests is run. Other tests read the same path, so no test may
        // change the file.
        const QString film = m_clips + QStringLiteral("/film.mp4");
        QVERIFY(QFileInfo::exists(film) || makeFilm(film));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.keepTags = true;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        const QString output = out + QStringLiteral("/film.") + extension;
        QVERIFY(QFileInfo::exists(output));

        const QMap<QString, QString> tags = tagsOf(output);
        QCOMPARE(tags.value(QStringLiteral("title")), QStringLiteral("My Film"));
        QCOMPARE(tags.value(QStringLiteral("artist")), QStringLiteral("Ann Artist"));
        // The language shows which track was taken: only the default track is tagged eng, while
        // the stereo one has no language at all.
        QCOMPARE(tags.value(QStringLiteral("language")), QStringLiteral("eng"));
        // For each stream this prints the codec's name and a 0 or 1 for the attached-picture mark,
        // as separate lines. The check looks only for the cover's codec among them, so the order
        // of the lines does not matter.
        const QStringList pictures =
            probeEntries(output, QStringLiteral("stream=codec_name:stream_disposition=attached_pic"));
        QCOMPARE(pictures.contains(QStringLiteral("mjpeg")), cover);
    }

    // A film of five seconds in three chapters (1.5, 1.7 and 1.8 seconds),
    // with a title and an artist; its sound a tone in AAC.
    static bool makeChapterFilm(const QString &path)
    {
        // The chapter marks are a text file beside the film, which the encoder reads as a third
        // input.
        const QString marks = QFileInfo(path).absolutePath() + QStringLiteral("/chapters.txt");
        QFile file(marks);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // With a time base of 1/1000 the marks are milliseconds, so the middle chapter from 1500
        // to 3200 lasts 1.7 seconds. Each chapter starts where the one before ends. The colon and
        // slash in its title are there on purpose: the title tag must keep them, the file name
        // must not.
        file.write(";FFMETADATA1\ntitle=My Film\nartist=Ann Artist\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Intro\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3200\ntitle=Middle: part/two\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3200\nEND=5000\ntitle=End\n");
        // Closing writes out what is still buffered; the encoder is started next and would
        // otherwise read an incomplete file.
        file.close();
        // Input 2 is the text file: tags and chapters are both taken from it, while picture and
        // sound come from inputs 0 and 1. It holds no stream, so it needs no -map of its own.
        return TestSupport::RunRealEncoder({QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("testsrc=s=160x120:r=10:d=5"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=f=440:d=5"),
                                            QStringLiteral("-i"),
                                            marks,
                                            QStringLiteral("-map"),
                                            QStringLiteral("0:v"),
                                            QStringLiteral("-map"),
                                            QStringLiteral("1:a"),
                                            QStringLiteral("-map_metadata"),
                                            QStringLiteral("2"),
                                            QStringLiteral("-map_chapters"),
                                            QStringLiteral("2"),
                                            QStringLiteral("-c:v"),
                                            QStringLiteral("mpeg4"),
                                            QStringLiteral("-c:a"),
                                            QStringLiteral("aac"),
                                            QStringLiteral("-t"),
                                            QStringLiteral("5"),
                                            path});
    }

    // One file per chapter: each as long as its chapter (re-encoded within
    // a frame of the format; "Original" within a packet, and the row says
    // so), with its chapter's title and the film's other tags, and no marks
    // of the whole film.
    void chapters_data()
    {
        // The tolerance is how far an output's length may be from its chapter's, in seconds, and
        // follows from the smallest piece each format can be cut into.
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("evenLoudness");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<double>("tolerance"); // seconds
        QTest::addColumn<QString>("status");
        const QString completed = QStringLiteral("Completed!");
        QTest::newRow("FLAC: to the sample") << 5 << false << "flac" << 0.001 << completed;
        // An MP3 frame has 1152 samples; two of them at 48000 Hz give 2304 / 48000 = 0.048
        // seconds.
        QTest::newRow("MP3: within a frame and the encoder's delay")
            << 0 << false << "mp3" << 1152.0 * 2 / 48000 << completed;
        QTest::newRow("FLAC, each chapter evened out") << 5 << true << "flac" << 0.001 << completed;
        // Copied sound can only be cut between packets. An AAC packet has 1024 samples, which is
        // about 0.0232 seconds at 44100 Hz; the extra millisecond leaves room for rounding.
        QTest::newRow("Original: within a packet")
            << int(kOriginalSoundCodec) << false << "m4a" << 1024.0 / 44100 + 0.001
            << QStringLiteral(
                   "Completed! (the chapters were cut at the nearest packets: the sound is copied as it is)");
    }
    void chapters()
    {
        QFETCH(int, codec);
        QFETCH(bool, evenLoudness);
        QFETCH(QString, extension);
        QFETCH(double, tolerance);
        QFETCH(QString, status);
        // This film has its own name and maker, as the one of the other tests has no chapters.
        const QString film = m_clips + QStringLiteral("/chapters.mp4");
        QVERIFY(QFileInfo::exists(film) || makeChapterFilm(film));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.keepTags = true;
        host.settings.evenLoudness = evenLoudness;
        host.settings.splitChapters = true;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        // The three outputs belong to one row, so there is one status for all of them.
        QCOMPARE(host.statuses, QStringList{status});
        // The names stop after the dot and get the extension of the data row. The middle one shows
        // the replacement of characters: in "Middle: part/two" the colon becomes an underscore and
        // the slash a blank, which gives "Middle_ part two".
        const QStringList names{QStringLiteral("chapters - 01 Intro."),
                                QStringLiteral("chapters - 02 Middle_ part_two."),
                                QStringLiteral("chapters - 03 End.")};
        const QStringList titles{QStringLiteral("Intro"), QStringLiteral("Middle: part/two"), QStringLiteral("End")};
        // These are the differences of the chapter marks: 1500 - 0, 3200 - 1500 and 5000 - 3200
        // milliseconds. Names, titles and lengths run in parallel, so the index i must mean the
        // same chapter in all three.
        const QList<double> lengths{1.5, 1.7, 1.8};
        QStringList expected;
        for (const QString &name : names)
            expected << name + extension;
        // The folder listing is sorted by name, so the expected names are sorted as well before
        // the two are compared.
        expected.sort();
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        for (int i = 0; i < names.size(); ++i) {
            const QString output = out + QLatin1Char('/') + names.at(i) + extension;
            const double length = durationOf(output);
            QVERIFY2(qAbs(length - lengths.at(i)) <= tolerance,
                     qPrintable(QStringLiteral("%1: %2 s").arg(names.at(i)).arg(length)));
            const QMap<QString, QString> tags = tagsOf(output);
            QCOMPARE(tags.value(QStringLiteral("title")), titles.at(i));
            QCOMPARE(tags.value(QStringLiteral("artist")), QStringLiteral("Ann Artist"));
            // An output with a chapter mark in it would print a start time here; an empty answer
            // means that none was carried over from the film.
            QVERIFY(probeEntries(output, QStringLiteral("chapter=start_time")).isEmpty());
        }
        // Each chapter is measured on its own output. Adding 16 gives the distance from the target
        // of -16 LUFS, so -15.4 gives 0.6 and passes, while -14.5 gives 1.5 and fails.
        if (evenLoudness) {
            for (const QString &name : names) {
                const double loudness = integratedLoudnessOf(out + QLatin1Char('/') + name + extension);
                QVERIFY2(qAbs(loudness + 16) <= 1, qPrintable(name + QString::number(loudness)));
            }
        }
    }

    // A file-name template of the film's tags names the outputs, with the
    // real ffprobe telling them; the encoder's work is the same as without.
    void nameTemplateOfTags_data()
    {
        // The expected paths are relative to the output folder and have to be listed in sorted
        // order, as the files found are sorted before the comparison.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("trackChoice");
        QTest::addColumn<QStringList>("outputs");
        // The template ends with the language in brackets, yet with a single track chosen the
        // expected name has neither language nor brackets, although that track is tagged eng.
        QTest::newRow("MP3") << 0 << kDefaultTrack << QStringList{QStringLiteral("Ann Artist/My Film.mp3")};
        QTest::newRow("Original") << kOriginalSoundCodec << kDefaultTrack
                                  << QStringList{QStringLiteral("Ann Artist/My Film.m4a")};
        // With all tracks the language tells the files apart, and the untagged track loses the
        // empty brackets. The plain name comes last because a blank sorts before a dot.
        QTest::newRow("all tracks, by language")
            << 0 << kAllTracks
            << QStringList{QStringLiteral("Ann Artist/My Film (deu).mp3"),
                           QStringLiteral("Ann Artist/My Film (eng).mp3"), QStringLiteral("Ann Artist/My Film.mp3")};
    }
    void nameTemplateOfTags()
    {
        QFETCH(int, codec);
        QFETCH(int, trackChoice);
        QFETCH(QStringList, outputs);
        const QString film = m_clips + QStringLiteral("/film.mp4");
        QVERIFY(QFileInfo::exists(film) || makeFilm(film));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.trackChoice = trackChoice;
        // The slash in the template makes a subfolder named after the artist, so a plain listing
        // of the output folder would find no file.
        host.settings.nameTemplate = QStringLiteral("{artist}/{title} ({lang})");
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QStringList written;
        // The iterator walks into the subfolders in no fixed order, hence the sorting after the
        // loop.
        QDirIterator files(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            written << QDir(out).relativeFilePath(files.next());
        written.sort();
        QCOMPARE(written, outputs);
        // Each file must have the film's full two seconds, so a file with the right name but cut
        // or empty sound does not pass.
        for (const QString &name : outputs)
            QVERIFY(SameDuration(durationOf(out + QLatin1Char('/') + name), 2.0));
    }

    // The track of a language, else the default one with a word in the
    // row. M4A keeps the track's language tag even without the tags choice.
    void audioTrack_data()
    {
        // The language wanted and the language converted are separate columns, so a row can ask
        // for one track and expect another.
        QTest::addColumn<int>("trackChoice");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("converted"); // the language of the track in the output
        QTest::addColumn<QString>("status");
        const QString completed = QStringLiteral("Completed!");
        // The language is set here although the choice is the default track: it must have no
        // effect then, and the result is eng.
        QTest::newRow("default: the marked track, not the stereo one")
            << kDefaultTrack << "deu" << kM4aCodec << "eng" << completed;
        QTest::newRow("German") << kLanguageTrack << "deu" << kM4aCodec << "deu" << completed;
        // German has two three-letter codes, ger and deu. The film is tagged deu, so this row
        // passes only if the two are treated as one language.
        QTest::newRow("German by its other code") << kLanguageTrack << "ger" << kM4aCodec << "deu" << completed;
        QTest::newRow("German, Original") << kLanguageTrack << "deu" << kOriginalSoundCodec << "deu" << completed;
        // The film has no French track. The row still completes, with the default track, and its
        // status names the code that was asked for.
        QTest::newRow("French: there is none") << kLanguageTrack << "fra" << kM4aCodec << "eng"
                                               << QStringLiteral("Completed! (no track in fra: the default track)");
    }
    void audioTrack()
    {
        QFETCH(int, trackChoice);
        QFETCH(QString, language);
        QFETCH(int, codec);
        QFETCH(QString, converted);
        QFETCH(QString, status);
        const QString film = m_clips + QStringLiteral("/film.mp4");
        QVERIFY(QFileInfo::exists(film) || makeFilm(film));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.trackChoice = trackChoice;
        host.settings.trackLanguage = language;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{status});
        // Both codecs used in the table end in an m4a file: the M4A codec by its nature,
        // "Original" because the film's sound is AAC.
        const QString output = out + QStringLiteral("/film.m4a");
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("film.m4a")});
        QCOMPARE(tagsOf(output).value(QStringLiteral("language")), converted);
        // The list must be exactly one audio stream, which also rules out a second track or the
        // cover; the tags choice is left alone in this test.
        QCOMPARE(probeEntries(output, QStringLiteral("stream=codec_type")), QStringList{QStringLiteral("audio")});
    }

    // Every track its own file: the first under the plain name, the others
    // with their number and language; each holds its one track with its
    // language tag.
    void allTracks_data()
    {
        // The three rows cover encoding with tags, encoding without them, and copying.
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP3 with the tags") << 0 << true << "mp3";
        QTest::newRow("M4A") << kM4aCodec << false << "m4a";
        QTest::newRow("Original") << kOriginalSoundCodec << false << "m4a";
    }
    void allTracks()
    {
        QFETCH(int, codec);
        QFETCH(bool, keepTags);
        QFETCH(QString, extension);
        const QString film = m_clips + QStringLiteral("/film.mp4");
        QVERIFY(QFileInfo::exists(film) || makeFilm(film));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.settings.keepTags = keepTags;
        host.settings.trackChoice = kAllTracks;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // The order is that of the tracks in the film. The second file has number and language,
        // the third only its number, as that track has no language tag.
        const QStringList names{QStringLiteral("film.") + extension, QStringLiteral("film (2, deu).") + extension,
                                QStringLiteral("film (3).") + extension};
        // A sorted copy is used for the listing, while names keeps the track order that the loop
        // below matches with the languages.
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
        const QStringList languages{QStringLiteral("eng"), QStringLiteral("deu"), QString()};
        for (int i = 0; i < names.size(); ++i) {
            const QString output = out + QLatin1Char('/') + names.at(i);
            // The audio streams are counted instead of comparing the whole list, because an output
            // with the tags kept may also hold the cover, which is listed as a video stream.
            QCOMPARE(probeEntries(output, QStringLiteral("stream=codec_type")).count(QStringLiteral("audio")), 1);
            const QString language = tagsOf(output).value(QStringLiteral("language"));
            // An MP4 file writes "und" for a track without a language where other formats write
            // nothing, so both count as no language.
            QCOMPARE(language == QLatin1String("und") ? QString() : language, languages.at(i));
            QVERIFY(SameDuration(durationOf(output), 2.0));
        }
        // The untagged track is the stereo one.
        QCOMPARE(probeEntries(out + QLatin1Char('/') + names.at(2), QStringLiteral("stream=channels")),
                 QStringList{QStringLiteral("2")});
    }

    // A video with one sound track, or none, ends with "All tracks" as with
    // the default track.
    void allTracksOfOneOrNone_data()
    {
        QTest::addColumn<QString>("video");
        QTest::newRow("one track") << "clip.avi";
        QTest::newRow("no sound") << "silent.avi";
    }
    void allTracksOfOneOrNone()
    {
        QFETCH(QString, video);
        QStringList statuses;
        QList<QStringList> files;
        // The default track goes first, so entry 0 of both lists is the reference and entry 1 the
        // run with all tracks. Each run has one row and adds one status, which keeps the positions
        // right.
        for (const int choice : {kDefaultTrack, kAllTracks}) {
            const QString out = TestSupport::NewFolder(QStringLiteral("out"));
            BatchRecord host;
            host.folder = out;
            host.settings.trackChoice = choice;
            host.addRow(m_clips + QLatin1Char('/') + video);
            Batch run(host.jobs);
            host.watch(run);
            QVERIFY(RunBatch(run, host));
            statuses << host.statuses;
            files << QDir(out).entryList(QDir::Files | QDir::Hidden);
        }
        // Only the two runs are compared with each other; what the status and the files are in
        // themselves is left to other tests.
        QCOMPARE(statuses.at(1), statuses.at(0));
        QCOMPARE(files.at(1), files.at(0));
    }

    // The sound copied as it is into the container that fits its codec.
    void originalSound_data()
    {
        // The first two columns make the source, the last two are the expected result. The codec's
        // name is the same before and after, as the sound is copied; only the container changes.
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AAC") << "aac"
                             << "mp4"
                             << "aac"
                             << "m4a";
        QTest::newRow("MP3") << "libmp3lame"
                             << "avi"
                             << "mp3"
                             << "mp3";
        QTest::newRow("AC-3") << "ac3"
                              << "mkv"
                              << "ac3"
                              << "ac3";
        QTest::newRow("PCM") << "pcm_s16le"
                             << "avi"
                             << "pcm_s16le"
                             << "wav";
        // Big-endian samples do not go into the wav file that the little-endian ones get; the
        // expected container is Matroska audio.
        QTest::newRow("PCM big-endian") << "pcm_s16be"
                                        << "mov"
                                        << "pcm_s16be"
                                        << "mka";
        QTest::newRow("Opus") << "libopus"
                              << "mkv"
                              << "opus"
                              << "opus";
        QTest::newRow("Vorbis") << "libvorbis"
                                << "mkv"
                                << "vorbis"
                                << "ogg";
        QTest::newRow("FLAC") << "flac"
                              << "mkv"
                              << "flac"
                              << "flac";
        // MP2 stands for the codecs without a container of their own here, which also end in
        // Matroska audio.
        QTest::newRow("other: MP2") << "mp2"
                                    << "mkv"
                                    << "mp2"
                                    << "mka";
    }
    void originalSound()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, container);
        QFETCH(QString, codecName);
        QFETCH(QString, extension);
        const QString source = TestSupport::NewFolder(QStringLiteral("sources")) + QStringLiteral("/clip.") + container;
        QVERIFY(makeClipWithSound(source, encoder, 2));
        // The source is probed first: had the encoder stored another codec than the row names, the
        // comparison after the copy would prove nothing.
        QCOMPARE(TestSupport::ProbeAudio(source).value(QStringLiteral("codec_name")), codecName);

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = kOriginalSoundCodec;
        host.addRow(source);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});

        const QString output = out + QStringLiteral("/clip.") + extension;
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.") + extension});
        const auto original = TestSupport::ProbeAudio(source);
        const auto copied = TestSupport::ProbeAudio(output);
        QCOMPARE(copied.value(QStringLiteral("codec_name")), codecName);
        // Rate and channels are compared with the source instead of fixed numbers, since copied
        // sound must keep whatever the source had.
        QCOMPARE(copied.value(QStringLiteral("sample_rate")), original.value(QStringLiteral("sample_rate")));
        QCOMPARE(copied.value(QStringLiteral("channels")), original.value(QStringLiteral("channels")));
        QCOMPARE(probeEntries(output, QStringLiteral("stream=codec_type")), QStringList{QStringLiteral("audio")});
        // The copy works in whole packets, so the length may differ a little from two seconds; a
        // tenth of a second is allowed.
        const double duration = durationOf(output);
        QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
    }

    // The PCM of DVDs and Blu-ray discs fits no container of the program's as
    // it is: it becomes WAVE PCM of the same depth, rate and channels.
    void originalDiscSound_data()
    {
        // Name and format are separate because the encoder is told the container outright, and the
        // samples column sets the depth: s16 gives 16 bits, and s32 is what these two encoders
        // store as 24 bits.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("codecName");
        QTest::newRow("DVD, 16 bits") << "clip.vob"
                                      << "vob"
                                      << "pcm_dvd"
                                      << "s16" << 2 << "pcm_s16le";
        QTest::newRow("DVD, 24 bits") << "clip.vob"
                                      << "vob"
                                      << "pcm_dvd"
                                      << "s32" << 2 << "pcm_s24le";
        QTest::newRow("Blu-ray, 16 bits") << "clip.m2ts"
                                          << "mpegts"
                                          << "pcm_bluray"
                                          << "s16" << 2 << "pcm_s16le";
        // Six channels show that the sound is not mixed down on its way into the wav file.
        QTest::newRow("Blu-ray, 24 bits, 5.1") << "clip.m2ts"
                                               << "mpegts"
                                               << "pcm_bluray"
                                               << "s32" << 6 << "pcm_s24le";
    }
    void originalDiscSound()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, encoder);
        QFETCH(QString, samples);
        QFETCH(int, channels);
        QFETCH(QString, codecName);
        const QString source = TestSupport::NewFolder(QStringLiteral("sources")) + QLatin1Char('/') + name;
        // MPEG-2 video allows only certain frame rates, so the picture runs at 25 frames a second
        // here, not at the 10 of the other clips. The tone is made at 48000 Hz, a rate that both
        // disc formats take.
        QVERIFY(TestSupport::RunRealEncoder(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=s=160x120:r=25:d=3"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("sine=f=440:r=48000:d=3"), QStringLiteral("-c:v"),
             QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), encoder, QStringLiteral("-sample_fmt"), samples,
             QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-f"), format, source}));
        // For these codecs the name that ffprobe reports is also the name of the encoder, so one
        // column serves both.
        QCOMPARE(TestSupport::ProbeAudio(source).value(QStringLiteral("codec_name")), encoder);

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = kOriginalSoundCodec;
        host.addRow(source);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});

        const QString output = out + QStringLiteral("/clip.wav");
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.wav")});
        const auto original = TestSupport::ProbeAudio(source);
        const auto kept = TestSupport::ProbeAudio(output);
        QCOMPARE(kept.value(QStringLiteral("codec_name")), codecName);
        QCOMPARE(kept.value(QStringLiteral("sample_rate")), original.value(QStringLiteral("sample_rate")));
        QCOMPARE(kept.value(QStringLiteral("channels")), QString::number(channels));
        const double duration = durationOf(output);
        // The length is compared with what ffprobe reports for the source, as the disc containers
        // need not come out at exactly three seconds.
        QVERIFY2(qAbs(duration - durationOf(source)) < 0.1, qPrintable(QString::number(duration)));
    }

    // "Skip videos already converted" with the real ffprobe: a finished
    // conversion is skipped, in every format, also the raw AAC whose length
    // ffprobe can only estimate from its bitrate; a file cut short, or
    // another video's of the same name, is converted again.
    void skipConverted_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("extension");
        // The loop takes codecs 0 to 7, which are the ones everyFormat covers, and asks the
        // program for each extension, so the table needs no list of its own.
        for (int codec = 0; codec < 8; ++codec) {
            EncoderSettings settings;
            settings.codecIndex = codec;
            QTest::addRow("%s", qPrintable(GetOutputExtension(settings))) << codec << GetOutputExtension(settings);
        }
    }
    void skipConverted()
    {
        QFETCH(int, codec);
        QFETCH(QString, extension);
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        const QString talk = sources + QStringLiteral("/talk.mkv");
        // The source is 25 seconds long, so that a cut file and the other video of 10 seconds are
        // clearly too short, even where the length is only estimated.
        QVERIFY(makeClipWithSound(talk, QStringLiteral("libvorbis"), 25));
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        const QString output = out + QStringLiteral("/talk.") + extension;
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        host.addRow(talk);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // The bytes are kept to show after the next run that the file was left untouched, which
        // the status alone would not prove.
        const QByteArray converted = ReadFileBytes(output);

        // Skipping is switched on only now, so the first run had to convert. The same Batch and
        // record are used for all further runs, and the setting stays on until the end of the
        // test.
        host.skip = true;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Skipped: already converted")});
        QCOMPARE(ReadFileBytes(output), converted);

        // Cut to two thirds, as a crash would have cut it.
        QFile cut(output);
        // The multiplication comes first, so a size of 300001 gives 200000 bytes. The start of the
        // file stays intact, so it still looks like a conversion and only its length gives it
        // away.
        QVERIFY(cut.resize(converted.size() * 2 / 3));
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // Nearly the full 25 seconds show that the shortened file was replaced by a whole one and
        // not just reported as completed.
        QVERIFY2(qAbs(durationOf(output) - 25) < 1, qPrintable(QString::number(durationOf(output))));

        // A shorter video of the same name converted into the folder before.
        const QString other = TestSupport::NewFolder(QStringLiteral("other")) + QStringLiteral("/talk.mkv");
        QVERIFY(makeClipWithSound(other, QStringLiteral("libvorbis"), 10));
        BatchRecord otherHost;
        otherHost.folder = out;
        otherHost.settings.codecIndex = codec;
        otherHost.addRow(other);
        Batch otherRun(otherHost.jobs);
        otherHost.watch(otherRun);
        // This record does not ask for skipping, so the shorter video is converted over the talk
        // file in the same folder. The run after it does skip, and has to notice that the file
        // there, though complete, is not its own.
        QVERIFY(RunBatch(otherRun, otherHost));
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // One file in the folder means that each new conversion took the place of the last,
        // without a second name beside it.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("talk.") + extension});
    }

    // A source without sound ends as it does with any other codec.
    void originalSoundOfASilentVideo()
    {
        QStringList statuses;
        // Codec 0 gives the reference, so the copying codec is held to the same ending, word for
        // word.
        for (const int codec : {0, kOriginalSoundCodec}) {
            const QString out = TestSupport::NewFolder(QStringLiteral("out"));
            BatchRecord host;
            host.folder = out;
            host.settings.codecIndex = codec;
            host.addRow(m_silent);
            Batch run(host.jobs);
            host.watch(run);
            QVERIFY(RunBatch(run, host));
            QCOMPARE(host.statuses.size(), 1);
            statuses.append(host.statuses.first());
            // A video without sound must leave nothing behind, not even a hidden temporary file.
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        QVERIFY2(statuses.first().contains(QLatin1String("does not contain any stream")), qPrintable(statuses.first()));
        QCOMPARE(statuses.last(), statuses.first());
    }

    // A quiet and a loud clip both end near the target, -16 LUFS unless
    // another is chosen, whatever the boost, by one gain: their loudness
    // range stays as it was. A clip whose one click forbids the gain is
    // evened out dynamically, and its row says so.
    void evenLoudness_data()
    {
        // An empty note means that one gain for the whole clip is expected; any other text is what
        // the row adds after "Completed!".
        QTest::addColumn<QString>("toneFilter");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("note");
        // The tone swells by 24 dB: a loudness range above the filter's usual target.
        const QString swell = QStringLiteral("volume='pow(10,1.2*t/8-1.2)':eval=frame,");
        // Its quietest part stays above the loudness meter's gate of -70 LUFS,
        // which would otherwise leave it out of the input's range only.
        QTest::newRow("quiet") << swell + QStringLiteral("volume=-20dB") << -16 << "";
        QTest::newRow("loud") << swell + QStringLiteral("volume=18dB") << -16 << "";
        // The click lasts 20 milliseconds at a factor of 8 while the rest stands at 0.2: it is 40
        // times as high, about 32 dB. It hardly counts for the loudness, but a gain that lifts the
        // quiet rest to the target would lift the click by as much.
        QTest::newRow("quiet with a loud click")
            << "volume='if(between(t,4,4.02),8,0.2)':eval=frame" << -16
            << " (loudness evened out dynamically: the peak allowed no single gain)";
        QTest::newRow("loud, to -23 (broadcast)") << swell + QStringLiteral("volume=18dB") << -23 << "";
        QTest::newRow("quiet, to -14 (streaming)") << swell + QStringLiteral("volume=-20dB") << -14 << "";
    }
    void evenLoudness()
    {
        QFETCH(QString, toneFilter);
        QFETCH(int, target);
        QFETCH(QString, note);
        const QString source = TestSupport::NewFolder(QStringLiteral("sources")) + QStringLiteral("/clip.mp4");
        QVERIFY(makeClipWithSound(source, QStringLiteral("aac"), 8, toneFilter));
        const double before = integratedLoudnessOf(source);
        // The source has to start more than 5 LU from its target, so that a conversion that
        // changes nothing cannot pass.
        QVERIFY2(qAbs(before - target) > 5, qPrintable(QString::number(before)));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.evenLoudness = true;
        host.settings.loudnessTarget = target;
        // The boost is set high on purpose: with the loudness evened out it must have no effect,
        // and 20 of it on top would take the result off the target.
        host.settings.volumeBoost = 20;
        host.addRow(source);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!") + note});
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.mp3")});
        // Evened out as the filter went, the loudness comes only near the target.
        if (!note.isEmpty())
            return;
        const QString output = out + QStringLiteral("/clip.mp3");
        const double after = integratedLoudnessOf(output);
        QVERIFY2(qAbs(after - target) <= 1, qPrintable(QString::number(after)));
        // A single gain moves loud and quiet parts alike, so the range before and after must agree
        // within 1 LU. The source's range must be above 7, or a filter that squeezes the range
        // could go unnoticed.
        const double rangeBefore = loudnessOf(source, QStringLiteral("input_lra"));
        const double rangeAfter = loudnessOf(output, QStringLiteral("input_lra"));
        QVERIFY2(rangeBefore > 7 && qAbs(rangeAfter - rangeBefore) <= 1,
                 qPrintable(QStringLiteral("%1 -> %2").arg(rangeBefore).arg(rangeAfter)));
    }

    // With every track its own file, each track is measured and evened out
    // on its own: a quiet and a loud track both end near -16 LUFS.
    // Both are steady tones, the same on every run: the quiet one at -52 LUFS
    // is raised by 36 dB, the loud one at -10 LUFS (peaks at -6 dBFS) lowered
    // by 6 dB. One gain is allowed where the true peak stands at most 14.5 dB
    // above the loudness (-1.5 dBTP over -16 LUFS); a tone's stands 4 to 5 dB
    // above it, AAC included, so both keep 10 dB of room on any encoder.
    // Noise would not do: its peaks stand 14 dB above its loudness.
    void allTracksEvenedOutEachOnItsOwn()
    {
        const QString film = TestSupport::NewFolder(QStringLiteral("sources")) + QStringLiteral("/two.mkv");
        // Input 1 is the quiet tone and becomes the first track, input 2 is the loud one and
        // becomes the second. The language is set on stream a:1, so the loud tone is the one that
        // ends in "two (2, deu).mp3".
        QVERIFY(TestSupport::RunRealEncoder({QStringLiteral("-f"),
                                             QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("testsrc=s=160x120:r=10:d=8"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("sine=f=440:d=8,volume=-30dB"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("sine=f=600:d=8,volume=12dB"),
                                             QStringLiteral("-map"),
                                             QStringLiteral("0:v"),
                                             QStringLiteral("-map"),
                                             QStringLiteral("1:a"),
                                             QStringLiteral("-map"),
                                             QStringLiteral("2:a"),
                                             QStringLiteral("-c:v"),
                                             QStringLiteral("mpeg4"),
                                             QStringLiteral("-c:a"),
                                             QStringLiteral("aac"),
                                             QStringLiteral("-metadata:s:a:1"),
                                             QStringLiteral("language=deu"),
                                             film}));

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.evenLoudness = true;
        host.settings.trackChoice = kAllTracks;
        host.addRow(film);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // Both files are held to the same target. One gain taken from the film as a whole would
        // leave the two tracks as far apart as they were, and at least one of them would fail.
        for (const QString &name : {QStringLiteral("two.mp3"), QStringLiteral("two (2, deu).mp3")}) {
            const double loudness = integratedLoudnessOf(out + QLatin1Char('/') + name);
            QVERIFY2(qAbs(loudness + 16) <= 1, qPrintable(name + QLatin1Char(' ') + QString::number(loudness)));
        }
    }

    // The video's date kept: the audio file the real encoder wrote has the
    // video's modification and access times.
    // Each output takes its video's times as they were before the batch read
    // it: with "Original" the second video is probed while the first
    // converts, which moves its access time.
    void datesKept_data()
    {
        // The number of videos matters as much as the codec: with only one there would be no
        // second file to be probed while the first converts.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("videos");
        QTest::newRow("MP3") << 0 << 1;
        QTest::newRow("Original, the second probed ahead") << kOriginalSoundCodec << 2;
    }
    void datesKept()
    {
        QFETCH(int, codec);
        QFETCH(int, videos);
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.keepDates = true;
        host.settings.codecIndex = codec;
        for (int i = 1; i <= videos; ++i) {
            const QString video = sources + QStringLiteral("/dated%1.mp4").arg(i);
            QVERIFY(TestSupport::MakeClip(video, 2));
            // The times are set last, since writing the clip would move them. They lie in the
            // past, so that an output with the time of its own making cannot match them.
            QVERIFY(TestSupport::SetFileTimes(video, TestSupport::kPastAccessedNs, TestSupport::kPastModifiedNs));
            host.addRow(video);
        }
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(videos, QStringLiteral("Completed!")));
        const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(written.size(), videos);
        for (const QString &name : written) {
            // The stamp is taken before anything here opens the output, as reading the file could
            // already move its access time.
            const Platform::FileStamp audio = Platform::StampOfFile(out + QLatin1Char('/') + name);
            // The size check makes sure the times belong to a file with sound in it and not to an
            // empty one that merely got the right dates.
            QVERIFY(audio.size > 5000);
            QCOMPARE(audio.modifiedNs, TestSupport::kPastModifiedNs);
            QCOMPARE(audio.accessedNs, TestSupport::kPastAccessedNs);
        }
    }

    // The encoder held from its start and let go again converts the whole
    // clip.
    void pausedAndResumed()
    {
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.addRow(m_clip);
        Batch run(host.jobs);
        host.watch(run);
        bool paused = false;
        // The batch is paused from within the signal that reports the row as converting, the
        // earliest moment there is something to hold. The flag keeps a later signal, such as the
        // one after resuming, from pausing it again; if pause returns false, the next signal tries
        // once more.
        connect(&run, &Batch::jobChanged, &run, [&](int row) {
            if (!paused && host.jobs.at(row).state == Job::State::Converting)
                paused = run.pause();
        });
        // The spy is set up before the start, so that the end of the run cannot be missed.
        QSignalSpy finished(&run, &Batch::finished);
        QVERIFY(host.start(run));
        // start returns while the batch is still working; the waiting macro runs the event loop,
        // which lets the signals above arrive.
        QTRY_VERIFY_WITH_TIMEOUT(run.isPaused(), 60000);
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Paused")});
        // Exactly one child process must be there while paused: the held encoder, still alive and
        // not ended to be started anew.
        const QList<qint64> encoders = TestSupport::ChildProcesses();
        QCOMPARE(encoders.size(), 1);
        // T is the state Linux gives a stopped process. It may take a moment to show after the
        // stop signal, so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(encoders.first()), 'T', 60000);

        QVERIFY(run.resume());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.mp3")});
        // The full two seconds show that the encoder went on where it was held and lost no sound
        // in the pause.
        const double seconds = durationOf(out + QStringLiteral("/clip.mp3"));
        QVERIFY2(qAbs(seconds - 2.0) < 0.2, qPrintable(QString::number(seconds)));
    }

    // The two rows that fail come before the good one, so its "Completed!" also proves that a
    // failure does not end the batch.
    void failures()
    {
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.addRow(m_corrupt);
        host.addRow(m_silent);
        host.addRow(m_clip);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        // The corrupt file's message is a known one, so the row shows exactly these words and
        // nothing more.
        QCOMPARE(host.statuses.at(0), QStringLiteral("Error: Invalid data found when processing input"));
        // No known pattern: the encoder's own last words.
        QVERIFY2(host.statuses.at(1).startsWith(QLatin1String("Error: "))
                     && host.statuses.at(1).contains(QLatin1String("does not contain any stream")),
                 qPrintable(host.statuses.at(1)));
        QCOMPARE(host.statuses.at(2), QStringLiteral("Completed!"));
        // Only the good clip has left a file; a failed row must not leave an empty or partial
        // output, hidden or not.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.mp3")});
        // The failed rows keep what the encoder said; the completed one keeps nothing.
        QCOMPARE(host.failedLogs.keys(), (QList<int>{0, 1}));
        // The logs are files, kept under the number of their row. Each must hold the message of
        // its own row, which also shows that they are not mixed up.
        QVERIFY(ReadFileBytes(host.failedLogs.value(0)).contains("Invalid data found when processing input"));
        QVERIFY(ReadFileBytes(host.failedLogs.value(1)).contains("does not contain any stream"));
    }

    void awkwardPaths()
    {
        // Double blanks, quotes, percent signs around words, characters beyond Latin and a leading
        // dash would come out changed if a command were put together as one line of text, or if
        // words in percent signs were replaced inside a path. They must reach the encoder as they
        // are.
        const QStringList names{
            QStringLiteral("my  holiday clip.avi"), QStringLiteral("say \"hi\".avi"), QStringLiteral("%DEST%.avi"),
            QStringLiteral("%SOURCE% 'x'.avi"),     QStringLiteral("Grüße 東京.avi"), QStringLiteral("-dash.avi"),
        };
        const QString sources = TestSupport::NewFolder(QStringLiteral("src with blanks ü"));
        // The output folder has a blank, quotes and an umlaut as well, so both sides of the
        // command are tested.
        const QString out = TestSupport::NewFolder(QStringLiteral("out \"put\" ö"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = 4; // OGG
        for (const QString &name : names) {
            QVERIFY(QFile::copy(m_clip, sources + QLatin1Char('/') + name));
            host.addRow(sources + QLatin1Char('/') + name);
        }
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(names.size(), QStringLiteral("Completed!")));
        for (const QString &name : names) {
            // The output is looked up by the full expected name, so a changed blank or quote shows
            // as a file that cannot be probed.
            const QString output = out + QLatin1Char('/') + FileNameWithoutExt(name) + QStringLiteral(".ogg");
            QCOMPARE(TestSupport::ProbeAudio(output).value(QStringLiteral("codec_name")), QStringLiteral("vorbis"));
        }
    }

    // Videos whose names hold bytes of no character, with the encoder and
    // ffprobe of this machine, which are given names of valid text: every
    // output keeps its video's bytes, also where ffprobe names the sound
    // first (Original), where each track gets its file, and where an earlier
    // conversion is looked at before it is skipped.
    void namesOfBytes_data()
    {
        // The rows take the three ways on which names reach the tools: encoding alone, probing
        // before the copy, and several outputs for each video.
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("allTracks");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("codecName");
        QTest::newRow("MP3") << 0 << false << "mp3"
                             << "mp3";
        QTest::newRow("Original") << kOriginalSoundCodec << false << "m4a"
                                  << "aac";
        QTest::newRow("All tracks") << 0 << true << "mp3"
                                    << "mp3";
    }
    void namesOfBytes()
    {
        QFETCH(int, codec);
        QFETCH(bool, allTracks);
        QFETCH(QString, extension);
        QFETCH(QString, codecName);
        const QString film = m_clips + QStringLiteral("/film.mp4");
        QVERIFY(QFileInfo::exists(film) || makeFilm(film));
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        // The byte e9 is a letter in Latin-1, but not valid UTF-8 when a dot follows, and ff never
        // occurs in UTF-8. DecodeFileName gives a string that still stands for these bytes, so the
        // files on disk can bear them.
        const QString latin = sources + Platform::DecodeFileName("/Caf\xe9.mp4");
        const QString lone = sources + Platform::DecodeFileName("/a\xff.mp4");
        QVERIFY(TestSupport::WriteFileAt(latin, ReadFileBytes(film)));
        QVERIFY(TestSupport::WriteFileAt(lone, ReadFileBytes(film)));
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.settings.codecIndex = codec;
        if (allTracks)
            host.settings.trackChoice = kAllTracks;
        host.addRow(latin);
        host.addRow(lone);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Completed!")));

        QStringList expected;
        // The expected names are made from the same raw bytes. With all tracks, each video gives
        // three files, named as in the test of all tracks.
        for (const char *name : {"Caf\xe9", "a\xff"}) {
            const QString base = Platform::DecodeFileName(name);
            expected << base + QLatin1Char('.') + extension;
            if (allTracks)
                expected << base + QStringLiteral(" (2, deu).") + extension
                         << base + QStringLiteral(" (3).") + extension;
        }
        expected.sort();
        QCOMPARE(TestSupport::NamesIn(out), expected);
        // ffprobe cannot be handed such a name as text, so each output is probed under the name
        // that nameFor gives for it.
        ChildNames names;
        for (const QString &name : std::as_const(expected)) {
            const auto audio = TestSupport::ProbeAudio(names.nameFor(out + QLatin1Char('/') + name));
            QCOMPARE(audio.value(QStringLiteral("codec_name")), codecName);
        }

        // The second run has to find the earlier outputs by names that are not valid text and
        // probe them; both rows skipped shows that they were recognised.
        host.skip = true;
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList(2, QStringLiteral("Skipped: already converted")));
    }

    // The encoder writes through the descriptor the program holds the
    // temporary open under, by a link with the output's extension: a link
    // to another file put under the temporary name before it starts leads it
    // nowhere, and the encoder still chooses its format by the extension.
    void writtenThroughTheDescriptor()
    {
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        // This file stands for one elsewhere that the encoder must not touch; its short content is
        // compared at the end.
        const QString victim = TestSupport::NewFolder(QStringLiteral("home")) + QStringLiteral("/.profile");
        QVERIFY(TestSupport::WriteFileAt(victim, "umask 077\n"));
        // The temporary file is made and opened here, before its name is changed to point
        // elsewhere; the order matters, as the test is about what the already open descriptor
        // leads to.
        TemporaryOutput output(out + QStringLiteral("/clip.mp3"));
        QVERIFY(output.isValid());
        const QString link = out + QStringLiteral("/swap");
        QVERIFY(::symlink(Platform::EncodeFileName(victim).constData(), Platform::EncodeFileName(link).constData())
                == 0);
        // Putting the link in place of the temporary file means that from now on its path leads to
        // the other file, while the descriptor still belongs to the file first made.
        QVERIFY(Platform::ReplaceFile(link, output.temporaryPath()));

        // The state is declared before the process that is given it, so it also outlives it.
        RunState state;
        EncoderProcess encoder(state, nullptr);
        QSignalSpy ended(&encoder, &EncoderProcess::ended);
        // The encoder gets encoderPath as its output, not the temporary path, and the descriptor
        // is passed along so that the child process has it open too.
        QVERIFY(encoder.Start(BuildEncoderArgs(m_clip, output.encoderPath(), EncoderSettings()), {},
                              {output.descriptor()}));
        QVERIFY(ended.wait(60000));
        QVERIFY(encoder.Finish().succeeded());

        QCOMPARE(ReadFileBytes(victim), QByteArray("umask 077\n"));
        // The stamp shows that the sound went into the file first opened, and that it is large
        // enough to be used.
        QVERIFY(output.stamp().size > kSmallestUsableOutput);
        // The file no longer has a name in the folder, so ffprobe reaches it through this
        // process's descriptor. The process number is written out, because /proc/self would mean
        // ffprobe itself.
        const QString held = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(output.descriptor());
        QCOMPARE(TestSupport::ProbeAudio(held).value(QStringLiteral("codec_name")), QStringLiteral("mp3"));
        // The temporary name no longer leads to the file that was written, so commit has to
        // refuse, and no clip.mp3 may appear under the final name.
        QVERIFY(!output.commit());
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/clip.mp3")));
    }

    // The encoder echoes the source's name and tags and the output's name;
    // a known error's words in them fail nothing.
    void wordsInNamesAndTagsAreNoErrors_data()
    {
        // An empty title means that the clip is copied as it is and only the file's name holds the
        // words.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("pattern in the title tag") << "tagged.avi"
                                                  << "How to fix Unknown encoder errors";
        QTest::newRow("pattern in the file name") << "x: Invalid argument.avi"
                                                  << "";
        QTest::newRow("patterns in both") << "Error splitting the argument list.avi"
                                          << "x: No such file or directory";
    }
    void wordsInNamesAndTagsAreNoErrors()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        const QString source = TestSupport::NewFolder(QStringLiteral("named")) + QLatin1Char('/') + name;
        if (title.isEmpty()) {
            QVERIFY(QFile::copy(m_clip, source));
        } else {
            // The streams are copied and only the title is added, so the clip keeps its two
            // seconds and the maximum checked below applies to each row.
            QVERIFY(
                TestSupport::RunRealEncoder({QStringLiteral("-i"), m_clip, QStringLiteral("-c"), QStringLiteral("copy"),
                                             QStringLiteral("-metadata"), QStringLiteral("title=") + title, source}));
        }
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        BatchRecord host;
        host.folder = out;
        host.addRow(source);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});
        // The length is read from the same log that repeats the names and tags, so it must come
        // out right in spite of them.
        QCOMPARE(host.maximum, 2);
    }

    // A folder where no file may be made, whatever the file's name says:
    // the output's temporary file cannot be made there, so no encoder starts.
    void errorsAboutTheOutputAreFound_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("status"); // "<output>" stands for the output's path
        QTest::newRow("permission denied") << "/sys"
                                           << "Error: cannot write to the output folder";
        QTest::newRow("no such file or directory") << "/proc"
                                                   << "Error: cannot write to the output folder";
    }
    void errorsAboutTheOutputAreFound()
    {
        QFETCH(QString, folder);
        QFETCH(QString, status);
        // Both folders belong to Linux; elsewhere the row is skipped, since a missing folder would
        // test something else.
        if (!QFileInfo(folder).isDir())
            QSKIP("this system has no such folder");
        // The name holds words of a known encoder error, so the status must come from the failed
        // attempt to write and not from the name.
        const QString source =
            TestSupport::NewFolder(QStringLiteral("named")) + QStringLiteral("/x: Invalid argument.avi");
        QVERIFY(QFile::copy(m_clip, source));
        BatchRecord host;
        host.folder = folder;
        host.addRow(source);
        Batch run(host.jobs);
        host.watch(run);
        QVERIFY(RunBatch(run, host));
        QCOMPARE(host.statuses,
                 QStringList{
                     status.replace(QLatin1String("<output>"), folder + QStringLiteral("/x: Invalid argument.mp3"))});
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the code that moc
// makes for it has to be included at the end, after the class.
AUDIOLYTH_TEST_MAIN(TestRealEncoder)
#include "tst_realencoder.moc"
