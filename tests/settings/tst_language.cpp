/*
 * Tests how texts are looked up in a language file and checks the language files of the source
 * tree. Most tests write a small INI file into a new folder, make it the active one with
 * SetActiveLanguageFile() and compare what LanguageText() gives for a key and its English default.
 * The active file is state of the whole process, so it is reset after every test. The last tests
 * read the real files: ListLanguages() supplies their names, and each file is then scanned line by
 * line against KnownKeys and read once more through ReadIniString(). A key added to one side
 * alone, list or file, makes that scan fail.
 */
#include "common/localfiles.h"
#include "language/inifile.h"
#include "language/language.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSet>

using namespace SettingsTest;

namespace {

// Every key a language file may translate: the 38 texts of the windows and
// the 13 messages.
const QStringList KnownKeys = {
    QStringLiteral("Form1.btnAddFiles.Caption"),
    QStringLiteral("Form1.btnRemove.Caption"),
    QStringLiteral("Form1.btnClearAll.Caption"),
    QStringLiteral("Form1.btnOpenFolder.Caption"),
    QStringLiteral("Form1.btnConvert.Caption"),
    QStringLiteral("Form1.btnStop.Caption"),
    QStringLiteral("Form1.Label2.Caption"),
    QStringLiteral("Form1.Lv.Columns[0].Caption"),
    QStringLiteral("Form1.Lv.Columns[1].Caption"),
    QStringLiteral("Form1.Lv.Columns[2].Caption"),
    QStringLiteral("Form1.Image2.Hint"),
    QStringLiteral("Form1.Label1.Hint"),
    QStringLiteral("Form1.Label4.Caption"),
    QStringLiteral("Form1.cbAudioCodec.Items[8]"),
    QStringLiteral("Form1.Menu1.Caption"),
    QStringLiteral("Form1.Settings1.Caption"),
    QStringLiteral("Form1.Exit1.Caption"),
    QStringLiteral("Form1.ConvertFailedAgain1.Caption"),
    QStringLiteral("Form1.Help1.Caption"),
    QStringLiteral("Form1.FollowusonFacebook1.Caption"),
    QStringLiteral("Form1.Visitourwebsite1.Caption"),
    QStringLiteral("Form1.Checkforupdates1.Caption"),
    QStringLiteral("Form1.btnEncoderOptions.Caption"),
    QStringLiteral("Form1.btnSettings.Caption"),
    QStringLiteral("Form1.cbxBesideVideo.Caption"),
    QStringLiteral("FrmEncoderOptions.cbxLoudness.Caption"),
    QStringLiteral("FrmEncoderOptions.lblLoudnessTarget.Caption"),
    QStringLiteral("FrmEncoderOptions.lblOriginalNote.Caption"),
    QStringLiteral("FrmEncoderOptions.lblOpusNote.Caption"),
    QStringLiteral("FrmEncoderOptions.cbxKeepTags.Caption"),
    QStringLiteral("FrmEncoderOptions.lblAudioTrack.Caption"),
    QStringLiteral("FrmEncoderOptions.cbAudioTrack.Items[0]"),
    QStringLiteral("FrmEncoderOptions.cbAudioTrack.Items[2]"),
    QStringLiteral("FrmEncoderOptions.cbAudioTrack.Items[1]"),
    QStringLiteral("FrmEncoderOptions.lblNameTemplate.Caption"),
    QStringLiteral("FrmEncoderOptions.cbxChapters.Caption"),
    QStringLiteral("sMexTrackFallback"),
    QStringLiteral("sMexLoudnessDynamic"),
    QStringLiteral("FrmSettings.CheckBox2.Caption"),
    QStringLiteral("FrmSettings.CheckBox1.Caption"),
    QStringLiteral("FrmSettings.btnOK.Caption"),
    QStringLiteral("FrmSettings.TabSheet2.Caption"),
    QStringLiteral("FrmSettings.TabSheet3.Caption"),
    QStringLiteral("FrmSettings.cbxNotifyOnNewVersion.Caption"),
    QStringLiteral("FrmSettings.cbxSkipConverted.Caption"),
    QStringLiteral("FrmSettings.cbxKeepFolders.Caption"),
    QStringLiteral("FrmSettings.cbxKeepDates.Caption"),
    QStringLiteral("FrmUpdate2.Label3.Caption"),
    QStringLiteral("FrmUpdate2.Label4.Caption"),
    QStringLiteral("FrmUpdate2.btnYes.Caption"),
    QStringLiteral("FrmUpdate2.btnNo.Caption"),
    QStringLiteral("FrmEncoderOptions.Caption"),
    QStringLiteral("FrmEncoderOptions.Label1.Caption"),
    QStringLiteral("FrmEncoderOptions.Label2.Caption"),
    QStringLiteral("FrmEncoderOptions.Label3.Caption"),
    QStringLiteral("FrmEncoderOptions.Label13.Caption"),
    QStringLiteral("FrmEncoderOptions.btnOK.Caption"),
    QStringLiteral("sError1"),
    QStringLiteral("sError2"),
    QStringLiteral("sError3"),
    QStringLiteral("sError4"),
    QStringLiteral("sError5"),
    QStringLiteral("sMex1"),
    QStringLiteral("sMex2"),
    QStringLiteral("sMex3"),
    QStringLiteral("sMex4"),
    QStringLiteral("sMex5"),
    QStringLiteral("sAwake1"),
    QStringLiteral("sSettings1"),
    QStringLiteral("sBatch1"),
    QStringLiteral("sBatch2"),
    QStringLiteral("sBatch3"),
    QStringLiteral("sBatch4"),
    QStringLiteral("sBatch5"),
    QStringLiteral("sBatchPaused"),
    QStringLiteral("sMexPaused"),
    QStringLiteral("sMenuPause"),
    QStringLiteral("sMenuResume"),
    QStringLiteral("sStopAbout"),
    QStringLiteral("sNotify1"),
    QStringLiteral("sCliBadValue"),
    QStringLiteral("sCliTogether"),
    QStringLiteral("sCliLoudnessEquals"),
    QStringLiteral("sCliNoPaths"),
    QStringLiteral("sCliLog"),
    QStringLiteral("sCliSummary"),
    QStringLiteral("sUpdate1"),
    QStringLiteral("sUpdate2"),
    QStringLiteral("sUpdate3"),
    QStringLiteral("sMexSkipped"),
    QStringLiteral("sErrorFolderNotWritable"),
    QStringLiteral("sErrorOutputNotWritable"),
    QStringLiteral("sErrorFolderNotReadable"),
    QStringLiteral("sMenuShowEncoderLog"),
    QStringLiteral("sMenuConvertAgain"),
    QStringLiteral("sCaptionEncoderLog"),
    QStringLiteral("Form1.Lv.AccessibleName"),
    QStringLiteral("Form1.ProgressBar1.AccessibleName"),
    QStringLiteral("sOpenFolder"),
    QStringLiteral("sErrorOutputIsFolder"),
    QStringLiteral("sCliNotWithFormat"),
    QStringLiteral("sCliNameShard"),
    QStringLiteral("sCliNameWatch"),
    QStringLiteral("sCliNameRetry"),
    QStringLiteral("sMexBitrateFitted"),
    QStringLiteral("sErrorProbeGaveUp"),
    QStringLiteral("sMexProbeGaveUp"),
    QStringLiteral("sMexNameShortened"),
    QStringLiteral("sNamePreview"),
    QStringLiteral("sNamePreviewNone"),
    QStringLiteral("sNameBrace"),
    QStringLiteral("sNameUnknownField"),
    QStringLiteral("sNameOutside"),
    QStringLiteral("sMexCutAtPackets"),
    QStringLiteral("sErrorOutsideBase"),
    QStringLiteral("sCliListUnreadable"),
    QStringLiteral("sCliReportUnwritable"),
    QStringLiteral("sCliWatchAlone"),
    QStringLiteral("sCliWatchSlow"),
    QStringLiteral("sCliWatchFailed"),
    QStringLiteral("sCliRetryPlaced"),
    QStringLiteral("sCliRetryAlone"),
    QStringLiteral("sCliRetryUnreadable"),
    QStringLiteral("sCliRetryNotAReport"),
    QStringLiteral("sCliRetryNoPlace"),
    QStringLiteral("sCliRetryNothing"),
    QStringLiteral("sMexRateFitted"),
    QStringLiteral("sPresetSpeech"),
    QStringLiteral("sPresetPodcast"),
    QStringLiteral("sPresetMusic"),
    QStringLiteral("sPresetAudiobook"),
    QStringLiteral("sPresetBadName"),
    QStringLiteral("sPresetBadValue"),
    QStringLiteral("sPresetAtLine"),
    QStringLiteral("sPresetMissing"),
    QStringLiteral("sPresetNotIni"),
    QStringLiteral("sPresetTwice"),
    QStringLiteral("sPresetUnreadable"),
    QStringLiteral("sPresetTooLarge"),
    QStringLiteral("sPresetNone"),
    QStringLiteral("FrmEncoderOptions.btnSavePreset.Caption"),
    QStringLiteral("FrmEncoderOptions.btnPresets.Caption"),
    QStringLiteral("sPresetFiles"),
    QStringLiteral("sPresetNameTitle"),
    QStringLiteral("sPresetNamePrompt"),
    QStringLiteral("sPresetExportTitle"),
    QStringLiteral("sPresetImportTitle"),
    QStringLiteral("sPresetUnchosen"),
    QStringLiteral("sPresetCannotKeep"),
    QStringLiteral("sPresetReplace"),
    QStringLiteral("sPresetDeleteQuestion"),
    QStringLiteral("sPresetExportFailed"),
    QStringLiteral("sPresetImportFailed"),
    QStringLiteral("sPresetImportReplace"),
    QStringLiteral("sPresetMenuDelete"),
    QStringLiteral("sPresetMenuExport"),
    QStringLiteral("sPresetMenuExportAll"),
    QStringLiteral("sPresetMenuImport"),
    QStringLiteral("sPresetMenuBuiltIns"),
    QStringLiteral("sCliNoPresets"),
};

// The source folder comes from the build as a string literal, which the compiler joins with the
// rest of the path. The tests therefore read the files in the source tree and do not depend on
// LanguageFolder(), which looks beside the program.
QString ShippedLanguageFolder()
{
    return QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is no test itself: it fills the table of rows for the slot of the same name without the
// ending, which then runs once for each row.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every row, also after one that failed. Without it, a test that
    // leaves a file active would decide what the next lookup finds.
    void cleanup() { SetActiveLanguageFile(QString()); }

    // Each row is a path from which no text can be read, and all must end the same way: the
    // caller's default comes back and nothing is reported as an error.
    void lookupWithoutFileGivesDefault_data()
    {
        QTest::addColumn<QString>("activeFile");
        const QString folder = TestSupport::NewFolder(QStringLiteral("nolang"));
        // A folder may carry a name that ends in .ini. Its path exists, so a check for existence
        // alone would not be enough to tell it from a language file.
        QDir(folder).mkdir(QStringLiteral("Folder.ini"));
        QTest::newRow("no language chosen") << QString();
        QTest::newRow("no file of that name") << folder + QStringLiteral("/English.ini");
        QTest::newRow("a folder of that name") << folder + QStringLiteral("/Folder.ini");
        QTest::newRow("no language folder") << folder + QStringLiteral("/Langs/Deutsch.ini");
    }
    void lookupWithoutFileGivesDefault()
    {
        QFETCH(QString, activeFile);
        SetActiveLanguageFile(activeFile);
        // The default is passed in by the caller, so the comparison holds only if LanguageText()
        // hands that very text back.
        QCOMPARE(LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!")), QStringLiteral("Completed!"));
    }

    // Takes one file through its life: it holds a single key, is rewritten, and is then deleted.
    // SetActiveLanguageFile() is called just once, so the later results can't come from choosing
    // the file again.
    void lookupFollowsTheFile()
    {
        const QString path = TestSupport::NewFolder(QStringLiteral("lang")) + QStringLiteral("/Partial.ini");
        QVERIFY(WriteTextFile(path, "[Language]\nsMex3=Fertig!\n"));
        SetActiveLanguageFile(path);
        QCOMPARE(ActiveLanguageFile(), path);
        QCOMPARE(LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!")), QStringLiteral("Fertig!"));
        // A key that the file lacks falls back on its own: sMex3 is translated while sMex2, asked
        // of the same file, gives the default "Stopped".
        QCOMPARE(LanguageText(QStringLiteral("sMex2"), QStringLiteral("Stopped")), QStringLiteral("Stopped"));

        // A change to the file shows at the next lookup; a file deleted after
        // it was chosen gives English again.
        QVERIFY(WriteTextFile(path, "[Language]\nsMex3=Erledigt\n"));
        // The old text "Fertig!" would come back here if the lookup kept what it had read from the
        // file the first time.
        QCOMPARE(LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!")), QStringLiteral("Erledigt"));
        QVERIFY(QFile::remove(path));
        QCOMPARE(LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!")), QStringLiteral("Completed!"));
    }

    void languageFolderIsBesideTheProgram()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("program"));
        SetProgramFolder(folder);
        QCOMPARE(LanguageFolder(), folder + QStringLiteral("/Langs"));
        // cleanup() resets only the language file, so the program folder, which is also shared by
        // the whole process, is put back here.
        SetProgramFolder(QString());
    }

    // Fills one folder with names that belong in the list and names that do not, created out of
    // order so that the sorting shows. Of the 12 files, 8 are listed; the link makes it 9 names.
    void listing()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("Langs"));
        const QStringList files = {
            QStringLiteral("zeta.ini"),      QStringLiteral("Italiano.ini"), QStringLiteral("deutsch.old.ini"),
            QStringLiteral("Deutsch.ini"),   QStringLiteral("Español.ini"),  QStringLiteral("_Draft.ini"),
            QStringLiteral("English.txt"),   QStringLiteral("Readme"),       QStringLiteral(".Hidden.ini"),
            QStringLiteral("Alpha.ini.bak"), QStringLiteral("alpha.ini"),    QStringLiteral("UPPER.INI"),
        };
        for (const QString &file : files)
            QVERIFY(WriteTextFile(folder + u'/' + file, "[Language]\n"));
        // A folder that ends in .ini must stay out of the list, although its name alone would
        // pass.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Folder.ini")));
        // A link to a file counts as a file and is listed under its own name, "Link", beside the
        // "Deutsch" it points to.
        QVERIFY(QFile::link(folder + QStringLiteral("/Deutsch.ini"), folder + QStringLiteral("/Link.ini")));

        // The names lose only the last ".ini", so "deutsch.old.ini" becomes "deutsch.old". Letter
        // case is ignored in the order (alpha, Deutsch, deutsch.old) but not in the ending, which
        // leaves out UPPER.INI. The underscore comes after the letters, as it does when upper-case
        // forms are compared: Z is 0x5A and _ is 0x5F. With lower-case forms, "_Draft" would stand
        // before "alpha", since a is 0x61.
        const QStringList expected = {
            QStringLiteral(".Hidden"),     QStringLiteral("alpha"),   QStringLiteral("Deutsch"),
            QStringLiteral("deutsch.old"), QStringLiteral("Español"), QStringLiteral("Italiano"),
            QStringLiteral("Link"),        QStringLiteral("zeta"),    QStringLiteral("_Draft"),
        };
        QCOMPARE(ListLanguages(folder), expected);
    }

    void listingOfMissingFolderIsEmpty()
    {
        QCOMPARE(ListLanguages(TestSupport::IsolatedRoot() + QStringLiteral("/no-such-folder")), QStringList());
        // QDir takes an empty path as the current directory. An empty folder name must
        // nevertheless give an empty list, not the INI files of wherever the program was started.
        QCOMPARE(ListLanguages(QString()), QStringList());
    }

    // Asks only that these five are there, so a further language can be added without a change
    // here. The name is given as the message because the loop would otherwise not tell which one
    // is missing.
    void shippedLanguages()
    {
        const QStringList names = ListLanguages(ShippedLanguageFolder());
        for (const QString &name : {QStringLiteral("Deutsch"), QStringLiteral("Español"), QStringLiteral("Français"),
                                    QStringLiteral("Italiano"), QStringLiteral("Português")})
            QVERIFY2(names.contains(name), qPrintable(name));
    }

    // The rows come from the folder itself, so a new language file is tested as soon as it is
    // there. An empty folder would give no rows at all; shippedLanguages() is the test that fails
    // then.
    void shippedFileHoldsEveryKey_data()
    {
        QTest::addColumn<QString>("path");
        const auto names = ListLanguages(ShippedLanguageFolder());
        for (const QString &name : names)
            QTest::newRow(name.toUtf8().constData()) << ShippedLanguageFolder() + u'/' + name + QStringLiteral(".ini");
    }
    // Checks a file in two passes. The first splits the raw text itself, since a lookup by key
    // can't show unknown keys, repeated ones or ones in a wrong section. The second reads the
    // values the way the reader of INI files does.
    void shippedFileHoldsEveryKey()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "\r\n" stands first among the alternatives so that it is taken as one line end; tried as
        // single characters it would yield an extra empty line.
        const QStringList lines =
            DecodeIniContent(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));

