#include "frmencoderoptions.h"

#include "handlererror.h"
#include "preferences.h"
#include "spinedit.h"
#include "ui_frmencoderoptions.h"
#include "windowhelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// A list's selection from a stored index; an index outside the list leaves
// nothing selected.
void selectStoredIndex(QComboBox *box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// Once the user types into a list's text field the text no longer stands for
// an item: the list reports no selection (-1) while keeping what was typed.
void dropSelectionKeepingText(QComboBox *box)
{
    if (box->currentIndex() < 0)
        return;
    QLineEdit *edit = box->lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const QSignalBlocker blockBox(box);
    const QSignalBlocker blockEdit(edit);
    box->setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

} // namespace

struct TFrmEncoderOptions::Private
{
    Ui::TFrmEncoderOptions ui;
    bool originalSound = false;
};

TFrmEncoderOptions::TFrmEncoderOptions(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Typing in the text fields is the user's own: no completion from the items.
    d->ui.cbBitrate->setCompleter(nullptr);
    d->ui.cbFrequency->setCompleter(nullptr);

    // A selection set from code stores nothing: only the user's choices
    // (activated) and typing (textEdited) run the handlers. The number field
    // stores on every change of its text, also one made from code.
    connect(d->ui.cbBitrate, &QComboBox::activated, this, GuardedHandler(this, &TFrmEncoderOptions::cbBitrateChange));
    connect(d->ui.cbBitrate->lineEdit(), &QLineEdit::textEdited, this, [this] {
        dropSelectionKeepingText(d->ui.cbBitrate);
        GuardedHandler(this, &TFrmEncoderOptions::cbBitrateChange)();
    });
    connect(d->ui.cbFrequency, &QComboBox::activated, this,
            GuardedHandler(this, &TFrmEncoderOptions::cbFrequencyChange));
    connect(d->ui.cbFrequency->lineEdit(), &QLineEdit::textEdited, this, [this] {
        dropSelectionKeepingText(d->ui.cbFrequency);
        GuardedHandler(this, &TFrmEncoderOptions::cbFrequencyChange)();
    });
    connect(d->ui.cbChannels, &QComboBox::activated, this, GuardedHandler(this, &TFrmEncoderOptions::cbChannelsChange));
    connect(d->ui.spDecibels, &SpinEdit::textChanged, this,
            GuardedHandler(this, &TFrmEncoderOptions::spDecibelsChange));
    connect(d->ui.cbxLoudness, &QCheckBox::clicked, this, GuardedHandler(this, &TFrmEncoderOptions::cbxLoudnessClick));
    // Checked by the user or from code: the boost follows.
    connect(d->ui.cbxLoudness, &QCheckBox::toggled, this, &TFrmEncoderOptions::updateEnabled);
    connect(d->ui.btnOK, &QPushButton::clicked, this, GuardedHandler(this, &TFrmEncoderOptions::btnOKClick));
    updateEnabled();
}

TFrmEncoderOptions::~TFrmEncoderOptions() = default;

void TFrmEncoderOptions::FormCreate()
{
    const Preferences preferences;
    selectStoredIndex(d->ui.cbBitrate, preferences.bitrateIndex());
    selectStoredIndex(d->ui.cbFrequency, preferences.samplingRateIndex());
    selectStoredIndex(d->ui.cbChannels, preferences.channelIndex());
    // Brought into the range 0 to 50; when that changes the text, the change
    // handler stores the value in range.
    d->ui.spDecibels->setValue(preferences.volumeBoost());
    d->ui.cbxLoudness->setChecked(preferences.evenLoudness());
    updateEnabled();
}

void TFrmEncoderOptions::showCentered()
{
    CenterOverOwner(this);
    exec();
}

int TFrmEncoderOptions::bitrateIndex() const
{
    return d->ui.cbBitrate->currentIndex();
}

int TFrmEncoderOptions::samplingRateIndex() const
{
    return d->ui.cbFrequency->currentIndex();
}

int TFrmEncoderOptions::channelIndex() const
{
    return d->ui.cbChannels->currentIndex();
}

int TFrmEncoderOptions::volumeBoost() const
{
    return d->ui.spDecibels->value();
}

bool TFrmEncoderOptions::evenLoudness() const
{
    return d->ui.cbxLoudness->isChecked();
}

void TFrmEncoderOptions::setOriginalSoundChosen(bool chosen)
{
    d->originalSound = chosen;
    updateEnabled();
}

void TFrmEncoderOptions::updateEnabled()
{
    const bool shaped = !d->originalSound;
    const std::initializer_list<QWidget *> shapingControls{d->ui.Label1,      d->ui.cbBitrate,  d->ui.Label2,
                                                           d->ui.cbFrequency, d->ui.Label13,    d->ui.cbChannels,
                                                           d->ui.Label3,      d->ui.cbxLoudness};
    for (QWidget *control : shapingControls)
        control->setEnabled(shaped);
    // The loudness filter takes the boost's place.
    const bool boosted = shaped && !d->ui.cbxLoudness->isChecked();
    d->ui.spDecibels->setEnabled(boosted);
    d->ui.Label9->setEnabled(boosted);
    d->ui.lblOriginalNote->setVisible(d->originalSound);
}

QComboBox *TFrmEncoderOptions::cbBitrate() const
{
    return d->ui.cbBitrate;
}

QComboBox *TFrmEncoderOptions::cbFrequency() const
{
    return d->ui.cbFrequency;
}

QComboBox *TFrmEncoderOptions::cbChannels() const
{
    return d->ui.cbChannels;
}

SpinEdit *TFrmEncoderOptions::spDecibels() const
{
    return d->ui.spDecibels;
}

QCheckBox *TFrmEncoderOptions::cbxLoudness() const
{
    return d->ui.cbxLoudness;
}

void TFrmEncoderOptions::cbBitrateChange()
{
    Preferences().setBitrateIndex(d->ui.cbBitrate->currentIndex());
}

void TFrmEncoderOptions::cbFrequencyChange()
{
    Preferences().setSamplingRateIndex(d->ui.cbFrequency->currentIndex());
}

void TFrmEncoderOptions::cbChannelsChange()
{
    Preferences().setChannelIndex(d->ui.cbChannels->currentIndex());
}

void TFrmEncoderOptions::spDecibelsChange()
{
    Preferences().setVolumeBoost(d->ui.spDecibels->value());
}

void TFrmEncoderOptions::cbxLoudnessClick()
{
    Preferences().setEvenLoudness(d->ui.cbxLoudness->isChecked());
}

void TFrmEncoderOptions::btnOKClick()
{
    accept();
}
