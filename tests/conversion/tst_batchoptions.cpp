// The options of a batch from the stored choices and those given over them:
// a choice given wins, one not given is the stored one.

#include "conversion/batch/batchoptions.h"
#include "settings/store/preferences.h"
#include "testsupport.h"

// Checks how MakeBatchOptions merges stored preferences with a BatchChoices, whose untouched
// members count as not given. Each test writes preferences where it needs them, fills in or leaves
// out choices, and compares the resulting BatchOptions. Apart from the first, the tests that store
// something write through one temporary Preferences and read through another, so they rely on
// values passing through the shared store. The last argument is 8 throughout, and the simultaneous
// rows show it capping the stored number.
class TestBatchOptions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so a value stored by one
    // cannot reach the next.
    void init() { TestSupport::ClearStore(); }

    void storedUnlessGiven()
    {
        Preferences stored;
        stored.setBitrateIndex(7);
        stored.setChannelIndex(0);
        stored.setEvenLoudness(true);
        stored.setLoudnessTarget(-23);
        stored.setTrackLanguage(QStringLiteral("deu"));
        stored.setSkipConverted(true);
        stored.setKeepDates(true);
        stored.setSimultaneousConversions(3);
        const QString folder = TestSupport::NewFolder(QStringLiteral("stored"));
        stored.setOutputFolder(folder);

        // Two of the choices are false over a stored true: a given false has to count as a choice,
        // not as something left out.
        BatchChoices given;
        given.channelIndex = 1;
        given.evenLoudness = false;
        given.skipConverted = false;
        const BatchOptions options = MakeBatchOptions(stored, given, 8);
        QCOMPARE(options.encoder.codecIndex, 0); // MP3 unless given: the codec is not stored
        QCOMPARE(options.encoder.bitrateIndex, 7);
        QCOMPARE(options.encoder.channelIndex, 1);
        QCOMPARE(options.encoder.evenLoudness, false);
        QCOMPARE(options.encoder.loudnessTarget, -23);
        QCOMPARE(options.encoder.trackLanguage, QStringLiteral("deu"));
        QCOMPARE(options.skipConverted, false);
        QVERIFY(options.keepDates);
        // The stored 3 is below the limit of 8, so it passes unchanged.
        QCOMPARE(options.simultaneous, 3);
        QCOMPARE(options.outputFolder, folder);
        QVERIFY(!options.besideSource);
    }

    // Nothing stored: today's loudness target, the dates of the conversion,
    // and the names of the videos.
    void newChoicesWhenNothingStored()
    {
        const BatchOptions options = MakeBatchOptions(Preferences(), BatchChoices(), 8);
        QCOMPARE(options.encoder.loudnessTarget, -16);
        QVERIFY(!options.keepDates);
        QCOMPARE(options.encoder.nameTemplate, QStringLiteral("{name}"));
        QVERIFY(!options.encoder.splitChapters);
    }

    void nameTemplateGiven()
    {
        Preferences().setNameTemplate(QStringLiteral("{artist}/{title}"));
        // The object that stored the template is already destroyed, so this new Preferences can
        // only get it from the store.
        QCOMPARE(MakeBatchOptions(Preferences(), BatchChoices(), 8).encoder.nameTemplate,
                 QStringLiteral("{artist}/{title}"));
        BatchChoices given;
        given.nameTemplate = QStringLiteral("{n} {name}");
        QCOMPARE(MakeBatchOptions(Preferences(), given, 8).encoder.nameTemplate, QStringLiteral("{n} {name}"));
    }

    void chaptersGiven()
    {
        Preferences().setSplitChapters(true);
        QVERIFY(MakeBatchOptions(Preferences(), BatchChoices(), 8).encoder.splitChapters);
        BatchChoices given;
        // Chapters are stored as on, so only a false that counts as given can turn them off.
        given.splitChapters = false;
        QVERIFY(!MakeBatchOptions(Preferences(), given, 8).encoder.splitChapters);
    }

    void loudnessTargetGiven()
    {
        Preferences().setLoudnessTarget(-23);
        BatchChoices given;
        given.loudnessTarget = -14;
        QCOMPARE(MakeBatchOptions(Preferences(), given, 8).encoder.loudnessTarget, -14);
    }

    // Each row runs simultaneous() once: 0 is raised to 1, 4 stays, and 50 is cut to the limit of
    // 8.
    void simultaneous_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("none stored is one") << 0 << 1;
        QTest::newRow("within the most") << 4 << 4;
        QTest::newRow("above the most") << 50 << 8;
    }
    void simultaneous()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        Preferences().setSimultaneousConversions(stored);
        QCOMPARE(MakeBatchOptions(Preferences(), BatchChoices(), 8).simultaneous, expected);
    }

    // Beside the videos no output folder is looked up.
    void besideTheVideosNeedsNoFolder()
    {
        Preferences().setSaveBesideVideo(true);
        const BatchOptions options = MakeBatchOptions(Preferences(), BatchChoices(), 8);
        QVERIFY(options.besideSource);
        QVERIFY(options.outputFolder.isEmpty());
    }
};

// The include below brings in moc's output, needed because the Q_OBJECT class is defined in a
// source file, not a header.
AUDIOLYTH_TEST_MAIN(TestBatchOptions)
#include "tst_batchoptions.moc"
