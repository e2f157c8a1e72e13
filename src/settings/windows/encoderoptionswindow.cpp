/*
 * Shows the encoder options, keeps each choice in the store as the user makes it, and saves,
 * applies, exports and imports presets. A widget's signal runs a store method, which writes the
 * value through Preferences, and choicesChanged tells those who listen. Selections and checks set
 * from code do not reach the store methods by themselves, which is why applyPreset calls them.
 * updateEnabled works out from the flags and boxes what can be used and seen, and has to run after
 * one of them changes. The preset commands read the list from the store, change a copy, write it
 * back and emit presetsChanged.
 */
#include "settings/windows/encoderoptionswindow.h"

#include "common/filenames.h"
#include "common/handlererror.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "settings/store/presetfile.h"
#include "settings/windows/presetdialogs.h"
#include "settings/windows/spinedit.h"
#include "ui_encoderoptionswindow.h"
#include "widgets/windowhelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <optional>

namespace {

const int kStoredDefaultTrack = 0;
const int kStoredAllTracks = 1;
const int kStoredLanguageTrack = 2;

// The list's entries, as the encoder options' tables give them, with its
// first choice selected.
void fill(QComboBox *box, const OptionList &list)
{
    // The box must keep the order of the list: a position in the box is used as an index into the
    // list's entries (presetOf), and an index into the entries as a position in the box
    // (applyPreset).
    box->addItems(LabelsOf(list));
    box->setCurrentIndex(list.initial);
}

// A target as typed: a whole number of LUFS within the range, else nothing.
std::optional<int> loudnessTargetOf(const QString &text)
{
    // With a range of -40 to -5, " -23 " gives -23, while "-3", "-" and an empty text give
    // nothing.
    bool ok = false;
    const int lufs = text.trimmed().toInt(&ok);
    if (!ok || lufs < kQuietestLoudnessTarget || lufs > kLoudestLoudnessTarget)
        return std::nullopt;
    return lufs;
}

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
    // From the second keystroke on there is no selection left to drop.
    if (box->currentIndex() < 0)
        return;
    QLineEdit *edit = box->lineEdit();
    // Text and cursor are saved first because setCurrentIndex(-1) empties the text field.
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    // With both silenced, neither the lost selection nor the text put back is reported, so callers
    // emit choicesChanged themselves. The blockers end with this method.
    const QSignalBlocker blockBox(box);
    const QSignalBlocker blockEdit(edit);
    box->setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

QString text(const char *key, const char *english)
{
    return LanguageText(QLatin1String(key), QLatin1String(english));
}

// The preset's name as a menu shows it: escaped as every name is, and with
// its "&" shown, not taken for a shortcut.
QString menuText(const Preset &preset)
{
    // The doubling comes last, on the text as it will be shown: "R&B" goes to the menu as "R&&B",
    // which Qt draws as "R&B".
    return ShownText(PresetShownName(preset)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A file name for a preset's file, without the characters no name holds.
QString fileNameFor(const QString &presetName)
{
    QString name = presetName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + QStringLiteral(".ini");
}

} // namespace

// The window's widgets and the state they cannot hold themselves.
struct EncoderOptionsWindow::Private
{
    Ui::EncoderOptionsWindow ui;
    // Made in the constructor as a child of the Presets button, which deletes it.
    QMenu *presetMenu = nullptr;
    // This flag and the next come from the setters and are independent of codecIndex;
    // updateEnabled reads them.
    bool originalSound = false;
    bool opus = false;
    // The target in use, always within the range. The field may show something else while the user
    // types.
    int loudnessTarget = kDefaultLoudnessTarget;
    // The format that a new preset gets, and that decides which of the two lists of rates it is
    // taken from.
    int codecIndex = 0;
    // The last template that was loaded or found usable; the text field may differ from it while
    // the user types.
    QString nameTemplate = QStringLiteral("{name}");
    std::function<NamePreviewText(const QString &)> namePreview;
};

EncoderOptionsWindow::EncoderOptionsWindow(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    // The lists are filled before any signal is connected, so their first selections neither store
    // nor tell anything.
    fill(d->ui.cbBitrate, BitrateList());
    fill(d->ui.cbFrequency, SamplingRateList());
    fill(d->ui.cbOpusFrequency, OpusSamplingRateList());
    fill(d->ui.cbChannels, ChannelList());
    fill(d->ui.cbLoudnessTarget, LoudnessTargetList());
    // Each item carries the value it is stored as; "All tracks" came last
    // and stands last.
    d->ui.cbAudioTrack->addItem(QStringLiteral("Default"), kStoredDefaultTrack);
    d->ui.cbAudioTrack->addItem(QStringLiteral("Language"), kStoredLanguageTrack);
    d->ui.cbAudioTrack->addItem(QStringLiteral("All tracks"), kStoredAllTracks);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Typing in the text fields is the user's own: no completion from the items.
    d->ui.cbBitrate->setCompleter(nullptr);
    d->ui.cbFrequency->setCompleter(nullptr);
    d->ui.cbLoudnessTarget->setCompleter(nullptr);

    // A selection set from code stores nothing: only the user's choices
    // (activated) and typing (textEdited) run the handlers. The number field
    // stores on every change of its text, also one made from code.
    connect(d->ui.cbBitrate, &QComboBox::activated, this, GuardedHandler(this, &EncoderOptionsWindow::storeBitrate));
    // The selection has to go before storeBitrate runs, as that stores the list's current index:
    // after typing it stores -1, for no entry, and not the entry chosen before.
    connect(d->ui.cbBitrate->lineEdit(), &QLineEdit::textEdited, this, [this] {
        dropSelectionKeepingText(d->ui.cbBitrate);
        GuardedHandler(this, &EncoderOptionsWindow::storeBitrate)();
        emit choicesChanged(); // the selection went quietly
    });
    connect(d->ui.cbFrequency, &QComboBox::activated, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeSamplingRate));
    // The same order as for the bitrate: drop, store, tell.
    connect(d->ui.cbFrequency->lineEdit(), &QLineEdit::textEdited, this, [this] {
        dropSelectionKeepingText(d->ui.cbFrequency);
        GuardedHandler(this, &EncoderOptionsWindow::storeSamplingRate)();
        emit choicesChanged(); // the selection went quietly
    });
    connect(d->ui.cbOpusFrequency, &QComboBox::activated, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeOpusSamplingRate));
    connect(d->ui.cbChannels, &QComboBox::activated, this, GuardedHandler(this, &EncoderOptionsWindow::storeChannels));
    connect(d->ui.spDecibels, &SpinEdit::textChanged, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeVolumeBoost));
    connect(d->ui.cbxLoudness, &QCheckBox::clicked, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeEvenLoudness));
    // A target is stored once what is typed is one; leaving the field shows
    // the target in use again in place of anything else.
    connect(d->ui.cbLoudnessTarget, &QComboBox::activated, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeLoudnessTarget));
    connect(d->ui.cbLoudnessTarget->lineEdit(), &QLineEdit::textEdited, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeLoudnessTarget));
    connect(d->ui.cbLoudnessTarget->lineEdit(), &QLineEdit::editingFinished, this,
            &EncoderOptionsWindow::showLoudnessTarget);
    connect(d->ui.cbAudioTrack, &QComboBox::activated, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeAudioTrack));
    connect(d->ui.edTrackLanguage, &QLineEdit::textEdited, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeTrackLanguage));
    connect(d->ui.cbxKeepTags, &QCheckBox::clicked, this, GuardedHandler(this, &EncoderOptionsWindow::storeKeepTags));
    // A template is stored once it can be used; leaving the field shows the
    // template in use again in place of one that cannot.
    connect(d->ui.edNameTemplate, &QLineEdit::textEdited, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeNameTemplate));
    connect(d->ui.edNameTemplate, &QLineEdit::editingFinished, this, &EncoderOptionsWindow::showNameTemplate);
    connect(d->ui.cbxChapters, &QCheckBox::clicked, this,
            GuardedHandler(this, &EncoderOptionsWindow::storeSplitChapters));
    // The name of a chapter is shown where the video has chapters.
    connect(d->ui.cbxChapters, &QCheckBox::toggled, this, &EncoderOptionsWindow::showNamePreview);
    // Checked by the user or from code: the boost follows.
    connect(d->ui.cbxLoudness, &QCheckBox::toggled, this, &EncoderOptionsWindow::updateEnabled);
    connect(d->ui.btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(d->ui.btnSavePreset, &QPushButton::clicked, this,
            GuardedHandler(this, &EncoderOptionsWindow::saveAsPreset));
    d->presetMenu = new QMenu(d->ui.btnPresets);
    d->presetMenu->setObjectName(QStringLiteral("mnuPresets"));
    d->ui.btnPresets->setMenu(d->presetMenu);
    // Filled as it opens: from the store and in the language of the moment.
    connect(d->presetMenu, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { fillPresetMenu(); }); });
    // Every change of a value, by the user or from code, is told.
    for (QComboBox *list :
         {d->ui.cbBitrate, d->ui.cbFrequency, d->ui.cbOpusFrequency, d->ui.cbChannels, d->ui.cbAudioTrack})
        connect(list, &QComboBox::currentIndexChanged, this, &EncoderOptionsWindow::choicesChanged);
    // Qt calls the slots of a signal in the order they were connected. The boost's store method
    // was connected above, so the new value is in the store before choicesChanged is told.
    connect(d->ui.spDecibels, &SpinEdit::textChanged, this, &EncoderOptionsWindow::choicesChanged);
    // updateEnabled was connected to this signal earlier, so listeners find the boost and the
    // target already switched. The target and the name template are not among these connections:
    // their store methods tell a change themselves, once the value in use is a new one.
    connect(d->ui.cbxLoudness, &QCheckBox::toggled, this, &EncoderOptionsWindow::choicesChanged);
    connect(d->ui.cbxKeepTags, &QCheckBox::toggled, this, &EncoderOptionsWindow::choicesChanged);
    connect(d->ui.cbxChapters, &QCheckBox::toggled, this, &EncoderOptionsWindow::choicesChanged);
    connect(d->ui.edTrackLanguage, &QLineEdit::textChanged, this, &EncoderOptionsWindow::choicesChanged);
    // Gives the controls a state that fits before anything is loaded.
    updateEnabled();
}

