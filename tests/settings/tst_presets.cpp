// Presets as the store and a preset file keep them: the four built-in ones,
// saving, replacing and bringing back, the file's text read back as it was
// written, and files that are wrong or hostile, which give one reason and no
// preset.

#include "conversion/formats/audioformats.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "settings/store/presetfile.h"
#include "settings/store/settingsstore.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

using namespace SettingsTest;

// Lets a Preset travel in a QVariant, which the test tables need for columns of Preset and
// QList<Preset>. It has to stand outside any namespace and before the first use as a column.
Q_DECLARE_METATYPE(Preset)

namespace {

// Makes a preset as a user would own it: builtIn is not set, and all fields but name and codec
// keep the defaults of Preset. The codec is an index; 3, for example, is wma, as lenientReading()
// shows.
Preset userPreset(const QString &name, int codec = 0)
{
    Preset preset;
    preset.name = name;
    preset.codecIndex = codec;
    return preset;
}

// Goes through PresetShownName(), so for built-in presets the result depends on the language file
// that is active at the time of the call.
QStringList shownNames(const QList<Preset> &presets)
{
    QStringList names;
    for (const Preset &preset : presets)
        names << PresetShownName(preset);
    return names;
}

// The English names in the order of BuiltInPresets(). Tests rely on the positions: 1 is Podcast, 2
// the music archive and 3 the audiobook.
const QStringList kBuiltInNames{QStringLiteral("Speech for transcription"), QStringLiteral("Podcast"),
                                QStringLiteral("Music archive"), QStringLiteral("Audiobook")};
} // namespace

// The tests share three things: the store, the active language file and one folder. The first two
// are brought back to a known state around every test; the folder stays for the whole run, so
// tests that must not disturb each other use different file names in it.
class TestPresets : public QObject
{
    Q_OBJECT
    QString m_folder;

private slots:
    // Runs once, before the first table is filled. unreadableFiles_data() already writes a file
    // into this folder while it builds its rows.
    void initTestCase() { m_folder = TestSupport::NewFolder(QStringLiteral("presets")); }
    void init() { TestSupport::ClearStore(); }
    // saving() and fileRoundTrip() switch the language, and the names compared in other tests
    // would come out translated if it stayed.
    void cleanup() { SetActiveLanguageFile(QString()); }

