/*
 * Keeps one table per encoder option and turns a choice in it into the text an encoder argument
 * needs. A table is built on the first call of its function, and later calls get a reference to
 * the same copy. The general lookups work on whichever table they are given, from index to value
 * text, from value to index, or the whole table at once. The four functions at the end tie the
 * index lookup to one table each.
 */
#include "conversion/formats/optionlists.h"

const OptionList &BitrateList()
{
    // The number after the entries is the initial index, counted from 0: 4 is 128 kbit/s. A new
    // entry put in front of it would shift both this default and the stored choices.
    static const OptionList list{{
                                     {30, QStringLiteral("30 Kbit/s (Low Quality)")},
                                     {64, QStringLiteral("64 Kbit/s (Low Quality)")},
                                     {96, QStringLiteral("96 Kbit/s (Low Quality)")},
                                     {112, QStringLiteral("112 Kbit/s (Low Quality)")},
                                     {128, QStringLiteral("128 Kbit/s (Standard Quality)")},
                                     {160, QStringLiteral("160 Kbit/s (Medium Quality)")},
                                     {192, QStringLiteral("192 Kbit/s (Medium Quality)")},
                                     {256, QStringLiteral("256 Kbit/s (High Quality)")},
                                     {320, QStringLiteral("320 Kbit/s (Insane Quality)")},
                                 },
                                 4};
    return list;
}

const OptionList &SamplingRateList()
{
    // Initial index 2 is 48000 Hz. The values are not in rising order, so the last entry is not
    // the highest rate.
    static const OptionList list{{
                                     {32000, QStringLiteral("32 kHz (Low Quality)")},
                                     {44100, QStringLiteral("44.1 kHz (Standard Quality)")},
                                     {48000, QStringLiteral("48 kHz (High Quality)")},
                                     // Added later, so at the end: the stored indexes 0..2 keep their rates.
                                     {16000, QStringLiteral("16 kHz (Speech Quality)")},
                                     {22050, QStringLiteral("22.05 kHz (Radio Quality)")},
                                 },
                                 2};
    return list;
}

const OptionList &OpusSamplingRateList()
{
    // Indexes do not carry over from SamplingRateList: 48000 is entry 4 here but entry 2 there, so
    // an index must be read with the list it was stored for.
    static const OptionList list{{
                                     {8000, QStringLiteral("8 kHz")},
                                     {12000, QStringLiteral("12 kHz")},
                                     {16000, QStringLiteral("16 kHz")},
                                     {24000, QStringLiteral("24 kHz")},
                                     {48000, QStringLiteral("48 kHz")},
                                 },
                                 4};
    return list;
}

const OptionList &ChannelList()
{
    // The index is one less than the number of channels: the initial 1 is stereo.
    static const OptionList list{{
                                     {1, QStringLiteral("Mono")},
                                     {2, QStringLiteral("Stereo")},
                                 },
                                 1};
    return list;
}

const OptionList &LoudnessTargetList()
{
    // Initial index 1 is -16, which has to stay equal to kDefaultLoudnessTarget.
    static const OptionList list{{
                                     {-14, QStringLiteral("-14")},
                                     {-16, QStringLiteral("-16")},
                                     {-18, QStringLiteral("-18")},
                                     {-23, QStringLiteral("-23")},
                                     {-24, QStringLiteral("-24")},
                                 },
                                 1};
    return list;
}

QString ValueTextOf(const OptionList &list, int index)
{
    // QList::at needs an index in range, so this check comes first; the -1 of a failed
    // EntryOfValue ends here as an empty text.
    if (index < 0 || index >= list.entries.size())
        return {};
    return QString::number(list.entries.at(index).value);
}

int EntryOfValue(const OptionList &list, int value)
{
    // Only an exact match counts, with no rounding to a neighbour: -20 is a permitted loudness
    // target, yet LoudnessTargetList gives -1 for it.
    for (int i = 0; i < list.entries.size(); ++i) {
        if (list.entries.at(i).value == value)
            return i;
    }
    return -1;
}

QStringList ValueTextsOf(const OptionList &list)
{
    QStringList texts;
    for (const ListEntry &entry : list.entries)
        texts << QString::number(entry.value);
    return texts;
}

QStringList LabelsOf(const OptionList &list)
{
    QStringList labels;
    for (const ListEntry &entry : list.entries)
        labels << entry.label;
    return labels;
}

QString BitrateTextOf(int bitrateIndex)
{
    return ValueTextOf(BitrateList(), bitrateIndex);
}

QString SamplingRateTextOf(int samplingRateIndex)
{
    return ValueTextOf(SamplingRateList(), samplingRateIndex);
}

QString OpusSamplingRateTextOf(int opusSamplingRateIndex)
{
    return ValueTextOf(OpusSamplingRateList(), opusSamplingRateIndex);
}

QString ChannelTextOf(int channelIndex)
{
    return ValueTextOf(ChannelList(), channelIndex);
}
