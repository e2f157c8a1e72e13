/*
 * Checks that SetLanguage puts the texts of the chosen language file on the right controls. The
 * windows are built once, and a map links each language key to a function that reads the text now
 * shown by its control. A test writes or names a language file, makes it the active one, calls
 * SetLanguage and compares what the map's functions return. The windows keep their state from test
 * to test, and the last test deletes controls that entries of the map still point to, so it has to
 * stay last.
 */
#include "frmencoderoptions.h"
#include "frmsettings.h"
#include "language.h"
#include "relabel.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace SettingsTest;

namespace {

// The object name is what findChild searches for, so a control without it could not be found by
// name. The parent owns the new object, and nothing here deletes it separately.
template<typename T>
T *make(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Stand-ins for the main window and the update window with the controls the
// languages relabel, and the real encoder options and settings windows.
// The secondary windows are created first, so that they come before the main
// window's own controls among its children.
class TestRelabel : public QObject
{
    Q_OBJECT
    std::unique_ptr<QMainWindow> form1;
    // This window and the two below are children of form1, which owns them; the pointers are only
    // for access.
    QDialog *frmUpdate2 = nullptr;
    TFrmEncoderOptions *options = nullptr;
    TFrmSettings *settings = nullptr;
    // The functions read the control when they are called, not when the map is filled, so the same
    // entry shows the text before and after a change of language.
    QMap<QString, std::function<QString()>> targets;
    QString languageFolder;
    // Kept so that the last test can delete this one label.
    QLabel *form1Label1 = nullptr;

    void buildWindows()
    {
        form1 = std::make_unique<QMainWindow>();
        form1->setObjectName(QStringLiteral("Form1"));
        frmUpdate2 = make<QDialog>(form1.get(), "FrmUpdate2");
        auto update1 = make<QLabel>(frmUpdate2, "Label1");
        update1->setText(QStringLiteral("Audiolyth"));
        // No test reads this label. It shares its name with a label of the main window: a search
        // from Form1 through all levels would reach this one first and leave the other without its
        // text.
        make<QLabel>(frmUpdate2, "Label2");
        auto update3 = make<QLabel>(frmUpdate2, "Label3");
        auto update4 = make<QLabel>(frmUpdate2, "Label4");
        // The buttons sit one level deeper than the labels, so they are found only by a search
        // that goes below the window's direct children.
        auto panel = make<QWidget>(frmUpdate2, "Panel1");
        auto yes = make<QPushButton>(panel, "btnYes");
        auto no = make<QPushButton>(panel, "btnNo");
        options = new TFrmEncoderOptions(form1.get());
        settings = new TFrmSettings(form1.get());

        auto central = make<QWidget>(form1.get(), "Panel2");
        form1->setCentralWidget(central);
        auto add = make<QToolButton>(central, "btnAddFiles");
        auto remove = make<QToolButton>(central, "btnRemove");
        auto clear = make<QToolButton>(central, "btnClearAll");
        auto open = make<QPushButton>(central, "btnOpenFolder");
        auto convert = make<QToolButton>(central, "btnConvert");
        auto stop = make<QToolButton>(central, "btnStop");
        auto label2 = make<QLabel>(central, "Label2");
        auto lv = make<QTreeWidget>(central, "Lv");
        // The keys name the columns 0 to 2, so the header needs three of them.
        lv->setColumnCount(3);
        auto image2 = make<QLabel>(central, "Image2");
        auto label1 = make<QLabel>(central, "Label1");
        // Only the hint of this label has a language key; its text must survive every change of
        // language.
        label1->setText(QStringLiteral("www.example.test"));
        form1Label1 = label1;
        auto label4 = make<QLabel>(central, "Label4");
        auto encoderOptions = make<QPushButton>(central, "btnEncoderOptions");
        // The menus and actions start with empty texts, so any text read from them later was put
        // there by SetLanguage.
        auto menu1 = form1->menuBar()->addMenu(QString());
        menu1->setObjectName(QStringLiteral("Menu1"));
        auto settings1 = menu1->addAction(QString());
        settings1->setObjectName(QStringLiteral("Settings1"));
        auto exit1 = menu1->addAction(QString());
        exit1->setObjectName(QStringLiteral("Exit1"));
        auto help1 = form1->menuBar()->addMenu(QString());
        help1->setObjectName(QStringLiteral("Help1"));
        // This action belongs to the main window and is merely shown in the menu, while the others
        // are created by their menus and belong to them. It must be found all the same.
        auto facebook1 = new QAction(form1.get());
        facebook1->setObjectName(QStringLiteral("FollowusonFacebook1"));
        help1->addAction(facebook1);
        auto website1 = help1->addAction(QString());
        website1->setObjectName(QStringLiteral("Visitourwebsite1"));
        auto check1 = help1->addAction(QString());
        check1->setObjectName(QStringLiteral("Checkforupdates1"));

        auto tabs = settings->PageControl1();
        // The caption of a page is kept by the tab widget, not by the page. The function therefore
        // finds the page by name, asks for its index and reads the text at that index, each time
        // it is called.
        auto tab = [tabs](const char *name) {
            return [tabs, name] {
                return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget *>(QString::fromLatin1(name))));
            };
        };
        auto child = [](QWidget *window, const char *name) {
            return window->findChild<QWidget *>(QString::fromLatin1(name));
        };
        // Works for labels, buttons and actions alike, since all of them have text(). The control
        // is held as a plain pointer, so an entry must not be called once its control is deleted.
        auto text = [](auto *control) { return [control] { return control->text(); }; };
        // findChild returns a plain QWidget here, which has no text(), hence the casts to the real
        // type. Most entries read the control named in the key, but "Form1.btnSettings.Caption" is
        // read from the title of the settings window.
        targets = {
            {QStringLiteral("Form1.btnAddFiles.Caption"), text(add)},
            {QStringLiteral("Form1.btnRemove.Caption"), text(remove)},
            {QStringLiteral("Form1.btnClearAll.Caption"), text(clear)},
            {QStringLiteral("Form1.btnOpenFolder.Caption"), text(open)},
            {QStringLiteral("Form1.btnConvert.Caption"), text(convert)},
            {QStringLiteral("Form1.btnStop.Caption"), text(stop)},
            {QStringLiteral("Form1.Label2.Caption"), text(label2)},
            {QStringLiteral("Form1.Lv.Columns[0].Caption"), [lv] { return lv->headerItem()->text(0); }},
            {QStringLiteral("Form1.Lv.Columns[1].Caption"), [lv] { return lv->headerItem()->text(1); }},
            {QStringLiteral("Form1.Lv.Columns[2].Caption"), [lv] { return lv->headerItem()->text(2); }},
            {QStringLiteral("Form1.Image2.Hint"), [image2] { return image2->toolTip(); }},
            {QStringLiteral("Form1.Label1.Hint"), [label1] { return label1->toolTip(); }},
            {QStringLiteral("Form1.Label4.Caption"), text(label4)},
            {QStringLiteral("Form1.Menu1.Caption"), [menu1] { return menu1->title(); }},
            {QStringLiteral("Form1.Settings1.Caption"), text(settings1)},
            {QStringLiteral("Form1.Exit1.Caption"), text(exit1)},
            {QStringLiteral("Form1.Help1.Caption"), [help1] { return help1->title(); }},
            {QStringLiteral("Form1.FollowusonFacebook1.Caption"), text(facebook1)},
            {QStringLiteral("Form1.Visitourwebsite1.Caption"), text(website1)},
            {QStringLiteral("Form1.Checkforupdates1.Caption"), text(check1)},
            {QStringLiteral("Form1.btnEncoderOptions.Caption"), text(encoderOptions)},
            {QStringLiteral("Form1.btnSettings.Caption"), [this] { return settings->windowTitle(); }},
            {QStringLiteral("FrmSettings.CheckBox2.Caption"), text(settings->CheckBox2())},
            {QStringLiteral("FrmSettings.CheckBox1.Caption"), text(settings->CheckBox1())},
            {QStringLiteral("FrmSettings.btnOK.Caption"), text(qobject_cast<QPushButton *>(child(settings, "btnOK")))},
            {QStringLiteral("FrmSettings.TabSheet2.Caption"), tab("TabSheet2")},
            {QStringLiteral("FrmSettings.TabSheet3.Caption"), tab("TabSheet3")},
            {QStringLiteral("FrmSettings.cbxNotifyOnNewVersion.Caption"), text(settings->cbxNotifyOnNewVersion())},
            {QStringLiteral("FrmUpdate2.Label3.Caption"), text(update3)},
            {QStringLiteral("FrmUpdate2.Label4.Caption"), text(update4)},
            {QStringLiteral("FrmUpdate2.btnYes.Caption"), text(yes)},
            {QStringLiteral("FrmUpdate2.btnNo.Caption"), text(no)},
            {QStringLiteral("FrmEncoderOptions.Caption"), [this] { return options->windowTitle(); }},
            {QStringLiteral("FrmEncoderOptions.Label1.Caption"),
             text(qobject_cast<QLabel *>(child(options, "Label1")))},
            {QStringLiteral("FrmEncoderOptions.Label2.Caption"),
             text(qobject_cast<QLabel *>(child(options, "Label2")))},
            {QStringLiteral("FrmEncoderOptions.Label3.Caption"),
             text(qobject_cast<QLabel *>(child(options, "Label3")))},
            {QStringLiteral("FrmEncoderOptions.Label13.Caption"),
             text(qobject_cast<QLabel *>(child(options, "Label13")))},
            {QStringLiteral("FrmEncoderOptions.btnOK.Caption"),
             text(qobject_cast<QPushButton *>(child(options, "btnOK")))},
        };
    }

