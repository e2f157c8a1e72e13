/*
 * Checks that every choice in a table has the expected default, storage name and storage form, and
 * survives being written and read. Each row of Choices pairs these texts with two lambdas that
 * call a getter and a setter of Preferences; choices() runs through one row at a time on an
 * emptied store. Each lambda makes a new Preferences object, so a value can't pass from writing to
 * reading inside one object. Two further tests cover values of the wrong kind and the place of the
 * store file.
 */
#include "settings/store/preferences.h"
#include "settings/store/settingsstore.h"
#include "settingstest.h"
#include "testsupport.h"

#include <functional>

using namespace SettingsTest;

namespace {

// One stored choice: its name in the store, its kind, the value read when
// nothing is stored, and the class's reading and writing of it, as text.
struct Choice
{
    // Serves both as the name in the store and as the name of the test row.
    const char *name;
    const char *kind; // "number", "bool" or "text"
    // Numbers are compared as text, so this must be written just as QString::number() prints them:
    // "5", not "05" or "+5".
    const char *absent;
    const char *other; // a value other than the default
    std::function<QString()> read;
    std::function<void(const QString &)> write;
};

// Gives the same two words that the table uses, so a bool can be compared as text.
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Anything but the exact word "true" counts as false.
bool isYes(const QString &text)
{
    return text == QLatin1String("true");
}

// Expands to two lambdas with a comma between them, which fill the read and write members of a
// Choice in that order. The setter's text goes through toInt(), which gives 0 for text that is no
// number.
#define NUMBER(getter, setter)                                                                                         \
    [] { return QString::number(Preferences().getter()); }, [](const QString &v) { Preferences().setter(v.toInt()); }
#define YES_NO(getter, setter)                                                                                         \
    [] { return yesNo(Preferences().getter()); }, [](const QString &v) { Preferences().setter(isYes(v)); }
#define TEXT(getter, setter) [] { return Preferences().getter(); }, [](const QString &v) { Preferences().setter(v); }

// A choice is tested only if it has a row here. The "12" for cbLang is a text made of digits, so
// that row also shows that a text is not stored as a number.
const Choice Choices[] = {
    {"edOutputDir", "text", "", "/videos/out/", TEXT(outputFolder, setOutputFolder)},
    {"cbxBesideVideo", "bool", "false", "true", YES_NO(saveBesideVideo, setSaveBesideVideo)},
    {"cbBitrate", "number", "4", "-1", NUMBER(bitrateIndex, setBitrateIndex)},
    {"cbFrequency", "number", "2", "0", NUMBER(samplingRateIndex, setSamplingRateIndex)},
    {"cbOpusFrequency", "number", "4", "0", NUMBER(opusSamplingRateIndex, setOpusSamplingRateIndex)},
    {"cbChannels", "number", "1", "0", NUMBER(channelIndex, setChannelIndex)},
    {"spDecibels", "number", "5", "50", NUMBER(volumeBoost, setVolumeBoost)},
    {"cbxLoudness", "bool", "false", "true", YES_NO(evenLoudness, setEvenLoudness)},
    {"cbLoudnessTarget", "number", "-16", "-23", NUMBER(loudnessTarget, setLoudnessTarget)},
    {"cbxKeepTags", "bool", "false", "true", YES_NO(keepTags, setKeepTags)},
    {"cbAudioTrack", "number", "0", "2", NUMBER(audioTrack, setAudioTrack)},
    {"edTrackLanguage", "text", "", "deu", TEXT(trackLanguage, setTrackLanguage)},
    {"edNameTemplate", "text", "{name}", "{artist}/{title}", TEXT(nameTemplate, setNameTemplate)},
    {"cbxChapters", "bool", "false", "true", YES_NO(splitChapters, setSplitChapters)},
    {"CheckBox1", "bool", "true", "false", YES_NO(playSoundWhenDone, setPlaySoundWhenDone)},
    {"CheckBox2", "bool", "false", "true", YES_NO(shutdownWhenDone, setShutdownWhenDone)},
    {"cbxNotifyOnNewVersion", "bool", "true", "false", YES_NO(notifyOnNewVersion, setNotifyOnNewVersion)},
    {"cbxSkipConverted", "bool", "false", "true", YES_NO(skipConverted, setSkipConverted)},
    {"cbxKeepDates", "bool", "false", "true", YES_NO(keepDates, setKeepDates)},
    {"cbxKeepFolders", "bool", "false", "true", YES_NO(keepFolders, setKeepFolders)},
    {"seSimultaneous", "number", "1", "2", NUMBER(simultaneousConversions, setSimultaneousConversions)},
    {"cbLang", "text", "English", "12", TEXT(language, setLanguage)},
    {"LastUpdateCheck", "text", "", "05/03/2024 17:42:09", TEXT(lastUpdateCheck, setLastUpdateCheck)},
};

// The stored value read with the store's routine of its kind.
QString storedAs(const Choice &choice)
{
    const QString name = QLatin1String(choice.name);
    const QString kind = QLatin1String(choice.kind);
    if (kind == QLatin1String("number"))
        return QString::number(SettingsStore::readInteger(name));
    if (kind == QLatin1String("bool"))
        return yesNo(SettingsStore::readBool(name));
    // Every kind other than "number" and "bool" is read as text, so a misspelt kind ends up here.
    return SettingsStore::readString(name);
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    // Each row needs an empty store: choices() first reads a default and then expects to find
    // exactly one name.
    void init() { TestSupport::ClearStore(); }

    void choices_data()
    {
        // The rows carry an index instead of the Choice, because a column type must be known to
        // Qt's metatype system and int already is.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Choices)); ++i)
            QTest::newRow(Choices[i].name) << i;
    }

    // Nothing stored gives the default and writes nothing; a value written
    // lands under the choice's name in its kind's stored form, and reads back.
    void choices()
    {
        QFETCH(int, index);
        const Choice &choice = Choices[index];
        QCOMPARE(choice.read(), QLatin1String(choice.absent));
        QVERIFY(StoredNames().isEmpty());
        choice.write(QLatin1String(choice.other));
        QCOMPARE(StoredNames(), QStringList{QLatin1String(choice.name)});
        // Reads past the Preferences class. A getter and a setter that agreed on the wrong name or
        // kind would still pass a plain round trip, but not this.
        QCOMPARE(storedAs(choice), QLatin1String(choice.other));
        QCOMPARE(choice.read(), QLatin1String(choice.other));
    }

    // A value of another kind under a choice's name is the store's error.
    void wrongKind()
    {
        // Tries the mismatch in both directions, a text where a number is expected and then a
        // number where a text is expected. The message has to name the entry concerned.
        SettingsStore::writeString(QStringLiteral("spDecibels"), QStringLiteral("loud"));
        QCOMPARE(ErrorOf([] { Preferences().volumeBoost(); }), QStringLiteral("Invalid data type for 'spDecibels'"));
        SettingsStore::writeInteger(QStringLiteral("cbLang"), 3);
        QCOMPARE(ErrorOf([] { Preferences().language(); }), QStringLiteral("Invalid data type for 'cbLang'"));
    }

    void location() { QCOMPARE(Preferences::location(), StoreFile()); }
};

AUDIOLYTH_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
