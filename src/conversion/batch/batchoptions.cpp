/*
 * Folds the caller's choices over the stored preferences into one BatchOptions value. Most fields
 * go through chosenOr, which asks the store only when no choice was given, so an overridden
 * preference is not read and cannot throw. The codec index and the keep-awake and program-log
 * flags fall back to fixed values instead of stored ones.
 */
#include "conversion/batch/batchoptions.h"

#include "settings/store/preferences.h"

namespace {
// Takes a callable, not a value, so that the read happens only when chosen is empty. Presence
// alone is tested: an explicit false or 0 still wins over the store.
template<typename T, typename Read>
T chosenOr(const std::optional<T> &chosen, Read read)
{
    return chosen ? *chosen : read();
}
} // namespace

BatchOptions MakeBatchOptions(const Preferences &stored, const BatchChoices &chosen, int mostSimultaneous)
{
    BatchOptions options;
    EncoderSettings &encoder = options.encoder;
    encoder.codecIndex = chosen.codecIndex.value_or(0);
    encoder.bitrateIndex = chosenOr(chosen.bitrateIndex, [&] { return stored.bitrateIndex(); });
    encoder.samplingRateIndex = chosenOr(chosen.samplingRateIndex, [&] { return stored.samplingRateIndex(); });
    encoder.opusSamplingRateIndex =
        chosenOr(chosen.opusSamplingRateIndex, [&] { return stored.opusSamplingRateIndex(); });
    encoder.channelIndex = chosenOr(chosen.channelIndex, [&] { return stored.channelIndex(); });
    encoder.keepTags = chosenOr(chosen.keepTags, [&] { return stored.keepTags(); });
    encoder.trackChoice = chosenOr(chosen.trackChoice, [&] { return stored.audioTrack(); });
    encoder.trackLanguage = chosenOr(chosen.trackLanguage, [&] { return stored.trackLanguage(); });
    encoder.nameTemplate = chosenOr(chosen.nameTemplate, [&] { return stored.nameTemplate(); });
    encoder.splitChapters = chosenOr(chosen.splitChapters, [&] { return stored.splitChapters(); });
    encoder.volumeBoost = chosenOr(chosen.volumeBoost, [&] { return stored.volumeBoost(); });
    encoder.evenLoudness = chosenOr(chosen.evenLoudness, [&] { return stored.evenLoudness(); });
    encoder.loudnessTarget = chosenOr(chosen.loudnessTarget, [&] { return stored.loudnessTarget(); });
    options.besideSource = chosenOr(chosen.besideSource, [&] { return stored.saveBesideVideo(); });
    // Tests the merged besideSource, so it has to come after that is set. With besideSource on and
    // no folder chosen, outputFolder stays empty and the store is not asked for one.
    if (chosen.outputFolder)
        options.outputFolder = *chosen.outputFolder;
    else if (!options.besideSource)
        options.outputFolder = stored.startingOutputFolder();
    options.skipConverted = chosenOr(chosen.skipConverted, [&] { return stored.skipConverted(); });
    options.keepFolders = chosenOr(chosen.keepFolders, [&] { return stored.keepFolders(); });
    options.keepDates = chosenOr(chosen.keepDates, [&] { return stored.keepDates(); });
    // Only the stored number is clamped; a chosen one is taken as it is. With mostSimultaneous 4,
    // a stored 8 becomes 4 and a stored 0 becomes 1. The inner qMax keeps the upper bound from
    // falling below the lower one.
    options.simultaneous = chosen.simultaneous ? *chosen.simultaneous
                                               : qBound(1, stored.simultaneousConversions(), qMax(mostSimultaneous, 1));
    options.keepMachineAwake = chosen.keepMachineAwake.value_or(true);
    options.writesProgramsLog = chosen.writesProgramsLog.value_or(true);
    return options;
}
