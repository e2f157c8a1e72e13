/*
 * Supplies the built-in presets and the rules by which presets are named, matched and replaced. A
 * fixed table ties each built-in's identity to its language key and English name, and the ready
 * presets are made from it once, at first use. Names are compared through PresetIsNamed, on which
 * lookup, replacement and the return of the built-ins rest, so a change there reaches them all.
 * The functions that change a list work on copies and return the new list; storing it is left to
 * the caller.
 */
#include "settings/store/preset.h"

#include "conversion/formats/audioformats.h"
#include "language/language.h"

#include <algorithm>

namespace {

struct BuiltIn
{
    const char *identity;
    const char *key;     // the language key of its name
    const char *english; // its name in English, which also names it in a file
};

// makeBuiltIns picks these rows by position, 0 to 3, so a row that is moved or inserted needs the
// same change there. The identities are what Preset::builtIn holds; changing one cuts existing
// presets off from their translated name.
const BuiltIn kBuiltIns[] = {
    {"speech", "sPresetSpeech", "Speech for transcription"},
    {"podcast", "sPresetPodcast", "Podcast"},
    {"music", "sPresetMusic", "Music archive"},
    {"audiobook", "sPresetAudiobook", "Audiobook"},
};

// Gives null for a preset of the user's own, whose identity is empty, and for an identity the
// table does not have.
const BuiltIn *builtInOf(const QString &identity)
{
    const auto found = std::find_if(std::begin(kBuiltIns), std::end(kBuiltIns), [&identity](const BuiltIn &builtIn) {
        return identity == QLatin1String(builtIn.identity);
    });
    return found == std::end(kBuiltIns) ? nullptr : found;
}

Preset builtInPreset(const BuiltIn &builtIn, int codecIndex)
{
    Preset preset;
    preset.builtIn = QLatin1String(builtIn.identity);
    // The English name is kept whatever the interface language is; PresetShownName translates it
    // when it is shown.
    preset.name = QLatin1String(builtIn.english);
    preset.codecIndex = codecIndex;
    return preset;
}

QList<Preset> makeBuiltIns()
{
    // A transcription engine wants plain PCM of speech, at the 16 kHz most of
    // them work at, unchanged in volume.
    Preset speech = builtInPreset(kBuiltIns[0], 2); // WAV
    speech.rate = 16000;
    speech.channels = 1;
    speech.volumeBoost = 0;
    // Podcast platforms ask for -16 LUFS; speech needs no more than 96 kbit/s in mono.
    Preset podcast = builtInPreset(kBuiltIns[1], 0); // MP3
    podcast.bitrate = 96;
    podcast.rate = 44100;
    podcast.channels = 1;
    podcast.volumeBoost = 0;
    podcast.loudness = -16;
    // Lossless, as loud as it was, with its tags and cover.
    Preset music = builtInPreset(kBuiltIns[2], 5); // FLAC
    music.volumeBoost = 0;
    music.keepTags = true;
    // Audiobook stores ask for about -18 LUFS; a voice in mono is clear at 64 kbit/s AAC.
    Preset audiobook = builtInPreset(kBuiltIns[3], kM4aCodec);
    audiobook.bitrate = 64;
    audiobook.rate = 44100;
    audiobook.channels = 1;
    audiobook.volumeBoost = 0;
    audiobook.loudness = -18;
    return {speech, podcast, music, audiobook};
}

bool isRefusedInName(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // The marks that turn the direction of what follows, which would make a
    // name read as another.
    const char16_t code = c.unicode();
    // These marks are format characters, not controls, so the categories above miss them: U+202A
    // to U+202E embed or override a direction, U+2066 to U+2069 isolate one. Other format
    // characters, such as the joiner U+200D, are allowed.
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

// Compares names exactly, with case, unlike PresetIsNamed. A field added to Preset has to be added
// here too, or BuiltInPresetsMissing will not notice a difference in it.
bool Preset::operator==(const Preset &other) const
{
    return builtIn == other.builtIn && name == other.name && codecIndex == other.codecIndex && bitrate == other.bitrate
        && rate == other.rate && channels == other.channels && volumeBoost == other.volumeBoost
        && loudness == other.loudness && track == other.track && trackLanguage == other.trackLanguage
        && keepTags == other.keepTags;
}

const QList<Preset> &BuiltInPresets()
{
    static const QList<Preset> presets = makeBuiltIns();
    return presets;
}

const Preset *BuiltInPreset(const QString &identity)
{
    const QList<Preset> &presets = BuiltInPresets();
    const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                    [&identity](const Preset &preset) { return preset.builtIn == identity; });
    // The pointer leads into the static list of BuiltInPresets(), so it stays valid after the
    // return.
    return found == presets.cend() ? nullptr : &*found;
}

QString PresetShownName(const Preset &preset)
{
    const BuiltIn *builtIn = builtInOf(preset.builtIn);
    if (!builtIn)
        return preset.name;
    // Looked up at each call, so the name follows a change of language. The preset's own name
    // field is not used for a built-in.
    return LanguageText(QLatin1String(builtIn->key), QLatin1String(builtIn->english));
}

bool PresetIsNamed(const Preset &preset, const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.compare(PresetShownName(preset), Qt::CaseInsensitive) == 0)
        return true;
    const BuiltIn *builtIn = builtInOf(preset.builtIn);
    // A built-in also answers to its English name, so a name written under one interface language
    // still finds it under another.
    return builtIn && wanted.compare(QLatin1String(builtIn->english), Qt::CaseInsensitive) == 0;
}