EncoderOptionsWindow::~EncoderOptionsWindow()
{
    // The dialog hides itself as it goes, after this window's own parts are
    // gone; the fields then lose the focus and must call nothing here.
    d->ui.cbLoudnessTarget->lineEdit()->disconnect(this);
    d->ui.edNameTemplate->disconnect(this);
}

// Setting a selection, a check or a text from code emits no activated, clicked or textEdited, so
// what is loaded here is not written back, the boost aside. choicesChanged may be emitted several
// times on the way.
void EncoderOptionsWindow::loadStoredChoices()
{
    const Preferences preferences;
    selectStoredIndex(d->ui.cbBitrate, preferences.bitrateIndex());
    selectStoredIndex(d->ui.cbFrequency, preferences.samplingRateIndex());
    selectStoredIndex(d->ui.cbOpusFrequency, preferences.opusSamplingRateIndex());
    selectStoredIndex(d->ui.cbChannels, preferences.channelIndex());
    // Brought into the range 0 to 50; when that changes the text, the change
    // handler stores the value in range.
    d->ui.spDecibels->setValue(preferences.volumeBoost());
    // Emits toggled when the state changes, so the boost follows, but not clicked, so nothing is
    // stored.
    d->ui.cbxLoudness->setChecked(preferences.evenLoudness());
    // One stored outside the range counts as its nearest end, as the encoder takes it.
    d->loudnessTarget = qBound(kQuietestLoudnessTarget, preferences.loudnessTarget(), kLoudestLoudnessTarget);
    // The field is set from the bounded value: with a range of -40 to -5, a stored -50 shows and
    // counts as -40, while the store keeps -50.
    showLoudnessTarget();
    d->ui.cbxKeepTags->setChecked(preferences.keepTags());
    // Row and stored value differ: "All tracks" is stored as 1 but stands in row 2, so the row is
    // found by its data. An unknown value gives -1 and leaves nothing selected.
    d->ui.cbAudioTrack->setCurrentIndex(d->ui.cbAudioTrack->findData(preferences.audioTrack()));
    d->ui.edTrackLanguage->setText(preferences.trackLanguage());
    d->nameTemplate = preferences.nameTemplate();
    d->ui.edNameTemplate->setText(d->nameTemplate);
    d->ui.cbxChapters->setChecked(preferences.splitChapters());
    // The chapter box calls this only when its state changes, so it is called here for the case
    // where it did not.
    showNamePreview();
    // Needed for the language field above all: a track selected from code emits no activated and
    // so does not enable it.
    updateEnabled();
}

