// The presets in the encoder options window: a preset applied sets and
// stores every choice, the window's choices saved as one (asking before one
// is replaced), deleted, exported and imported (a wrong file told, nothing
// stored), and the built-in ones brought back; the menu that offers it all.
// The dialogs are stand-ins that answer as each case says.

#include "conversion/formats/audioformats.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "settings/store/presetfile.h"
#include "settings/windows/encoderoptionswindow.h"
#include "settings/windows/presetdialogs.h"
#include "settings/windows/relabel.h"
#include "settings/windows/spinedit.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace SettingsTest;

// Drives a real EncoderOptionsWindow and compares its answers, its menu and the stored presets
// with what each case expects. One set of dialog functions is installed for the whole run: they
// answer from the test object's members and note each question and message there. A case therefore
// sets its answers first, then acts on the window, then compares the notes and the store. init()
// empties both the store and the notes before each data row, so rows do not depend on each other's
// presets. The two metatype declarations let Preset and an optional name be columns of the data
// tables.
Q_DECLARE_METATYPE(Preset)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Only the name and the codec are set; the other fields keep Preset's own defaults, so a case
// changes just the fields it is about.
Preset presetNamed(const QString &name, int codec)
{
    Preset preset;
    preset.name = name;
    preset.codecIndex = codec;
    return preset;
}

QStringList shownNames(const QList<Preset> &presets)
{
    QStringList names;
    for (const Preset &preset : presets)
        names << PresetShownName(preset);
    return names;
}

// Reads the presets through a fresh Preferences, unlike SettingsTest::StoredNames(), which lists
// the raw keys of the store. The two answer different questions: on an emptied store the built-in
// presets still count as listed (saving as "podcast" asks about replacing one), so only the
// absence of raw keys shows that nothing was written.
QStringList storedNames()
{
    return shownNames(Preferences().presets());
}

// In the order of the preset list. The comparisons are of whole lists, so a preset that moves
// fails a case just as a missing one does.
const QStringList kBuiltInNames{QStringLiteral("Speech for transcription"), QStringLiteral("Podcast"),
                                QStringLiteral("Music archive"), QStringLiteral("Audiobook")};

// The captions of a menu's entries, "-" for a separator, a submenu's as
// "Caption: entry|entry".
QStringList captionsOf(QMenu *menu)
{
    QStringList captions;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        // A separator is tested for first, as it has no caption worth listing. Only plain entries
        // get the " (off)" mark: a submenu that is switched off looks like any other here, so
        // menu() asks isEnabled() of "Delete" and "Export" itself.
        if (action->isSeparator())
            captions << QStringLiteral("-");
        else if (action->menu())
            captions << action->text() + QStringLiteral(": ") + captionsOf(action->menu()).join(QLatin1Char('|'));
        else
            captions << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return captions;
}

// Finds a menu entry by its captions, joined with "/": "Delete/Rock && roll" matches "Delete" here
// and then looks for "Rock && roll" in its submenu. Captions are compared as the action holds
// them, with "&" doubled. A caption that itself has a "/" cannot be found this way. The result is
// null when nothing matches.
QAction *entry(QMenu *menu, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (QAction *action : menu->actions()) {
        if (action->text() != parts.first())
            continue;
        if (parts.size() == 1)
            return action;
        // The first entry with the right caption decides. If it has no submenu while parts of the
        // path remain, the search ends with null instead of trying later entries.
        return action->menu() ? entry(action->menu(), parts.mid(1).join(QLatin1Char('/'))) : nullptr;
    }
    return nullptr;
}

} // namespace

// The object outlives the single cases, and the installed dialog functions point back to it. What
// a case leaves in the members would reach the next one, so a new member that holds an answer or a
// note also needs its reset in init().
class TestEncoderOptionsPresets : public QObject
{
    Q_OBJECT
    QString m_folder;
    // What the stand-ins answer, and what they were asked and told.
    std::optional<QString> m_name;
    // Yes unless a case says otherwise. That a question was asked at all is seen in m_asked, not
    // in the outcome.
    bool m_yes = true;
    // The answer to each file dialog until it is changed; exportAndImport() sets a new path
    // between two exports.
    QString m_fileToWrite;
    QString m_fileToRead;
    QStringList m_asked; // "name", "question: ...", "write: suggested", "read"
    // Compared as a whole list, so a message too many fails a case as well as a wrong one.
    QStringList m_told;

