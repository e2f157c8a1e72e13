/*
 * Maps the program's settings to named values of the settings store. The getters for plain values
 * go through text, number or yesNo, which give the stored value or the default written at the
 * call, and the setters write straight to the store. A name is spelled once in its getter and
 * again in its setter, so both must change together, or what is written is no longer read back.
 * Numbers pass in and out without a range check, which leaves limits to the callers. The preset
 * list is kept as one text.
 */
#include "settings/store/preferences.h"

#include "settings/store/presetfile.h"
#include "settings/store/settingsstore.h"

#include "common/localfiles.h"

#include <QFileInfo>

namespace {

// A value is read only when it is stored; otherwise the default stands.
QString text(const char *name, const QString &absent)
{
    const QString key = QLatin1String(name);
    // Presence decides, not content: an empty text that was stored comes back empty and does not
    // bring the default.
    return SettingsStore::contains(key) ? SettingsStore::readString(key) : absent;
}

int number(const char *name, int absent)
{
    const QString key = QLatin1String(name);
    // The stored number is returned as it is. A stored -1, meaning no selection, therefore stays
    // -1 and is not replaced by the default.
    return SettingsStore::contains(key) ? SettingsStore::readInteger(key) : absent;
}

bool yesNo(const char *name, bool absent)
{
    const QString key = QLatin1String(name);
    // Asking for presence first keeps a stored no apart from nothing stored, which matters where
    // the default is yes, as for CheckBox1.
    return SettingsStore::contains(key) ? SettingsStore::readBool(key) : absent;
}

} // namespace

QString Preferences::outputFolder() const
{
    return text("edOutputDir", QString());
}

void Preferences::setOutputFolder(const QString &folder)
{
    SettingsStore::writeString(QStringLiteral("edOutputDir"), folder);
}

QString Preferences::startingOutputFolder() const
{
    const QString stored = outputFolder();
    // A stored folder that has gone, or a path that is now a file, falls through to the default.
    // The stored value is left alone, so it counts again once the folder is back.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    // Joined without a separator, so this relies on DocumentsFolder() ending in one.
    return DocumentsFolder() + QStringLiteral("Audiolyth/");
}

bool Preferences::saveBesideVideo() const
{
    return yesNo("cbxBesideVideo", false);
}

void Preferences::setSaveBesideVideo(bool beside)
{
    SettingsStore::writeBool(QStringLiteral("cbxBesideVideo"), beside);
}

int Preferences::bitrateIndex() const
{
    // The default is a position in the window's list, not a bitrate; reordering that list changes
    // what both this 4 and the values already stored mean.
    return number("cbBitrate", 4);
}

void Preferences::setBitrateIndex(int index)
{
    // Typing in the bitrate field clears the list's selection, so -1 arrives here and is stored;
    // the typed text itself is not.
    SettingsStore::writeInteger(QStringLiteral("cbBitrate"), index);
}

int Preferences::samplingRateIndex() const
{
    return number("cbFrequency", 2);
}

void Preferences::setSamplingRateIndex(int index)
{
    SettingsStore::writeInteger(QStringLiteral("cbFrequency"), index);
}

int Preferences::opusSamplingRateIndex() const
{
    // Kept under its own name because the positions differ from those of cbFrequency: 48 kHz is 4
    // here but 2 there, so neither index may be used for the other.
    return number("cbOpusFrequency", 4);
}

void Preferences::setOpusSamplingRateIndex(int index)
{
    SettingsStore::writeInteger(QStringLiteral("cbOpusFrequency"), index);
}

int Preferences::channelIndex() const
{
    return number("cbChannels", 1);
}

void Preferences::setChannelIndex(int index)
{
    SettingsStore::writeInteger(QStringLiteral("cbChannels"), index);
}

int Preferences::volumeBoost() const
{
    // May lie outside what the number field allows; the options window brings it into range when
    // it loads the value.
    return number("spDecibels", 5);
}

void Preferences::setVolumeBoost(int decibels)
{
    SettingsStore::writeInteger(QStringLiteral("spDecibels"), decibels);
}

bool Preferences::evenLoudness() const
{
    return yesNo("cbxLoudness", false);
}

void Preferences::setEvenLoudness(bool even)
{
    SettingsStore::writeBool(QStringLiteral("cbxLoudness"), even);
}

int Preferences::loudnessTarget() const
{
    return number("cbLoudnessTarget", -16);
}

void Preferences::setLoudnessTarget(int lufs)
{
    SettingsStore::writeInteger(QStringLiteral("cbLoudnessTarget"), lufs);
}

