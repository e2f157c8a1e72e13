/*
 * Checks the ffmpeg command lines the conversion code builds and what it reads out of ffmpeg's
 * logs, without starting an encoder. Small helpers make settings, sound tracks and an invented
 * film; the first tests pass them to the lookup tables, to StreamArguments and to
 * BuildEncoderArgs, and compare argument lists in which both order and number count. The later
 * tests pass short texts and recorded logs to the functions that find the duration, the progress,
 * the error and the last message. Settings hold indexes into fixed tables, with -1 for nothing
 * selected, so reordering a table changes what many rows mean. No test leaves anything behind for
 * another.
 */
#include "common/texts.h"
#include "conversion/encoder/encodercommand.h"
#include "testsupport.h"

#include <QFile>

#include <algorithm>

// Qt Test keeps the values of a data table by their meta type, so these two types are declared to
// it before a column or a QFETCH names them.
Q_DECLARE_METATYPE(EncoderSettings)
Q_DECLARE_METATYPE(StreamChoice)

namespace {
// The first four numbers are table indexes, not values: settingsWith(0, 4, 2, 1, 5) is MP3, 128
// kbit/s, 48000 Hz, two channels, with a boost of 5 dB. The rate goes to the common list only.
// Opus reads its own index, so the Opus rows that need another rate set opusSamplingRateIndex
// afterwards. Tags, loudness, track choice and chapters keep their initial values.
EncoderSettings settingsWith(int codec, int bitrate, int rate, int channels, int boost)
{
    EncoderSettings s;
    s.codecIndex = codec;
    s.bitrateIndex = bitrate;
    s.samplingRateIndex = rate;
    s.channelIndex = channels;
    s.volumeBoost = boost;
    return s;
}

// The index is the stream's number in the source, the N of ffmpeg's "0:N", and differs from the
// track's position in SourceStreams::tracks. The codec is AAC unless a test replaces it, and a
// track without language or title has empty strings there.
AudioTrack trackOf(int index, int channels, bool isDefault, const QString &language = {}, const QString &title = {})
{
    AudioTrack track;
    track.index = index;
    track.sound.codec = QStringLiteral("aac");
    track.channels = channels;
    track.isDefault = isDefault;
    track.language = language;
    track.title = title;
    return track;
}

// A film: its picture, three sound tracks (eng, deu, none) and a cover.
SourceStreams film(const QString &title = QStringLiteral("My Film"))
{
    SourceStreams streams;
    // Stream 0 is left to the picture, so the tracks have the numbers 1 to 3 and position 1 in the
    // list is mapped as "0:2". The third track has neither language nor title, which lets the
    // tests see those arguments left out.
    streams.tracks = {trackOf(1, 2, true, QStringLiteral("eng"), QStringLiteral("English")),
                      trackOf(2, 6, false, QStringLiteral("deu"), QStringLiteral("Deutsch")), trackOf(3, 2, false)};
    // Follows the three sound tracks as stream 4, hence the "-map 0:4" in the expected arguments.
    // A value of -1 stands for a source without a cover.
    streams.coverIndex = 4;
    streams.title = title;
    return streams;
}

// The track is a position in streams.tracks, not a stream number: choiceOf(film(), 1) means the
// German track and gives "0:2". With -1 no track is named. Setting known tells the argument
// builder that the streams have been read; a StreamChoice left as constructed gives the command as
// it is without a choice.
StreamChoice choiceOf(const SourceStreams &streams, int track)
{
    StreamChoice choice;
    choice.known = true;
    choice.streams = streams;
    choice.track = track;
    return choice;
}

// Reads a recorded log from the source tree, whose path is joined to the name of the data folder
// at compile time, so the test doesn't depend on the working directory. A file that cannot be
// opened gives an empty string rather than a failure; the caller has to check for it.
QString logFixture(const char *name)
{
    QFile file(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/tests/conversion/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? DecodeLogText(file.readAll()) : QString();
}
} // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, the
// partner fills a table first and the slot then runs once for each row, fetching the columns by
// name; a QFETCH must use the same name and type as its addColumn.
class TestEncoderCommand : public QObject
{
    Q_OBJECT
private slots:
    // The number is the meaning of codecIndex, so putting a codec in the middle of the table would
    // change what the later numbers select. AAC and M4A share the encoder "aac" and differ only in
    // the container, chosen by the extension.
    void codecTable_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("MP3") << 0 << "mp3"
                             << "libmp3lame";
        QTest::newRow("MP2") << 1 << "mp2"
                             << "mp2";
        QTest::newRow("WAV") << 2 << "wav"
                             << "pcm_s16le";
        QTest::newRow("WMA") << 3 << "wma"
                             << "wmav2";
        QTest::newRow("OGG") << 4 << "ogg"
                             << "libvorbis";
        QTest::newRow("FLAC") << 5 << "flac"
                              << "flac";
        QTest::newRow("AC3") << 6 << "ac3"
                             << "ac3";
        QTest::newRow("AAC, FFmpeg's own encoder") << 7 << "aac"
                                                   << "aac";
        // Both texts are empty because neither can be known from the settings alone: they depend
        // on the codec of the source track, which OriginalSoundExtension and OriginalSoundEncoder
        // look at.
        QTest::newRow("Original: the extension comes from the source") << 8 << ""
                                                                       << "";
        QTest::newRow("Opus") << 9 << "opus"
                              << "libopus";
        QTest::newRow("M4A: FFmpeg's AAC in MP4") << 10 << "m4a"
                                                  << "aac";
        // Index 11 is one past the last codec, 10. Like -1 below, it must give empty texts and not
        // read outside the table.
        QTest::newRow("beyond the table") << 11 << ""
                                          << "";
        QTest::newRow("nothing selected") << -1 << ""
                                          << "";
    }
    void codecTable()
    {
        QFETCH(int, codec);
        QFETCH(QString, extension);
        QFETCH(QString, encoder);
        // Only the codec may decide the extension; bitrate, rate, channels and boost are filled
        // with ordinary values.
        QCOMPARE(GetOutputExtension(settingsWith(codec, 4, 2, 1, 5)), extension);
        QCOMPARE(EncoderNameOf(codec), encoder);
    }

    // For sound that is copied, the container has to be one that can hold the codec as it is.
    // Known codecs get their usual file type, and whatever is not in the list falls back to
    // Matroska audio, "mka".
    void originalSoundExtension_data()
    {
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AAC") << "aac"
                             << "m4a";
        QTest::newRow("MP3") << "mp3"
                             << "mp3";
        QTest::newRow("AC-3") << "ac3"
                              << "ac3";
        QTest::newRow("Opus") << "opus"
                              << "opus";
        QTest::newRow("Vorbis") << "vorbis"
                                << "ogg";
        QTest::newRow("FLAC") << "flac"
                              << "flac";
        // PCM with little-endian samples, unsigned 8-bit and A-law all end in "wav", so the rule
        // covers more than one exact codec name.
        QTest::newRow("PCM 16-bit") << "pcm_s16le"
                                    << "wav";
        QTest::newRow("PCM 24-bit") << "pcm_s24le"
                                    << "wav";
        QTest::newRow("PCM 8-bit") << "pcm_u8"
                                   << "wav";
        QTest::newRow("PCM A-law") << "pcm_alaw"
                                   << "wav";
        // WAVE stores its samples little-endian, so copying these bytes unchanged needs another
        // container.
        QTest::newRow("PCM big-endian, which WAVE cannot hold") << "pcm_s16be"
                                                                << "mka";
        QTest::newRow("other: E-AC-3") << "eac3"
                                       << "mka";
        // As a format to encode to, MP2 has the extension "mp2" in codecTable; as copied sound it
        // takes the fallback. The two lookups are separate and need not agree.
        QTest::newRow("other: MP2") << "mp2"
                                    << "mka";
        // An empty codec name, from a source without sound or one that could not be probed, still
        // gets a usable extension.
        QTest::newRow("no sound or no answer") << ""
                                               << "mka";
        // The comparison is case-sensitive, so "AAC" is an unknown name while "aac" gives "m4a".
        QTest::newRow("names are exact") << "AAC"
                                         << "mka";
    }
    void originalSoundExtension()
    {
        QFETCH(QString, codecName);
        QFETCH(QString, extension);
        QCOMPARE(OriginalSoundExtension(codecName), extension);
    }

