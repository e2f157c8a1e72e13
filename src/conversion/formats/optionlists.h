#pragma once

// The lists of the encoder options: bitrates, sampling rates and channels,
// each entry with what its list shows and what the encoder is told. The
// encoder options window shows them and the command line takes their values.
// A choice is stored as an index into its list (cbBitrate, cbFrequency, ...),
// so an entry keeps its place for good: a new one goes at the end.

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a list.
struct ListEntry
{
    int value = 0; // what the encoder is told: kbit/s, hertz, a number of channels
    QString label; // what the list shows: "128 Kbit/s (Standard Quality)"
};

struct OptionList
{
    QList<ListEntry> entries;
    int initial = 0; // the entry chosen until the user chooses another
};

const OptionList &BitrateList();          // cbBitrate: 30 to 320 kbit/s
const OptionList &SamplingRateList();     // cbFrequency: 32000, 44100, 48000, 16000, 22050 Hz
const OptionList &OpusSamplingRateList(); // cbOpusFrequency: the rates Opus takes, 8000 to 48000 Hz
const OptionList &ChannelList();          // cbChannels: "Mono", "Stereo"

// The integrated loudness, in LUFS, that evening out the loudness brings a
// file to: -16 unless the user chose another, any whole number from -40 to -5.
// The list offers the usual ones (streaming, podcasts, ..., broadcast); the
// store keeps the number itself (cbLoudnessTarget), not an index.
constexpr int kDefaultLoudnessTarget = -16;
constexpr int kQuietestLoudnessTarget = -40;
constexpr int kLoudestLoudnessTarget = -5;
const OptionList &LoudnessTargetList(); // cbLoudnessTarget: -14, -16, -18, -23, -24

// The entry's value as the encoder's arguments and the command line write
// it ("128", "44100", "2"); empty for an index outside the list, -1 included.
QString ValueTextOf(const OptionList &list, int index);
// The index of the entry whose value is value; -1 when none has it.
int EntryOfValue(const OptionList &list, int value);
// Every entry's value text, in the list's order.
QStringList ValueTextsOf(const OptionList &list);
// Every entry's label, in the list's order.
QStringList LabelsOf(const OptionList &list);

// The lookups the encoder's arguments are made of.
QString BitrateTextOf(int bitrateIndex);                   // "128"
QString SamplingRateTextOf(int samplingRateIndex);         // "48000"
QString OpusSamplingRateTextOf(int opusSamplingRateIndex); // "8000", "12000", "16000", "24000", "48000"
QString ChannelTextOf(int channelIndex);                   // "2"