// Only noted for presets. Neither the choice of Opus nor that of the original sound is derived
// from it, so the caller sets those with their own methods.
void EncoderOptionsWindow::setCodecIndex(int codecIndex)
{
    d->codecIndex = codecIndex;
}

// Turns the window's positions in lists into the values a preset holds, such as 128 for a bitrate.
// Nothing is checked here; saveAsPreset does that before and after.
Preset EncoderOptionsWindow::presetOf(const QString &name) const
{
    Preset preset;
    preset.name = name.trimmed();
    preset.codecIndex = d->codecIndex;
    // With nothing selected the index is -1, and QList::value then gives a default-made entry.
    // That is no choice of the user's, so saveAsPreset asks for selections first.
    preset.bitrate = BitrateList().entries.value(bitrateIndex()).value;
    // Two lists of rates exist side by side, and only the one that belongs to the format counts.
    const AudioFormat *format = FormatOf(d->codecIndex);
    if (format && format->rates == RateList::Opus)
        preset.rate = OpusSamplingRateList().entries.value(opusSamplingRateIndex()).value;
    else
        preset.rate = SamplingRateList().entries.value(samplingRateIndex()).value;
    preset.channels = ChannelList().entries.value(channelIndex()).value;
    preset.volumeBoost = volumeBoost();
    // Unchecked, loudness stays empty and the target in use is not part of the preset.
    if (evenLoudness())
        preset.loudness = loudnessTarget();
    preset.track = audioTrack();
    // Lower case because PresetProblem takes nothing else: "DEU" typed is kept as "deu". For the
    // other tracks the language is left out.
    if (preset.track == kStoredLanguageTrack)
        preset.trackLanguage = trackLanguage().toLower();
    preset.keepTags = keepTags();
    return preset;
}

