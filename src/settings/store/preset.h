#pragma once

// Presets: a name with a format and every encoder option, chosen at once from
// the codec list, saved and deleted in the encoder options window and named
// by --preset on the command line. Four come with the program; they can be
// deleted and brought back. The store keeps them (Preferences::presets), in
// the form of a preset file (presetfile.h).

#include <QList>
#include <QString>

#include <optional>

struct Preset
{
    // The identity of one of the program's presets ("speech", "podcast",
    // "music", "audiobook"), which it keeps wherever it goes, in an exported
    // file too: its name is then the program's, shown in the interface
    // language. Empty for the user's own.
    QString builtIn;
    QString name; // the user's name for it; for a built-in one its English name
    int codecIndex = 0;
    int bitrate = 128; // kbit/s: a value of BitrateList
    // Hz: a value of the format's list of rates (the shared one for
    // Original, which takes none). Applied to each list that has it.
    int rate = 48000;
    int channels = 2;    // a value of ChannelList
    int volumeBoost = 5; // dB, 0 to 50
    // Loudness evened out to this many LUFS (-40 to -5) instead of the boost;
    // none: the boost, and the target chosen before stays.
    std::optional<int> loudness;
    // As the store keeps it (Preferences::audioTrack): 0 the default track,
    // 1 all tracks, 2 the first of trackLanguage, an ISO 639-2 code ("deu").
    int track = 0;
    QString trackLanguage;
    bool keepTags = false;

    bool operator==(const Preset &other) const;
    bool operator!=(const Preset &other) const { return !(*this == other); }
};

// The presets the program comes with, in the order the codec list shows them:
// Speech for transcription (WAV, 16 kHz, mono), Podcast (MP3 96 kbit/s mono,
// loudness -16 LUFS), Music archive (FLAC with tags and cover), Audiobook
// (M4A 64 kbit/s mono, loudness -18 LUFS).
const QList<Preset> &BuiltInPresets();
// The built-in preset of that identity; null for none.
const Preset *BuiltInPreset(const QString &identity);

// The name a preset is shown and chosen by: the user's own, or a built-in
// one's in the interface language.
QString PresetShownName(const Preset &preset);
// Whether name names the preset, letter case aside: its shown name, and for a
// built-in one its English name too.
bool PresetIsNamed(const Preset &preset, const QString &name);
// The place in presets of the first one that name names (PresetIsNamed); -1
// for none.
int PresetIndexNamed(const QList<Preset> &presets, const QString &name);
// The place in presets of the first one that preset would replace: of the
// same built-in identity, or that either's name names; -1 for none.
int PresetIndexReplacedBy(const QList<Preset> &presets, const Preset &preset);

// presets with preset in the place of the one it replaces, else at the end;
// any other it would replace goes, so that a name stays one preset's.
QList<Preset> WithPreset(QList<Preset> presets, const Preset &preset);
// The four built-in presets as they came, then the user's own as they are: a
// built-in one whose name a preset of the user's has taken stays out.
QList<Preset> WithBuiltInPresetsBack(const QList<Preset> &presets);
// Whether WithBuiltInPresetsBack would change anything.
bool BuiltInPresetsMissing(const QList<Preset> &presets);

// A preset's name: 1 to kLongestPresetName characters after its blanks at
// both ends are dropped, none of them a control character.
constexpr int kLongestPresetName = 64;
// What is wrong with name as a preset's name; empty when nothing is.
QString PresetNameProblem(const QString &name);
