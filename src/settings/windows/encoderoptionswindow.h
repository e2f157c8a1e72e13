#pragma once

// The encoder options window: bitrate, sampling rate, channels, volume boost
// and loudness evening with its target. Its controls are the live values; every change is
// stored at once. It also saves them as a preset, with the main window's
// codec, and keeps the presets: deletes, exports and imports them, and brings
// back the built-in ones.

#include <QDialog>

#include <memory>

struct Preset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class SpinEdit;

class EncoderOptionsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EncoderOptionsWindow(QWidget *parent = nullptr);
    ~EncoderOptionsWindow() override;

    // Loads the stored values into the controls; run once after creation.
    // A stored value of the wrong type throws HandlerError and leaves the
    // controls not yet loaded at their built-in values.
    void loadStoredChoices();

    // Shows the window modally, centred over the main window; returns when it
    // is closed (OK or the close box).
    void showCentered();

    int bitrateIndex() const;          // cbBitrate, -1 when nothing is selected
    int samplingRateIndex() const;     // cbFrequency
    int opusSamplingRateIndex() const; // cbOpusFrequency: 8, 12, 16, 24, 48 kHz
    int channelIndex() const;          // cbChannels
    int volumeBoost() const;           // spDecibels
    bool evenLoudness() const;         // cbxLoudness
    // cbLoudnessTarget: the last whole number from -40 to -5 LUFS chosen or
    // typed; what is being typed counts once it is one.
    int loudnessTarget() const;
    bool keepTags() const; // cbxKeepTags
    // cbAudioTrack: the stored value of the chosen item (0 the default
    // track, 1 all tracks, 2 one of a language), -1 when nothing is selected.
    int audioTrack() const;
    QString trackLanguage() const; // edTrackLanguage, trimmed

    // While the main window's codec is "Original" the sound is copied as it
    // is: the controls that shape it are disabled and a note says why.
    void setOriginalSoundChosen(bool chosen);
    // While it is "OPUS" the sampling rate is chosen from the rates Opus
    // takes, in a list of their own in the place of the common one, and a
    // note says so.
    void setOpusChosen(bool chosen);

    // The main window's codec, which a preset saved here takes; set before
    // each showing (the window is modal: the codec cannot change meanwhile).
    void setCodecIndex(int codecIndex);
    // The window's choices with that codec, as a preset called name: the rate
    // of the list the codec takes it from.
    Preset presetOf(const QString &name) const;
    // Shows and stores every choice of the preset but its format, which is
    // the main window's: its rate in each of the two rate lists that has it,
    // its loudness target only where it evens out the loudness, its track's
    // language only with that track.
    void applyPreset(const Preset &preset);

    QComboBox *cbBitrate() const;
    QComboBox *cbFrequency() const;
    QComboBox *cbOpusFrequency() const;
    QComboBox *cbChannels() const;
    SpinEdit *spDecibels() const;
    QCheckBox *cbxLoudness() const;
    QComboBox *cbLoudnessTarget() const;
    QCheckBox *cbxKeepTags() const;
    QComboBox *cbAudioTrack() const;
    QLineEdit *edTrackLanguage() const;
    QPushButton *btnSavePreset() const;
    QPushButton *btnPresets() const;
    // The menu of btnPresets, filled afresh each time it opens.
    QMenu *presetMenu() const;

    // Change handlers: each stores its control's value (the list's selection
    // index, the field's whole-number value).
    void storeBitrate();
    void storeSamplingRate();
    void storeOpusSamplingRate();
    void storeChannels();
    void storeVolumeBoost();
    void storeEvenLoudness();
    void storeLoudnessTarget();
    void storeKeepTags();
    void storeAudioTrack();
    void storeTrackLanguage();

    // The preset commands, each of which stores the presets it changes.
    // "Save as preset..." asks a name, and asks before it replaces a preset
    // of that name; the menu deletes one after asking, exports one (or, for
    // an empty name, all) to a file, imports a file's presets, asking before
    // they replace presets of their names (a file that is wrong is told, and
    // nothing is stored), and brings back the built-in ones.
    void saveAsPreset();
    void deletePreset(const QString &name);
    void exportPresets(const QString &name);
    void importPresets();
    void bringBackBuiltInPresets();

signals:
    // A value of the window changed, by the user or from code.
    void choicesChanged();
    // The stored presets changed here.
    void presetsChanged();

private:
    void updateEnabled();
    void showLoudnessTarget();
    void fillPresetMenu();

    struct Private;
    std::unique_ptr<Private> d;
};