// Puts a preset's values into the window and the store. It does not touch the format:
// preset.codecIndex is for the caller to apply.
void EncoderOptionsWindow::applyPreset(const Preset &preset)
{
    // A value the list does not have leaves the selection as it was and returns false, so nothing
    // is stored for it either.
    const auto select = [](QComboBox *box, const OptionList &list, int value) {
        const int entry = EntryOfValue(list, value);
        if (entry >= 0)
            box->setCurrentIndex(entry);
        return entry >= 0;
    };
    if (select(d->ui.cbBitrate, BitrateList(), preset.bitrate))
        storeBitrate();
    // The rate is tried on both lists, whichever is visible. 48000 is in both and changes both;
    // 44100 is not a rate of Opus, so that list keeps its choice.
    if (select(d->ui.cbFrequency, SamplingRateList(), preset.rate))
        storeSamplingRate();
    if (select(d->ui.cbOpusFrequency, OpusSamplingRateList(), preset.rate))
        storeOpusSamplingRate();
    if (select(d->ui.cbChannels, ChannelList(), preset.channels))
        storeChannels();
    d->ui.spDecibels->setValue(preset.volumeBoost);
    // setValue stores by itself only when the text changes; this call writes the value in either
    // case.
    storeVolumeBoost();
    d->ui.cbxLoudness->setChecked(preset.loudness.has_value());
    storeEvenLoudness();
    // A preset without a target leaves the one in use, ready for when loudness is switched on
    // again.
    if (preset.loudness) {
        d->loudnessTarget = qBound(kQuietestLoudnessTarget, *preset.loudness, kLoudestLoudnessTarget);
        showLoudnessTarget();
        // Written directly, since showLoudnessTarget only shows and setting the text from code
        // does not run storeLoudnessTarget.
        Preferences().setLoudnessTarget(d->loudnessTarget);
    }
    const int track = d->ui.cbAudioTrack->findData(preset.track);
    if (track >= 0) {
        d->ui.cbAudioTrack->setCurrentIndex(track);
        storeAudioTrack();
    }
    // As with the target, the language typed before stays when the preset does not choose by
    // language.
    if (preset.track == kStoredLanguageTrack) {
        d->ui.edTrackLanguage->setText(preset.trackLanguage);
        storeTrackLanguage();
    }
    d->ui.cbxKeepTags->setChecked(preset.keepTags);
    storeKeepTags();
    updateEnabled();
    // Signals of single widgets may have come while the preset was half applied. This one comes
    // when all is in place, and also covers the loudness target, which has no signal of its own
    // here.
    emit choicesChanged();
}

// Returns only when the window is closed, as exec() runs its own event loop.
void EncoderOptionsWindow::showCentered()
{
    CenterOverOwner(this);
    exec();
}

// The position in the list, -1 once the user has typed into the field; the other index methods
// also give -1 when nothing is selected.
int EncoderOptionsWindow::bitrateIndex() const
{
    return d->ui.cbBitrate->currentIndex();
}

int EncoderOptionsWindow::samplingRateIndex() const
{
    return d->ui.cbFrequency->currentIndex();
}

int EncoderOptionsWindow::opusSamplingRateIndex() const
{
    return d->ui.cbOpusFrequency->currentIndex();
}

int EncoderOptionsWindow::channelIndex() const
{
    return d->ui.cbChannels->currentIndex();
}