    // A language file that gives every key the text "<key> translated".
    QString writeFullLanguage(const QString &name)
    {
        // Each text contains its own key, as in "Form1.btnStop.Caption = Form1.btnStop.Caption
        // übersetzt", so a text that lands on the wrong control is seen at once. The blanks around
        // "=" are dropped by the reader, and the "ü" checks the decoding.
        QByteArray content = "[Language]\r\n";
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            content += it.key().toUtf8() + " = " + it.key().toUtf8() + " übersetzt\r\n";
        const QString path = languageFolder + u'/' + name + QStringLiteral(".ini");
        // If writing fails, the empty path means that no language is chosen. SetLanguage then sets
        // English texts, and the comparison with the translated ones fails.
        return WriteTextFile(path, content) ? path : QString();
    }

private slots:
    // Runs once before all tests. The folder has to be set before any language file is written
    // into it.
    void initTestCase()
    {
        languageFolder = TestSupport::NewFolder(QStringLiteral("Langs"));
        buildWindows();
        // A key entered twice would leave a single entry in the map, so the count notices it, as
        // it does a forgotten one.
        QCOMPARE(targets.size(), 38);
    }
    // Resets the chosen file but not the controls, which keep their last texts. Each test
    // therefore calls SetLanguage before it compares anything.
    void cleanup() { SetActiveLanguageFile(QString()); }