        // Exactly the known keys, each once, all in the section "Language".
        QStringList keys;
        // Empty until the first header is met, so a key that stands above any section fails the
        // comparison below.
        QString section;
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u';'))
                continue;
            // The header is kept with its brackets and compared as written, which makes
            // "[language]" a failure too.
            if (trimmed.startsWith(u'[')) {
                section = trimmed;
                continue;
            }
            QCOMPARE(section, QStringLiteral("[Language]"));
            QVERIFY2(trimmed.contains(u'='), qPrintable(trimmed));
            // The key ends at the first equals sign; a translation may hold more of them.
            keys << trimmed.left(trimmed.indexOf(u'=')).trimmed();
        }
        // Sorting makes the order within the file irrelevant but keeps repeated keys: one that
        // occurs twice leaves the list one entry too long. A set would hide that.
        QStringList sortedKeys = keys;
        sortedKeys.sort();
        QStringList sortedKnown = KnownKeys;
        sortedKnown.sort();
        QCOMPARE(sortedKeys, sortedKnown);

        for (const QString &key : KnownKeys) {
            // The default is empty here, so a missing key and a key without a text both fail the
            // next check.
            const QString text = ReadIniString(path, QStringLiteral("Language"), key, QString());
            QVERIFY2(!text.isEmpty(), qPrintable(key));
            // The replacement character is what decoding puts in place of bytes it can't make
            // sense of, so finding it means the file is damaged or in another encoding.
            QVERIFY2(!text.contains(QChar::ReplacementCharacter), qPrintable(key));
        }
        // A translation of this text has to keep the %S, with a capital S; its place in the
        // sentence is free.
        QVERIFY(ReadIniString(path, QStringLiteral("Language"), QStringLiteral("sUpdate3"), QString())
                    .contains(QStringLiteral("%S")));
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp file, so
// its generated code must be compiled after the class is known.
AUDIOLYTH_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