int EncoderOptionsWindow::volumeBoost() const
{
    return d->ui.spDecibels->value();
}

bool EncoderOptionsWindow::evenLoudness() const
{
    return d->ui.cbxLoudness->isChecked();
}

// The target in use, not the field's text, which may be unfinished.
int EncoderOptionsWindow::loudnessTarget() const
{
    return d->loudnessTarget;
}

// Also runs when the field is left, so that an unfinished "-2" gives way to the target in use.
void EncoderOptionsWindow::showLoudnessTarget()
{
    QComboBox *list = d->ui.cbLoudnessTarget;
    const QString text = QString::number(d->loudnessTarget);
    // Selecting comes before the text because it changes the text field. A target that is no entry
    // of the list gives -1, which empties the field, and the next line then shows it all the same.
    list->setCurrentIndex(list->findText(text));
    list->setEditText(text);
}

bool EncoderOptionsWindow::keepTags() const
{
    return d->ui.cbxKeepTags->isChecked();
}

int EncoderOptionsWindow::audioTrack() const
{
    // Without a selection currentData() is invalid and toInt() would give 0, the value of the
    // default track; -1 keeps the two apart.
    return d->ui.cbAudioTrack->currentIndex() < 0 ? -1 : d->ui.cbAudioTrack->currentData().toInt();
}

// In the letter case it was typed in; presetOf lowers it.
QString EncoderOptionsWindow::trackLanguage() const
{
    return d->ui.edTrackLanguage->text().trimmed();
}

QString EncoderOptionsWindow::nameTemplate() const
{
    return d->nameTemplate;
}

bool EncoderOptionsWindow::splitChapters() const
{
    return d->ui.cbxChapters->isChecked();
}

// An empty function is allowed and gives an empty preview. The function is kept until it is
// replaced or the window goes, so what it refers to must last as long.
void EncoderOptionsWindow::setNamePreview(std::function<NamePreviewText(const QString &)> preview)
{
    d->namePreview = std::move(preview);
    showNamePreview();
}

void EncoderOptionsWindow::showNamePreview()
{
    previewName();
}

// Shows the preview of the text now in the field, usable or not, and returns it, so that
// storeNameTemplate can judge the template from the same call.
NamePreviewText EncoderOptionsWindow::previewName()
{
    const NamePreviewText preview = d->namePreview ? d->namePreview(d->ui.edNameTemplate->text()) : NamePreviewText();
    // A long name is cut in its middle, where the window ends; its whole
    // text is the label's tip.
    QLabel *shown = d->ui.lblNamePreview;
    const QString fitting =
        shown->fontMetrics().elidedText(preview.text, Qt::ElideMiddle, shown->contentsRect().width());
    shown->setText(fitting);
    // The tip appears only when the text was cut; otherwise it would repeat the label.
    shown->setToolTip(fitting == preview.text ? QString() : preview.text);
    // A screen reader says it after the field's name.
    d->ui.edNameTemplate->setAccessibleDescription(preview.text);
    return preview;
}

void EncoderOptionsWindow::showNameTemplate()
{
    if (d->ui.edNameTemplate->text() == d->nameTemplate)
        return;
    // setText emits no textEdited, so storeNameTemplate does not run and the preview has to be
    // brought up to date here.
    d->ui.edNameTemplate->setText(d->nameTemplate);
    showNamePreview();
}

void EncoderOptionsWindow::setOriginalSoundChosen(bool chosen)
{
    d->originalSound = chosen;
    updateEnabled();
}

void EncoderOptionsWindow::setOpusChosen(bool chosen)
{
    d->opus = chosen;
    updateEnabled();
}