    // "Original" normally copies, but the PCM of DVD and Blu-ray is packed in a way WAVE does not
    // hold and is rewritten as plain PCM. The depth comes from rawBits when it is known; when it
    // is 0 the sample format decides, and when that does not settle it, 32 bits are taken so that
    // nothing is cut off.
    void originalSoundEncoder_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("sampleFormat");
        QTest::addColumn<int>("rawBits");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AAC is copied") << "aac"
                                       << "fltp" << 0 << "copy"
                                       << "m4a";
        QTest::newRow("WAVE PCM is copied") << "pcm_s24le"
                                            << "s32" << 24 << "copy"
                                            << "wav";
        QTest::newRow("no sound: copied") << ""
                                          << "" << 0 << "copy"
                                          << "mka";
        QTest::newRow("DVD, 16 bits") << "pcm_dvd"
                                      << "s16" << 16 << "pcm_s16le"
                                      << "wav";
        // ffmpeg has no 20-bit PCM encoder for WAVE, so the depth is rounded up: 20 bits go into
        // pcm_s24le, which keeps all of them. The sample format s32 is only the decoder's
        // container and does not lead to 32 bits here, because rawBits is known.
        QTest::newRow("DVD, 20 bits fit 24") << "pcm_dvd"
                                             << "s32" << 20 << "pcm_s24le"
                                             << "wav";
        QTest::newRow("DVD, 24 bits") << "pcm_dvd"
                                      << "s32" << 24 << "pcm_s24le"
                                      << "wav";
        QTest::newRow("Blu-ray, depth unknown, 16-bit samples") << "pcm_bluray"
                                                                << "s16" << 0 << "pcm_s16le"
                                                                << "wav";
        // With rawBits 0, s32 may hold 20, 24 or 32 real bits. The widest encoder is taken, at the
        // price of a larger file.
        QTest::newRow("Blu-ray, depth unknown, 32-bit samples: nothing lost") << "pcm_bluray"
                                                                              << "s32" << 0 << "pcm_s32le"
                                                                              << "wav";
        QTest::newRow("Blu-ray, nothing known: nothing lost") << "pcm_bluray"
                                                              << "" << 0 << "pcm_s32le"
                                                              << "wav";
    }
    void originalSoundEncoder()
    {
        QFETCH(QString, codec);
        QFETCH(QString, sampleFormat);
        QFETCH(int, rawBits);
        QFETCH(QString, encoder);
        QFETCH(QString, extension);
        // The order of the braces is codec, sample format, raw bits.
        const SourceSound sound{codec, sampleFormat, rawBits};
        QCOMPARE(OriginalSoundEncoder(sound), encoder);
        QCOMPARE(OriginalSoundExtension(codec), extension);
        EncoderSettings original;
        original.codecIndex = kOriginalSoundCodec;
        const QStringList args =
            BuildEncoderArgs(QStringLiteral("/v/clip.vob"), QStringLiteral("/o/clip.wav"), original, sound);
        // The command starts with -strict experimental -i source -map 0:a:0?, which fills
        // positions 0 to 5, so the encoder option is at 6 and its value at 7.
        QCOMPARE(args.mid(6, 2), (QStringList{QStringLiteral("-acodec"), encoder}));
        // Eight arguments up to the encoder, then -vn, -y and the output make eleven. The count
        // shows that no filter, bitrate, rate or channel argument slipped in, even when the
        // encoder is a PCM one and not "copy".
        QCOMPARE(args.size(), 11);
    }

    // The bitrate each encoder is given: the one chosen where it takes it,
    // else the nearest one it takes at that rate and channel count.
    void encoderBitrate_data()
    {
        // "given" is in kbit/s, and "fitted" is true exactly where it differs from the bitrate
        // chosen. Indexes not named beside the columns are 1 for 64, 2 for 96, 3 for 112, 5 for
        // 160 and 7 for 256.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("bitrate"); // index: 0 is 30 kbit/s, 4 is 128, 6 is 192, 8 is 320
        QTest::addColumn<int>("rate");    // index: 0 is 32 kHz, 1 is 44.1, 2 is 48, 3 is 16, 4 is 22.05
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("fitted");
        // The lowest MP2 bitrate is 32 kbit/s, so the chosen 30 goes up by 2 and counts as fitted.
        // MP3 and AC3 have the same lowest step.
        QTest::newRow("MP2 has no 30 kbit/s") << 1 << 0 << 1 << 1 << 32 << true;
        QTest::newRow("MP2 takes 64 kbit/s") << 1 << 1 << 1 << 1 << 64 << false;
        QTest::newRow("MP3 of 30 kbit/s is 32") << 0 << 0 << 2 << 0 << 32 << true;
        QTest::newRow("AC3 of 30 kbit/s is 32") << 6 << 0 << 0 << 1 << 32 << true;
        QTest::newRow("AC3 takes 320 kbit/s mono") << 6 << 8 << 2 << 0 << 320 << false;
        // The range of Vorbis depends on the rate and the channels together: 30 kbit/s becomes 45
        // for stereo at 44.1 kHz, 36 for stereo at 32 kHz and 32 for mono at 48 kHz, while mono at
        // 32 kHz takes it unchanged. A limit for the codec alone could not satisfy these rows.
        QTest::newRow("OGG stereo at 44.1 kHz from 45 kbit/s") << 4 << 0 << 1 << 1 << 45 << true;
        QTest::newRow("OGG stereo at 32 kHz from 36 kbit/s") << 4 << 0 << 0 << 1 << 36 << true;
        QTest::newRow("OGG mono at 48 kHz from 32 kbit/s") << 4 << 0 << 2 << 0 << 32 << true;
        QTest::newRow("OGG mono at 32 kHz takes 30 kbit/s") << 4 << 0 << 0 << 0 << 30 << false;
        // The upper end moves as well: 320 comes down to 240 here, and 192 comes down to 190 at 32
        // kHz in the next row.
        QTest::newRow("OGG mono at 44.1 kHz up to 240 kbit/s") << 4 << 8 << 1 << 0 << 240 << true;
        QTest::newRow("OGG mono at 32 kHz up to 190 kbit/s") << 4 << 6 << 0 << 0 << 190 << true;
        QTest::newRow("OGG stereo takes 320 kbit/s") << 4 << 8 << 2 << 1 << 320 << false;
        // An AAC frame holds at most 6144 bits a channel for 1024 samples, which is 6 bits a
        // sample. At 32000 Hz that is 192 kbit/s, at 48000 Hz 288, and at 44100 Hz 264.6, of which
        // the whole number 264 is used. With two channels the limit at 32 kHz is 384, so 320
        // passes.
        QTest::newRow("AAC mono at 32 kHz up to 192 kbit/s") << 7 << 8 << 0 << 0 << 192 << true;
        QTest::newRow("AAC mono at 44.1 kHz up to 264 kbit/s") << 7 << 8 << 1 << 0 << 264 << true;
        QTest::newRow("M4A mono at 48 kHz up to 288 kbit/s") << kM4aCodec << 8 << 2 << 0 << 288 << true;
        QTest::newRow("AAC stereo takes 320 kbit/s") << 7 << 8 << 0 << 1 << 320 << false;
        QTest::newRow("WMA takes 30 kbit/s") << 3 << 0 << 0 << 0 << 30 << false;
        // Opus takes up to 256 kbit/s a channel. Mono is therefore lowered from 320 to 256, and
        // stereo, with room for 512, keeps 320.
        QTest::newRow("Opus mono up to 256 kbit/s") << kOpusCodec << 8 << 2 << 0 << 256 << true;
        QTest::newRow("Opus stereo takes 320 kbit/s") << kOpusCodec << 8 << 2 << 1 << 320 << false;
        // FLAC and WAV have no list of bitrates to fit to, so the chosen number is handed on as it
        // is and is not reported as fitted.
        QTest::newRow("FLAC is given what was chosen") << 5 << 0 << 0 << 0 << 30 << false;
        QTest::newRow("WAV is given what was chosen") << 2 << 8 << 2 << 0 << 320 << false;
        // Nothing is encoded, so the answer is simply the chosen 30 kbit/s and no fitting is
        // reported. The test stops after these two checks, since the command of a copy has no -ab.
        QTest::newRow("Original has no bitrate to fit") << kOriginalSoundCodec << 0 << 0 << 0 << 30 << false;
        // Below 32 kHz MPEG audio is MPEG-2, whose bitrates end at 160
        // kbit/s, and Vorbis has modes of its own.
        QTest::newRow("MP3 at 22.05 kHz up to 160 kbit/s") << 0 << 8 << 4 << 1 << 160 << true;
        QTest::newRow("MP3 at 16 kHz takes 64 kbit/s") << 0 << 1 << 3 << 0 << 64 << false;
        QTest::newRow("MP2 at 16 kHz of 30 kbit/s is 32") << 1 << 0 << 3 << 0 << 32 << true;
        QTest::newRow("MP2 at 22.05 kHz up to 160 kbit/s") << 1 << 6 << 4 << 1 << 160 << true;
        // Index 3 is 112 kbit/s, above the 100 that Vorbis takes for one channel at 16 kHz.
        QTest::newRow("OGG mono at 16 kHz up to 100 kbit/s") << 4 << 3 << 3 << 0 << 100 << true;
        QTest::newRow("OGG stereo at 16 kHz takes 30 kbit/s") << 4 << 0 << 3 << 1 << 30 << false;
        // Index 7 is 256 kbit/s and comes down to 200, twice the mono limit at this rate. At 22.05
        // kHz it is the same relation: 90 for mono and 180 for stereo.
        QTest::newRow("OGG stereo at 16 kHz up to 200 kbit/s") << 4 << 7 << 3 << 1 << 200 << true;
        QTest::newRow("OGG mono at 22.05 kHz up to 90 kbit/s") << 4 << 2 << 4 << 0 << 90 << true;
        QTest::newRow("OGG stereo at 22.05 kHz up to 180 kbit/s") << 4 << 6 << 4 << 1 << 180 << true;
        // The 6 bits a sample again: 16000 times 6 is 96 kbit/s, so the chosen 128 is lowered.
        QTest::newRow("AAC mono at 16 kHz up to 96 kbit/s") << 7 << 4 << 3 << 0 << 96 << true;
        // AC3 has no 16 kHz and is given 32 kHz instead, so the bitrate has to be fitted for the
        // rate really used and not for the one selected.
        QTest::newRow("AC3 at 16 kHz as at 32 kHz") << 6 << 0 << 3 << 1 << 32 << true;
        // With index -1 there is no number to fit: the result is 0, it is not reported as fitted,
        // and the command carries the unit "k" alone.
        QTest::newRow("no bitrate chosen") << 1 << -1 << 1 << 1 << 0 << false;
        // The limits of Vorbis need a channel count. Without one the choice is passed on, although
        // stereo at this rate would raise 30 to 45.
        QTest::newRow("no channels chosen") << 4 << 0 << 1 << -1 << 30 << false;
    }
    // Checks the same number in three places: the value EncoderBitrateOf returns, the flag that
    // reports a change, and the argument that reaches ffmpeg. They have to stay in step, or a user
    // would be told one bitrate and given another.
    void encoderBitrate()
    {
        QFETCH(int, codec);
        QFETCH(int, bitrate);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, given);
        QFETCH(bool, fitted);
        const EncoderSettings settings = settingsWith(codec, bitrate, rate, channels, 0);
        QCOMPARE(EncoderBitrateOf(settings), given);
        QCOMPARE(BitrateIsFitted(settings), fitted);
        if (codec == kOriginalSoundCodec)
            return;
        // The extension ".x" belongs to no format. The command must follow from the settings and
        // not from the name of the output.
        const QStringList args = BuildEncoderArgs(QStringLiteral("/v/a.mkv"), QStringLiteral("/o/a.x"), settings);
        // value() gives an empty string beyond the end where at() would stop the program. Should
        // -ab be absent, indexOf gives -1 and value(0) is "-strict", so the comparison still fails
        // as it should.
        QCOMPARE(args.value(args.indexOf(QStringLiteral("-ab")) + 1),
                 given > 0 ? QStringLiteral("%1k").arg(given) : QStringLiteral("k"));
    }

    // The sampling rate each encoder is given: the one chosen where it takes
    // it, else the nearest one it takes.
    void encoderRate_data()
    {
        // Here "given" is in Hz, and "fitted" is true where it differs from the rate chosen.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate"); // index: 0 is 32 kHz, 1 is 44.1, 2 is 48, 3 is 16, 4 is 22.05
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("fitted");
        // AC3 knows 32, 44.1 and 48 kHz. Both 16 and 22.05 kHz lie below these, so the nearest for
        // either is 32000.
        QTest::newRow("AC3 has no 16 kHz") << 6 << 3 << 32000 << true;
        QTest::newRow("AC3 has no 22.05 kHz") << 6 << 4 << 32000 << true;
        QTest::newRow("AC3 takes 44.1 kHz") << 6 << 1 << 44100 << false;
        QTest::newRow("WAV takes 16 kHz") << 2 << 3 << 16000 << false;
        QTest::newRow("MP3 takes 22.05 kHz") << 0 << 4 << 22050 << false;
        QTest::newRow("OGG takes 16 kHz") << 4 << 3 << 16000 << false;
        QTest::newRow("M4A takes 22.05 kHz") << kM4aCodec << 4 << 22050 << false;
        // A copy keeps the rate of its source. The chosen 16000 is returned unchanged and is not
        // reported as fitted.
        QTest::newRow("Original has no rate to fit") << kOriginalSoundCodec << 3 << 16000 << false;
        // Index -1 gives 0, which the test takes as the sign that there is no number to look for
        // after -ar.
        QTest::newRow("no rate chosen") << 6 << -1 << 0 << false;
    }
    void encoderRate()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, given);
        QFETCH(bool, fitted);
        // The bitrate index 4 and two channels are fixed, so that only codec and rate vary between
        // the rows.
        const EncoderSettings settings = settingsWith(codec, 4, rate, 1, 0);
        QCOMPARE(EncoderRateOf(settings), given);
        QCOMPARE(RateIsFitted(settings), fitted);
        // Skips the command where it has no rate to compare: a copy is written without -ar, and
        // for "no rate chosen" there is no number.
        if (codec == kOriginalSoundCodec || given == 0)
            return;
        const QStringList args = BuildEncoderArgs(QStringLiteral("/v/a.mkv"), QStringLiteral("/o/a.x"), settings);
        QCOMPARE(args.value(args.indexOf(QStringLiteral("-ar")) + 1), QString::number(given));
    }

    // An index outside a table gives an empty text. Loops rely on this to find the end:
    // everyChoice_data counts an index up until its text is empty. A table with an empty entry in
    // the middle would cut such a loop short.
    void otherTables()
    {
        // The initial Opus rate, 48000, is index 4 of this list; in the common list index 4 is
        // 22050. An index must therefore not be carried from one list to the other.
        const QStringList opusRates{QStringLiteral("8000"), QStringLiteral("12000"), QStringLiteral("16000"),
                                    QStringLiteral("24000"), QStringLiteral("48000")};
        for (int i = 0; i < opusRates.size(); ++i)
            QCOMPARE(OpusSamplingRateTextOf(i), opusRates.at(i));
        QCOMPARE(OpusSamplingRateTextOf(5), QString());
        QCOMPARE(OpusSamplingRateTextOf(-1), QString());
        // Every codec is in the list once, "Original" last.
        QList<int> listed = CodecListOrder();
        // Has to be checked before the sort below, which destroys the order in which the list is
        // shown.
        QCOMPARE(listed.last(), kOriginalSoundCodec);
        std::sort(listed.begin(), listed.end());
        // Comparing the sorted list with 0 to 10 catches a codec left out as well as one listed
        // twice, which a check of the length alone would not.
        QCOMPARE(listed, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(CodecLabelOf(kOpusCodec), QStringLiteral("OPUS"));
        QCOMPARE(CodecLabelOf(kM4aCodec), QStringLiteral("M4A"));
        // kCodecCount is the first index past the table.
        QCOMPARE(CodecLabelOf(kCodecCount), QString());
        const QStringList bitrates{QStringLiteral("30"),  QStringLiteral("64"),  QStringLiteral("96"),
                                   QStringLiteral("112"), QStringLiteral("128"), QStringLiteral("160"),
                                   QStringLiteral("192"), QStringLiteral("256"), QStringLiteral("320")};
        // Both bounds matter to the settings: the loop fixes which index stands for which bitrate,
        // and the check after it that there is no tenth one.
        for (int i = 0; i < bitrates.size(); ++i)
            QCOMPARE(BitrateTextOf(i), bitrates.at(i));
        QCOMPARE(BitrateTextOf(9), QString());
        // The order is not by size, as 16000 and 22050 stand behind 48000. Settings hold the
        // index, so sorting the table would turn a selected 48000, index 2, into 32000.
        QCOMPARE(SamplingRateTextOf(0), QStringLiteral("32000"));
        QCOMPARE(SamplingRateTextOf(1), QStringLiteral("44100"));
        QCOMPARE(SamplingRateTextOf(2), QStringLiteral("48000"));
        QCOMPARE(SamplingRateTextOf(3), QStringLiteral("16000"));
        QCOMPARE(SamplingRateTextOf(4), QStringLiteral("22050"));
        QCOMPARE(SamplingRateTextOf(5), QString());
        QCOMPARE(SamplingRateTextOf(-1), QString());
        QCOMPARE(ChannelTextOf(0), QStringLiteral("1"));
        QCOMPARE(ChannelTextOf(1), QStringLiteral("2"));
        QCOMPARE(ChannelTextOf(2), QString());
    }

    // The command as one line of text, with placeholders in quotes where the paths go. The initial
    // settings seen here are MP3, 128 kbit/s, 48000 Hz, stereo and a boost of 5 dB; other tests
    // use EncoderSettings() and count on them.
    void argumentText()
    {
        QCOMPARE(EncoderArgsTemplate(EncoderSettings()),
                 QStringLiteral("-strict experimental -i \"%SOURCE%\" -af \"volume=5dB\" -acodec libmp3lame -ab 128k "
                                "-ar 48000 -ac 2 -vn -y \"%DEST%\""));
        // Without a boost the filter disappears but the blanks on both sides of it stay, so two
        // stand before -acodec. Splitting the text into arguments treats a run of blanks as one,
        // as splitArgsText_data shows.
        QCOMPARE(EncoderArgsTemplate(settingsWith(0, 4, 2, 1, 0)),
                 QStringLiteral("-strict experimental -i \"%SOURCE%\"  -acodec libmp3lame -ab 128k -ar 48000 -ac 2 "
                                "-vn -y \"%DEST%\""));
    }

    // Each row compares a complete argument list, so an argument added, dropped or moved by a
    // change to the builder shows up here.
    void arguments_data()
    {
        QTest::addColumn<EncoderSettings>("settings");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QStringList>("args");

        const QString src = QStringLiteral("/v/clip.avi");
        const QString dst = QStringLiteral("/o/clip.mp3");
        // Builds the fixed frame around the part that depends on the settings: four arguments up
        // to the source, then the middle, then -vn, -y and the output. A row only has to spell out
        // its middle.
        auto expected = [](const QString &s, const QStringList &middle, const QString &d) {
            return QStringList{QStringLiteral("-strict"), QStringLiteral("experimental"), QStringLiteral("-i"), s}
            + middle + QStringList{QStringLiteral("-vn"), QStringLiteral("-y"), d};
        };
        // Four arguments before the middle, ten in it and three after it make the seventeen.
        QTest::newRow("initial settings: seventeen arguments")
            << EncoderSettings() << src << dst
            << expected(src,
                        {QStringLiteral("-af"), QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                         QStringLiteral("libmp3lame"), QStringLiteral("-ab"), QStringLiteral("128k"),
                         QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                        dst);
        QTest::newRow("no boost: no volume arguments")
            << settingsWith(0, 4, 2, 1, 0) << src << dst
            << expected(src,
                        {QStringLiteral("-acodec"), QStringLiteral("libmp3lame"), QStringLiteral("-ab"),
                         QStringLiteral("128k"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"),
                         QStringLiteral("2")},
                        dst);
        // A boost of 0 or less leaves out -af altogether; the filter is not written with a
        // negative number, so the sound is not made quieter.
        QTest::newRow("negative boost counts as none")
            << settingsWith(0, 4, 2, 1, -3) << src << dst
            << expected(src,
                        {QStringLiteral("-acodec"), QStringLiteral("libmp3lame"), QStringLiteral("-ab"),
                         QStringLiteral("128k"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"),
                         QStringLiteral("2")},
                        dst);
        QTest::newRow("boost 50") << settingsWith(0, 4, 2, 1, 50) << src << dst
                                  << expected(src,
                                              {QStringLiteral("-af"), QStringLiteral("volume=50dB"),
                                               QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                                               QStringLiteral("-ab"), QStringLiteral("128k"), QStringLiteral("-ar"),
                                               QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                                              dst);
        QTest::newRow("no bitrate selected: bare k")
            << settingsWith(0, -1, 2, 1, 5) << src << dst
            << expected(src,
                        {QStringLiteral("-af"), QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                         QStringLiteral("libmp3lame"), QStringLiteral("-ab"), QStringLiteral("k"),
                         QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                        dst);
        QTest::newRow("no channels selected: the value is missing")
            << settingsWith(0, 4, 2, -1, 5) << src << dst
            << expected(src,
                        {QStringLiteral("-af"), QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                         QStringLiteral("libmp3lame"), QStringLiteral("-ab"), QStringLiteral("128k"),
                         QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac")},
                        dst);
        // 16-bit PCM has a fixed data rate, here 32000 times 16 bits for one channel, or 512
        // kbit/s. The 320k is passed all the same, because the builder writes -ab for each format
        // it encodes to.
        QTest::newRow("WAV still gets the bitrate")
            << settingsWith(2, 8, 0, 0, 5) << src << QStringLiteral("/o/clip.wav")
            << expected(src,
                        {QStringLiteral("-af"), QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                         QStringLiteral("pcm_s16le"), QStringLiteral("-ab"), QStringLiteral("320k"),
                         QStringLiteral("-ar"), QStringLiteral("32000"), QStringLiteral("-ac"), QStringLiteral("1")},
                        QStringLiteral("/o/clip.wav"));
        // 30 kbit/s stays as chosen: the fitting of AAC in encoderBitrate_data lowers what is too
        // high for the channels, and 30 is far below that.
        QTest::newRow("AAC") << settingsWith(7, 0, 1, 1, 5) << src << QStringLiteral("/o/clip.aac")
                             << expected(src,
                                         {QStringLiteral("-af"), QStringLiteral("volume=5dB"),
                                          QStringLiteral("-acodec"), QStringLiteral("aac"), QStringLiteral("-ab"),
                                          QStringLiteral("30k"), QStringLiteral("-ar"), QStringLiteral("44100"),
                                          QStringLiteral("-ac"), QStringLiteral("2")},
                                         QStringLiteral("/o/clip.aac"));

        // Opus has rates of its own (the common list's choice does not
        // count) and takes at most 256 kbit/s a channel.
        const QString opus = QStringLiteral("/o/clip.opus");
        // The common rate index is 1, which is 44100, yet 48000 is expected: it comes from the
        // initial value of opusSamplingRateIndex. A builder that read the common index for Opus
        // would fail here.
        QTest::newRow("Opus, initial settings")
            << settingsWith(9, 4, 1, 1, 5) << src << opus
            << expected(src,
                        {QStringLiteral("-af"), QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                         QStringLiteral("libopus"), QStringLiteral("-ab"), QStringLiteral("128k"),
                         QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                        opus);
        // The common index 2 would be 48000 and the Opus index 2 is 16000, so the expected "-ar
        // 16000" shows which one is read. The single channel brings 320 kbit/s down to 256.
        EncoderSettings opusSpeech = settingsWith(9, 8, 2, 0, 0);
        opusSpeech.opusSamplingRateIndex = 2;
        QTest::newRow("Opus, 16 kHz mono: 320 kbit/s lowered to 256")
            << opusSpeech << src << opus
            << expected(src,
                        {QStringLiteral("-acodec"), QStringLiteral("libopus"), QStringLiteral("-ab"),
                         QStringLiteral("256k"), QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                         QStringLiteral("1")},
                        opus);
        // Two channels allow 512 kbit/s, so 320 stays. The limit goes by the channels and not by
        // the low rate of 8000 Hz.
        EncoderSettings opusStereo = settingsWith(9, 8, 2, 1, 0);
        opusStereo.opusSamplingRateIndex = 0;
        QTest::newRow("Opus, 8 kHz stereo keeps 320 kbit/s")
            << opusStereo << src << opus
            << expected(src,
                        {QStringLiteral("-acodec"), QStringLiteral("libopus"), QStringLiteral("-ab"),
                         QStringLiteral("320k"), QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"),
                         QStringLiteral("2")},
                        opus);
        EncoderSettings opusNone = settingsWith(9, 4, 2, 1, 0);
        opusNone.opusSamplingRateIndex = -1;
        QTest::newRow("Opus, no rate selected")
            << opusNone << src << opus
            << expected(src,
                        {QStringLiteral("-acodec"), QStringLiteral("libopus"), QStringLiteral("-ab"),
                         QStringLiteral("128k"), QStringLiteral("-ar"), QStringLiteral("-ac"), QStringLiteral("2")},
                        opus);
        // Index 6 is 192 kbit/s. One channel at 44.1 kHz takes up to 264, so nothing is lowered
        // and the number appears as chosen.
        QTest::newRow("M4A") << settingsWith(10, 6, 1, 0, 5) << src << QStringLiteral("/o/clip.m4a")
                             << expected(src,
                                         {QStringLiteral("-af"), QStringLiteral("volume=5dB"),
                                          QStringLiteral("-acodec"), QStringLiteral("aac"), QStringLiteral("-ab"),
                                          QStringLiteral("192k"), QStringLiteral("-ar"), QStringLiteral("44100"),
                                          QStringLiteral("-ac"), QStringLiteral("1")},
                                         QStringLiteral("/o/clip.m4a"));

        // The boost of 5 dB is set on purpose: with evenLoudness on, it must not appear beside the
        // loudnorm filter, which would otherwise even out a volume that had just been changed. The
        // initial target, -16, shows up as I=-16.
        EncoderSettings loudness = settingsWith(0, 4, 2, 1, 5);
        loudness.evenLoudness = true;
        const QStringList loudnessFilter{QStringLiteral("-af"), QStringLiteral("loudnorm=I=-16:TP=-1.5")};
        QTest::newRow("loudness replaces the boost")
            << loudness << src << dst
            << expected(src,
                        loudnessFilter
                            + QStringList{QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                                          QStringLiteral("-ab"), QStringLiteral("128k"), QStringLiteral("-ar"),
                                          QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                        dst);
        // A row keeps a copy of the settings it was given, so one object can be changed and used
        // again for the next row without touching the earlier ones.
        loudness.volumeBoost = 0;
        QTest::newRow("loudness without a boost")
            << loudness << src << dst
            << expected(src,
                        loudnessFilter
                            + QStringList{QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                                          QStringLiteral("-ab"), QStringLiteral("128k"), QStringLiteral("-ar"),
                                          QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2")},
                        dst);

        // Only the target moves into the filter text; the peak limit TP=-1.5 stays the same.
        loudness.loudnessTarget = -23;
        QTest::newRow("loudness to a target of one's own")
            << loudness << src << dst
            << expected(src,
                        QStringList{QStringLiteral("-af"), QStringLiteral("loudnorm=I=-23:TP=-1.5"),
                                    QStringLiteral("-acodec"), QStringLiteral("libmp3lame"), QStringLiteral("-ab"),
                                    QStringLiteral("128k"), QStringLiteral("-ar"), QStringLiteral("48000"),
                                    QStringLiteral("-ac"), QStringLiteral("2")},
                        dst);

        // Everything that shapes the sound is left out of a copy.
        const QStringList copy{QStringLiteral("-strict"),    QStringLiteral("experimental"),
                               QStringLiteral("-i"),         src,
                               QStringLiteral("-map"),       QStringLiteral("0:a:0?"),
                               QStringLiteral("-acodec"),    QStringLiteral("copy"),
                               QStringLiteral("-vn"),        QStringLiteral("-y"),
                               QStringLiteral("/o/clip.m4a")};
        // The settings ask for 128 kbit/s, 48000 Hz, stereo and a boost, and none of it may
        // appear, since ffmpeg cannot filter or resample packets it copies. The "?" in 0:a:0?
        // makes the stream optional, so the mapping itself is no error in a source without sound.
        QTest::newRow("Original") << settingsWith(8, 4, 2, 1, 5) << src << QStringLiteral("/o/clip.m4a") << copy;
        // With -1 in three places and a boost of 50, a single leftover argument would be easy to
        // see. The result has to equal the row above.
        EncoderSettings originalLoudness = settingsWith(8, -1, -1, -1, 50);
        originalLoudness.evenLoudness = true;
        QTest::newRow("Original ignores loudness and an empty selection")
            << originalLoudness << src << QStringLiteral("/o/clip.m4a") << copy;
        originalLoudness.loudnessTarget = -23;
        QTest::newRow("Original ignores a loudness target")
            << originalLoudness << src << QStringLiteral("/o/clip.m4a") << copy;

        // The middle part that belongs to EncoderSettings(), shared by the rows with unusual paths
        // below.
        const QStringList defaults{QStringLiteral("-af"),     QStringLiteral("volume=5dB"),
                                   QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                                   QStringLiteral("-ab"),     QStringLiteral("128k"),
                                   QStringLiteral("-ar"),     QStringLiteral("48000"),
                                   QStringLiteral("-ac"),     QStringLiteral("2")};
        // A path has to arrive as one argument, character by character. The names try blanks,
        // quotes, non-ASCII letters, a leading dash and characters a shell would act on. Those
        // with %SOURCE% or %DEST% fail if the placeholders are replaced one after the other in a
        // text that already contains a path.
        const QStringList awkward{
            QStringLiteral("/v/my holiday  clip.avi"),
            QStringLiteral("/v/say \"hi\".avi"),
            QStringLiteral("/v/%DEST%.avi"),
            QStringLiteral("/v/%SOURCE% and %DEST%.avi"),
            QStringLiteral("/v/Grüße ÄÖÜ 東京.avi"),
            QStringLiteral("-leading dash.avi"),
            QStringLiteral("/v/semi;colon $(echo x) `x` & | > <.avi"),
        };
        // Each path is tried as the source and as the output, because the two are filled in at
        // different places. The prefix in the row name keeps the two rows apart.
        for (const QString &path : awkward) {
            QTest::newRow(qPrintable(QStringLiteral("source %1").arg(path)))
                << EncoderSettings() << path << dst << expected(path, defaults, dst);
            QTest::newRow(qPrintable(QStringLiteral("output %1").arg(path)))
                << EncoderSettings() << src << path << expected(src, defaults, path);
        }
    }
    void arguments()
    {
        QFETCH(EncoderSettings, settings);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QStringList, args);
        QCOMPARE(BuildEncoderArgs(source, dest, settings), args);
    }

    // The answer is a position in the list, not a stream number: two tracks with the stream
    // numbers 1 and 2 give 0 or 1. An empty list gives -1.
    void defaultTrack_data()
    {
        QTest::addColumn<QList<AudioTrack>>("tracks");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << QList<AudioTrack>{} << -1;
        QTest::newRow("one") << QList<AudioTrack>{trackOf(1, 2, false)} << 0;
        // One channel with the default mark wins over six without it. The number of channels is
        // compared only where the mark does not decide, as in the next row.
        QTest::newRow("the default mark outweighs channels")
            << QList<AudioTrack>{trackOf(1, 6, false), trackOf(2, 1, true)} << 1;
        QTest::newRow("no mark: the most channels")
            << QList<AudioTrack>{trackOf(1, 2, false), trackOf(2, 6, false)} << 1;
        // Equal in mark and channels, the earlier track is kept, so the comparison must be "more
        // than" and not "at least".
        QTest::newRow("a tie: the first") << QList<AudioTrack>{trackOf(1, 2, true), trackOf(2, 2, true)} << 0;
    }
    void defaultTrack()
    {
        QFETCH(QList<AudioTrack>, tracks);
        QFETCH(int, expected);
        SourceStreams streams;
        streams.tracks = tracks;
        QCOMPARE(DefaultTrackOf(streams), expected);
    }

    // What stands in the place of -vn: the chosen track, and with the tags
    // kept, the cover where the format holds one, the file's tags, the
    // track's language, and its title where the file has none.
    void streamArguments_data()
    {
        QTest::addColumn<StreamChoice>("choice");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("args");
        // The cover is a video stream, so it is mapped by its number, copied without encoding and
        // marked as an attached picture, which makes players show it as cover art. Where these
        // arguments stand there must be no -vn, because that would drop the cover again.
        const QStringList cover{QStringLiteral("-map"),
                                QStringLiteral("0:4"),
                                QStringLiteral("-c:v"),
                                QStringLiteral("copy"),
                                QStringLiteral("-disposition:v:0"),
                                QStringLiteral("attached_pic")};
        // -map_metadata 0 takes over the tags of the whole file. The language belongs to the
        // single track and is written separately.
        const QStringList tags{QStringLiteral("-map_metadata"), QStringLiteral("0"), QStringLiteral("-metadata"),
                               QStringLiteral("language=eng")};
        // These three formats get the cover. The film has a title of its own, so no title argument
        // is expected although the chosen track is called "English".
        for (const char *extension : {"mp3", "m4a", "flac"})
            QTest::newRow(extension) << choiceOf(film(), 0) << true << extension
                                     << QStringList{QStringLiteral("-map"), QStringLiteral("0:1")} + cover + tags;
        // The remaining formats keep -vn even though the film has a cover and the tags are wanted;
        // tags and language are written as before.
        for (const char *extension : {"opus", "ogg", "wav", "aac", "wma", "mp2", "ac3", "mka"})
            QTest::newRow(extension) << choiceOf(film(), 0) << true << extension
                                     << QStringList{QStringLiteral("-map"), QStringLiteral("0:1"),
                                                    QStringLiteral("-vn")}
                    + tags;
        // Position 2 is stream 3, the track without a language. The language argument is left out
        // altogether and not written as an empty value.
        QTest::newRow("a track without a language") << choiceOf(film(), 2) << true << "mp3"
                                                    << QStringList{QStringLiteral("-map"), QStringLiteral("0:3")}
                + cover + QStringList{QStringLiteral("-map_metadata"), QStringLiteral("0")};
        // film(QString()) has no title, so the name of the track fills the gap. Position 1 leads
        // to "0:2", "deu" and "Deutsch".
        QTest::newRow("the track's title where the film has none")
            << choiceOf(film(QString()), 1) << true << "mp3"
            << QStringList{QStringLiteral("-map"), QStringLiteral("0:2")} + cover
                + QStringList{QStringLiteral("-map_metadata"), QStringLiteral("0"),
                              QStringLiteral("-metadata"),     QStringLiteral("language=deu"),
                              QStringLiteral("-metadata"),     QStringLiteral("title=Deutsch")};
        // With a cover index of -1 even a format that can hold a cover gets -vn, just as if the
        // format could not.
        SourceStreams uncovered = film();
        uncovered.coverIndex = -1;
        QTest::newRow("no cover") << choiceOf(uncovered, 0) << true << "mp3"
                                  << QStringList{QStringLiteral("-map"), QStringLiteral("0:1"), QStringLiteral("-vn")}
                + tags;
        // The streams are known but there is no track to name, so the optional first sound stream
        // is mapped instead. The tags of the file are still asked for; language and title have
        // nowhere to come from.
        QTest::newRow("no sound: as without the choice")
            << choiceOf(SourceStreams(), -1) << true << "mp3"
            << QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0?"), QStringLiteral("-vn"),
                           QStringLiteral("-map_metadata"), QStringLiteral("0")};
        // The cover counts as one of the tags: without keepTags an MP3 gets -vn, and neither -map
        // 0:4 nor any metadata argument is written.
        QTest::newRow("tags not kept: only the track")
            << choiceOf(film(), 1) << false << "mp3"
            << QStringList{QStringLiteral("-map"), QStringLiteral("0:2"), QStringLiteral("-vn")};
        // The quotes and the " -y" are part of the title. They must stay inside the one title
        // argument and not be split off as an option, so the list has to be built from arguments
        // and not from a text that is split later.
        StreamChoice quoted = choiceOf(film(QString()), 0);
        quoted.streams.tracks[0].title = QStringLiteral("Director's \"cut\" -y");
        QTest::newRow("a title is one argument, as it is")
            << quoted << true << "wav" << QStringList{QStringLiteral("-map"),
                                                      QStringLiteral("0:1"),
                                                      QStringLiteral("-vn"),
                                                      QStringLiteral("-map_metadata"),
                                                      QStringLiteral("0"),
                                                      QStringLiteral("-metadata"),
                                                      QStringLiteral("language=eng"),
                                                      QStringLiteral("-metadata"),
                                                      QStringLiteral("title=Director's \"cut\" -y")};
    }
    void streamArguments()
    {
        QFETCH(StreamChoice, choice);
        QFETCH(bool, keepTags);
        QFETCH(QString, extension);
        QFETCH(QStringList, args);
        QCOMPARE(StreamArguments(choice, keepTags, extension), args);
    }

    // The whole command with a choice: the stream arguments stand where -vn
    // stood, also for "Original", whose own pick of the first stream goes.
    void argumentsWithAChoice()
    {
        // keepTags does nothing by itself. The last check of this test leaves out the choice and
        // expects the same command as the initial settings give.
        EncoderSettings mp3;
        mp3.keepTags = true;
        // The name contains "-vn" on purpose. The stream arguments take the place of the argument
        // -vn, and a search through the text would hit the source path first.
        const QString src = QStringLiteral("/v/-vn.mp4");
        // The empty braces stand for a SourceSound without details, which only "Original" would
        // look at. The choice is the German track, hence 0:2 and "language=deu"; the film's own
        // title keeps "Deutsch" out of the command.
        QCOMPARE(BuildEncoderArgs(src, QStringLiteral("/o/.film.mp3.part-x.mp3"), mp3, {}, choiceOf(film(), 1)),
                 (QStringList{QStringLiteral("-strict"),
                              QStringLiteral("experimental"),
                              QStringLiteral("-i"),
                              src,
                              QStringLiteral("-af"),
                              QStringLiteral("volume=5dB"),
                              QStringLiteral("-acodec"),
                              QStringLiteral("libmp3lame"),
                              QStringLiteral("-ab"),
                              QStringLiteral("128k"),
                              QStringLiteral("-ar"),
                              QStringLiteral("48000"),
                              QStringLiteral("-ac"),
                              QStringLiteral("2"),
                              QStringLiteral("-map"),
                              QStringLiteral("0:2"),
                              QStringLiteral("-map"),
                              QStringLiteral("0:4"),
                              QStringLiteral("-c:v"),
                              QStringLiteral("copy"),
                              QStringLiteral("-disposition:v:0"),
                              QStringLiteral("attached_pic"),
                              QStringLiteral("-map_metadata"),
                              QStringLiteral("0"),
                              QStringLiteral("-metadata"),
                              QStringLiteral("language=deu"),
                              QStringLiteral("-y"),
                              QStringLiteral("/o/.film.mp3.part-x.mp3")}));
        EncoderSettings original = settingsWith(kOriginalSoundCodec, 4, 2, 1, 5);
        original.keepTags = true;
        // Only one sound mapping may remain. If the usual 0:a:0? stayed beside 0:1, ffmpeg would
        // put two sound streams into the output.
        QCOMPARE(BuildEncoderArgs(src, QStringLiteral("/o/film.m4a"), original, {}, choiceOf(film(), 0)),
                 (QStringList{QStringLiteral("-strict"),
                              QStringLiteral("experimental"),
                              QStringLiteral("-i"),
                              src,
                              QStringLiteral("-acodec"),
                              QStringLiteral("copy"),
                              QStringLiteral("-map"),
                              QStringLiteral("0:1"),
                              QStringLiteral("-map"),
                              QStringLiteral("0:4"),
                              QStringLiteral("-c:v"),
                              QStringLiteral("copy"),
                              QStringLiteral("-disposition:v:0"),
                              QStringLiteral("attached_pic"),
                              QStringLiteral("-map_metadata"),
                              QStringLiteral("0"),
                              QStringLiteral("-metadata"),
                              QStringLiteral("language=eng"),
                              QStringLiteral("-y"),
                              QStringLiteral("/o/film.m4a")}));
        // Not asked for: the command as ever.
        QCOMPARE(BuildEncoderArgs(src, QStringLiteral("/o/film.mp3"), mp3),
                 BuildEncoderArgs(src, QStringLiteral("/o/film.mp3"), EncoderSettings()));
    }

    // Every track its own output in one encoder: each output has the options
    // one output has, naming its own track, language and codec; the input
    // is given once.
    void argumentsForEachTrack_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QStringList>("args");
        const QString src = QStringLiteral("/v/film.mkv");
        // Expected once, at the front of each list. ffmpeg applies the options written before an
        // output path to that output, so the whole set has to be repeated for each track after
        // this.
        const QStringList input{QStringLiteral("-strict"), QStringLiteral("experimental"), QStringLiteral("-i"), src};
        // Ends with the mapping, because what follows it depends on the tags: either -vn or the
        // cover and the metadata.
        const auto mp3 = [](const QString &track) {
            return QStringList{QStringLiteral("-af"),        QStringLiteral("volume=5dB"), QStringLiteral("-acodec"),
                               QStringLiteral("libmp3lame"), QStringLiteral("-ab"),        QStringLiteral("128k"),
                               QStringLiteral("-ar"),        QStringLiteral("48000"),      QStringLiteral("-ac"),
                               QStringLiteral("2"),          QStringLiteral("-map"),       track};
        };
        const QStringList noVideo{QStringLiteral("-vn")};
        // Unlike the list of the same name in streamArguments_data, this one already includes the
        // taking over of the file's tags.
        const QStringList cover{QStringLiteral("-map"),
                                QStringLiteral("0:4"),
                                QStringLiteral("-c:v"),
                                QStringLiteral("copy"),
                                QStringLiteral("-disposition:v:0"),
                                QStringLiteral("attached_pic"),
                                QStringLiteral("-map_metadata"),
                                QStringLiteral("0")};
        const auto language = [](const char *code) {
            return QStringList{QStringLiteral("-metadata"), QStringLiteral("language=") + QLatin1String(code)};
        };
        const auto to = [](const char *path) { return QStringList{QStringLiteral("-y"), QLatin1String(path)}; };
        // Position and stream number differ by one, so the second track is mapped as 0:2. Each
        // output has its own filter, encoder and -vn, as ffmpeg does not carry them over from the
        // output before.
        QTest::newRow("MP3") << 0 << false
                             << input + mp3(QStringLiteral("0:1")) + noVideo + to("/o/film.mp3")
                + mp3(QStringLiteral("0:2")) + noVideo + to("/o/film (2, deu).mp3") + mp3(QStringLiteral("0:3"))
                + noVideo + to("/o/film (3).mp3");
        // The cover is repeated in each output. The third track has no language, so its cover
        // arguments are followed directly by -y.
        QTest::newRow("MP3 with tags and cover") << 0 << true
                                                 << input + mp3(QStringLiteral("0:1")) + cover + language("eng")
                + to("/o/film.mp3") + mp3(QStringLiteral("0:2")) + cover + language("deu") + to("/o/film (2, deu).mp3")
                + mp3(QStringLiteral("0:3")) + cover + to("/o/film (3).mp3");
        // Each track copied by itself, as its own codec asks.
        const auto copied = [](const char *encoder, const QString &track) {
            return QStringList{QStringLiteral("-acodec"), QLatin1String(encoder), QStringLiteral("-map"), track,
                               QStringLiteral("-vn")};
        };
        // The encoder is chosen for each track: the first two are copied, while the DVD sound of
        // the third is rewritten as 24-bit PCM. One encoder for the whole command would be wrong
        // for at least one of them.
        QTest::newRow("Original") << kOriginalSoundCodec << false
                                  << input + copied("copy", QStringLiteral("0:1")) + to("/o/film.mp3")
                + copied("copy", QStringLiteral("0:2")) + to("/o/film (2, deu).m4a")
                + copied("pcm_s24le", QStringLiteral("0:3")) + to("/o/film (3).wav");
    }
    void argumentsForEachTrack()
    {
        QFETCH(int, codec);
        QFETCH(bool, keepTags);
        QFETCH(QStringList, args);
        EncoderSettings settings;
        settings.codecIndex = codec;
        settings.keepTags = keepTags;
        // The outputs are passed in explicitly below, each with its own track; this sets the
        // choice that goes with such a list.
        settings.trackChoice = kAllTracks;
        SourceStreams streams = film();
        // Gives the first track a codec that is copied into an ".mp3", so the three outputs of
        // "Original" have three different extensions.
        streams.tracks[0].sound.codec = QStringLiteral("mp3");
        // DVD sound with 24 real bits in 32-bit samples, the case that leads to pcm_s24le.
        streams.tracks[2].sound = {QStringLiteral("pcm_dvd"), QStringLiteral("s32"), 24};
        const bool original = codec == kOriginalSoundCodec;
        // Path, sound and choice for each output. The paths are written out here and must come
        // back unchanged; the builder takes them as given and does not work out the names itself.
        const QList<EncoderOutput> outputs{
            {QStringLiteral("/o/film.mp3"), streams.tracks[0].sound, choiceOf(streams, 0)},
            {original ? QStringLiteral("/o/film (2, deu).m4a") : QStringLiteral("/o/film (2, deu).mp3"),
             streams.tracks[1].sound, choiceOf(streams, 1)},
            {original ? QStringLiteral("/o/film (3).wav") : QStringLiteral("/o/film (3).mp3"), streams.tracks[2].sound,
             choiceOf(streams, 2)},
        };
        // With several outputs the list version is checked against the table. The check after it
        // takes the second output alone and expects exactly the command of the single-output
        // version, so the two ways of calling cannot drift apart.
        QCOMPARE(BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs, settings), args);
        // One output: the arguments of one.
        QCOMPARE(BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs.mid(1, 1), settings),
                 BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs.at(1).path, settings, outputs.at(1).sound,
                                  outputs.at(1).choice));
    }

    // Each chapter its own output in one encoder: re-encoded, the part is
    // cut before the volume or loudness filter, exactly; "Original" copies
    // the packets between the marks. No part keeps the chapter marks of the
    // whole, and with the tags kept each has its chapter's title. One more
    // output, thrown away, goes through the whole video for the progress.
    void argumentsForEachChapter_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("boost");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QStringList>("args");
        const QString src = QStringLiteral("/v/film.mkv");
        const QStringList input{QStringLiteral("-strict"), QStringLiteral("experimental"), QStringLiteral("-i"), src};
        // The filter text is passed in whole, since the cut, the reset of the time stamps and the
        // boost have to stand in one -af in this order; a second -af for the same output would
        // replace the first.
        const auto mp3 = [](const QString &filter) {
            return QStringList{QStringLiteral("-af"),     filter,
                               QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                               QStringLiteral("-ab"),     QStringLiteral("128k"),
                               QStringLiteral("-ar"),     QStringLiteral("48000"),
                               QStringLiteral("-ac"),     QStringLiteral("2"),
                               QStringLiteral("-vn")};
        };
        // Asked for the streams, a video without a track named takes its first sound stream.
        const auto mapped = [&mp3](const QString &filter) {
            QStringList args = mp3(filter);
            // Both insertions go in front of the closing -vn. The list has 11 entries, so "-map"
            // lands at position 10 and moves -vn to 11; size() is then 12, and "0:a:0?" lands at
            // 11, right behind "-map".
            args.insert(args.size() - 1, QStringLiteral("-map"));
            args.insert(args.size() - 1, QStringLiteral("0:a:0?"));
            return args;
        };
        // -1 as the source of the chapters means none. Without it ffmpeg would copy the chapter
        // marks of the whole video into each part.
        const QStringList whole{QStringLiteral("-map_chapters"), QStringLiteral("-1")};
        const auto to = [](const char *path) { return QStringList{QStringLiteral("-y"), QLatin1String(path)}; };
        // Copies the sound to the null format, which writes no file. Without a cut of its own it
        // reads the source to its end and costs no encoding. It has to come after the real
        // outputs, once for the whole command.
        const QStringList progress{QStringLiteral("-map"), QStringLiteral("0:a:0?"), QStringLiteral("-c"),
                                   QStringLiteral("copy"), QStringLiteral("-f"),     QStringLiteral("null"),
                                   QStringLiteral("-")};
        // atrim keeps the sound from start to end, and asetpts makes the part begin at 0; without
        // it the second file would start at 1.5 s. The first part ends at 1.5 and the second
        // begins there, so nothing is lost or doubled between them.
        QTest::newRow("MP3") << 0 << 5 << false
                             << input + mp3(QStringLiteral("atrim=start=0:end=1.5,asetpts=PTS-STARTPTS,volume=5dB"))
                + whole + to("/o/film - 01 Intro.mp3")
                + mp3(QStringLiteral("atrim=start=1.5:end=3723.456,asetpts=PTS-STARTPTS,volume=5dB")) + whole
                + to("/o/film - 02.mp3") + progress;
        // The filter remains because of the cut even though there is no boost, and it must not end
        // in a comma or an empty volume.
        QTest::newRow("MP3 without a boost: the cut alone")
            << 0 << 0 << false
            << input + mp3(QStringLiteral("atrim=start=0:end=1.5,asetpts=PTS-STARTPTS")) + whole
                + to("/o/film - 01 Intro.mp3")
                + mp3(QStringLiteral("atrim=start=1.5:end=3723.456,asetpts=PTS-STARTPTS")) + whole
                + to("/o/film - 02.mp3") + progress;
        // Holds only the request for the file's tags. The choice in these rows has no cover
        // stream, so no picture is mapped and -vn stays.
        const QStringList cover{QStringLiteral("-map_metadata"), QStringLiteral("0")};
        // The first chapter's title is written after the tags of the file have been asked for. The
        // second chapter has no title, so it gets no title argument.
        QTest::newRow("MP3 with the tags: the chapter's title")
            << 0 << 5 << true
            << input + mapped(QStringLiteral("atrim=start=0:end=1.5,asetpts=PTS-STARTPTS,volume=5dB")) + cover + whole
                + QStringList{QStringLiteral("-metadata"), QStringLiteral("title=Intro")} + to("/o/film - 01 Intro.mp3")
                + mapped(QStringLiteral("atrim=start=1.5:end=3723.456,asetpts=PTS-STARTPTS,volume=5dB")) + cover + whole
                + to("/o/film - 02.mp3") + progress;
        // Copied packets cannot go through a filter, so the part is marked with -ss and -to
        // instead. Both are positions in the source: "1.5" to "3723.456" is the second chapter,
        // and the second number is its end, not its length.
        const auto copied = [](const char *from, const char *till) {
            return QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0?"), QStringLiteral("-acodec"),
                               QStringLiteral("copy"), QStringLiteral("-vn"),    QStringLiteral("-ss"),
                               QLatin1String(from),    QStringLiteral("-to"),    QLatin1String(till)};
        };
        // The boost of 5 dB must not appear. Here the sound stream is mapped even without the
        // tags, because a copy names its stream by itself.
        QTest::newRow("Original: whole packets") << kOriginalSoundCodec << 5 << false
                                                 << input + copied("0", "1.5") + whole + to("/o/film - 01 Intro.m4a")
                + copied("1.5", "3723.456") + whole + to("/o/film - 02.m4a") + progress;
    }
    void argumentsForEachChapter()
    {
        QFETCH(int, codec);
        QFETCH(int, boost);
        QFETCH(bool, keepTags);
        QFETCH(QStringList, args);
        EncoderSettings settings;
        settings.codecIndex = codec;
        settings.volumeBoost = boost;
        settings.keepTags = keepTags;
        // The switch alone cuts nothing. The last check passes an output without a chapter and
        // expects the plain command for one output, with no cut and no progress output.
        settings.splitChapters = true;
        const SourceSound aac{QStringLiteral("aac"), QStringLiteral("fltp"), 0};
        // Start and end in seconds, then the title. The end is the start of the next chapter.
        const Chapter intro{0, 1.5, QStringLiteral("Intro")};
        // An empty title means there is none to write. The end, 3723.456 s, lies beyond an hour
        // and has milliseconds, so the numbers in the filter must not be rounded.
        const Chapter rest{1.5, 3723.456, QString()};
        const QString extension = codec == kOriginalSoundCodec ? QStringLiteral("m4a") : QStringLiteral("mp3");
        // With the tags kept, the streams are known; without a track the first sound stream is taken.
        StreamChoice choice;
        // Two cases in one: without the tags the choice stays unknown and the MP3 command has no
        // -map, while with them the streams count as read but no track is named, which gives
        // 0:a:0?.
        if (keepTags) {
            choice.known = true;
            choice.track = -1;
        }
        const QList<EncoderOutput> outputs{
            {QStringLiteral("/o/film - 01 Intro.") + extension, aac, choice, intro},
            {QStringLiteral("/o/film - 02.") + extension, aac, choice, rest},
        };
        QCOMPARE(BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs, settings), args);
        // Without a chapter, the arguments of today.
        QCOMPARE(BuildEncoderArgs(QStringLiteral("/v/film.mkv"), {{outputs.first().path, aac, choice}}, settings),
                 BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs.first().path, settings, aac, choice));
    }

    // The progress output takes the first output's track, as it was chosen.
    void chapterProgressFollowsTheTrack()
    {
        // The other chapter rows name no track and so cannot tell whether the last output follows
        // the choice; here a track is named.
        EncoderSettings settings;
        settings.splitChapters = true;
        // Position 1 is stream 2. If the progress output kept to the first sound stream, it would
        // show "0:a:0?" or 0:1 instead of 0:2.
        const StreamChoice german = choiceOf(film(), 1);
        const QStringList args = BuildEncoderArgs(QStringLiteral("/v/film.mkv"),
                                                  {{QStringLiteral("/o/a.mp3"), {}, german, Chapter{0, 1, QString()}},
                                                   {QStringLiteral("/o/b.mp3"), {}, german, Chapter{1, 2, QString()}}},
                                                  settings);
        // The progress output has exactly seven arguments and comes last, so they are counted from
        // the end; the length of the two real outputs does not matter.
        QCOMPARE(
            args.mid(args.size() - 7),
            (QStringList{QStringLiteral("-map"), QStringLiteral("0:2"), QStringLiteral("-c"), QStringLiteral("copy"),
                         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}));
    }

    // These texts go into the cut filter and the -ss and -to options, so they must be plain
    // decimal numbers with a point, without trailing zeros and without an exponent.
    void secondsText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << "0";
        QTest::newRow("a half") << 1.5 << "1.5";
        QTest::newRow("an hour and more") << 3723.456 << "3723.456";
        // Needs eight significant digits. The usual six of a number turned into text would give
        // "12" and lose the microsecond.
        QTest::newRow("microseconds") << 12.000001 << "12.000001";
        // A time slightly before the beginning is taken as the beginning, so no part starts at a
        // negative position.
        QTest::newRow("below 0 is 0") << -0.02 << "0";
    }
    void secondsText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(SecondsText(seconds), text);
    }

    // The splitter follows simple rules: blanks and tabs separate, double quotes hold a text
    // together and are dropped themselves.
    void splitArgsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        // Two blanks count as one separator, and the blank at the end does not add an empty
        // argument.
        QTest::newRow("runs of blanks") << "a  b\tc "
                                        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("quotes keep blanks")
            << "-i \"a b\" x" << QStringList{QStringLiteral("-i"), QStringLiteral("a b"), QStringLiteral("x")};
        // A pair of quotes with nothing inside is an argument of its own. It must not be lost the
        // way a run of blanks is.
        QTest::newRow("empty quotes") << "a \"\" b"
                                      << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
        // Quotes may open and close in the middle of a word: x, "y z" and w join into the one
        // argument "xy zw".
        QTest::newRow("quote inside a word") << "x\"y z\"w" << QStringList{QStringLiteral("xy zw")};
        // An empty text gives no arguments at all, not a single empty one.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitArgsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QCOMPARE(SplitArgsText(text), args);
    }

    // FFmpeg 7 recaps a failed start in general words: "Invalid argument"
    // after a video without sound is no fault of its own.
    void errorsInRecapLines_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("error");
        // The only known pattern in this log, "Invalid argument", stands in the closing recap
        // line. The real reason, an output without a stream, is not in the list of patterns, so
        // the result is empty.
        QTest::newRow("the recap's reason is not read")
            << "[out#0/mp3 @ 0x1] Output file does not contain any stream\nError opening output file o.mp3.\r\n"
               "Error opening output files: Invalid argument\n"
            << "";
        // The same words stand in a normal line and in the recap. Skipping the recap must not lose
        // the reason given two lines before it.
        QTest::newRow("the line before the recap is")
            << "[in#0 @ 0x1] Error opening input: No such file or directory\nError opening input file x.avi.\n"
               "Error opening input files: No such file or directory\n"
            << "No such file or directory";
        // There is no line break in front of it, so a search for a recap that expects one would
        // miss this line.
        QTest::newRow("a recap at the very start") << "Error opening input files: Invalid argument"
                                                   << "";
        // A carriage return ends a line as well. Otherwise the recap line would run on to the end
        // and swallow "Unknown encoder".
        QTest::newRow("a known error after a recap") << "Error opening input files: Invalid argument\rUnknown encoder"
                                                     << "Unknown encoder";
        // The recap is recognised only when its words start the line. One blank in front makes it
        // an ordinary line, and its reason is read.
        QTest::newRow("an indented line is no recap") << " Error opening output files: Invalid argument\n"
                                                      << "Invalid argument";
        QTest::newRow("nor a line where the words stand later") << "x Error opening output files: Invalid argument\n"
                                                                << "Invalid argument";
    }
    void errorsInRecapLines()
    {
        QFETCH(QString, log);
        QFETCH(QString, error);
        QCOMPARE(FindEncoderError(log), error);
    }

    // The result is the tidied text of a pattern, not the line in which it was found. An empty
    // result means that no pattern matched, not that the conversion succeeded.
    void findEncoderError_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << "size=1kB time=00:00:01.00 bitrate=1"
                                 << "";
        QTest::newRow("empty log") << ""
                                   << "";
        // "Unknown encoder" comes first in the log, but "No such file or directory" comes first in
        // the list of patterns and wins. The row after it turns the lines round and expects the
        // same.
        QTest::newRow("list order decides, not log order")
            << "Unknown encoder 'x'\nfoo.avi: No such file or directory\n"
            << "No such file or directory";
        QTest::newRow("list order, other way round") << "foo.avi: No such file or directory\nUnknown encoder 'x'\n"
                                                     << "No such file or directory";
        QTest::newRow("case matters") << "unknown encoder 'x'"
                                      << "";
        // The pattern is looked for as ffmpeg writes it, after a colon and in lower case; the
        // colon is dropped and the first letter raised only for the result.
        QTest::newRow("lower-case first letter made a capital") << "x: could not find codec parameters"
                                                                << "Could not find codec parameters";
        // The colon belongs to the pattern, so the bare words do not count as a fault. With a
        // colon before them, as in the next row, they do.
        QTest::newRow("pattern without its colon does not match") << "Invalid argument"
                                                                  << "";
        QTest::newRow("invalid argument") << "-ac: Invalid argument"
                                          << "Invalid argument";
        QTest::newRow("audio conversion failed") << "[mp3] : audio conversion failed"
                                                 << "Audio conversion failed";
        // Only a colon at the start is dropped. The one inside '0:1' has to stay, while the full
        // stop at the end does not reach the result.
        QTest::newRow("stream map keeps its colon") << "Stream map '0:1' matches no streams."
                                                    << "Stream map '0:1' matches no streams";
        // What follows the pattern in the line, here "Option not found", is not part of the
        // result.
        QTest::newRow("splitting the argument list") << "Error splitting the argument list: Option not found"
                                                     << "Error splitting the argument list";
    }
    void findEncoderError()
    {
        QFETCH(QString, log);
        QFETCH(QString, error);
        QCOMPARE(FindEncoderError(log), error);
    }

    void normalizeEveryPattern()
    {
        // The order is part of the contract, as the first pattern in the list that matches wins. A
        // pattern added to the code needs its text here at the same position.
        const QStringList expected{QStringLiteral("No such file or directory"),
                                   QStringLiteral("Could not find codec parameters"),
                                   QStringLiteral("Could not find codec parameters for stream"),
                                   QStringLiteral("Unspecified frame size"),
                                   QStringLiteral("Invalid data found when processing input"),
                                   QStringLiteral("Error while opening encoder for output stream"),
                                   QStringLiteral("Could not find input stream matching output stream"),
                                   QStringLiteral("Invalid argument"),
                                   QStringLiteral("Audio conversion failed"),
                                   QStringLiteral("Could not write header for output file"),
                                   QStringLiteral("Operation not permitted"),
                                   QStringLiteral("Invalid frame size"),
                                   QStringLiteral("Unknown encoder"),
                                   QStringLiteral("Stream map '0:1' matches no streams"),
                                   QStringLiteral("Error splitting the argument list"),
                                   QStringLiteral("No space left on device"),
                                   QStringLiteral("Error writing trailer"),
                                   QStringLiteral("Error closing file")};
        const QStringList &patterns = EncoderErrorPatterns();
        // Stands before the loop because a failed QCOMPARE leaves the test. The loop can then use
        // one index for both lists without running past the end of the shorter one.
        QCOMPARE(patterns.size(), expected.size());
        for (int i = 0; i < patterns.size(); ++i) {
            // The third text contains the words of the second, yet each pattern must lead to its
            // own text when it stands alone in a line. An earlier, shorter pattern that also
            // matched the longer line would hide the later one, and the second check in the loop
            // would fail.
            QCOMPARE(NormalizeEncoderError(patterns.at(i)), expected.at(i));
            // Each pattern is found on its own.
            QCOMPARE(FindEncoderError(QStringLiteral("xx") + patterns.at(i) + QStringLiteral("\n")), expected.at(i));
        }
    }

    // Logs that the encoders of Debian 12 (FFmpeg 5.1), Debian 13 (FFmpeg
    // 7.1) and Debian's unstable branch (FFmpeg 9.0) wrote (data/capture-logs),
    // read as the watch and the progress poll read them. A fault reads alike
    // in all: FFmpeg 7 and 9 close a failed start with recap lines whose
    // reason ("Invalid argument" for a video without sound) is not the fault's.
    void capturedLogs_data()
    {
        // Each log is read in four ways: the length from the header, the newest progress, the
        // known fault and the last line worth showing. Empty means that the log has nothing of the
        // kind.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("lastMessage");
        // The last progress, 2.06 s, stays short of the 2.10 s of the source although the run
        // succeeded, so reaching the full length cannot be used as the sign of success.
        QTest::newRow("5.1 success") << "ffmpeg5.1/log_success.txt"
                                     << "00:00:02.10"
                                     << "00:00:02.06"
                                     << ""
                                     << "video:0kB audio:33kB subtitle:0kB other streams:0kB global headers:0kB muxing "
                                        "overhead: 1.385896%";
        QTest::newRow("7.1 success") << "ffmpeg7.1/log_success.txt"
                                     << "00:00:02.10"
                                     << "00:00:02.04"
                                     << ""
                                     << "video:0KiB audio:33KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
                                        "muxing overhead: 1.379909%";
        QTest::newRow("9.0 success") << "ffmpeg9.0/log_success.txt"
                                     << "00:00:02.10"
                                     << "00:00:02.04"
                                     << ""
                                     << "video:0KiB audio:33KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
                                        "muxing overhead: 1.379909%";
        QTest::newRow("5.1 corrupt source") << "ffmpeg5.1/log_corrupt.txt"
                                            << ""
                                            << ""
                                            << "Invalid data found when processing input"
                                            << "corrupt.avi: Invalid data found when processing input";
        // Newer versions put the name of the speaker in front of the message and recap lines after
        // it; both are gone from the last message. The fault reads the same as in 5.1, while the
        // wording of the line may differ.
        QTest::newRow("7.1 corrupt source") << "ffmpeg7.1/log_corrupt.txt"
                                            << ""
                                            << ""
                                            << "Invalid data found when processing input"
                                            << "Error opening input: Invalid data found when processing input";
        QTest::newRow("9.0 corrupt source") << "ffmpeg9.0/log_corrupt.txt"
                                            << ""
                                            << ""
                                            << "Invalid data found when processing input"
                                            << "Error opening input: Invalid data found when processing input";
        QTest::newRow("5.1 missing source") << "ffmpeg5.1/log_missing_source.txt"
                                            << ""
                                            << ""
                                            << "No such file or directory"
                                            << "missing.avi: No such file or directory";
        QTest::newRow("7.1 missing source") << "ffmpeg7.1/log_missing_source.txt"
                                            << ""
                                            << ""
                                            << "No such file or directory"
                                            << "Error opening input: No such file or directory";
        QTest::newRow("9.0 missing source") << "ffmpeg9.0/log_missing_source.txt"
                                            << ""
                                            << ""
                                            << "No such file or directory"
                                            << "Error opening input: No such file or directory";
        // "Does not contain any stream" is not among the patterns, so no fault is found and only
        // the last message tells what happened. The length is there because the header was read
        // before the failure.
        QTest::newRow("5.1 no sound") << "ffmpeg5.1/log_nosound.txt"
                                      << "00:00:02.00"
                                      << ""
                                      << ""
                                      << "Output file #0 does not contain any stream";
        QTest::newRow("7.1 no sound") << "ffmpeg7.1/log_nosound.txt"
                                      << "00:00:02.00"
                                      << ""
                                      << ""
                                      << "Output file does not contain any stream";
        QTest::newRow("9.0 no sound") << "ffmpeg9.0/log_nosound.txt"
                                      << "00:00:02.00"
                                      << ""
                                      << ""
                                      << "Output file does not contain any stream";
        // ffmpeg writes N/A where it does not know the length. It comes back as it stands, so
        // whoever turns the text into seconds has to expect it.
        QTest::newRow("5.1 duration N/A") << "ffmpeg5.1/log_duration_na.txt"
                                          << "N/A"
                                          << ""
                                          << ""
                                          << "Output file #0 does not contain any stream";
        QTest::newRow("7.1 duration N/A") << "ffmpeg7.1/log_duration_na.txt"
                                          << "N/A"
                                          << ""
                                          << ""
                                          << "Output file does not contain any stream";
        QTest::newRow("9.0 duration N/A") << "ffmpeg9.0/log_duration_na.txt"
                                          << "N/A"
                                          << ""
                                          << ""
                                          << "Output file does not contain any stream";
        QTest::newRow("5.1 unknown encoder") << "ffmpeg5.1/log_unknown_encoder.txt"
                                             << "00:00:02.10"
                                             << ""
                                             << "Unknown encoder"
                                             << "Unknown encoder 'libvo_aacenc'";
        // The fault and the last message come from different lines here: the known pattern stands
        // further up, and the log goes on with a more general remark.
        QTest::newRow("7.1 unknown encoder") << "ffmpeg7.1/log_unknown_encoder.txt"
                                             << "00:00:02.10"
                                             << ""
                                             << "Unknown encoder"
                                             << "Error selecting an encoder";
        QTest::newRow("9.0 unknown encoder") << "ffmpeg9.0/log_unknown_encoder.txt"
                                             << "00:00:02.10"
                                             << ""
                                             << "Unknown encoder"
                                             << "Error selecting an encoder";
        // "Permission denied" is not in the list of patterns either. The three versions still give
        // the same last message, because the extra words of the newer ones before the path are
        // removed.
        QTest::newRow("5.1 output denied") << "ffmpeg5.1/log_output_denied.txt"
                                           << "00:00:02.10"
                                           << ""
                                           << ""
                                           << "/sys/out.mp3: Permission denied";
        QTest::newRow("7.1 output denied") << "ffmpeg7.1/log_output_denied.txt"
                                           << "00:00:02.10"
                                           << ""
                                           << ""
                                           << "/sys/out.mp3: Permission denied";
        QTest::newRow("9.0 output denied") << "ffmpeg9.0/log_output_denied.txt"
                                           << "00:00:02.10"
                                           << ""
                                           << ""
                                           << "/sys/out.mp3: Permission denied";
        // FFmpeg 5.1 exits with 0 here: only the log tells.
        QTest::newRow("5.1 disk full") << "ffmpeg5.1/log_disk_full.txt"
                                       << "00:00:02.10"
                                       << "00:00:02.06"
                                       << "No space left on device"
                                       << "Error closing file /dev/full: No space left on device";
    }
    void capturedLogs()
    {
        QFETCH(QString, file);
        QFETCH(QString, duration);
        QFETCH(QString, progress);
        QFETCH(QString, error);
        QFETCH(QString, lastMessage);
        // The names hold a folder as well, as in "ffmpeg7.1/log_success.txt", and are plain ASCII,
        // so turning them into a char pointer loses nothing.
        const QString log = logFixture(qPrintable(file));
        // A missing file comes back as an empty text, and several rows expect empty results.
        // Stopping here names the real cause.
        QVERIFY(!log.isEmpty());
        // In ffmpeg's header the length stands between "Duration: " and the next comma, followed
        // by the start and the bitrate.
        QCOMPARE(TextBetween(log, QStringLiteral("Duration: "), QStringLiteral(", ")), duration);
        // Only the last three lines are looked at, so a long log need not be searched whole for
        // its newest report.
        QCOMPARE(GetProgressTimeText(LastLines(log, 3)), progress);
        QCOMPARE(FindEncoderError(log), error);
        QCOMPARE(LastMessageLine(log), lastMessage);
    }

    void progressLines_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("time");
        // ffmpeg overwrites its report with a carriage return, so both reports are lines of their
        // own, and the later one, 7.50, must be found rather than the first match.
        QTest::newRow("newest report wins")
            << "head\nsize=1kB time=00:00:01.00 bitrate=1\rsize=2kB time=00:00:07.50 bitrate=1\n"
            << "00:00:07.50";
        // After a finished run a summary follows the last report. Three lines reach back far
        // enough to find the report behind it.
        QTest::newRow("newest report behind the summary")
            << "head\nsize=2kB time=00:00:03.00 bitrate=1\nvideo:0kB audio:3kB\n"
            << "00:00:03.00";
        // Before the first sound is written the time may be N/A. The text is handed on as it is
        // and is not the same as no report, which gives an empty string.
        QTest::newRow("time N/A") << "head\nsize=0kB time=N/A bitrate=N/A\r"
                                  << "N/A";
        // Three lines follow the report, which puts it outside the part that is read; an old
        // report is not dug out again.
        QTest::newRow("no report among the last three") << "head\nsize=2kB time=00:00:03.00 bitrate=1\na\nb\nc\n"
                                                        << "";
        // A log of one line gives nothing even if that line is a report. This is why the other
        // rows begin with a line "head".
        QTest::newRow("a single line is never read") << "size=2kB time=00:00:03.00 bitrate=1"
                                                     << "";
    }
    void progressLines()
    {
        QFETCH(QString, log);
        QFETCH(QString, time);
        QCOMPARE(GetProgressTimeText(LastLines(log, 3)), time);
    }

    // Meant for showing to a user, so progress reports, blank lines and recap lines are passed
    // over from the end until a real message is found, and what remains is stripped of its frame.
    void lastMessageLine_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("line");
        QTest::newRow("skips progress and blanks")
            << "a\nConversion failed!\nsize=1kB time=00:00:01.00 bitrate=1\r\n  \n"
            << "Conversion failed!";
        // Reports of a run with a picture start with "frame=" instead of "size=" and have to be
        // recognised too.
        QTest::newRow("frame reports") << "b\nframe=  10 fps=0.0 q=-0.0 size=1kB\r"
                                       << "b";
        // Progress is not returned as a makeshift message; a log with nothing else gives an empty
        // text.
        QTest::newRow("only progress") << "size=1kB time=00:00:01.00 bitrate=1\r"
                                       << "";
        // Two recap lines stand at the end, one naming the file and one giving the general reason,
        // and both are passed over. The name in brackets with its address is then cut from the
        // line before them.
        QTest::newRow("recap lines and the speaker's name")
            << "a\n[out#0/mp3 @ 0x55abd01fdc80] Output file does not contain any stream\r\n"
               "Error opening output file o.mp3.\r\nError opening output files: Invalid argument\r\n"
            << "Output file does not contain any stream";
        // Several names in a row at the start are removed, with the hex digits in either case.
        // Brackets later in the line belong to the message and stay.
        QTest::newRow("names of two speakers") << "a\n[mp3 @ 0x1f] [aost#0:0 @ 0xAB] words [x @ 0x2]\n"
                                               << "words [x @ 0x2]";
        // Without the " @ 0x" and an address the brackets are ordinary text and must not be cut
        // off.
        QTest::newRow("brackets that name no speaker") << "a\n[out#0/mp3] words\n"
                                                       << "[out#0/mp3] words";
        // The words "Error opening output" are dropped together with the name, which leaves the
        // path and the reason. That is how the line reads in FFmpeg 5.1, so the versions agree in
        // capturedLogs_data.
        QTest::newRow("an output that cannot be opened")
            << "a\n[out#0/mp3 @ 0x1] Error opening output /o/x.mp3: Permission denied\n"
            << "/o/x.mp3: Permission denied";
        // The blanks in front keep it from being taken for a recap, but they are trimmed from the
        // message that is returned.
        QTest::newRow("an indented line is no recap") << "a\n  Error opening output files: said\n"
                                                      << "Error opening output files: said";
        QTest::newRow("empty") << ""
                               << "";
    }
    void lastMessageLine()
    {
        QFETCH(QString, log);
        QFETCH(QString, line);
        QCOMPARE(LastMessageLine(log), line);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it has to be
// included after the class, as the next line does; without it the program does not link.
AUDIOLYTH_TEST_MAIN(TestEncoderCommand)
#include "tst_encodercommand.moc"