    void everyTarget_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        // The English texts as they appear on the controls. The two tab captions include the two
        // blanks that stand on each side of them.
        const QList<std::pair<const char *, const char *>> rows = {
            {"Form1.btnAddFiles.Caption", "Add"},
            {"Form1.btnRemove.Caption", "Remove"},
            {"Form1.btnClearAll.Caption", "Clear"},
            {"Form1.btnOpenFolder.Caption", "Open"},
            {"Form1.btnConvert.Caption", "Convert"},
            {"Form1.btnStop.Caption", "Stop"},
            {"Form1.Label2.Caption", "Select output folder:"},
            {"Form1.Lv.Columns[0].Caption", "File"},
            {"Form1.Lv.Columns[1].Caption", "Size"},
            {"Form1.Lv.Columns[2].Caption", "Status"},
            {"Form1.Image2.Hint", "Follow us on Facebook"},
            {"Form1.Label1.Hint", "Visit our website"},
            {"Form1.Label4.Caption", "Select audio codec:"},
            {"Form1.Menu1.Caption", "Menu"},
            {"Form1.Settings1.Caption", "Settings"},
            {"Form1.Exit1.Caption", "Exit"},
            {"Form1.Help1.Caption", "Help"},
            {"Form1.FollowusonFacebook1.Caption", "Follow us on Facebook"},
            {"Form1.Visitourwebsite1.Caption", "Visit our website"},
            {"Form1.Checkforupdates1.Caption", "Check for updates"},
            {"Form1.btnEncoderOptions.Caption", "Encoder options..."},
            {"Form1.btnSettings.Caption", "Settings"},
            {"FrmSettings.CheckBox2.Caption", "Shutdown computer when done"},
            {"FrmSettings.CheckBox1.Caption", "Play a sound when done"},
            {"FrmSettings.btnOK.Caption", "OK"},
            {"FrmSettings.TabSheet2.Caption", "  General  "},
            {"FrmSettings.TabSheet3.Caption", "  Language  "},
            {"FrmSettings.cbxNotifyOnNewVersion.Caption", "Notify me when a new version is available"},
            {"FrmUpdate2.Label3.Caption", "Would you like to visit the website to download it (recommended) ?"},
            {"FrmUpdate2.Label4.Caption", "Make sure to close the application before install the new version."},
            {"FrmUpdate2.btnYes.Caption", "Yes"},
            {"FrmUpdate2.btnNo.Caption", "No"},
            {"FrmEncoderOptions.Caption", "Encoder Options"},
            {"FrmEncoderOptions.Label1.Caption", "Select bitrate:"},
            {"FrmEncoderOptions.Label2.Caption", "Select sampling frequency:"},
            {"FrmEncoderOptions.Label3.Caption", "Increase audio volume:"},
            {"FrmEncoderOptions.Label13.Caption", "Select channels:"},
            {"FrmEncoderOptions.btnOK.Caption", "OK"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromLatin1(row.second);
    }

    void everyTarget()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QVERIFY(targets.contains(key));
        // Tab captions get two blanks on each side around the translated text, which the file
        // itself does not contain.
        const bool isTab = key.contains(QLatin1String("TabSheet"));

        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        const QString translated = key + QStringLiteral(" übersetzt");
        QCOMPARE(targets[key](), isTab ? QStringLiteral("  ") + translated + QStringLiteral("  ") : translated);

        // A language without a file brings back the English text.
        SetActiveLanguageFile(languageFolder + QStringLiteral("/English.ini"));
        SetLanguage();
        // The control showed the translated text a moment ago, so English here proves that
        // SetLanguage also sets texts the file does not supply and does not just leave them as
        // they are.
        QCOMPARE(targets[key](), english);
    }