// Works out every state afresh from the two flags, the loudness box and the track, so it can be
// called at any time and in any order. It changes no value: a list that is hidden or disabled
// keeps its selection.
void EncoderOptionsWindow::updateEnabled()
{
    const bool shaped = !d->originalSound;
    // The track, the tags and the name template are not among these, so they can still be used
    // when the original sound is kept.
    const std::initializer_list<QWidget *> shapingControls{d->ui.Label1,      d->ui.cbBitrate,       d->ui.Label2,
                                                           d->ui.cbFrequency, d->ui.cbOpusFrequency, d->ui.Label13,
                                                           d->ui.cbChannels,  d->ui.Label3,          d->ui.cbxLoudness};
    for (QWidget *control : shapingControls)
        control->setEnabled(shaped);
    // The loudness filter takes the boost's place.
    const bool boosted = shaped && !d->ui.cbxLoudness->isChecked();
    d->ui.spDecibels->setEnabled(boosted);
    d->ui.Label9->setEnabled(boosted);
    // At most one of boost and target is enabled: with loudness checked it is the target,
    // unchecked the boost, and with the original sound neither.
    const bool evened = shaped && d->ui.cbxLoudness->isChecked();
    d->ui.lblLoudnessTarget->setEnabled(evened);
    d->ui.cbLoudnessTarget->setEnabled(evened);
    d->ui.lblOriginalNote->setVisible(d->originalSound);
    d->ui.edTrackLanguage->setEnabled(audioTrack() == kStoredLanguageTrack);
    // The original sound wins over Opus: the shared list of rates is then the visible one,
    // disabled.
    const bool opus = d->opus && !d->originalSound;
    d->ui.cbFrequency->setVisible(!opus);
    d->ui.cbOpusFrequency->setVisible(opus);
    d->ui.lblOpusNote->setVisible(opus);
}

// This and the accessors after it hand out the window's own widgets, which it goes on owning. A
// selection or check set through them is not stored, but a new text in spDecibels is.
QPushButton *EncoderOptionsWindow::btnSavePreset() const
{
    return d->ui.btnSavePreset;
}

QPushButton *EncoderOptionsWindow::btnPresets() const
{
    return d->ui.btnPresets;
}

QMenu *EncoderOptionsWindow::presetMenu() const
{
    return d->presetMenu;
}

QComboBox *EncoderOptionsWindow::cbBitrate() const
{
    return d->ui.cbBitrate;
}

QComboBox *EncoderOptionsWindow::cbFrequency() const
{
    return d->ui.cbFrequency;
}

QComboBox *EncoderOptionsWindow::cbOpusFrequency() const
{
    return d->ui.cbOpusFrequency;
}

QComboBox *EncoderOptionsWindow::cbChannels() const
{
    return d->ui.cbChannels;
}

SpinEdit *EncoderOptionsWindow::spDecibels() const
{
    return d->ui.spDecibels;
}

QCheckBox *EncoderOptionsWindow::cbxLoudness() const
{
    return d->ui.cbxLoudness;
}

QComboBox *EncoderOptionsWindow::cbLoudnessTarget() const
{
    return d->ui.cbLoudnessTarget;
}

QCheckBox *EncoderOptionsWindow::cbxKeepTags() const
{
    return d->ui.cbxKeepTags;
}

QComboBox *EncoderOptionsWindow::cbAudioTrack() const
{
    return d->ui.cbAudioTrack;
}

QLineEdit *EncoderOptionsWindow::edTrackLanguage() const
{
    return d->ui.edTrackLanguage;
}

QLineEdit *EncoderOptionsWindow::edNameTemplate() const
{
    return d->ui.edNameTemplate;
}

QLabel *EncoderOptionsWindow::lblNamePreview() const
{
    return d->ui.lblNamePreview;
}

QCheckBox *EncoderOptionsWindow::cbxChapters() const
{
    return d->ui.cbxChapters;
}

// The store keeps the position in the list, while a preset keeps the value. -1 is stored too and
// loads again as no selection.
void EncoderOptionsWindow::storeBitrate()
{
    Preferences().setBitrateIndex(d->ui.cbBitrate->currentIndex());
}

void EncoderOptionsWindow::storeSamplingRate()
{
    Preferences().setSamplingRateIndex(d->ui.cbFrequency->currentIndex());
}

void EncoderOptionsWindow::storeOpusSamplingRate()
{
    Preferences().setOpusSamplingRateIndex(d->ui.cbOpusFrequency->currentIndex());
}

void EncoderOptionsWindow::storeChannels()
{
    Preferences().setChannelIndex(d->ui.cbChannels->currentIndex());
}

// Runs on every change of the number field's text, also while loadStoredChoices or applyPreset
// sets it.
void EncoderOptionsWindow::storeVolumeBoost()
{
    Preferences().setVolumeBoost(d->ui.spDecibels->value());
}

void EncoderOptionsWindow::storeEvenLoudness()
{
    Preferences().setEvenLoudness(d->ui.cbxLoudness->isChecked());
}

void EncoderOptionsWindow::storeLoudnessTarget()
{
    // On its way to a number ("-", "-2"), or none: the last target stands.
    const std::optional<int> chosen = loudnessTargetOf(d->ui.cbLoudnessTarget->currentText());
    if (!chosen)
        return;
    // With -16 in use, typing "-23" passes "-" and "-2" without effect; "-23" is then stored and
    // told once. Typing the target already in use stores it again but tells nothing.
    const bool changed = *chosen != d->loudnessTarget;
    d->loudnessTarget = *chosen;
    Preferences().setLoudnessTarget(*chosen);
    if (changed)
        emit choicesChanged();
}