    // The four built-in presets, each as a file writes it.
    void builtInPresets_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("written");
        // The text is compared as a whole, so these rows fix the order of the keys and the fact
        // that every value is written out, even one such as boost=0.
        QTest::newRow("speech")
            << "speech"
            << "name=Speech for transcription\nbuiltin=speech\nformat=wav\nbitrate=128\nrate=16000\n"
               "channels=1\nboost=0\nloudness=off\ntrack=default\ntags=false\n";
        QTest::newRow("podcast") << "podcast"
                                 << "name=Podcast\nbuiltin=podcast\nformat=mp3\nbitrate=96\nrate=44100\nchannels=1\n"
                                    "boost=0\nloudness=-16\ntrack=default\ntags=false\n";
        QTest::newRow("music")
            << "music"
            << "name=Music archive\nbuiltin=music\nformat=flac\nbitrate=128\nrate=48000\nchannels=2\n"
               "boost=0\nloudness=off\ntrack=default\ntags=true\n";
        QTest::newRow("audiobook") << "audiobook"
                                   << "name=Audiobook\nbuiltin=audiobook\nformat=m4a\nbitrate=64\nrate=44100\n"
                                      "channels=1\nboost=0\nloudness=-18\ntrack=default\ntags=false\n";
    }
    void builtInPresets()
    {
        QFETCH(QString, identity);
        QFETCH(QString, written);
        const Preset *preset = BuiltInPreset(identity);
        // Stops the test if the identity is unknown, before the pointer is followed below.
        QVERIFY(preset);
        QCOMPARE(PresetsText({*preset}), QStringLiteral("; Audiolyth presets\n\n[Preset]\n") + written);
        // An empty text means that nothing is wrong with the preset; the built-in ones have to
        // pass the same check as others.
        QCOMPARE(PresetProblem(*preset), QString());
    }

    // Until the presets are changed the store holds nothing and gives the
    // four; once they are, it gives what was stored, none included.
    void storedPresets()
    {
        QCOMPARE(shownNames(Preferences().presets()), kBuiltInNames);
        // Reading must not store the built-in presets. Otherwise the store could no longer tell
        // "never changed" from "changed".
        QVERIFY(StoredNames().isEmpty());

        QList<Preset> presets = Preferences().presets();
        // Takes out Podcast and puts a preset of the user's at the end, so the comparison covers a
        // deletion, an addition and the order.
        presets.removeAt(1);
        presets << userPreset(QStringLiteral("Mine"), kOpusCodec);
        Preferences().setPresets(presets);
        QCOMPARE(StoredNames(), QStringList{QStringLiteral("Presets")});
        QCOMPARE(Preferences().presets(), presets);

        // An empty list is a stored value of its own. If it were treated like a missing entry, the
        // four built-in presets would come back after the user had deleted them all.
        Preferences().setPresets({});
        QCOMPARE(Preferences().presets(), QList<Preset>());
    }

    // A stored preset with a wrong value (a hand edit, a later version's
    // format) is left out; the others stay. Another kind of value is the
    // store's error.
    void storedPresetsThatAreWrong()
    {
        // The stored entry is the same text that a preset file holds, so a second section can
        // simply be appended. "mp5" is not a known format, and only that section is dropped.
        // Reading a file is stricter: there, one wrong preset rejects the whole file.
        const QString stored =
            PresetsText({userPreset(QStringLiteral("Good"))}) + QStringLiteral("\n[Preset]\nname=Bad\nformat=mp5\n");
        SettingsStore::writeString(QStringLiteral("Presets"), stored);
        QCOMPARE(shownNames(Preferences().presets()), QStringList{QStringLiteral("Good")});
        SettingsStore::writeInteger(QStringLiteral("Presets"), 3);
        QCOMPARE(ErrorOf([] { Preferences().presets(); }), QStringLiteral("Invalid data type for 'Presets'"));
    }

    // Saving under a name that is listed (letter case aside, a built-in
    // one's English or shown name too) replaces that preset in its place.
    void saving_data()
    {
        // In both replacing rows the list keeps its length of four and the new preset takes the
        // old one's place: "podcast" position 1, "Hörbuch" position 3. The name is then shown as
        // the user typed it, in small letters for "podcast".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a new name goes last") << "Mine" << (kBuiltInNames + QStringList{QStringLiteral("Mine")});
        QTest::newRow("a built-in one's name replaces it")
            << "podcast"
            << QStringList{QStringLiteral("Speech for transcription"), QStringLiteral("podcast"),
                           QStringLiteral("Music archive"), QStringLiteral("Audiobook")};
        QTest::newRow("its translated name too")
            << "Hörbuch"
            << QStringList{QStringLiteral("Sprache für Transkription"), QStringLiteral("Podcast"),
                           QStringLiteral("Musikarchiv"), QStringLiteral("Hörbuch")};
    }
    void saving()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        const QString language = m_folder + QStringLiteral("/Deutsch.ini");
        // Leaves out sPresetPodcast on purpose of the expected list: with this file active,
        // "Podcast" still shows its English name while the other three are translated.
        QVERIFY(WriteTextFile(language,
                              "[Language]\nsPresetSpeech=Sprache für Transkription\n"
                              "sPresetMusic=Musikarchiv\nsPresetAudiobook=Hörbuch\n"));
        // Only this row switches the language; in the others "Hörbuch" would be a new name and go
        // last.
        if (name == QStringLiteral("Hörbuch"))
            SetActiveLanguageFile(language);
        const QList<Preset> saved = WithPreset(BuiltInPresets(), userPreset(name, 5));
        QCOMPARE(shownNames(saved), after);
        const int index = PresetIndexNamed(saved, name);
        QVERIFY(index >= 0);
        // Compares the whole preset, not just its name. Codec 5 belongs to none of the presets
        // that are replaced, so a built-in one that was merely renamed would be noticed.
        QCOMPARE(saved.at(index), userPreset(name, 5));
    }

    // "Bring back" gives the four as they came, first, and keeps the user's
    // own, a preset that took a built-in one's name instead of it.
    void builtInPresetsBack_data()
    {
        QTest::addColumn<QList<Preset>>("presets");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("missing");
        QTest::newRow("all there") << BuiltInPresets() << kBuiltInNames << false;
        QTest::newRow("all deleted") << QList<Preset>() << kBuiltInNames << true;
        // Three of the four are absent here and the one left stands after "Mine". Afterwards the
        // four lead in their usual order, with the music archive moved up instead of listed twice.
        QTest::newRow("after the user's own")
            << QList<Preset>{userPreset(QStringLiteral("Mine")), BuiltInPresets().at(2)}
            << (kBuiltInNames + QStringList{QStringLiteral("Mine")}) << true;
        // All four are listed, yet they count as missing because one differs: its bitrate went
        // from 96 to 320. Bringing them back sets it to 96 again.
        Preset changed = BuiltInPresets().at(1);
        changed.bitrate = 320;
        QTest::newRow("a changed built-in one as it came")
            << QList<Preset>{BuiltInPresets().at(0), changed, BuiltInPresets().at(2), BuiltInPresets().at(3)}
            << kBuiltInNames << true;
        // The name is compared without regard to letter case, so "PODCAST" keeps the built-in
        // Podcast out and the result has three built-in presets and one of the user's.
        QTest::newRow("the user's own of a built-in one's name stays")
            << QList<Preset>{userPreset(QStringLiteral("PODCAST"))}
            << QStringList{QStringLiteral("Speech for transcription"), QStringLiteral("Music archive"),
                           QStringLiteral("Audiobook"), QStringLiteral("PODCAST")}
            << true;
    }
    void builtInPresetsBack()
    {
        QFETCH(QList<Preset>, presets);
        QFETCH(QStringList, after);
        QFETCH(bool, missing);
        QCOMPARE(BuiltInPresetsMissing(presets), missing);
        const QList<Preset> back = WithBuiltInPresetsBack(presets);
        QCOMPARE(shownNames(back), after);
        // What was brought back must need no second round. In the "PODCAST" row this means that a
        // built-in preset whose name is taken does not count as missing.
        QVERIFY(!BuiltInPresetsMissing(back));
        for (const Preset &preset : back) {
            // The user's own presets have no identity to look up; the others must equal the
            // program's in every field.
            if (!preset.builtIn.isEmpty())
                QCOMPARE(preset, *BuiltInPreset(preset.builtIn));
        }
    }

    // Every value a preset can hold comes back from its file as it was; a
    // built-in one comes back as that one, under its name in the language
    // of the moment.
    void fileRoundTrip()
    {
        // The name holds characters that mean something in an INI file: an equals sign, brackets,
        // a semicolon and a hash. They must come back as part of the value and neither split nor
        // shorten it.
        Preset opus = userPreset(QStringLiteral("Ünïcode = [name]; #1"), kOpusCodec);
        // Values from the edges of what is allowed: 30 is the lowest bitrate, 8000 a rate that
        // only Opus takes among these presets, and 50 the highest boost. The second preset adds
        // -40, the quietest loudness.
        opus.bitrate = 30;
        opus.rate = 8000;
        opus.channels = 1;
        opus.volumeBoost = 50;
        opus.keepTags = true;
        opus.track = 2;
        opus.trackLanguage = QStringLiteral("deu");
        Preset original = userPreset(QStringLiteral("Copy"), kOriginalSoundCodec);
        original.track = 1;
        original.rate = 22050;
        original.loudness = -40;
        const QList<Preset> presets = BuiltInPresets() + QList<Preset>{opus, original};
        const QString path = m_folder + QStringLiteral("/all.ini");
        QVERIFY(WritePresetFile(path, presets));
        const PresetsRead read = ReadPresetFile(path);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.presets, presets);

        QVERIFY(WriteTextFile(m_folder + QStringLiteral("/Français.ini"), "[Language]\nsPresetPodcast=Balado\n"));
        SetActiveLanguageFile(m_folder + QStringLiteral("/Français.ini"));
        // The file was written in English and the language switched afterwards. The built-in
        // preset still shows the new name, so it is recognised by its identity and not by the name
        // in the file.
        QCOMPARE(PresetShownName(read.presets.at(1)), QStringLiteral("Balado"));
        // With a translation active, the English name still finds the preset, as does the
        // translated one; letter case matters for neither.
        QVERIFY(PresetIsNamed(read.presets.at(1), QStringLiteral("podcast")));
        QVERIFY(PresetIsNamed(read.presets.at(1), QStringLiteral("BALADO")));

        // The folder is not created on the way; the failure comes back as false.
        QVERIFY(!WritePresetFile(m_folder + QStringLiteral("/no such folder/all.ini"), presets));
    }

    // What a file may hold besides its presets, and the values a key left
    // out takes.
    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Preset>("preset");
        // Most rows must come out as this preset, so each shows that its additions changed
        // nothing.
        Preset plain = userPreset(QStringLiteral("Plain"), 3);
        QTest::newRow("name and format alone") << QByteArray("[Preset]\nname=Plain\nformat=WMA\n") << plain;
        // The same keys stand in foreign sections as traps: "Not this" would change the name, and
        // mp3 under [Later] would turn the format from wma into another. Blanks around key and
        // value are dropped, and the unknown key "chapters" is passed over.
        QTest::newRow("comments, blanks, other sections, unknown keys, any letter case")
            << QByteArray("; made by hand\n# and kept\n[Other]\nname=Not this\n\n[preset]\n  NAME = Plain  \n"
                          "Format=wma\nchapters=yes\n[Later]\nformat=mp3\n")
            << plain;
        // The three bytes at the start are the UTF-8 byte-order mark. Left in place, they would
        // stand before the bracket and the first line would no longer be a section.
        QTest::newRow("CR LF and a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Preset]\r\nname=Plain\r\nformat=wma\r\n") << plain;
        // A bitrate may carry a "k" and channels may be given as a word: "96k" is read as 96 and
        // "Mono" as 1.
        Preset words = plain;
        words.bitrate = 96;
        words.channels = 1;
        QTest::newRow("96k and mono") << QByteArray("[Preset]\nname=Plain\nformat=wma\nbitrate=96k\nchannels=Mono\n")
                                      << words;
        // The identity decides, again in any letter case, so the name "Whatever" is replaced by
        // the program's own. The result equals the built-in preset although the track and tags
        // keys are left out.
        QTest::newRow("a built-in one is the program's, whatever its name says")
            << QByteArray("[Preset]\nname=Whatever\nbuiltin=PODCAST\nformat=mp3\nbitrate=96\nrate=44100\n"
                          "channels=1\nboost=0\nloudness=-16\n")
            << BuiltInPresets().at(1);
    }
    void lenientReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(Preset, preset);
        const QString path = m_folder + QStringLiteral("/lenient.ini");
        QVERIFY(WriteTextFile(path, content));
        const PresetsRead read = ReadPresetFile(path);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.presets, QList<Preset>{preset});
    }

    // A file that is wrong gives one reason, with the line, and no preset is
    // taken from it (the window then stores nothing).
    void wrongFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        const QByteArray head = "[Preset]\nname=P\n";
        QTest::newRow("not an INI file") << QByteArray(
            "Just some words\n") << "it is not an INI file: line 1 is neither a [section] nor a key=value line.";
        // The size is given because the bytes include NULs, at which a plain string literal would
        // end. The same holds for the row with a NUL in a line, which is 29 bytes long.
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                   << "it is not an INI file: line 1 is neither a [section] nor a key=value line.";
        QTest::newRow("JSON") << QByteArray("{\n  \"name\": \"P\"\n}\n")
                              << "it is not an INI file: line 1 is neither a [section] nor a key=value line.";
        QTest::newRow("a NUL in a line") << QByteArray(
            "[Preset]\nname=P\0x\nformat=mp3\n",
            29) << "it is not an INI file: line 2 is neither a [section] nor a key=value line.";
        QTest::newRow("a section left open")
            << QByteArray("[Preset\nname=P\n")
            << "it is not an INI file: line 1 is neither a [section] nor a key=value line.";
        QTest::newRow("no preset section")
            << QByteArray("; nothing\n[Other]\na=b\n") << "it holds no [Preset] section.";
        QTest::newRow("an empty file") << QByteArray() << "it holds no [Preset] section.";
        QTest::newRow("no name") << QByteArray("\n[Preset]\nformat=mp3\n") << "line 2: the preset has no name.";
        QTest::newRow("no format") << head << "line 1: the preset has no format.";
        QTest::newRow("unknown format")
            << head + "format=mp5\n"
            << "line 3: format does not take 'mp5'; it takes mp3, mp2, wav, wma, ogg, flac, ac3, aac, opus, m4a, "
               "original.";
        QTest::newRow("bitrate off the list")
            << head + "format=mp3\nbitrate=100\n"
            << "line 4: bitrate does not take '100'; it takes 30, 64, 96, 112, 128, 160, 192, 256, 320.";
        QTest::newRow("bitrate no number")
            << head + "format=mp3\nbitrate=high\n"
            << "line 4: bitrate does not take 'high'; it takes 30, 64, 96, 112, 128, 160, 192, 256, 320.";
        QTest::newRow("a rate Opus does not take")
            << head + "rate=44100\nformat=opus\n"
            << "line 3: rate does not take '44100'; it takes 8000, 12000, 16000, 24000, 48000.";
        QTest::newRow("a rate off the list")
            << head + "format=wav\nrate=11025\n"
            << "line 4: rate does not take '11025'; it takes 32000, 44100, 48000, 16000, 22050.";
        QTest::newRow("three channels") << head + "format=mp3\nchannels=3\n"
                                        << "line 4: channels does not take '3'; it takes 1, 2.";
        // One above the limit; the loudness row that follows is likewise one below its limit of
        // -40.
        QTest::newRow("boost too high") << head + "format=mp3\nboost=51\n"
                                        << "line 4: boost does not take '51'; it takes 0–50.";
        QTest::newRow("loudness too quiet") << head + "format=mp3\nloudness=-41\n"
                                            << "line 4: loudness does not take '-41'; it takes off, -40–-5.";
        QTest::newRow("loudness a word") << head + "format=mp3\nloudness=loud\n"
                                         << "line 4: loudness does not take 'loud'; it takes off, -40–-5.";
        QTest::newRow("track not a code")
            << head + "format=mp3\ntrack=german\n"
            << "line 4: track does not take 'german'; it takes default, all, eng, deu, ....";
        QTest::newRow("tags neither true nor false") << head + "format=mp3\ntags=yes\n"
                                                     << "line 4: tags does not take 'yes'; it takes true, false.";
        QTest::newRow("unknown built-in one")
            << QByteArray("[Preset]\nbuiltin=karaoke\nformat=mp3\n")
            << "line 2: builtin does not take 'karaoke'; it takes speech, podcast, music, audiobook.";
        // The name carries an escape sequence that a terminal would act on if it were printed. The
        // message states the rule and does not repeat the name.
        QTest::newRow("a control character in the name")
            << QByteArray("[Preset]\nname=Evil\x1b]0;title\x07\nformat=mp3\n")
            << "line 2: A preset's name is 1 to 64 characters long, without control characters.";
        // The three bytes are U+202E, which makes the text after it run from right to left, so
        // that "gpj.exe" would appear as "exe.jpg". Unicode files it under format characters, not
        // control characters, so a test for the latter alone would let it through.
        QTest::newRow("a name that turns the text")
            << QByteArray("[Preset]\nname=abc\xE2\x80\xAEgpj.exe\nformat=mp3\n")
            << "line 2: A preset's name is 1 to 64 characters long, without control characters.";
        // One more than the 64 allowed.
        QTest::newRow("a name of 65 characters")
            << "[Preset]\nname=" + QByteArray(65, 'x') + "\nformat=mp3\n"
            << "line 2: A preset's name is 1 to 64 characters long, without control characters.";
        // The blanks are trimmed away, which leaves a name key without a value. That is reported
        // at the key's own line and in other words than a name key that is absent.
        QTest::newRow("an empty name") << QByteArray("[Preset]\nname=  \nformat=mp3\n")
                                       << "line 2: A preset's name is 1 to 64 characters long, without control "
                                          "characters.";
        QTest::newRow("two presets of one name")
            << QByteArray("[Preset]\nname=Same\nformat=mp3\n[Preset]\nname=SAME\nformat=wav\n")
            << "line 4: two presets are named 'SAME'.";
        // The second section has no name key; its identity gives it the name "Podcast", and that
        // name clashes as well.
        QTest::newRow("a preset of a built-in one's name beside it")
            << QByteArray("[Preset]\nname=Podcast\nformat=mp3\n[Preset]\nbuiltin=podcast\nformat=mp3\n")
            << "line 4: two presets are named 'Podcast'.";
        // The escape character is shown as the four characters \x1b, so the message can be
        // displayed without the value taking effect.
        QTest::newRow("the value quoted as it may be shown")
            << head + "format=mp3\nbitrate=\x1b[2J\n"
            << "line 4: bitrate does not take '\\x1b[2J'; it takes 30, 64, 96, 112, 128, 160, 192, 256, 320.";
        QTest::newRow("a wrong preset after right ones")
            << QByteArray("[Preset]\nname=A\nformat=mp3\n[Preset]\nname=B\nformat=mp3\nboost=-1\n")
            << "line 7: boost does not take '-1'; it takes 0–50.";
    }
    void wrongFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        const QString path = m_folder + QStringLiteral("/wrong.ini");
        QVERIFY(WriteTextFile(path, content));
        QCOMPARE(ReadPresetFile(path).problem, problem);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << m_folder + QStringLiteral("/missing.ini") << "the file cannot be read.";
        QTest::newRow("a folder") << m_folder << "the file cannot be read.";
        // A device never ends: it is read no further than a preset file may go.
        QTest::newRow("endless") << "/dev/zero"
                                 << "it is larger than 256 KiB, far more than presets take.";
        const QString large = m_folder + QStringLiteral("/large.ini");
        QByteArray content = "[Preset]\nname=P\nformat=mp3\n";
        // Fills up to one byte past the limit: the text so far has 27 bytes, so the limit less 26
        // are added. The semicolons form a comment line, which leaves the size as the only thing
        // wrong.
        content += QByteArray(int(kLargestPresetFile) + 1 - content.size(), ';');
        // The file is written while the rows are built, which happens before the first of them
        // runs.
        WriteTextFile(large, content);
        QTest::newRow("one byte too large") << large << "it is larger than 256 KiB, far more than presets take.";
    }
    void unreadableFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        const PresetsRead read = ReadPresetFile(path);
        QCOMPARE(read.problem, problem);
        QVERIFY(read.presets.isEmpty());
    }

    // A file of the largest size there may be still reads.
    void largestFile()
    {
        const QString path = m_folder + QStringLiteral("/largest.ini");
        // The last line opens a comment with a semicolon, and the filling goes into it. The start
        // is 28 bytes long, so the limit less 28 are added and the file has exactly the largest
        // size; together with the row one byte above, this fixes the border from both sides.
        QByteArray content = "[Preset]\nname=P\nformat=mp3\n;";
        content += QByteArray(int(kLargestPresetFile) - content.size(), 'x');
        QVERIFY(WriteTextFile(path, content));
        QCOMPARE(ReadPresetFile(path).problem, QString());
    }
};

AUDIOLYTH_TEST_MAIN(TestPresets)
#include "tst_presets.moc"
