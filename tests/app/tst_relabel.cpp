/*
 * Checks that SetLanguage() puts the texts of a language file on the controls of the four program
 * windows, and brings the English ones back where the file has none. A map links each language key
 * to a function that reads what the matching control shows at that moment. The tests write a
 * language file, make it the active one, call SetLanguage() and then read through the map. The
 * windows are built once and shared, so texts carry over from one test to the next until
 * SetLanguage() runs again, and the test that deletes controls has to come last.
 */
#include "language/language.h"
#include "programwindows.h"
#include "settings/windows/relabel.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <functional>

namespace {

// Replaces an existing file, as the same "Full.ini" is written again for each row. A short write
// counts as failure.
bool WriteTextFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// An object counts as inside itself, and a null object is inside nothing.
bool isInside(const QObject *object, const QObject *ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

// The control called name in window, leaving out the windows window owns:
// the main window's "Label1" is not the encoder options window's.
template<typename T>
T *controlOf(QWidget *window, const char *name)
{
    // The search goes through all levels and so also enters windows that are children of this one.
    // That is why one name can give several matches, which the loop below sorts out.
    const QList<T *> found = window->findChildren<T *>(QString::fromLatin1(name));
    for (T *control : found) {
        bool inOwnedWindow = false;
        // Looks for a direct child of window that is a window itself and holds the control; such a
        // control belongs to that other window.
        for (QWidget *owned : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Two exceptions keep menus reachable. A control that is itself a window, such as a
            // QMenu, is not ruled out by its own presence, and other menus don't count as owned
            // windows, so what lies inside them is still found. The cast is needed because T may
            // be a QAction, which shares only QObject with QWidget.
            if (owned->isWindow() && static_cast<QObject *>(owned) != control && isInside(control, owned)
                && !qobject_cast<QMenu *>(owned))
                inOwnedWindow = true;
        }
        if (!inOwnedWindow)
            return control;
    }
    return nullptr;
}

// What a target shows, or a marker naming the control that the windows lack.
template<typename T, typename Read>
std::function<QString()> shown(QWidget *window, const char *name, Read read)
{
    // The control is looked up on each call, not when the function is made, so a control deleted
    // in the meantime gives the marker instead of a dangling pointer. The window itself is held as
    // a plain pointer: don't call the function once that window is deleted. The name isn't copied
    // either and has to be a string literal or live as long.
    return [window, name, read]() -> QString {
        T *control = controlOf<T>(window, name);
        return control ? read(control) : QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
}

// Works for any T with a text() method. QAbstractButton covers push buttons and check boxes alike.
template<typename T>
std::function<QString()> text(QWidget *window, const char *name)
{
    return shown<T>(window, name, [](T *control) { return control->text(); });
}

} // namespace

// The four windows as the program builds them from their .ui files, so that a
// control renamed there fails here.
class TestRelabel : public QObject
{
    Q_OBJECT
    QMap<QString, std::function<QString()>> targets;
    // Holds the language files the tests write. There is never an "English.ini" in it, which
    // everyTarget() relies on.
    QString languageFolder;

    // Has to run before writeFullLanguage(), which takes its keys from the map filled here.
    void buildWindows()
    {
        CreateTestWindows();
        QWidget *form1 = Form1;
        QWidget *update = FrmUpdate2;
        QWidget *options = FrmEncoderOptions;
        QWidget *settings = FrmSettings;

        // The column captions come from the model's header data, not from a control of their own.
        auto column = [form1](int index) {
            return shown<QTreeView>(form1, "Lv", [index](QTreeView *lv) {
                return lv->model()->headerData(index, Qt::Horizontal).toString();
            });
        };
        // Asks for a plain QWidget because a tool tip exists on every widget, whatever its class.
        auto hint = [](QWidget *window, const char *name) {
            return shown<QWidget>(window, name, [](QWidget *control) { return control->toolTip(); });
        };
        auto menu = [form1](const char *name) {
            return shown<QMenu>(form1, name, [](QMenu *control) { return control->title(); });
        };
        // A page doesn't know its caption: the tab widget keeps it, so the page is found first and
        // then its index. For a page that is in no tab, indexOf() gives -1 and the text is empty.
        auto tab = [settings](const char *name) {
            return shown<QWidget>(settings, name, [](QWidget *page) {
                auto tabs = FrmSettings->pages();
                return tabs->tabText(tabs->indexOf(page));
            });
        };
        // Reads the window directly, without a lookup, so there is no marker here for a missing
        // one.
        auto title = [](QWidget *window) { return [window] { return window->windowTitle(); }; };
        // The keys are spelled as in a language file. A key doesn't always name the control that
        // shows its text: "Form1.btnSettings.Caption" is read from the title of the settings
        // window. The "[8]" of the codec entry is matched with the item's data value through
        // findData(8), not with its position in the list.
        targets = {
            {QStringLiteral("Form1.btnAddFiles.Caption"), text<QAbstractButton>(form1, "btnAddFiles")},
            {QStringLiteral("Form1.btnRemove.Caption"), text<QAbstractButton>(form1, "btnRemove")},
            {QStringLiteral("Form1.btnClearAll.Caption"), text<QAbstractButton>(form1, "btnClearAll")},
            {QStringLiteral("Form1.btnOpenFolder.Caption"), text<QAbstractButton>(form1, "btnOpenFolder")},
            {QStringLiteral("Form1.btnConvert.Caption"), text<QAbstractButton>(form1, "btnConvert")},
            {QStringLiteral("Form1.btnStop.Caption"), text<QAbstractButton>(form1, "btnStop")},
            {QStringLiteral("Form1.Label2.Caption"), text<QLabel>(form1, "Label2")},
            {QStringLiteral("Form1.Lv.Columns[0].Caption"), column(0)},
            {QStringLiteral("Form1.Lv.Columns[1].Caption"), column(1)},
            {QStringLiteral("Form1.Lv.Columns[2].Caption"), column(2)},
            {QStringLiteral("Form1.Image2.Hint"), hint(form1, "Image2")},
            {QStringLiteral("Form1.Label1.Hint"), hint(form1, "Label1")},
            {QStringLiteral("Form1.Label4.Caption"), text<QLabel>(form1, "Label4")},
            {QStringLiteral("Form1.Menu1.Caption"), menu("Menu1")},
            {QStringLiteral("Form1.Settings1.Caption"), text<QAction>(form1, "Settings1")},
            {QStringLiteral("Form1.Exit1.Caption"), text<QAction>(form1, "Exit1")},
            {QStringLiteral("Form1.Help1.Caption"), menu("Help1")},
            {QStringLiteral("Form1.FollowusonFacebook1.Caption"), text<QAction>(form1, "FollowusonFacebook1")},
            {QStringLiteral("Form1.Visitourwebsite1.Caption"), text<QAction>(form1, "Visitourwebsite1")},
            {QStringLiteral("Form1.Checkforupdates1.Caption"), text<QAction>(form1, "Checkforupdates1")},
            {QStringLiteral("Form1.btnEncoderOptions.Caption"), text<QAbstractButton>(form1, "btnEncoderOptions")},
            {QStringLiteral("Form1.btnSettings.Caption"), title(settings)},
            {QStringLiteral("FrmSettings.CheckBox2.Caption"), text<QAbstractButton>(settings, "CheckBox2")},
            {QStringLiteral("FrmSettings.CheckBox1.Caption"), text<QAbstractButton>(settings, "CheckBox1")},
            {QStringLiteral("FrmSettings.btnOK.Caption"), text<QAbstractButton>(settings, "btnOK")},
            {QStringLiteral("FrmSettings.TabSheet2.Caption"), tab("TabSheet2")},
            {QStringLiteral("FrmSettings.TabSheet3.Caption"), tab("TabSheet3")},
            {QStringLiteral("FrmSettings.cbxNotifyOnNewVersion.Caption"),
             text<QAbstractButton>(settings, "cbxNotifyOnNewVersion")},
            {QStringLiteral("FrmUpdate2.Label3.Caption"), text<QLabel>(update, "Label3")},
            {QStringLiteral("FrmUpdate2.Label4.Caption"), text<QLabel>(update, "Label4")},
            {QStringLiteral("FrmUpdate2.btnYes.Caption"), text<QAbstractButton>(update, "btnYes")},
            {QStringLiteral("FrmUpdate2.btnNo.Caption"), text<QAbstractButton>(update, "btnNo")},
            {QStringLiteral("FrmEncoderOptions.Caption"), title(options)},
            {QStringLiteral("FrmEncoderOptions.Label1.Caption"), text<QLabel>(options, "Label1")},
            {QStringLiteral("FrmEncoderOptions.Label2.Caption"), text<QLabel>(options, "Label2")},
            {QStringLiteral("FrmEncoderOptions.Label3.Caption"), text<QLabel>(options, "Label3")},
            {QStringLiteral("FrmEncoderOptions.Label13.Caption"), text<QLabel>(options, "Label13")},
            {QStringLiteral("FrmEncoderOptions.btnOK.Caption"), text<QAbstractButton>(options, "btnOK")},
            {QStringLiteral("FrmEncoderOptions.cbxLoudness.Caption"), text<QAbstractButton>(options, "cbxLoudness")},
            {QStringLiteral("FrmEncoderOptions.lblOriginalNote.Caption"), text<QLabel>(options, "lblOriginalNote")},
            {QStringLiteral("Form1.cbAudioCodec.Items[8]"),
             [] { return Form1->cbAudioCodec()->itemText(Form1->cbAudioCodec()->findData(8)); }},
        };
    }

    // A language file that gives every key the text "<key> translated".
    QString writeFullLanguage(const QString &name)
    {
        // Gives lines such as "Form1.btnStop.Caption = Form1.btnStop.Caption übersetzt". As each
        // text contains its own key, a text on the wrong control shows up. The "ü" tests that the
        // file is read as UTF-8, and the spaces around "=" must not end up in the text.
        QByteArray content = "[Language]\r\n";
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            content += it.key().toUtf8() + " = " + it.key().toUtf8() + " übersetzt\r\n";
        const QString path = languageFolder + u'/' + name + QStringLiteral(".ini");
        // An empty path after a failed write means no translation is loaded, so the comparison
        // with the translated text fails.
        return WriteTextFile(path, content) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        languageFolder = TestSupport::NewFolder(QStringLiteral("Langs"));
        buildWindows();
        // A key entered twice would collapse into one map entry and lower this number. When adding
        // a target, raise it and add a row to everyTarget_data() too.
        QCOMPARE(targets.size(), 41);
    }
    void cleanupTestCase() { DestroyTestWindows(); }
    // Runs after each test and each data row. It only resets the active file: the windows keep
    // their texts until the next SetLanguage().
    void cleanup() { SetActiveLanguageFile(QString()); }

    void everyTarget_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        // The English texts are written out here, not read from the windows, so a changed default
        // is noticed. The two spaces on both sides of the tab captions belong to the text.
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
            {"FrmEncoderOptions.cbxLoudness.Caption", "Even out loudness (EBU R128)"},
            {"FrmEncoderOptions.lblOriginalNote.Caption",
             "Not used by the Original format: the sound is copied as it is."},
            {"Form1.cbAudioCodec.Items[8]", "Original"},
        };
        // The key doubles as the row's name, so a failure tells at once which target is wrong.
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromLatin1(row.second);
    }

