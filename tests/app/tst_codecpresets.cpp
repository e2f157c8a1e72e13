// The presets in the main window's codec list: listed after the formats,
// following what the encoder options window saves and deletes and the
// interface language; one chosen applies its choices and the list shows its
// format again, so that the list always gives a codec index; a batch then
// converts with the preset's choices.

#include "common/localfiles.h"
#include "conversion/formats/audioformats.h"
#include "fakeencoder.h"
#include "language/language.h"
#include "programwindows.h"
#include "settings/store/preferences.h"
#include "settings/windows/presetdialogs.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

QStringList entriesAfterTheFormats()
{
    QComboBox *list = Form1->cbAudioCodec();
    QStringList entries;
    for (int i = int(AudioFormats().size()); i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

int positionOf(const QString &text)
{
    return Form1->cbAudioCodec()->findText(text);
}

QString valueOf(const QStringList &args, const QString &option)
{
    const int at = int(args.indexOf(option));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("<no %1>").arg(option);
}

// The names of every stored value.
QStringList storedNames()
{
    return QSettings(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth")).allKeys();
}

QString ShippedLanguage(const QString &name)
{
    return QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/") + name + QStringLiteral(".ini");
}

} // namespace

class TestCodecPresets : public QObject
{
    Q_OBJECT
    QString m_programFolder;
    std::optional<QString> m_name;

private slots:
    void initTestCase()
    {
        m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        QDir(m_programFolder).mkdir(QStringLiteral("Langs"));
        QVERIFY(QFile::copy(ShippedLanguage(QStringLiteral("Deutsch")),
                            m_programFolder + QStringLiteral("/Langs/Deutsch.ini")));
        SetProgramFolder(m_programFolder);
        PresetDialogs dialogs;
        dialogs.askName = [this](QWidget *) { return m_name; };
        dialogs.confirm = [](QWidget *, const QString &) { return true; };
        SetPresetDialogs(dialogs);
    }

    void init()
    {
        TestSupport::ClearStore();
        CreateTestWindows();
        FrmSettings->playSoundBox()->setChecked(false);
    }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetPresetDialogs({});
        SetActiveLanguageFile(QString());
        SetProgramFolder(QString());
    }

    void listedAfterTheFormats()
    {
        QComboBox *list = Form1->cbAudioCodec();
        QCOMPARE(entriesAfterTheFormats(),
                 (QStringList{QString(), QStringLiteral("Speech for transcription"), QStringLiteral("Podcast"),
                              QStringLiteral("Music archive"), QStringLiteral("Audiobook")}));
        QVERIFY(!(list->model()->flags(list->model()->index(int(AudioFormats().size()), 0)) & Qt::ItemIsSelectable));
        // The presets carry no codec index: a format's entry is the only one
        // that holds one.
        for (int i = int(AudioFormats().size()); i < list->count(); ++i)
            QVERIFY(!list->itemData(i).isValid());
    }

    // Chosen, by the mouse or the keys, a preset's format is shown again and
    // its choices are the encoder options'; what the options tell a batch
    // always comes with a codec index.
    void choosingAPreset_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("format");
        QTest::newRow("Speech for transcription, by the keys in the open list")
            << "Speech for transcription" << true << "WAV";
        QTest::newRow("Podcast") << "Podcast" << false << "MP3";
        QTest::newRow("Music archive") << "Music archive" << false << "FLAC";
        QTest::newRow("Audiobook") << "Audiobook" << false << "M4A";
    }
    void choosingAPreset()
    {
        QFETCH(QString, preset);
        QFETCH(bool, byKey);
        QFETCH(QString, format);
        QComboBox *list = Form1->cbAudioCodec();
        QList<int> codecsTold;
        connect(FrmEncoderOptions, &EncoderOptionsWindow::choicesChanged, list,
                [&codecsTold] { codecsTold << Form1->encoderSettings().codecIndex; });
        if (byKey) {
            Form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form1));
            list->setCurrentIndex(positionOf(QStringLiteral("Original")));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(list->view()->isVisible());
            QTest::keyClick(list->view(), Qt::Key_Down); // over the separator
            QTest::keyClick(list->view(), Qt::Key_Return);
        } else {
            list->setCurrentIndex(positionOf(preset));
        }
        QCOMPARE(list->currentText(), format);
        const Preset chosen = Preferences().presets().at(positionOf(preset) - int(AudioFormats().size()) - 1);
        QCOMPARE(Form1->encoderSettings().codecIndex, chosen.codecIndex);
        QCOMPARE(list->currentData().toInt(), chosen.codecIndex);
        FrmEncoderOptions->setCodecIndex(chosen.codecIndex);
        Preset shown = chosen;
        shown.builtIn.clear();
        QCOMPARE(FrmEncoderOptions->presetOf(chosen.name), shown);
        QVERIFY(!codecsTold.isEmpty());
        for (const int codec : std::as_const(codecsTold))
            QCOMPARE(codec, chosen.codecIndex);
        // The options are stored as if chosen one by one; the codec, as
        // ever, is not.
        QCOMPARE(Preferences().channelIndex(), chosen.channels == 1 ? 0 : 1);
        QVERIFY(!storedNames().contains(QStringLiteral("cbAudioCodec")));
    }

    // The closed list steps through the formats alone, however it is
    // stepped: one step too far must not set every encoder option.
    void closedListStepsOverThePresets_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key"); // 0: the wheel turned down
        QTest::addColumn<QString>("to");
        QTest::newRow("Down from the last format") << "Original" << int(Qt::Key_Down) << "Original";
        QTest::newRow("Page Down from the last format") << "Original" << int(Qt::Key_PageDown) << "Original";
        QTest::newRow("End") << "MP3" << int(Qt::Key_End) << "Original";
        QTest::newRow("a letter only a preset starts with") << "MP3" << int(Qt::Key_P) << "MP3";
        QTest::newRow("the wheel") << "Original" << 0 << "Original";
        QTest::newRow("Up still steps") << "Original" << int(Qt::Key_Up) << "M4A";
    }
    void closedListStepsOverThePresets()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QComboBox *list = Form1->cbAudioCodec();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        list->setCurrentIndex(positionOf(from));
        list->setFocus();
        const int channels = Preferences().channelIndex();
        if (key == 0) {
            const QPoint centre = list->rect().center();
            QWheelEvent wheel(centre, list->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list, &wheel);
        } else {
            QTest::keyClick(list, Qt::Key(key));
        }
        QCOMPARE(list->currentText(), to);
        QCOMPARE(Preferences().channelIndex(), channels);
        // The presets can still be chosen.
        const int presets = int(AudioFormats().size()) + 1;
        for (int position = presets; position < list->count(); ++position)
            QVERIFY(list->model()->flags(list->model()->index(position, 0)) & Qt::ItemIsEnabled);
    }

    // Saved, deleted and all deleted in the encoder options window, and
    // named in another language, the presets are listed anew; the codec
    // chosen stays.
    void followsThePresets()
    {
        QComboBox *list = Form1->cbAudioCodec();
        list->setCurrentIndex(positionOf(QStringLiteral("OGG")));
        QSignalSpy moved(list, &QComboBox::currentIndexChanged);
        m_name = QStringLiteral("Lecture \\ notes");
        FrmEncoderOptions->setCodecIndex(4);
        FrmEncoderOptions->saveAsPreset();
        QCOMPARE(entriesAfterTheFormats().last(), QStringLiteral("Lecture \\\\ notes")); // escaped as names are
        FrmEncoderOptions->deletePreset(QStringLiteral("Podcast"));
        QCOMPARE(entriesAfterTheFormats(),
                 (QStringList{QString(), QStringLiteral("Speech for transcription"), QStringLiteral("Music archive"),
                              QStringLiteral("Audiobook"), QStringLiteral("Lecture \\\\ notes")}));

        FrmSettings->cbLang()->setEditText(QStringLiteral("Deutsch"));
        FrmSettings->switchLanguage();
        QCOMPARE(entriesAfterTheFormats(),
                 (QStringList{QString(), QStringLiteral("Sprache für Transkription"), QStringLiteral("Musikarchiv"),
                              QStringLiteral("Hörbuch"), QStringLiteral("Lecture \\\\ notes")}));
        FrmSettings->cbLang()->setEditText(QStringLiteral("English"));
        FrmSettings->switchLanguage();

        for (const QString &name : {QStringLiteral("Speech for transcription"), QStringLiteral("Music archive"),
                                    QStringLiteral("Audiobook"), QStringLiteral("Lecture \\ notes")})
            FrmEncoderOptions->deletePreset(name);
        QCOMPARE(list->count(), int(AudioFormats().size()));
        FrmEncoderOptions->bringBackBuiltInPresets();
        QCOMPARE(entriesAfterTheFormats().size(), 5);
        QCOMPARE(list->currentText(), QStringLiteral("OGG"));
        QVERIFY(moved.isEmpty());
    }

    // A batch after a preset was chosen converts with the preset's choices.
    void convertsWithThePreset()
    {
        Form1->edOutputDir()->setText(TestSupport::NewFolder(QStringLiteral("output")) + QLatin1Char('/'));
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/talk.avi")));
        Form1->addFiles({sources + QStringLiteral("/talk.avi")});
        FakeEncoder::ClearInvocations(m_programFolder);
        Form1->cbAudioCodec()->setCurrentIndex(positionOf(QStringLiteral("Speech for transcription")));
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        Form1->convert();
        QVERIFY(ended.wait(120000));
        QCOMPARE(JobText(0, 2), QStringLiteral("Completed!"));
        const QStringList args = FakeEncoder::Invocations(m_programFolder).value(0);
        QCOMPARE(valueOf(args, QStringLiteral("-acodec")), QStringLiteral("pcm_s16le"));
        QCOMPARE(valueOf(args, QStringLiteral("-ar")), QStringLiteral("16000"));
        QCOMPARE(valueOf(args, QStringLiteral("-ac")), QStringLiteral("1"));
        QVERIFY(!args.contains(QStringLiteral("-af"))); // no boost
        QVERIFY(args.last().endsWith(QStringLiteral(".wav")));
    }
};

AUDIOLYTH_TEST_MAIN(TestCodecPresets)
#include "tst_codecpresets.moc"