    // With every key of the map translated, controls that have no key must stay as they were. The
    // update window's "Label1" matters most, as the main window and the encoder options window
    // have keys for a label of the same name.
    void textsTheLanguageDoesNotChange()
    {
        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        QCOMPARE(form1Label1->text(), QStringLiteral("www.example.test"));
        QCOMPARE(frmUpdate2->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Audiolyth"));
        QCOMPARE(options->findChild<QLabel *>(QStringLiteral("Label9"))->text(), QStringLiteral("Decibels (dB)"));
        QCOMPARE(options->cbBitrate()->itemText(4), QStringLiteral("128 Kbit/s (Standard Quality)"));
    }

    void emptyTextsAndPartialFiles()
    {
        const QString path = languageFolder + QStringLiteral("/Partial.ini");
        // The first line gives a key an empty text, and the second writes its key in small
        // letters, which must still match.
        QVERIFY(WriteTextFile(path, "[Language]\nFrmSettings.TabSheet3.Caption=\nform1.btnstop.caption=Halt\n"));
        SetActiveLanguageFile(path);
        SetLanguage();
        // The empty text counts as a translation and is not replaced by "Language": two blanks,
        // nothing and two blanks make four.
        QCOMPARE(targets[QStringLiteral("FrmSettings.TabSheet3.Caption")](), QStringLiteral("    "));
        QCOMPARE(targets[QStringLiteral("Form1.btnStop.Caption")](), QStringLiteral("Halt"));
        // These keys are not in the file, so each falls back to its own English text, whatever an
        // earlier test left on the control.
        QCOMPARE(targets[QStringLiteral("Form1.btnConvert.Caption")](), QStringLiteral("Convert"));
        QCOMPARE(targets[QStringLiteral("FrmSettings.TabSheet2.Caption")](), QStringLiteral("  General  "));
    }

    // Controls missing from a window are skipped, and a name is never looked
    // up in another window: without the main window's "Label1", the hint
    // meant for it must not land on the encoder options window's "Label1".
    // A missing window is skipped as a whole.
    void missingWindowsAndControlsAreSkipped()
    {
        // Deleting a child also takes it off its parent's list, so later searches do not meet it
        // and the main window will not delete it again.
        delete form1Label1;
        form1Label1 = nullptr;
        // Its labels, panel and buttons go with it. The map entries for this window and for
        // "Form1.Label1.Hint" now hold pointers to deleted controls and must not be called;
        // writeFullLanguage uses only the keys, so it can still run.
        delete frmUpdate2;
        frmUpdate2 = nullptr;
        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        QCOMPARE(options->findChild<QLabel *>(QStringLiteral("Label1"))->toolTip(), QString());
        // The button's text and the one checked next show that SetLanguage carries on after a
        // missing control or window and still reaches the rest.
        QCOMPARE(targets[QStringLiteral("Form1.btnStop.Caption")](), QStringLiteral("Form1.btnStop.Caption übersetzt"));
        QCOMPARE(targets[QStringLiteral("FrmEncoderOptions.btnOK.Caption")](),
                 QStringLiteral("FrmEncoderOptions.btnOK.Caption übersetzt"));
    }
};

AUDIOLYTH_TEST_MAIN(TestRelabel)
#include "tst_relabel.moc"