    // Loads the stored choices into the new window, which makes a second window a check of what
    // the first one stored. A case that wants other starting choices must store them before this
    // call or set them on the window after it.
    std::unique_ptr<EncoderOptionsWindow> newWindow()
    {
        auto window = std::make_unique<EncoderOptionsWindow>();
        window->loadStoredChoices();
        return window;
    }

private slots:
    // Runs once, before the first case. The functions capture this and read the members when they
    // are called, so a case can change its answers between two clicks without installing them
    // again. The folder is shared by the whole run too: files written by one row are still there
    // for later ones.
    void initTestCase()
    {
        m_folder = TestSupport::NewFolder(QStringLiteral("presets"));
        PresetDialogs dialogs;
        dialogs.askName = [this](QWidget *) {
            m_asked << QStringLiteral("name");
            return m_name;
        };
        dialogs.confirm = [this](QWidget *, const QString &question) {
            m_asked << QStringLiteral("question: ") + question;
            return m_yes;
        };
        dialogs.fileToWrite = [this](QWidget *, const QString &suggested) {
            m_asked << QStringLiteral("write: ") + suggested;
            return m_fileToWrite;
        };
        dialogs.fileToRead = [this](QWidget *) {
            m_asked << QStringLiteral("read");
            return m_fileToRead;
        };
        dialogs.tell = [this](QWidget *, const QString &text) { m_told << text; };
        SetPresetDialogs(dialogs);
    }

    // Runs before each data row, not just before each test function. An m_name without a value is
    // the answer of a cancelled name dialog, so a case that expects a save must set it.
    void init()
    {
        TestSupport::ClearStore();
        m_name.reset();
        m_yes = true;
        m_fileToWrite.clear();
        m_fileToRead.clear();
        m_asked.clear();
        m_told.clear();
    }

    // Runs after a failed check as well, so the language file chosen by inTheInterfaceLanguage()
    // does not stay active for cases that compare English texts.
    void cleanup() { SetActiveLanguageFile(QString()); }

    // The installed functions hold a pointer to this object and must not stay behind once it is
    // gone.
    void cleanupTestCase() { SetPresetDialogs({}); }

    // A preset applied shows and stores each of its choices, and the same
    // choices saved give that preset again.
    void appliedAndSavedBack_data()
    {
        QTest::addColumn<Preset>("preset");
        for (const Preset &preset : BuiltInPresets())
            QTest::newRow(qPrintable(preset.builtIn)) << preset;
        Preset opus = presetNamed(QStringLiteral("Opus voice"), kOpusCodec);
        opus.bitrate = 30;
        opus.rate = 8000;
        opus.channels = 1;
        opus.volumeBoost = 50;
        opus.track = 2;
        opus.trackLanguage = QStringLiteral("deu");
        QTest::newRow("Opus at one of its own rates, a language's track") << opus;
        // Track 1 stands for every track and 2, as in the row before, for the track of a given
        // language; only the latter needs trackLanguage.
        Preset all = presetNamed(QStringLiteral("Every track"), kOriginalSoundCodec);
        all.track = 1;
        all.loudness = -40;
        all.keepTags = true;
        QTest::newRow("Original, every track") << all;
    }
    void appliedAndSavedBack()
    {
        QFETCH(Preset, preset);
        auto window = newWindow();
        QSignalSpy changed(window.get(), &EncoderOptionsWindow::choicesChanged);
        window->applyPreset(preset);
        QVERIFY(!changed.isEmpty());
        // A saved preset takes its codec from setCodecIndex(), as saving() checks, so both windows
        // are given it before presetOf() is compared.
        window->setCodecIndex(preset.codecIndex);
        Preset saved = preset;
        // Choices read back from the window make a preset of the user's own, even when they came
        // from a built-in one, so the expected preset drops the built-in mark and keeps all else.
        saved.builtIn.clear();
        QCOMPARE(window->presetOf(preset.name), saved);
        // The store holds what the window shows: a new window shows it too.
        auto reloaded = newWindow();
        reloaded->setCodecIndex(preset.codecIndex);
        QCOMPARE(reloaded->presetOf(preset.name), saved);
    }

