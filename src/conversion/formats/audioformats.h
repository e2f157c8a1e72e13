#pragma once

// The audio formats the program writes, one table each: its entry in the
// codec list, its name on the command line, the encoder and the extension of
// its files, the sampling rates it offers, the bitrates its encoder takes and
// whether its files hold a cover. The main window's codec list and the
// command line's --format are filled from these tables; the encoder's
// arguments are made from them.

#include "conversion/formats/optionlists.h"

#include <QList>
#include <QString>

#include <limits>

// The codec index a format carries is what the encoder settings and the codec
// list's entries hold, and what a language file's "Form1.cbAudioCodec.Items[8]"
// names: a format keeps its index for good, and a new one takes the next.
// "Original" copies the source's first sound stream as it is, without
// re-encoding, into a container that fits its codec; bitrate, sampling rate,
// channels, boost and loudness do not apply.
constexpr int kOriginalSoundCodec = 8;
// The formats added after "Original": Opus in Ogg (libopus, ".opus") and
// FFmpeg's AAC in an MP4 file (".m4a").
constexpr int kOpusCodec = 9;
constexpr int kM4aCodec = 10;
constexpr int kCodecCount = 11; // one past the highest codec index

// The bitrates, in kbit/s, an encoder takes at one sampling rate and channel
// count: one of steps where there are steps, else lowest to highest.
struct BitrateRange
{
    QList<int> steps;
    int lowest = 0;
    int highest = std::numeric_limits<int>::max();

    // The one it takes that is nearest to kbit (the lower one of two as near).
    int nearest(int kbit) const;
};

// Which list of the encoder options a format takes its sampling rate from.
enum class RateList {
    None,   // it takes no rate ("Original")
    Shared, // SamplingRateList, stored as cbFrequency
    Opus,   // OpusSamplingRateList, stored as cbOpusFrequency
};

struct AudioFormat
{
    int codecIndex = -1;
    QString name;            // its entry in the codec list: "MP3" ("Original" is translated)
    QString commandLineName; // what --format takes for it, in any letter case
    QString encoder;         // FFmpeg's encoder (-acodec); empty for "Original"
    // The extension of its files, without a dot; empty for "Original", whose
    // file type follows the source's codec (OriginalSoundExtension).
    QString extension;
    RateList rates = RateList::Shared;
    // The sampling rates (Hz) its encoder takes, where it does not take every
    // rate of its list: another is taken as the nearest of these. Empty where
    // it takes them all.
    QList<int> takenRates;
    bool holdsCover = false; // FFmpeg gives its files a cover picture (with "Keep tags and cover")
    // The bitrates its encoder takes at a sampling rate (Hz) and channel
    // count; null where it takes any, or none is given.
    BitrateRange (*bitrates)(int rate, int channels) = nullptr;
};

// Every format, in the order the codec list shows them: the first eight in
// their places, the two newer ones after them, "Original" last.
const QList<AudioFormat> &AudioFormats();
// The format of a codec index; null for an index outside the table.
const AudioFormat *FormatOf(int codecIndex);
// The format --format names, letter case aside; null for none.
const AudioFormat *FormatNamed(const QString &commandLineName);
// The list of the sampling rates a format offers; null for none.
const OptionList *RatesOf(const AudioFormat &format);
// The sampling rate (Hz) a format's encoder is given for rate: rate itself,
// or the nearest of its takenRates (AC3 takes 16 kHz as 32).
int RateTakenBy(const AudioFormat &format, int rate);
// The bitrates a format's encoder takes; any for a format that gives none.
BitrateRange BitratesOf(const AudioFormat &format, int rate, int channels);

// The codec indices in the order the codec list shows them.
const QList<int> &CodecListOrder();
// The codec's entry in that list: "MP3", ..., "OPUS", "M4A", "Original"
// (which a language may translate); empty for an index outside the table.
QString CodecLabelOf(int codecIndex);
// The codec's encoder: "libmp3lame", ..., "aac"; empty for "Original" and
// for an index outside the table.
QString EncoderNameOf(int codecIndex);

// Whether FFmpeg gives a file of this extension a cover picture: MP3 (ID3),
// M4A ("covr") and FLAC (a picture block). Ogg files (Opus, Vorbis) take none
// from FFmpeg 5.
bool HoldsCover(const QString &extension);