bool Preferences::keepTags() const
{
    return yesNo("cbxKeepTags", false);
}

void Preferences::setKeepTags(bool keep)
{
    SettingsStore::writeBool(QStringLiteral("cbxKeepTags"), keep);
}

int Preferences::audioTrack() const
{
    return number("cbAudioTrack", 0);
}

void Preferences::setAudioTrack(int choice)
{
    SettingsStore::writeInteger(QStringLiteral("cbAudioTrack"), choice);
}

QString Preferences::trackLanguage() const
{
    return text("edTrackLanguage", QString());
}

void Preferences::setTrackLanguage(const QString &code)
{
    SettingsStore::writeString(QStringLiteral("edTrackLanguage"), code);
}

QList<Preset> Preferences::presets() const
{
    const QString key = QStringLiteral("Presets");
    // Only a missing value brings the built-in presets. Once setPresets has run, the stored text
    // decides, so built-ins the user deleted stay deleted.
    if (!SettingsStore::contains(key))
        return BuiltInPresets();
    // Only the presets are taken from the reader's result. An entry it left out is also missing
    // from the list a caller changes and hands to setPresets, and so is gone from the store after
    // that.
    return ReadPresetsText(SettingsStore::readString(key)).presets;
}

void Preferences::setPresets(const QList<Preset> &presets)
{
    // Replaces the whole stored list, so the caller passes all presets in their order, not just
    // the changed one.
    SettingsStore::writeString(QStringLiteral("Presets"), PresetsText(presets));
}

QString Preferences::nameTemplate() const
{
    return text("edNameTemplate", QStringLiteral("{name}"));
}

void Preferences::setNameTemplate(const QString &nameTemplate)
{
    SettingsStore::writeString(QStringLiteral("edNameTemplate"), nameTemplate);
}

bool Preferences::splitChapters() const
{
    return yesNo("cbxChapters", false);
}

void Preferences::setSplitChapters(bool split)
{
    SettingsStore::writeBool(QStringLiteral("cbxChapters"), split);
}

bool Preferences::playSoundWhenDone() const
{
    return yesNo("CheckBox1", true);
}

void Preferences::setPlaySoundWhenDone(bool play)
{
    SettingsStore::writeBool(QStringLiteral("CheckBox1"), play);
}

bool Preferences::shutdownWhenDone() const
{
    return yesNo("CheckBox2", false);
}

void Preferences::setShutdownWhenDone(bool shutdown)
{
    SettingsStore::writeBool(QStringLiteral("CheckBox2"), shutdown);
}

bool Preferences::notifyOnNewVersion() const
{
    return yesNo("cbxNotifyOnNewVersion", true);
}

void Preferences::setNotifyOnNewVersion(bool notify)
{
    SettingsStore::writeBool(QStringLiteral("cbxNotifyOnNewVersion"), notify);
}

bool Preferences::skipConverted() const
{
    return yesNo("cbxSkipConverted", false);
}

void Preferences::setSkipConverted(bool skip)
{
    SettingsStore::writeBool(QStringLiteral("cbxSkipConverted"), skip);
}

bool Preferences::keepDates() const
{
    return yesNo("cbxKeepDates", false);
}

void Preferences::setKeepDates(bool keep)
{
    SettingsStore::writeBool(QStringLiteral("cbxKeepDates"), keep);
}

bool Preferences::keepFolders() const
{
    return yesNo("cbxKeepFolders", false);
}

void Preferences::setKeepFolders(bool keep)
{
    SettingsStore::writeBool(QStringLiteral("cbxKeepFolders"), keep);
}

int Preferences::simultaneousConversions() const
{
    // Not held to the number of processor cores here; the settings window does that through the
    // range of its number field.
    return number("seSimultaneous", 1);
}

void Preferences::setSimultaneousConversions(int count)
{
    SettingsStore::writeInteger(QStringLiteral("seSimultaneous"), count);
}

QString Preferences::language() const
{
    // Can name a language that has no file, since the settings window stores the text at each
    // keystroke. It can also be empty, for which that window puts English in its place.
    return text("cbLang", QStringLiteral("English"));
}

void Preferences::setLanguage(const QString &name)
{
    SettingsStore::writeString(QStringLiteral("cbLang"), name);
}

QString Preferences::lastUpdateCheck() const
{
    return text("LastUpdateCheck", QString());
}

void Preferences::setLastUpdateCheck(const QString &time)
{
    SettingsStore::writeString(QStringLiteral("LastUpdateCheck"), time);
}

QString Preferences::location()
{
    return SettingsStore::location();
}
