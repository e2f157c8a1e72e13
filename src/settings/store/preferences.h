#pragma once

// The user's stored choices: every value the program keeps in the settings
// store, with its name there, its kind and the value it has when none is
// stored. The windows and the command line go through this class; only it
// names the values of the store.
//
// Each call reads or writes the store at once (see settingsstore.h): nothing
// is cached. A stored value of the wrong kind throws HandlerError with
// "Invalid data type for '<name>'".
//
// The defaults are those the windows show before anything is stored.

#include "settings/store/preset.h"

#include <QList>
#include <QString>

class Preferences
{
public:
    // Main window
    QString outputFolder() const; // "edOutputDir", text, ""
    void setOutputFolder(const QString &folder);
    // The output folder a start begins with: the stored one while it is a
    // folder, otherwise Documents/Audiolyth/, which is not stored.
    QString startingOutputFolder() const;
    bool saveBesideVideo() const; // "cbxBesideVideo", yes/no, no
    void setSaveBesideVideo(bool beside);

    // Encoder options window: the selected item of each list, -1 for none.
    int bitrateIndex() const; // "cbBitrate", number, 4 (128 kbit/s)
    void setBitrateIndex(int index);
    int samplingRateIndex() const; // "cbFrequency", number, 2 (48 kHz)
    void setSamplingRateIndex(int index);
    int opusSamplingRateIndex() const; // "cbOpusFrequency", number, 4 (48 kHz)
    void setOpusSamplingRateIndex(int index);
    int channelIndex() const; // "cbChannels", number, 1 (stereo)
    void setChannelIndex(int index);
    int volumeBoost() const; // "spDecibels", number of decibels, 5
    void setVolumeBoost(int decibels);
    bool evenLoudness() const; // "cbxLoudness", yes/no, no
    void setEvenLoudness(bool even);
    // The loudness evened out to, in LUFS integrated; as stored, which may lie
    // outside the -40 to -5 the window offers.
    int loudnessTarget() const; // "cbLoudnessTarget", number, -16
    void setLoudnessTarget(int lufs);
    bool keepTags() const; // "cbxKeepTags", yes/no, no
    void setKeepTags(bool keep);
    // Which sound track: 0 the default one, 1 all tracks, 2 one of a language.
    int audioTrack() const; // "cbAudioTrack", number, 0
    void setAudioTrack(int choice);
    QString trackLanguage() const; // "edTrackLanguage", text, ""
    void setTrackLanguage(const QString &code);
    // The presets of the codec list, in its order, as a preset file's text
    // (presetfile.h); until one is saved, deleted or imported, the four
    // built-in ones. A stored preset with a wrong value is left out.
    QList<Preset> presets() const; // "Presets", text, BuiltInPresets()
    void setPresets(const QList<Preset> &presets);
    // What the outputs are named after (conversion/output/nametemplate.h).
    QString nameTemplate() const; // "edNameTemplate", text, "{name}"
    void setNameTemplate(const QString &nameTemplate);
    // A video of chapters becomes one output per chapter.
    bool splitChapters() const; // "cbxChapters", yes/no, no
    void setSplitChapters(bool split);

    // Settings window
    bool playSoundWhenDone() const; // "CheckBox1", yes/no, yes
    void setPlaySoundWhenDone(bool play);
    bool shutdownWhenDone() const; // "CheckBox2", yes/no, no
    void setShutdownWhenDone(bool shutdown);
    bool notifyOnNewVersion() const; // "cbxNotifyOnNewVersion", yes/no, yes
    void setNotifyOnNewVersion(bool notify);
    bool skipConverted() const; // "cbxSkipConverted", yes/no, no
    void setSkipConverted(bool skip);
    // Each audio file takes its video's modification and access times.
    bool keepDates() const; // "cbxKeepDates", yes/no, no
    void setKeepDates(bool keep);
    // An added folder's videos go under the output folder in the folders they lay in.
    bool keepFolders() const; // "cbxKeepFolders", yes/no, no
    void setKeepFolders(bool keep);
    int simultaneousConversions() const; // "seSimultaneous", number, 1
    void setSimultaneousConversions(int count);
    QString language() const; // "cbLang", text, "English"
    void setLanguage(const QString &name);

    // The automatic update check: the time of its last usable answer, in the
    // form of lastupdatecheck.h.
    QString lastUpdateCheck() const; // "LastUpdateCheck", text, ""
    void setLastUpdateCheck(const QString &time);

    // Where the store lives, as the user would look for it.
    static QString location();
};