    void everyTarget()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        // On a missing key, targets[key] would insert an empty function, and calling that throws.
        // This check turns it into a plain failure.
        QVERIFY(targets.contains(key));
        const bool isTab = key.contains(QLatin1String("TabSheet"));

        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        const QString translated = key + QStringLiteral(" übersetzt");
        // Tab captions get two spaces on each side of the translation, which the file itself
        // doesn't contain: "  FrmSettings.TabSheet2.Caption übersetzt  ". The other targets show
        // the text as it is.
        QCOMPARE(targets[key](), isTab ? QStringLiteral("  ") + translated + QStringLiteral("  ") : translated);

        // A language without a file brings back the English text.
        SetActiveLanguageFile(languageFolder + QStringLiteral("/English.ini"));
        // The windows still show the translation from above, so SetLanguage() has to write the
        // English text again and not merely leave out what the file lacks.
        SetLanguage();
        QCOMPARE(targets[key](), english);
    }

    void textsTheLanguageDoesNotChange()
    {
        // Only the hint of this label has a key, "Form1.Label1.Hint"; its text has to stay.
        QLabel *address = controlOf<QLabel>(Form1, "Label1");
        QLabel *product = controlOf<QLabel>(FrmUpdate2, "Label1");
        QLabel *decibels = controlOf<QLabel>(FrmEncoderOptions, "Label9");
        // A renamed label would give a null pointer, so this stops the test before the texts are
        // read.
        QVERIFY(address && product && decibels);
        const QStringList before{address->text(), product->text(), decibels->text(),
                                 FrmEncoderOptions->cbBitrate()->itemText(4)};
        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QStringList{address->text(), product->text(), decibels->text(),
                              FrmEncoderOptions->cbBitrate()->itemText(4)}),
                 before);
        // Comparing before and after would also pass if both were empty, so one text is checked in
        // full.
        QCOMPARE(decibels->text(), QStringLiteral("Decibels (dB)"));
    }

    void emptyTextsAndPartialFiles()
    {
        const QString path = languageFolder + QStringLiteral("/Partial.ini");
        // Unlike the full file, this one has bare line feeds, no spaces around "=", an empty value
        // and a key in lower case.
        QVERIFY(WriteTextFile(path, "[Language]\nFrmSettings.TabSheet3.Caption=\nform1.btnstop.caption=Halt\n"));
        SetActiveLanguageFile(path);
        SetLanguage();
        // An empty value counts as a translation and doesn't fall back to English: two spaces,
        // nothing and two spaces make four.
        QCOMPARE(targets[QStringLiteral("FrmSettings.TabSheet3.Caption")](), QStringLiteral("    "));
        // The file says "form1.btnstop.caption", so keys must be matched regardless of case.
        QCOMPARE(targets[QStringLiteral("Form1.btnStop.Caption")](), QStringLiteral("Halt"));
        // Keys the file doesn't have get their English text, even though the earlier tests left
        // translations on these controls.
        QCOMPARE(targets[QStringLiteral("Form1.btnConvert.Caption")](), QStringLiteral("Convert"));
        QCOMPARE(targets[QStringLiteral("FrmSettings.TabSheet2.Caption")](), QStringLiteral("  General  "));
    }

    // Controls missing from a window are skipped, and a name is never looked
    // up in another window: without the main window's "Label1", the hint
    // meant for it must not land on the encoder options window's "Label1".
    // A missing window is skipped as a whole.
    void missingWindowsAndControlsAreSkipped()
    {
        // Nothing puts the deleted label and window back, so tests that need them have to stand
        // above this one: Qt Test runs the slots in the order they are declared.
        delete controlOf<QLabel>(Form1, "Label1");
        delete FrmUpdate2;
        // The global pointer must turn null by itself on deletion, as this is how SetLanguage()
        // can tell that the window is gone. From here on, the "FrmUpdate2" entries of the map hold
        // a dead pointer and must not be called.
        QVERIFY(!FrmUpdate2);
        SetActiveLanguageFile(writeFullLanguage(QStringLiteral("Full")));
        SetLanguage();
        // The file does contain a text for "Form1.Label1.Hint", so a search reaching into the
        // other window would leave it here.
        QCOMPARE(controlOf<QLabel>(FrmEncoderOptions, "Label1")->toolTip(), QString());
        // One text from each of two remaining windows shows that the gaps didn't end the
        // relabelling early.
        QCOMPARE(targets[QStringLiteral("Form1.btnStop.Caption")](), QStringLiteral("Form1.btnStop.Caption übersetzt"));
        QCOMPARE(targets[QStringLiteral("FrmEncoderOptions.btnOK.Caption")](),
                 QStringLiteral("FrmEncoderOptions.btnOK.Caption übersetzt"));
    }
};

AUDIOLYTH_TEST_MAIN(TestRelabel)
#include "tst_relabel.moc"