void EncoderOptionsWindow::storeKeepTags()
{
    Preferences().setKeepTags(d->ui.cbxKeepTags->isChecked());
}

void EncoderOptionsWindow::storeAudioTrack()
{
    Preferences().setAudioTrack(audioTrack());
    // The language field can be used only while the track is chosen by language.
    updateEnabled();
}

void EncoderOptionsWindow::storeTrackLanguage()
{
    Preferences().setTrackLanguage(trackLanguage());
}

// Checks the selections, asks for a name, checks the preset and asks before it replaces one. The
// store is written only at the end, so stopping at any point leaves it as it was.
void EncoderOptionsWindow::saveAsPreset()
{
    const AudioFormat *format = FormatOf(d->codecIndex);
    // The same choice of list as in presetOf, so that a missing selection in the list not in use
    // does not stop the user.
    const int rate = format && format->rates == RateList::Opus ? opusSamplingRateIndex() : samplingRateIndex();
    if (bitrateIndex() < 0 || rate < 0 || channelIndex() < 0) {
        TellPresetProblem(this,
                          text("sPresetUnchosen",
                               "Choose the bitrate, the sampling rate and the channels from "
                               "their lists first."));
        return;
    }
    const std::optional<QString> name = AskPresetName(this);
    if (!name)
        return;
    // PresetProblem would find a bad name too, but its message speaks of the choices; here the
    // user reads only what is wrong with the name.
    const QString nameProblem = PresetNameProblem(*name);
    if (!nameProblem.isEmpty()) {
        TellPresetProblem(this, nameProblem);
        return;
    }
    const Preset preset = presetOf(*name);
    // Catches what the indices do not show, such as a language that is not three letters or no
    // track selected, which presetOf passes on as -1.
    const QString problem = PresetProblem(preset);
    if (!problem.isEmpty()) {
        TellPresetProblem(this, text("sPresetCannotKeep", "These choices cannot be kept in a preset: %1").arg(problem));
        return;
    }
    const QList<Preset> presets = Preferences().presets();
    // The same rule decides in WithPreset, so the preset named in the question is the one whose
    // place is taken.
    const int replaced = PresetIndexReplacedBy(presets, preset);
    if (replaced >= 0
        && !ConfirmPresetChange(this,
                                text("sPresetReplace", "A preset named '%1' is there already. Replace it?")
                                    .arg(ShownText(PresetShownName(presets.at(replaced))))))
        return;
    Preferences().setPresets(WithPreset(presets, preset));
    emit presetsChanged();
}

void EncoderOptionsWindow::deletePreset(const QString &name)
{
    QList<Preset> presets = Preferences().presets();
    // Looked up anew, as the menu passes only a name; if the preset is gone meanwhile, nothing
    // happens.
    const int index = PresetIndexNamed(presets, name);
    if (index < 0)
        return;
    if (!ConfirmPresetChange(this,
                             text("sPresetDeleteQuestion", "Delete the preset '%1'?")
                                 .arg(ShownText(PresetShownName(presets.at(index))))))
        return;
    // The index still fits after the question because presets is this method's own copy.
    presets.removeAt(index);
    Preferences().setPresets(presets);
    emit presetsChanged();
}

// An empty name stands for all presets, any other for the one it names.
void EncoderOptionsWindow::exportPresets(const QString &name)
{
    QList<Preset> presets = Preferences().presets();
    QString suggested = QStringLiteral("Audiolyth presets.ini");
    if (!name.isEmpty()) {
        const int index = PresetIndexNamed(presets, name);
        if (index < 0)
            return;
        // Narrowed to the one preset, so that the writing below is the same for both cases.
        presets = {presets.at(index)};
        suggested = fileNameFor(PresetShownName(presets.first()));
    }
    // Asked before the file dialog, so that no file is chosen for nothing.
    if (presets.isEmpty())
        return;
    const QString path = AskPresetFileToWrite(this, suggested);
    if (path.isEmpty())
        return;
    if (!WritePresetFile(path, presets))
        TellPresetProblem(this, text("sPresetExportFailed", "Cannot write the presets to %1.").arg(ShownText(path)));
}