int PresetIndexNamed(const QList<Preset> &presets, const QString &name)
{
    const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                    [&name](const Preset &preset) { return PresetIsNamed(preset, name); });
    return found == presets.cend() ? -1 : int(found - presets.cbegin());
}

namespace {
bool replaces(const Preset &preset, const Preset &other)
{
    // Names are tested in both directions because a built-in answers to two names and an own
    // preset to one. With a translated interface, saving the built-in podcast over an own preset
    // called "Podcast" is caught only by the last test.
    return (!preset.builtIn.isEmpty() && preset.builtIn == other.builtIn)
        || PresetIsNamed(other, PresetShownName(preset)) || PresetIsNamed(preset, PresetShownName(other));
}
} // namespace

int PresetIndexReplacedBy(const QList<Preset> &presets, const Preset &preset)
{
    const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                    [&preset](const Preset &other) { return replaces(preset, other); });
    return found == presets.cend() ? -1 : int(found - presets.cbegin());
}

QList<Preset> WithPreset(QList<Preset> presets, const Preset &preset)
{
    const int replaced = PresetIndexReplacedBy(presets, preset);
    if (replaced < 0) {
        presets.append(preset);
        return presets;
    }
    // The new preset takes the place of the first match, so the list keeps its order.
    presets[replaced] = preset;
    // One preset can match several entries. With an own "Music archive" at 0 and the built-in
    // music at 1, saving the built-in matches 0 by name and 1 by identity: it goes to 0, and 1 is
    // removed. Running backwards keeps a removal from shifting entries still to be tested; those
    // before the first match are known not to match.
    for (int i = int(presets.size()) - 1; i > replaced; --i) {
        if (replaces(preset, presets.at(i)))
            presets.removeAt(i);
    }
    return presets;
}

QList<Preset> WithBuiltInPresetsBack(const QList<Preset> &presets)
{
    QList<Preset> own;
    // Built-ins in the given list are dropped here, edited ones too, and come back below with
    // their original values.
    std::copy_if(presets.cbegin(), presets.cend(), std::back_inserter(own),
                 [](const Preset &preset) { return preset.builtIn.isEmpty(); });
    QList<Preset> all;
    for (const Preset &builtIn : BuiltInPresets()) {
        // An own preset that bears a built-in's shown or English name keeps it, and that built-in
        // stays out, so no two entries answer to the same name.
        const bool taken = std::any_of(
            own.cbegin(), own.cend(), [&builtIn](const Preset &preset) { return PresetIsNamed(builtIn, preset.name); });
        if (!taken)
            all.append(builtIn);
    }
    return all + own;
}

bool BuiltInPresetsMissing(const QList<Preset> &presets)
{
    // Also true when a built-in was edited or stands elsewhere than in front in the usual order,
    // and false when one is absent only because an own preset has its name.
    return WithBuiltInPresetsBack(presets) != presets;
}

// Returns the message to show, or an empty string when the name will do. The trimmed name is
// judged, so a tab at either end passes while one in the middle is refused. Length counts UTF-16
// units: an emoji outside the basic plane takes two.
QString PresetNameProblem(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kLongestPresetName
        || std::any_of(trimmed.cbegin(), trimmed.cend(), isRefusedInName))
        return LanguageText(QStringLiteral("sPresetBadName"),
                            QStringLiteral("A preset's name is 1 to %1 characters long, without control characters."))
            .arg(kLongestPresetName);
    return QString();
}
