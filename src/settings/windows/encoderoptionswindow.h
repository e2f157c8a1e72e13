#pragma once

// The encoder options window: bitrate, sampling rate, channels, volume boost
// and loudness evening with its target, the track, the tags, the template
// the outputs are named by, and one output per chapter. Its controls are the
// live values; every change is stored at once. It also saves them as a
// preset, with the main window's codec, and keeps the presets: deletes,
// exports and imports them, and brings back the built-in ones.

#include <QDialog>

#include <functional>
#include <memory>

struct Preset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SpinEdit;

// What the window shows under the file-name template's field for a
// template: the name it gives a video of the Job list, or why it cannot be
// used.
struct NamePreviewText
{
    QString text;
    bool usable = true;
};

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
    // edNameTemplate: the last template typed that can be used, or the one
    // loaded; what is being typed counts once it can be used.
    QString nameTemplate() const;
    bool splitChapters() const; // cbxChapters

    // Whoever owns the window tells what a template gives and whether it can
    // be used; without it every template is taken and nothing is shown.
    void setNamePreview(std::function<NamePreviewText(const QString &nameTemplate)> preview);
    // The preview is made again: more became known of the video it shows.
    void showNamePreview();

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
    QLineEdit *edNameTemplate() const;
    QLabel *lblNamePreview() const;
    QCheckBox *cbxChapters() const;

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
    void storeNameTemplate();
    void storeSplitChapters();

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
    // Leaving the field shows the template in use again.
    void showNameTemplate();
    // The preview of what is typed, shown under the field.
    NamePreviewText previewName();

    struct Private;
    std::unique_ptr<Private> d;
};