void EncoderOptionsWindow::importPresets()
{
    const QString path = AskPresetFileToRead(this);
    if (path.isEmpty())
        return;
    const PresetsRead read = ReadPresetFile(path);
    // All or nothing: ReadPresetFile also returns the presets that were right, but a single fault
    // in the file keeps every one of them out.
    if (!read.problem.isEmpty()) {
        TellPresetProblem(
            this, text("sPresetImportFailed", "Cannot import presets from %1: %2").arg(ShownText(path), read.problem));
        return;
    }
    QList<Preset> presets = Preferences().presets();
    // The names already in the store are gathered first, so that there is one question for the
    // whole file; a no imports nothing, not even the new ones.
    QStringList replaced;
    for (const Preset &preset : read.presets) {
        const int index = PresetIndexReplacedBy(presets, preset);
        if (index >= 0)
            replaced << QLatin1Char('\'') + ShownText(PresetShownName(presets.at(index))) + QLatin1Char('\'');
    }
    if (!replaced.isEmpty()
        && !ConfirmPresetChange(
            this,
            text("sPresetImportReplace", "Presets of these names are there already: %1. Replace them?")
                .arg(replaced.join(QStringLiteral(", ")))))
        return;
    // Added one after another in the file's order, and written to the store once, after the last.
    for (const Preset &preset : read.presets)
        presets = WithPreset(presets, preset);
    Preferences().setPresets(presets);
    emit presetsChanged();
}

void EncoderOptionsWindow::bringBackBuiltInPresets()
{
    const QList<Preset> presets = Preferences().presets();
    const QList<Preset> back = WithBuiltInPresetsBack(presets);
    // With nothing to bring back, neither the store is written nor the change told.
    if (back == presets)
        return;
    Preferences().setPresets(back);
    emit presetsChanged();
}

// Builds the menu from nothing at each opening, so it always shows the presets that the store
// holds at that moment.
void EncoderOptionsWindow::fillPresetMenu()
{
    QMenu *menu = d->presetMenu;
    // The submenus of the last opening go with their entries.
    qDeleteAll(menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
    // clear() alone would not do: submenus are children of the menu and would pile up with each
    // opening.
    menu->clear();
    const QList<Preset> presets = Preferences().presets();
    // Each command is a handler of its own.
    const auto command = [this](QMenu *into, const QString &caption, std::function<void()> run) {
        QAction *action = into->addAction(caption);
        // The command is copied into the connection, as it runs long after this method has
        // returned.
        connect(action, &QAction::triggered, this, [run] { GuardedCall(run); });
        return action;
    };
    QMenu *deleting = menu->addMenu(text("sPresetMenuDelete", "Delete"));
    QMenu *exporting = menu->addMenu(text("sPresetMenuExport", "Export"));
    command(exporting, text("sPresetMenuExportAll", "All presets..."), [this] { exportPresets(QString()); });
    exporting->addSeparator();
    for (const Preset &preset : presets) {
        // A built-in one by its English name, which names it in every language.
        const QString name = preset.name;
        // name is captured by value because presets is gone by the time an entry is chosen. The
        // command finds the preset by name then, not by a position that may have changed.
        command(deleting, menuText(preset), [this, name] { deletePreset(name); });
        command(exporting, menuText(preset) + QStringLiteral("..."), [this, name] { exportPresets(name); });
    }
    deleting->menuAction()->setEnabled(!presets.isEmpty());
    // Without presets neither submenu opens, so "All presets..." cannot be chosen for an empty
    // list.
    exporting->menuAction()->setEnabled(!presets.isEmpty());
    command(menu, text("sPresetMenuImport", "Import..."), [this] { importPresets(); });
    menu->addSeparator();
    // command returns its action so that this entry can be disabled while no built-in preset is
    // missing.
    command(menu, text("sPresetMenuBuiltIns", "Bring back the built-in presets"), [this] {
        bringBackBuiltInPresets();
    })->setEnabled(BuiltInPresetsMissing(presets));
}

void EncoderOptionsWindow::storeSplitChapters()
{
    Preferences().setSplitChapters(d->ui.cbxChapters->isChecked());
}

void EncoderOptionsWindow::storeNameTemplate()
{
    // On its way to one that can be used ("{art"), or none: the last one stands.
    if (!previewName().usable)
        return;
    const QString typed = d->ui.edNameTemplate->text();
    // Compared before the template is replaced, so that the same text typed again is stored but
    // not told as a change.
    const bool changed = typed != d->nameTemplate;
    d->nameTemplate = typed;
    Preferences().setNameTemplate(typed);
    if (changed)
        emit choicesChanged();
}