    // The rate goes to each list that has it; a loudness left off keeps the
    // target chosen before, and a track of no language the code typed.
    void appliedWhereItApplies_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("shared");
        QTest::addColumn<int>("opus");
        // The last two numbers are positions in the shared list and in Opus's list. Both lists
        // start at 0, and 0 is also expected where a list lacks the rate: 22050 moves the shared
        // list to 4 and leaves Opus's at 0.
        QTest::newRow("16 kHz is in both lists") << 16000 << 3 << 2;
        QTest::newRow("48 kHz is in both lists") << 48000 << 2 << 4;
        QTest::newRow("22.05 kHz is in the shared one") << 22050 << 4 << 0;
        QTest::newRow("12 kHz is Opus's") << 12000 << 0 << 1;
    }
    void appliedWhereItApplies()
    {
        QFETCH(int, rate);
        QFETCH(int, shared);
        QFETCH(int, opus);
        auto window = newWindow();
        // The starting values are stored as well as shown, so the later look into Preferences
        // finds what applyPreset() stored and not some earlier value.
        window->cbFrequency()->setCurrentIndex(0);
        window->storeSamplingRate();
        window->cbOpusFrequency()->setCurrentIndex(0);
        window->cbLoudnessTarget()->setEditText(QStringLiteral("-23"));
        window->storeLoudnessTarget();
        window->edTrackLanguage()->setText(QStringLiteral("fra"));
        Preset preset = presetNamed(QStringLiteral("P"), 2);
        preset.rate = rate;
        window->applyPreset(preset);
        QCOMPARE(window->samplingRateIndex(), shared);
        QCOMPARE(window->opusSamplingRateIndex(), opus);
        QCOMPARE(Preferences().samplingRateIndex(), shared);
        // The preset sets no loudness: levelling goes off, but the target of -23 and the typed
        // "fra" stay for when they are wanted again.
        QCOMPARE(window->evenLoudness(), false);
        QCOMPARE(window->loudnessTarget(), -23);
        QCOMPARE(window->trackLanguage(), QStringLiteral("fra"));
        QVERIFY(window->spDecibels()->isEnabled());
    }

    // "Save as preset...": the name asked, a preset of that name (a
    // built-in one's too) replaced only after a yes; choices that no preset
    // can hold are told, and nothing is stored.
    void saving_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("after"); // empty: nothing stored
        const QStringList nameOnly{QStringLiteral("name")};
        // The spaces around the typed name are dropped before it is stored.
        QTest::newRow("a new name") << std::optional<QString>(QStringLiteral("  Lecture ")) << true << nameOnly
                                    << QString() << (kBuiltInNames + QStringList{QStringLiteral("Lecture")});
        // Names match whatever their case, and the question quotes the listed spelling, 'Podcast',
        // not the typed one. After a yes the new preset takes the old one's place, second in the
        // list, under the name as typed.
        const QString replace = QStringLiteral("question: A preset named 'Podcast' is there already. Replace it?");
        QTest::newRow("a built-in one's name, replaced")
            << std::optional<QString>(QStringLiteral("podcast")) << true << QStringList{QStringLiteral("name"), replace}
            << QString()
            << QStringList{QStringLiteral("Speech for transcription"), QStringLiteral("podcast"),
                           QStringLiteral("Music archive"), QStringLiteral("Audiobook")};
        QTest::newRow("a built-in one's name, kept")
            << std::optional<QString>(QStringLiteral("PODCAST")) << false
            << QStringList{QStringLiteral("name"), replace} << QString() << QStringList();
        // No name at all means cancelled and passes in silence; a name of blanks only, in the last
        // row, is an answer and gets a message.
        QTest::newRow("cancelled") << std::optional<QString>() << true << nameOnly << QString() << QStringList();
        QTest::newRow("a name with a control character")
            << std::optional<QString>(QStringLiteral("Bad\nname")) << true << nameOnly
            << "A preset's name is 1 to 64 characters long, without control characters." << QStringList();
        QTest::newRow("an empty name") << std::optional<QString>(QStringLiteral("   ")) << true << nameOnly
                                       << "A preset's name is 1 to 64 characters long, without control characters."
                                       << QStringList();
    }
    void saving()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(bool, yes);
        QFETCH(QStringList, asked);
        QFETCH(QString, told);
        QFETCH(QStringList, after);
        m_name = name;
        m_yes = yes;
        auto window = newWindow();
        window->setCodecIndex(kM4aCodec);
        QSignalSpy changed(window.get(), &EncoderOptionsWindow::presetsChanged);
        window->btnSavePreset()->click();
        QCOMPARE(m_asked, asked);
        QCOMPARE(m_told, told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(changed.size(), after.isEmpty() ? 0 : 1);
        if (after.isEmpty()) {
            // The raw keys are looked at, since the built-in presets are listed even when nothing
            // is stored. Returning here also keeps the cancelled row, whose name has no value,
            // from reaching name->trimmed() below.
            QVERIFY(StoredNames().isEmpty());
            return;
        }
        QCOMPARE(storedNames(), after);
        const QList<Preset> presets = Preferences().presets();
        const Preset &saved = presets.at(PresetIndexNamed(presets, name->trimmed()));
        QCOMPARE(saved.codecIndex, kM4aCodec);
        // The bitrate was never touched: 128 is what the window shows on an empty store.
        QCOMPARE(saved.bitrate, 128);
        QVERIFY(saved.builtIn.isEmpty());
    }

    // Choices that no preset holds are told before a name is asked, or once
    // it is.
    void choicesNoPresetHolds()
    {
        auto window = newWindow();
        window->cbBitrate()->setCurrentIndex(-1); // as after typing into its field
        window->btnSavePreset()->click();
        QCOMPARE(m_told,
                 QStringList{
                     QStringLiteral("Choose the bitrate, the sampling rate and the channels from their lists first.")});
        QVERIFY(m_asked.isEmpty());

        m_told.clear();
        // A bitrate from the list lets the save get past the first check, so the name is asked and
        // the track language is what stops it.
        window->cbBitrate()->setCurrentIndex(4);
        // Looked up by the entry's data, 2 for a track by language, so the position in the list
        // does not matter. The code typed next has two letters where the preset format wants
        // three, as in "deu".
        window->cbAudioTrack()->setCurrentIndex(window->cbAudioTrack()->findData(2));
        window->edTrackLanguage()->setText(QStringLiteral("de"));
        m_name = QStringLiteral("German");
        window->btnSavePreset()->click();
        QCOMPARE(m_told,
                 QStringList{QStringLiteral("These choices cannot be kept in a preset: track does not take "
                                            "'de'; it takes default, all, eng, deu, ....")});
        QVERIFY(StoredNames().isEmpty());
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("after"); // empty: nothing stored
        QTest::newRow("yes") << "Music archive" << true
                             << QStringList{QStringLiteral("Speech for transcription"), QStringLiteral("Podcast"),
                                            QStringLiteral("Audiobook")};
        QTest::newRow("no") << "Music archive" << false << QStringList();
        QTest::newRow("no such preset") << "Karaoke" << true << QStringList();
    }
    void deleting()
    {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(QStringList, after);
        m_yes = yes;
        auto window = newWindow();
        window->deletePreset(name);
        if (after.isEmpty()) {
            QVERIFY(StoredNames().isEmpty());
            return;
        }
        // Only the "yes" row gets this far, which is why the name in the question can be fixed.
        QCOMPARE(m_asked, QStringList{QStringLiteral("question: Delete the preset 'Music archive'?")});
        QCOMPARE(storedNames(), after);
    }

    // Exported and imported into a store without them, the presets are what
    // they were; one exported alone is the only one in its file.
    void exportAndImport()
    {
        // Made before the presets are stored: the exports below must therefore take them from the
        // store at the time of the call, not from a copy the window loaded.
        auto window = newWindow();
        Preferences().setPresets(BuiltInPresets() + QList<Preset>{presetNamed(QStringLiteral("A/B & C"), 4)});
        const QList<Preset> presets = Preferences().presets();
        m_fileToWrite = m_folder + QStringLiteral("/all.ini");
        window->exportPresets(QString());
        m_fileToWrite = m_folder + QStringLiteral("/one.ini");
        // An empty name exports all presets, any other the one it matches, here despite the
        // different case. The suggested file name has "-" for the "/", which would otherwise name
        // a folder.
        window->exportPresets(QStringLiteral("a/b & c"));
        QCOMPARE(m_asked,
                 (QStringList{QStringLiteral("write: Audiolyth presets.ini"), QStringLiteral("write: A-B & C.ini")}));
        QCOMPARE(shownNames(ReadPresetFile(m_folder + QStringLiteral("/one.ini")).presets),
                 QStringList{QStringLiteral("A/B & C")});

        // Stores an empty list, so the built-in presets are gone too and the import meets no name
        // that is already there.
        Preferences().setPresets({});
        QSignalSpy changed(window.get(), &EncoderOptionsWindow::presetsChanged);
        m_fileToRead = m_folder + QStringLiteral("/all.ini");
        window->importPresets();
        QCOMPARE(Preferences().presets(), presets);
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_told.isEmpty());

        m_fileToWrite = m_folder + QStringLiteral("/no such folder/all.ini");
        window->exportPresets(QString());
        QCOMPARE(m_told,
                 QStringList{QStringLiteral("Cannot write the presets to ") + m_fileToWrite + QLatin1Char('.')});
    }

    // A file that is wrong is told with its name, escaped as names are, and
    // the reason; nothing is stored from it.
    void importingWrongFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        // Each expected text starts at the file's name; the check puts the common beginning and
        // the folder before it.
        QTest::newRow("not an INI file")
            << "notes.txt" << QByteArray("Remember the milk\n")
            << "notes.txt: it is not an INI file: line 1 is neither a [section] nor a key=value line.";
        // The wrong format stands on the sixth line, the third of the second section. Preset A
        // before it is right, yet it must not be stored either: a file is taken whole or not at
        // all.
        QTest::newRow("a right preset and a wrong one")
            << "mixed.ini" << QByteArray("[Preset]\nname=A\nformat=mp3\n[Preset]\nname=B\nformat=mp5\n")
            << "mixed.ini: line 6: format does not take 'mp5'; it takes mp3, mp2, wav, wma, ogg, flac, ac3, aac, "
               "opus, m4a, original.";
        // The escape character must be shown as the text \x1b. The missing format has no line of
        // its own, so the message names the line where the section begins.
        QTest::newRow("a name that moves the cursor") << "evil\x1b[2J.ini" << QByteArray("[Preset]\nname=A\n")
                                                      << "evil\\x1b[2J.ini: line 1: the preset has no format.";
        QTest::newRow("missing") << "gone.ini" << QByteArray() << "gone.ini: the file cannot be read.";
    }
    void importingWrongFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        m_fileToRead = m_folder + QLatin1Char('/') + file;
        // Empty content marks the "missing" row, for which no file is written. Its name must stay
        // unused by other cases, as the folder is shared.
        if (!content.isEmpty())
            QVERIFY(WriteTextFile(m_fileToRead, content));
        auto window = newWindow();
        QSignalSpy changed(window.get(), &EncoderOptionsWindow::presetsChanged);
        window->importPresets();
        QCOMPARE(m_told,
                 QStringList{QStringLiteral("Cannot import presets from ") + m_folder + QLatin1Char('/') + told});
        QVERIFY(StoredNames().isEmpty());
        QVERIFY(changed.isEmpty());
    }

    // Presets of names that are listed replace them only after a yes.
    void importingOverNames_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("after"); // empty: nothing stored
        QTest::newRow("yes") << true
                             << QStringList{QStringLiteral("Speech for transcription"), QStringLiteral("PODCAST"),
                                            QStringLiteral("Music archive"), QStringLiteral("Audiobook"),
                                            QStringLiteral("New")};
        QTest::newRow("no") << false << QStringList();
    }
    void importingOverNames()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, after);
        m_yes = yes;
        m_fileToRead = m_folder + QStringLiteral("/over.ini");
        // The third section has no name, only the key of a built-in preset, and the question still
        // lists it as 'Music archive'. "New" matches nothing and is left out of the question;
        // after a yes it goes to the end, while the other two keep their places.
        QVERIFY(WriteTextFile(m_fileToRead,
                              "[Preset]\nname=PODCAST\nformat=ogg\n[Preset]\nname=New\nformat=wav\n"
                              "[Preset]\nbuiltin=music\nformat=flac\nboost=0\ntags=true\n"));
        auto window = newWindow();
        window->importPresets();
        QCOMPARE(m_asked,
                 (QStringList{QStringLiteral("read"),
                              QStringLiteral("question: Presets of these names are there already: "
                                             "'Podcast', 'Music archive'. Replace them?")}));
        if (after.isEmpty()) {
            QVERIFY(StoredNames().isEmpty());
            return;
        }
        QCOMPARE(storedNames(), after);
        // PODCAST sits at position 1, where Podcast was, and has the file's format: ogg is index
        // 4, counting mp3, mp2, wav, wma, ogg from 0.
        QCOMPARE(Preferences().presets().at(1).codecIndex, 4);
    }

    // The menu lists the presets to delete and export, with "&" shown as it
    // is; "Bring back" is on while a built-in one is missing or
    // changed, and gives the four back without touching the user's own.
    void menu()
    {
        Preferences().setPresets({BuiltInPresets().at(0), presetNamed(QStringLiteral("Rock & roll"), 0)});
        auto window = newWindow();
        QMenu *menu = window->presetMenu();
        QCOMPARE(window->btnPresets()->menu(), menu);
        // The entries are made up to date when the menu is about to show. It is never opened here,
        // so the signal is sent by hand, and again after each change whose effect on the entries
        // is checked.
        emit menu->aboutToShow();
        // Qt takes a single "&" in a caption as the mark of a shortcut letter, so a name's own "&"
        // has to be doubled to be seen.
        QCOMPARE(captionsOf(menu),
                 (QStringList{QStringLiteral("Delete: Speech for transcription|Rock && roll"),
                              QStringLiteral("Export: All presets...|-|Speech for transcription...|Rock && roll..."),
                              QStringLiteral("Import..."), QStringLiteral("-"),
                              QStringLiteral("Bring back the built-in presets")}));

        QSignalSpy changed(window.get(), &EncoderOptionsWindow::presetsChanged);
        entry(menu, QStringLiteral("Delete/Rock && roll"))->trigger();
        QCOMPARE(storedNames(), QStringList{QStringLiteral("Speech for transcription")});
        entry(menu, QStringLiteral("Bring back the built-in presets"))->trigger();
        // The user's own preset was deleted just before, so exactly the four remain. The deletion
        // and the bringing back each gave one presetsChanged, hence the 2 below.
        QCOMPARE(storedNames(), kBuiltInNames);
        QCOMPARE(changed.size(), 2);

        emit menu->aboutToShow();
        QVERIFY(!entry(menu, QStringLiteral("Bring back the built-in presets"))->isEnabled());
        // An empty list that was stored differs from an empty store: no preset is listed, so there
        // is nothing to delete or export, but the built-in ones can be brought back.
        Preferences().setPresets({});
        emit menu->aboutToShow();
        QVERIFY(!entry(menu, QStringLiteral("Delete"))->isEnabled());
        QVERIFY(!entry(menu, QStringLiteral("Export"))->isEnabled());
        QVERIFY(entry(menu, QStringLiteral("Bring back the built-in presets"))->isEnabled());
    }

    // The buttons' captions and the menu follow the interface language, and
    // so do the built-in presets' names.
    void inTheInterfaceLanguage()
    {
        const QString language = m_folder + QStringLiteral("/Deutsch.ini");
        QVERIFY(WriteTextFile(language,
                              "[Language]\nFrmEncoderOptions.btnSavePreset.Caption=Als Voreinstellung...\n"
                              "FrmEncoderOptions.btnPresets.Caption=Voreinstellungen\n"
                              "sPresetMenuImport=Importieren...\nsPresetAudiobook=Hörbuch\n"));
        // Made before the language changes, so the captions checked below show that a window
        // already there is relabelled.
        auto window = newWindow();
        SetActiveLanguageFile(language);
        SetLanguage();
        QCOMPARE(window->btnSavePreset()->text(), QStringLiteral("Als Voreinstellung..."));
        QCOMPARE(window->btnPresets()->text(), QStringLiteral("Voreinstellungen"));
        emit window->presetMenu()->aboutToShow();
        QVERIFY(entry(window->presetMenu(), QStringLiteral("Importieren...")));
        // The file has no text for "Delete" or for the question, so these stay English around the
        // translated name.
        QVERIFY(entry(window->presetMenu(), QStringLiteral("Delete/Hörbuch")));
        // Deleted by its English name, which every language knows.
        entry(window->presetMenu(), QStringLiteral("Delete/Hörbuch"))->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("question: Delete the preset 'Hörbuch'?")});
        // Three of the four built-in presets are left, so the translated caption led to the right
        // preset being removed.
        QCOMPARE(Preferences().presets().size(), 3);
    }
};

AUDIOLYTH_TEST_MAIN(TestEncoderOptionsPresets)
#include "tst_encoderoptionspresets.moc"
