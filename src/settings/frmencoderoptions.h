#pragma once

// The encoder options window: bitrate, sampling rate, channels and volume boost.
// Its controls are the live values; every change is stored at once.

#include <QDialog>

class QComboBox;
class QSpinBox;

class TFrmEncoderOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmEncoderOptions(QWidget *parent = nullptr);
    ~TFrmEncoderOptions() override;

    // Loads the stored values into the controls; run once after creation.
    // A stored value of the wrong type throws HandlerError.
    void FormCreate();

    int bitrateIndex() const;      // cbBitrate, -1 when nothing is selected
    int samplingRateIndex() const; // cbFrequency
    int channelIndex() const;      // cbChannels
    int volumeBoost() const;       // spDecibels

    QComboBox *cbBitrate() const;
    QComboBox *cbFrequency() const;
    QComboBox *cbChannels() const;
    QSpinBox *spDecibels() const;

private:
    struct Private;
    Private *d;
};

extern TFrmEncoderOptions *FrmEncoderOptions;
