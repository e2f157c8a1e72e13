#include "conversion/formats/audioformats.h"

#include <QtGlobal>

#include <algorithm>

namespace {

BitrateRange steps(const QList<int> &taken)
{
    BitrateRange range;
    range.steps = taken;
    return range;
}

BitrateRange between(int lowest, int highest)
{
    BitrateRange range;
    range.lowest = lowest;
    range.highest = highest;
    return range;
}

// What each encoder takes at the rates of the lists (32, 44.1 and 48 kHz,
// 16 and 22.05 kHz; Opus's own) is as its documentation and source give it.

// MPEG-1 has the rates of 32 kHz and up; below them MPEG-2 (16, 22.05 and
// 24 kHz) has bitrates of its own, lower ones.
bool isMpeg2Rate(int rate)
{
    return rate > 0 && rate < 32000;
}

const QList<int> kMpeg2Bitrates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// ---- MP3 -------------------------------------------------------------------
AudioFormat mp3()
{
    AudioFormat format;
    format.codecIndex = 0;
    format.name = QStringLiteral("MP3");
    format.commandLineName = QStringLiteral("MP3");
    format.encoder = QStringLiteral("libmp3lame");
    format.extension = QStringLiteral("mp3");
    format.holdsCover = true; // in its ID3 tag
    // LAME, MPEG-1 and MPEG-2 Layer III: another bitrate is taken as the nearest of these.
    format.bitrates = [](int rate, int) {
        return steps(isMpeg2Rate(rate) ? kMpeg2Bitrates
                                       : QList<int>{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    };
    return format;
}

// ---- MP2 -------------------------------------------------------------------
AudioFormat mp2()
{
    AudioFormat format;
    format.codecIndex = 1;
    format.name = QStringLiteral("MP2");
    format.commandLineName = QStringLiteral("MP2");
    format.encoder = QStringLiteral("mp2");
    format.extension = QStringLiteral("mp2");
    // FFmpeg's MPEG-1 and MPEG-2 Layer II: refuses any other.
    format.bitrates = [](int rate, int) {
        return steps(isMpeg2Rate(rate) ? kMpeg2Bitrates
                                       : QList<int>{32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384});
    };
    return format;
}

// ---- WAV -------------------------------------------------------------------
AudioFormat wav()
{
    AudioFormat format;
    format.codecIndex = 2;
    format.name = QStringLiteral("WAV");
    format.commandLineName = QStringLiteral("WAV");
    format.encoder = QStringLiteral("pcm_s16le");
    format.extension = QStringLiteral("wav");
    // PCM stores what it stores: the bitrate is passed on and has no effect.
    return format;
}

// ---- WMA -------------------------------------------------------------------
AudioFormat wma()
{
    AudioFormat format;
    format.codecIndex = 3;
    format.name = QStringLiteral("WMA");
    format.commandLineName = QStringLiteral("WMA");
    format.encoder = QStringLiteral("wmav2");
    format.extension = QStringLiteral("wma");
    // FFmpeg's WMA: refuses less than 24 kbit/s.
    format.bitrates = [](int, int) { return between(24, std::numeric_limits<int>::max()); };
    return format;
}

// ---- OGG -------------------------------------------------------------------
AudioFormat ogg()
{
    AudioFormat format;
    format.codecIndex = 4;
    format.name = QStringLiteral("OGG");
    format.commandLineName = QStringLiteral("OGG");
    format.encoder = QStringLiteral("libvorbis");
    format.extension = QStringLiteral("ogg");
    // libvorbis's managed bitrates, per channel: refuses any other.
    // Each of its modes serves a band of rates.
    format.bitrates = [](int rate, int channels) {
        const bool coupled = channels >= 2;
        if (rate < 19000) // its 16 kHz modes: 12 to 100 kbit/s a coupled channel, 16 to 100 alone
            return between(coupled ? 12 * channels : 16, 100 * channels);
        if (rate < 26000) // its 22.05 kHz modes: 15 to 90 kbit/s a coupled channel, 16 to 90 alone
            return between(coupled ? 15 * channels : 16, 90 * channels);
        if (rate < 40000) // its 32 kHz modes: 18 to 190 kbit/s a coupled channel, 30 to 190 alone
            return between(coupled ? 18 * channels : 30, 190 * channels);
        // its 44.1 and 48 kHz modes: 22.5 to 250 a coupled channel, 32 to 240 alone
        return between(coupled ? (45 * channels + 1) / 2 : 32, coupled ? 250 * channels : 240);
    };
    return format;
}

// ---- FLAC ------------------------------------------------------------------
AudioFormat flac()
{
    AudioFormat format;
    format.codecIndex = 5;
    format.name = QStringLiteral("FLAC");
    format.commandLineName = QStringLiteral("FLAC");
    format.encoder = QStringLiteral("flac");
    format.extension = QStringLiteral("flac");
    format.holdsCover = true; // in a picture block
    // Lossless: the bitrate is passed on and has no effect.
    return format;
}

// ---- AC3 -------------------------------------------------------------------
AudioFormat ac3()
{
    AudioFormat format;
    format.codecIndex = 6;
    format.name = QStringLiteral("AC3");
    format.commandLineName = QStringLiteral("AC3");
    format.encoder = QStringLiteral("ac3");
    format.extension = QStringLiteral("ac3");
    // AC-3 has no rate below 32 kHz: 16 and 22.05 kHz are taken as 32.
    format.takenRates = {32000, 44100, 48000};
    // AC-3: another bitrate is taken as the nearest of these.
    format.bitrates = [](int, int) {
        return steps({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640});
    };
    return format;
}

// FFmpeg's AAC: at most 6144 bits a channel in a frame of 1024 samples, else
// cut down.
BitrateRange aacBitrates(int rate, int channels)
{
    if (rate <= 0)
        return {};
    return between(0, int(qint64(6144) * channels * rate / 1024 / 1000));
}

// ---- AAC -------------------------------------------------------------------
AudioFormat aac()
{
    AudioFormat format;
    format.codecIndex = 7;
    format.name = QStringLiteral("AAC");
    format.commandLineName = QStringLiteral("AAC");
    // FFmpeg's own AAC encoder: the former external AAC encoder library is
    // gone from every current FFmpeg build.
    format.encoder = QStringLiteral("aac");
    format.extension = QStringLiteral("aac"); // raw ADTS, which holds no cover
    format.bitrates = aacBitrates;
    return format;
}

// ---- OPUS ------------------------------------------------------------------
AudioFormat opus()
{
    AudioFormat format;
    format.codecIndex = kOpusCodec;
    format.name = QStringLiteral("OPUS");
    format.commandLineName = QStringLiteral("OPUS");
    format.encoder = QStringLiteral("libopus");
    format.extension = QStringLiteral("opus"); // Ogg, which takes no cover from FFmpeg 5
    // libopus refuses 44.1 and 32 kHz: Opus offers its own rates.
    format.rates = RateList::Opus;
    // libopus: refuses more than 256 kbit/s a channel.
    format.bitrates = [](int, int channels) { return between(0, 256 * channels); };
    return format;
}

// ---- M4A -------------------------------------------------------------------
AudioFormat m4a()
{
    AudioFormat format;
    format.codecIndex = kM4aCodec;
    format.name = QStringLiteral("M4A");
    format.commandLineName = QStringLiteral("M4A");
    format.encoder = QStringLiteral("aac"); // FFmpeg's AAC, in an MP4 file
    format.extension = QStringLiteral("m4a");
    format.holdsCover = true; // as "covr"
    format.bitrates = aacBitrates;
    return format;
}

// ---- Original --------------------------------------------------------------
AudioFormat original()
{
    AudioFormat format;
    format.codecIndex = kOriginalSoundCodec;
    format.name = QStringLiteral("Original");
    format.commandLineName = QStringLiteral("Original");
    // The source's sound is copied (OriginalSoundEncoder) into a file type
    // that fits its codec (OriginalSoundExtension); nothing shapes it.
    format.rates = RateList::None;
    return format;
}

} // namespace

int BitrateRange::nearest(int kbit) const
{
    if (steps.isEmpty())
        return qBound(lowest, kbit, highest);
    int found = steps.first();
    for (const int step : steps) {
        if (qAbs(step - kbit) < qAbs(found - kbit))
            found = step;
    }
    return found;
}

const QList<AudioFormat> &AudioFormats()
{
    static const QList<AudioFormat> formats{mp3(), mp2(), wav(),  wma(), ogg(),     flac(),
                                            ac3(), aac(), opus(), m4a(), original()};
    return formats;
}

const AudioFormat *FormatOf(int codecIndex)
{
    const QList<AudioFormat> &formats = AudioFormats();
    const auto found = std::find_if(formats.cbegin(), formats.cend(), [codecIndex](const AudioFormat &format) {
        return format.codecIndex == codecIndex;
    });
    return found == formats.cend() ? nullptr : &*found;
}

const AudioFormat *FormatNamed(const QString &commandLineName)
{
    const QList<AudioFormat> &formats = AudioFormats();
    const auto found = std::find_if(formats.cbegin(), formats.cend(), [&commandLineName](const AudioFormat &format) {
        return format.commandLineName.compare(commandLineName, Qt::CaseInsensitive) == 0;
    });
    return found == formats.cend() ? nullptr : &*found;
}

const OptionList *RatesOf(const AudioFormat &format)
{
    switch (format.rates) {
    case RateList::Shared:
        return &SamplingRateList();
    case RateList::Opus:
        return &OpusSamplingRateList();
    case RateList::None:
        break;
    }
    return nullptr;
}

int RateTakenBy(const AudioFormat &format, int rate)
{
    if (format.takenRates.isEmpty() || rate <= 0)
        return rate;
    int found = format.takenRates.first();
    for (const int taken : format.takenRates) {
        if (qAbs(taken - rate) < qAbs(found - rate))
            found = taken;
    }
    return found;
}

BitrateRange BitratesOf(const AudioFormat &format, int rate, int channels)
{
    return format.bitrates ? format.bitrates(rate, channels) : BitrateRange();
}

const QList<int> &CodecListOrder()
{
    static const QList<int> order = [] {
        QList<int> indices;
        for (const AudioFormat &format : AudioFormats())
            indices << format.codecIndex;
        return indices;
    }();
    return order;
}

QString CodecLabelOf(int codecIndex)
{
    const AudioFormat *format = FormatOf(codecIndex);
    return format ? format->name : QString();
}

QString EncoderNameOf(int codecIndex)
{
    const AudioFormat *format = FormatOf(codecIndex);
    return format ? format->encoder : QString();
}

bool HoldsCover(const QString &extension)
{
    const QList<AudioFormat> &formats = AudioFormats();
    return !extension.isEmpty()
        && std::any_of(formats.cbegin(), formats.cend(), [&extension](const AudioFormat &format) {
               return format.holdsCover && format.extension == extension;
           });
}
