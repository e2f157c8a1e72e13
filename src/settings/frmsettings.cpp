#include "frmsettings.h"

#include "functions.h"
#include "language.h"
#include "preferences.h"
#include "relabel.h"
#include "ui_frmsettings.h"
#include "windowhelpers.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

struct TFrmSettings::Private
{
    Ui::TFrmSettings ui;

    // Sets the language box's text from code; the list shows the item of that
    // name as selected when there is one. Runs no handler.
    void setLanguageText(const QString &text)
    {
        ui.cbLang->setCurrentIndex(ui.cbLang->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ui.cbLang->setEditText(text);
    }
};

TFrmSettings::TFrmSettings(QWidget *parent)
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
    connect(d->ui.CheckBox1, &QCheckBox::toggled, this, GuardedHandler(this, &TFrmSettings::CheckBox1Click));
    connect(d->ui.CheckBox2, &QCheckBox::toggled, this, GuardedHandler(this, &TFrmSettings::CheckBox2Click));
    // One encoder uses one core: more at once than there are cores gains nothing.
    d->ui.seSimultaneous->setRange(1, qMax(QThread::idealThreadCount(), 1));
    connect(d->ui.seSimultaneous, &QSpinBox::valueChanged, this,
            GuardedHandler(this, &TFrmSettings::seSimultaneousChange));
    connect(d->ui.cbxNotifyOnNewVersion, &QCheckBox::toggled, this,
            GuardedHandler(this, &TFrmSettings::cbxNotifyOnNewVersionClick));
    connect(d->ui.cbxSkipConverted, &QCheckBox::toggled, this,
            GuardedHandler(this, &TFrmSettings::cbxSkipConvertedClick));
    connect(d->ui.cbLang, &QComboBox::activated, this, GuardedHandler(this, &TFrmSettings::cbLangChange));
    connect(d->ui.cbLang->lineEdit(), &QLineEdit::textEdited, this, GuardedHandler(this, &TFrmSettings::cbLangChange));
    connect(d->ui.btnOK, &QPushButton::clicked, this, GuardedHandler(this, &TFrmSettings::btnOKClick));
}

TFrmSettings::~TFrmSettings() = default;

void TFrmSettings::FormCreate()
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
    d->ui.seSimultaneous->setValue(preferences.simultaneousConversions());
    d->setLanguageText(preferences.language());
    if (d->ui.cbLang->currentText().isEmpty())
        d->setLanguageText(QStringLiteral("English"));
    cbLangChange();
}

void TFrmSettings::showOnGeneralPage()
{
    d->ui.PageControl1->setCurrentWidget(d->ui.TabSheet2);
    CenterOverOwner(this);
    exec();
}

bool TFrmSettings::shutdownWhenDone() const
{
    return d->ui.CheckBox2->isChecked();
}

bool TFrmSettings::playSoundWhenDone() const
{
    return d->ui.CheckBox1->isChecked();
}

bool TFrmSettings::notifyOnNewVersion() const
{
    return d->ui.cbxNotifyOnNewVersion->isChecked();
}

bool TFrmSettings::skipConverted() const
{
    return d->ui.cbxSkipConverted->isChecked();
}

QCheckBox *TFrmSettings::cbxSkipConverted() const
{
    return d->ui.cbxSkipConverted;
}

QCheckBox *TFrmSettings::CheckBox1() const
{
    return d->ui.CheckBox1;
}

QCheckBox *TFrmSettings::CheckBox2() const
{
    return d->ui.CheckBox2;
}

QCheckBox *TFrmSettings::cbxNotifyOnNewVersion() const
{
    return d->ui.cbxNotifyOnNewVersion;
}

int TFrmSettings::simultaneousConversions() const
{
    return d->ui.seSimultaneous->value();
}

QSpinBox *TFrmSettings::seSimultaneous() const
{
    return d->ui.seSimultaneous;
}

QComboBox *TFrmSettings::cbLang() const
{
    return d->ui.cbLang;
}

QTabWidget *TFrmSettings::PageControl1() const
{
    return d->ui.PageControl1;
}

void TFrmSettings::CheckBox1Click()
{
    Preferences().setPlaySoundWhenDone(d->ui.CheckBox1->isChecked());
}

void TFrmSettings::CheckBox2Click()
{
    Preferences().setShutdownWhenDone(d->ui.CheckBox2->isChecked());
}

void TFrmSettings::cbxNotifyOnNewVersionClick()
{
    Preferences().setNotifyOnNewVersion(d->ui.cbxNotifyOnNewVersion->isChecked());
}

void TFrmSettings::cbxSkipConvertedClick()
{
    Preferences().setSkipConverted(d->ui.cbxSkipConverted->isChecked());
}

void TFrmSettings::seSimultaneousChange()
{
    Preferences().setSimultaneousConversions(d->ui.seSimultaneous->value());
}

void TFrmSettings::cbLangChange()
{
    const QString name = d->ui.cbLang->currentText();
    Preferences().setLanguage(name);
    SetActiveLanguageFile(ProgramFolder() + QStringLiteral("Langs/") + name + QStringLiteral(".ini"));
    SetLanguage();
    d->ui.lblSimultaneous->setText(
        SetLanguageVar(QStringLiteral("sSettings1"), QStringLiteral("Simultaneous conversions:")));
}

void TFrmSettings::btnOKClick()
{
    accept();
}
