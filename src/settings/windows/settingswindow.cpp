#include "settings/windows/settingswindow.h"

#include "language/language.h"
#include "settings/store/preferences.h"
#include "settings/windows/relabel.h"
#include "ui_settingswindow.h"
#include "widgets/windowhelpers.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

struct SettingsWindow::Private
{
    Ui::SettingsWindow ui;

    // Sets the language box's text from code; the list shows the item of that
    // name as selected when there is one. Runs no handler.
    void setLanguageText(const QString &text)
    {
        ui.cbLang->setCurrentIndex(ui.cbLang->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ui.cbLang->setEditText(text);
    }
};

SettingsWindow::SettingsWindow(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Every keystroke in the language box is a change of its own, so the
    // items must not complete what is typed.
    d->ui.cbLang->setCompleter(nullptr);
    d->setLanguageText(QStringLiteral("English"));

    // A box set from code stores its state like a click when the state
    // changes (toggled). The language box's text set from code runs nothing:
    // only a choice from the list and typing do.
    connect(d->ui.CheckBox1, &QCheckBox::toggled, this, GuardedHandler(this, &SettingsWindow::storePlaySound));
    connect(d->ui.CheckBox2, &QCheckBox::toggled, this, GuardedHandler(this, &SettingsWindow::storeShutdown));
    // One encoder uses one core: more at once than there are cores gains nothing.
    d->ui.seSimultaneous->setRange(1, qMax(QThread::idealThreadCount(), 1));
    connect(d->ui.seSimultaneous, &QSpinBox::valueChanged, this,
            GuardedHandler(this, &SettingsWindow::storeSimultaneous));
    connect(d->ui.cbxNotifyOnNewVersion, &QCheckBox::toggled, this,
            GuardedHandler(this, &SettingsWindow::storeNotifyOnNewVersion));
    connect(d->ui.cbxSkipConverted, &QCheckBox::toggled, this,
            GuardedHandler(this, &SettingsWindow::storeSkipConverted));
    connect(d->ui.cbxKeepFolders, &QCheckBox::toggled, this, GuardedHandler(this, &SettingsWindow::storeKeepFolders));
    connect(d->ui.cbxKeepDates, &QCheckBox::toggled, this, GuardedHandler(this, &SettingsWindow::storeKeepDates));
    connect(d->ui.cbLang, &QComboBox::activated, this, GuardedHandler(this, &SettingsWindow::switchLanguage));
    connect(d->ui.cbLang->lineEdit(), &QLineEdit::textEdited, this,
            GuardedHandler(this, &SettingsWindow::switchLanguage));
    connect(d->ui.btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::loadStoredChoices()
{
    // Adding the first item to a list makes it the current one; the text
    // shown stays what it was.
    const QString shown = d->ui.cbLang->currentText();
    d->ui.cbLang->addItems(ListLanguages(LanguageFolder()));
    d->setLanguageText(shown);

    const Preferences preferences;
    d->ui.CheckBox1->setChecked(preferences.playSoundWhenDone());
    d->ui.CheckBox2->setChecked(preferences.shutdownWhenDone());
    d->ui.cbxNotifyOnNewVersion->setChecked(preferences.notifyOnNewVersion());
    d->ui.cbxSkipConverted->setChecked(preferences.skipConverted());
    d->ui.cbxKeepFolders->setChecked(preferences.keepFolders());
    d->ui.cbxKeepDates->setChecked(preferences.keepDates());
    d->ui.seSimultaneous->setValue(preferences.simultaneousConversions());
    d->setLanguageText(preferences.language());
    if (d->ui.cbLang->currentText().isEmpty())
        d->setLanguageText(QStringLiteral("English"));
    switchLanguage();
}

void SettingsWindow::showOnGeneralPage()
{
    d->ui.PageControl1->setCurrentWidget(d->ui.TabSheet2);
    CenterOverOwner(this);
    exec();
}

bool SettingsWindow::shutdownWhenDone() const
{
    return d->ui.CheckBox2->isChecked();
}

bool SettingsWindow::playSoundWhenDone() const
{
    return d->ui.CheckBox1->isChecked();
}

bool SettingsWindow::notifyOnNewVersion() const
{
    return d->ui.cbxNotifyOnNewVersion->isChecked();
}

bool SettingsWindow::skipConverted() const
{
    return d->ui.cbxSkipConverted->isChecked();
}

QCheckBox *SettingsWindow::cbxSkipConverted() const
{
    return d->ui.cbxSkipConverted;
}

bool SettingsWindow::keepFolders() const
{
    return d->ui.cbxKeepFolders->isChecked();
}

QCheckBox *SettingsWindow::cbxKeepFolders() const
{
    return d->ui.cbxKeepFolders;
}

bool SettingsWindow::keepDates() const
{
    return d->ui.cbxKeepDates->isChecked();
}

QCheckBox *SettingsWindow::cbxKeepDates() const
{
    return d->ui.cbxKeepDates;
}

QCheckBox *SettingsWindow::playSoundBox() const
{
    return d->ui.CheckBox1;
}

QCheckBox *SettingsWindow::shutdownBox() const
{
    return d->ui.CheckBox2;
}

QCheckBox *SettingsWindow::cbxNotifyOnNewVersion() const
{
    return d->ui.cbxNotifyOnNewVersion;
}

int SettingsWindow::simultaneousConversions() const
{
    return d->ui.seSimultaneous->value();
}

QSpinBox *SettingsWindow::seSimultaneous() const
{
    return d->ui.seSimultaneous;
}

QComboBox *SettingsWindow::cbLang() const
{
    return d->ui.cbLang;
}

QTabWidget *SettingsWindow::pages() const
{
    return d->ui.PageControl1;
}

void SettingsWindow::storePlaySound()
{
    Preferences().setPlaySoundWhenDone(d->ui.CheckBox1->isChecked());
}

void SettingsWindow::storeShutdown()
{
    Preferences().setShutdownWhenDone(d->ui.CheckBox2->isChecked());
}

void SettingsWindow::storeNotifyOnNewVersion()
{
    Preferences().setNotifyOnNewVersion(d->ui.cbxNotifyOnNewVersion->isChecked());
}

void SettingsWindow::storeSkipConverted()
{
    Preferences().setSkipConverted(d->ui.cbxSkipConverted->isChecked());
}

void SettingsWindow::storeKeepFolders()
{
    Preferences().setKeepFolders(d->ui.cbxKeepFolders->isChecked());
}

void SettingsWindow::storeKeepDates()
{
    Preferences().setKeepDates(d->ui.cbxKeepDates->isChecked());
}

void SettingsWindow::storeSimultaneous()
{
    Preferences().setSimultaneousConversions(d->ui.seSimultaneous->value());
}

void SettingsWindow::switchLanguage()
{
    const QString name = d->ui.cbLang->currentText();
    Preferences().setLanguage(name);
    SetActiveLanguageFile(LanguageFile(name));
    // Before the relabelling, which names the number field after its label.
    d->ui.lblSimultaneous->setText(
        LanguageText(QStringLiteral("sSettings1"), QStringLiteral("Simultaneous conversions:")));
    SetLanguage();
    emit languageSwitched();
}
