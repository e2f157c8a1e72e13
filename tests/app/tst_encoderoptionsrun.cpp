// Choices made in the encoder options window during a batch: the file under
// way keeps the arguments it was started with, the next file gets the new ones.

#include "common/localfiles.h"
#include "fakeencoder.h"
#include "programwindows.h"
#include "settings/store/preferences.h"
#include "settings/windows/spinedit.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

namespace {

// The value that follows option in an encoder argument list, or a note that it is missing.
QString valueOf(const QStringList &args, const QString &option)
{
    // indexOf finds the first occurrence, or gives -1 when the option is absent.
    const int at = int(args.indexOf(option));
    // An absent option and one that ends the list both give the note, so a comparison fails with
    // readable text instead of reading past the end. With "-ab", "128k" in the list, "-ab" gives
    // "128k"; with no "-af" the result is "<no -af>", which the "Original" row of
    // optionsFollowTheCodec expects.
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("<no %1>").arg(option);
}

// The four options the window decides, as they reached the encoder.
QStringList encoderOptions(const QStringList &args)
{
    // The order is bitrate, sample rate, channels, filter; the expected lists in
    // choiceDuringARunAppliesFromTheNextFile are written in the same order.
    return {valueOf(args, QStringLiteral("-ab")), valueOf(args, QStringLiteral("-ar")),
            valueOf(args, QStringLiteral("-ac")), valueOf(args, QStringLiteral("-af"))};
}

// Runs action once the encoder options window is the modal window.
// Presses Convert and waits for the batch to end.
void convert()
{
    // The spy must exist before the click: a batch that ends while the click is still being
    // handled would otherwise go unseen.
    QSignalSpy ended(Form1, &MainWindow::batchEnded);
    QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnConvert")), Qt::LeftButton);
    // Waiting after the batch is already over would run into the timeout, hence the check. QVERIFY
    // returns from this helper alone, so after a timeout the test is marked failed but the caller
    // goes on to its own checks.
    if (Form1->isConverting())
        QVERIFY(ended.wait(120000));
}

// Polls by setting a fresh 10 ms timer until the window is modal. Call it before the click that
// opens the window, because that click does not return until the window closes; the timer fires
// inside the window's own event loop. The action is copied along, but what it captures by
// reference must live until the window is closed, and the action itself has to press OK to let the
// test continue.
void whenOptionsWindowShows(std::function<void()> action)
{
    QTimer::singleShot(10, qApp, [action] {
        if (QApplication::activeModalWidget() != FrmEncoderOptions)
            whenOptionsWindowShows(action);
        else
            action();
    });
}

} // namespace

// The tests share one set of windows and one program folder and run in the order they are
// declared. The first relies on the window's starting values (128 Kbit/s, 48 kHz, stereo, 5 dB);
// the later ones begin by emptying the job list and put back the codec, loudness, template or
// probe script they changed, so that the next one is not affected.
class TestEncoderOptionsRun : public QObject
{
    Q_OBJECT

    QString m_programFolder;

private slots:
    void initTestCase()
    {
        // The folder with the fake encoder is made current before the windows are created, so they
        // never work with another one.
        m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        SetProgramFolder(m_programFolder);
        CreateTestWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The closing slash matters to nameTemplateShownAndUsed, which appends file names directly
        // to this text.
        Form1->edOutputDir()->setText(TestSupport::NewFolder(QStringLiteral("output")) + QLatin1Char('/'));
        // Both are switched off so that the end of a batch neither plays a sound nor touches the
        // machine running the tests.
        FrmSettings->playSoundBox()->setChecked(false);
        FrmSettings->shutdownBox()->setChecked(false);
    }

    void cleanupTestCase()
    {
        // Reverse order of initTestCase: the windows go while their program folder is still set.
        DestroyTestWindows();
        SetProgramFolder(QString());
    }

    void choiceDuringARunAppliesFromTheNextFile()
    {
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        // The first file lasts long enough for the choice to be made during it.
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/first.avi"), QStringLiteral("steps=4\npace=300")));
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/second.avi")));
        Form1->addFiles({sources + QStringLiteral("/first.avi"), sources + QStringLiteral("/second.avi")});
        // The record of encoder runs is kept in the shared program folder, so it is emptied just
        // before a batch; the counts and positions checked afterwards then belong to that batch.
        FakeEncoder::ClearInvocations(m_programFolder);

        // From the first row's "Converting..." to the start of its encoder the
        // run lets no event through, so the queued call comes once the first
        // file's arguments are fixed and while the run is still on that file:
        // the user opens the options window, chooses, and presses OK. The
        // batch goes on behind the window.
        bool choseDuringFirstFile = false;
        auto choose = [&] {
            // Noted before the first key press, and checked once the batch is over. The text in
            // column 2 of row 0 shows that the first file is still being converted.
            choseDuringFirstFile = Form1->isConverting() && JobText(0, 2) == QLatin1String("Converting...");
            QTest::keyClick(FrmEncoderOptions->cbBitrate(), Qt::Key_Down); // 128 -> 160 Kbit/s
            QTest::keyClick(FrmEncoderOptions->cbFrequency(), Qt::Key_Up); // 48 -> 44.1 kHz
            QTest::keyClick(FrmEncoderOptions->cbChannels(), Qt::Key_Up);  // Stereo -> Mono
            QLineEdit *decibels = FrmEncoderOptions->spDecibels()->findChild<QLineEdit *>();
            // With the old text selected, typing replaces the 5 instead of adding digits to it.
            decibels->selectAll();
            QTest::keyClicks(decibels, QStringLiteral("12")); // 5 -> 12 dB
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        };
        // The order counts: the click blocks until OK is pressed, so the timer that will press it
        // has to be set first.
        auto openOptions = [&] {
            whenOptionsWindowShows(choose);
            QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        };
        // The lambda captures the connection it belongs to by reference; that works because it
        // reads it only when the signal fires, after the assignment is done.
        const QMetaObject::Connection watch =
            connect(Form1->jobList()->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &first) {
                // dataChanged also reports other rows and other changes of this row, so the row
                // and its status text are both checked.
                if (first.row() == 0 && JobText(0, 2) == QLatin1String("Converting...")) {
                    // Disconnected at the first match, since a later change to the row while it
                    // still says "Converting..." would open the window a second time.
                    disconnect(watch);
                    // Queued, so the model's signal returns to the run first. A direct call would
                    // open the modal window inside that signal, before the first file's arguments
                    // are fixed.
                    QMetaObject::invokeMethod(this, openOptions, Qt::QueuedConnection);
                }
            });

        convert();
        // Does nothing if the lambda has already disconnected itself. Otherwise it keeps the
        // model, which outlives this function, from calling a lambda whose captured locals are
        // gone.
        disconnect(watch);

        // Without this the test could pass for the wrong reason: a choice made after the first
        // file had finished would also leave that file with the old arguments.
        QVERIFY(choseDuringFirstFile);
        QCOMPARE(JobText(0, 2), QStringLiteral("Completed!"));
        QCOMPARE(JobText(1, 2), QStringLiteral("Completed!"));
        const QList<QStringList> runs = FakeEncoder::Invocations(m_programFolder);
        // Loudness is off here, so each file takes one run of the encoder, recorded in the order
        // of the list.
        QCOMPARE(runs.size(), 2);
        QCOMPARE(valueOf(runs.at(0), QStringLiteral("-i")), sources + QStringLiteral("/first.avi"));
        QCOMPARE(encoderOptions(runs.at(0)),
                 (QStringList{QStringLiteral("128k"), QStringLiteral("48000"), QStringLiteral("2"),
                              QStringLiteral("volume=5dB")}));
        QCOMPARE(valueOf(runs.at(1), QStringLiteral("-i")), sources + QStringLiteral("/second.avi"));
        QCOMPARE(encoderOptions(runs.at(1)),
                 (QStringList{QStringLiteral("160k"), QStringLiteral("44100"), QStringLiteral("1"),
                              QStringLiteral("volume=12dB")}));
    }

    // The main window's codec decides what the options window lets the user
    // change; the loudness choice reaches the encoder of the next batch.
    void optionsFollowTheCodec_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("shaping");
        QTest::addColumn<QString>("filter");
        // Measured first, then one gain.
        QTest::newRow("MP3") << 0 << true << "loudnorm=I=-16:TP=-1.5:LRA=7.00:measured_I=";
        // The expected filter is valueOf's note for a missing option, so the same prefix check
        // proves that no filter was passed.
        QTest::newRow("Original") << 8 << false << "<no -af>";
    }
    void optionsFollowTheCodec()
    {
        QFETCH(int, codec);
        QFETCH(bool, shaping);
        QFETCH(QString, filter);
        QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
        // The codec is looked up by the item's data, not by its position in the list.
        Form1->cbAudioCodec()->setCurrentIndex(Form1->cbAudioCodec()->findData(codec));

        QList<bool> shown; // bitrate enabled, loudness enabled, note visible
        whenOptionsWindowShows([&] {
            // Read while the window is open, because isVisible is false for a child of a closed
            // window. If this never ran, the list would stay empty and the comparison below would
            // fail.
            shown = {FrmEncoderOptions->cbBitrate()->isEnabled(), FrmEncoderOptions->cbxLoudness()->isEnabled(),
                     FrmEncoderOptions->findChild<QWidget *>(QStringLiteral("lblOriginalNote"))->isVisible()};
            // setChecked works on a disabled box too, where a click would not. So for "Original"
            // the box is ticked as well, and the batch shows that the tick has no effect there.
            FrmEncoderOptions->cbxLoudness()->setChecked(true);
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        QCOMPARE(shown, (QList<bool>{shaping, shaping, !shaping}));

        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/clip.avi")));
        Form1->addFiles({sources + QStringLiteral("/clip.avi")});
        FakeEncoder::ClearInvocations(m_programFolder);
        convert();
        const QList<QStringList> runs = FakeEncoder::Invocations(m_programFolder);
        // Loudness takes two runs for one file, the first to measure and the second to convert;
        // "Original" takes the converting run alone.
        QCOMPARE(runs.size(), shaping ? 2 : 1);
        const QString given = valueOf(runs.last(), QStringLiteral("-af"));
        // A prefix is compared because the measured figures follow it.
        QVERIFY2(given.startsWith(filter), qPrintable(given));

        FrmEncoderOptions->cbxLoudness()->setChecked(false);
        Form1->cbAudioCodec()->setCurrentIndex(0);
    }

    // A loudness target typed in the window reaches both runs of the encoder.
    void loudnessTargetReachesTheEncoder()
    {
        QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
        whenOptionsWindowShows([&] {
            FrmEncoderOptions->cbxLoudness()->setChecked(true);
            QLineEdit *target = FrmEncoderOptions->cbLoudnessTarget()->lineEdit();
            target->setFocus();
            target->selectAll();
            QTest::keyClicks(target, QStringLiteral("-23"));
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);

        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/clip.avi")));
        Form1->addFiles({sources + QStringLiteral("/clip.avi")});
        FakeEncoder::ClearInvocations(m_programFolder);
        convert();
        // Put back before the checks, since a failing check leaves the function at once and later
        // tests would inherit the tick.
        FrmEncoderOptions->cbxLoudness()->setChecked(false);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_programFolder);
        QCOMPARE(runs.size(), 2);
        // The measuring run asks for its figures as JSON and has the range as 7; the converting
        // run writes it as 7.00 and goes on with the measured values.
        QCOMPARE(valueOf(runs.first(), QStringLiteral("-af")),
                 QStringLiteral("loudnorm=I=-23:TP=-1.5:LRA=7:print_format=json"));
        const QString converting = valueOf(runs.last(), QStringLiteral("-af"));
        QVERIFY2(converting.startsWith(QLatin1String("loudnorm=I=-23:TP=-1.5:LRA=7.00:measured_I=")),
                 qPrintable(converting));
    }

    // "OPUS" chosen in the codec list: the window offers Opus's rates, and
    // the one chosen there reaches the encoder with Opus's encoder and file.
    void opusRatesReachTheEncoder()
    {
        QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
        Form1->cbAudioCodec()->setCurrentIndex(Form1->cbAudioCodec()->findText(QStringLiteral("OPUS")));
        bool opusListShown = false;
        whenOptionsWindowShows([&] {
            // Two separate frequency lists exist, and the codec decides which one is visible; this
            // too has to be read while the window is open.
            opusListShown =
                FrmEncoderOptions->cbOpusFrequency()->isVisible() && !FrmEncoderOptions->cbFrequency()->isVisible();
            FrmEncoderOptions->cbOpusFrequency()->setFocus();
            QTest::keyClick(FrmEncoderOptions->cbOpusFrequency(), Qt::Key_Up); // 48 -> 24 kHz
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        QVERIFY(opusListShown);

        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        QVERIFY(FakeEncoder::MakeSource(sources + QStringLiteral("/talk.avi")));
        Form1->addFiles({sources + QStringLiteral("/talk.avi")});
        FakeEncoder::ClearInvocations(m_programFolder);
        convert();
        // Codec and rate are put back before the checks, so a failure here does not reach the next
        // tests.
        Form1->cbAudioCodec()->setCurrentIndex(0);
        FrmEncoderOptions->cbOpusFrequency()->setCurrentIndex(4);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_programFolder);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(valueOf(runs.first(), QStringLiteral("-acodec")), QStringLiteral("libopus"));
        QCOMPARE(valueOf(runs.first(), QStringLiteral("-ar")), QStringLiteral("24000"));
        // The output file is the last argument of the encoder.
        QVERIFY(runs.first().last().endsWith(QLatin1String(".opus")));
    }

    // The preview under the name field shows the name of the first selected
    // row as its tags make it, once ffprobe has told them, and why a
    // template cannot be used; the template typed names the batch's outputs.
    void nameTemplateShownAndUsed()
    {
        QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        const QString first = sources + QStringLiteral("/first.avi");
        const QString second = sources + QStringLiteral("/second.avi");
        QVERIFY(FakeEncoder::MakeSource(first));
        QVERIFY(FakeEncoder::MakeSource(second));
        // ffprobe tells the second video's tags, and nothing of the first's.
        const QString probe = m_programFolder + QStringLiteral("/ffmpeg/ffprobe");
        QFile script(probe);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The loop leaves the last argument, the video's path, in $last, and the pattern then
        // picks the answer by file name.
        script.write(
            "#!/bin/sh\n"
            "for last; do :; done\n"
            "case \"$last\" in\n"
            "*second*) echo '{\"streams\":[],\"format\":{\"tags\":{\"artist\":\"Ann\",\"title\":\"Song\"}}}' ;;\n"
            "*) echo '{\"streams\":[],\"format\":{}}' ;;\n"
            "esac\n");
        script.close();
        // A newly written file is not executable, and the program could not start the script
        // without this.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        Form1->addFiles({first, second});
        // Row 1 is the second video, the one with tags; its place in the list is where the 2 in
        // "Ann/2 Song" comes from.
        Form1->jobList()->setCurrentIndex(Form1->jobList()->model()->index(1, 0));

        QStringList previews;
        whenOptionsWindowShows([&] {
            QLineEdit *field = FrmEncoderOptions->edNameTemplate();
            field->setFocus();
            field->selectAll();
            // The closing brace is left out on purpose. The message about it is read straight
            // away, as it does not depend on ffprobe.
            QTest::keyClicks(field, QStringLiteral("{artist}/{n} {title"));
            previews << FrmEncoderOptions->lblNamePreview()->text();
            QTest::keyClicks(field, QStringLiteral("}"));
            // The tags come from a separate process, so the preview is polled instead of read
            // once.
            QTRY_COMPARE_WITH_TIMEOUT(FrmEncoderOptions->lblNamePreview()->text(),
                                      QStringLiteral("Preview: Ann/2 Song.mp3"), 60000);
            previews << FrmEncoderOptions->lblNamePreview()->text();
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        // A single entry would mean that the wait for the tags ran out.
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews.first(), QStringLiteral("The file-name template has a brace without its pair."));

        const QString output = Form1->edOutputDir()->text();
        convert();
        // The template is reset both in the field and in the stored preferences, again ahead of
        // the checks.
        FrmEncoderOptions->edNameTemplate()->setText(QStringLiteral("{name}"));
        Preferences().setNameTemplate(QStringLiteral("{name}"));
        QCOMPARE(JobText(0, 2), QStringLiteral("Completed!"));
        QCOMPARE(JobText(1, 2), QStringLiteral("Completed!"));
        // The first video has no tags, so of "{artist}/{n} {title}" only the number remains: no
        // folder for the empty artist and no space before the empty title.
        QVERIFY(QFileInfo::exists(output + QStringLiteral("1.mp3")));
        QVERIFY(QFileInfo::exists(output + QStringLiteral("Ann/2 Song.mp3")));
        // Removed so that the next test does not get this script's answers.
        QFile::remove(probe);
    }

    // Split into chapters, the preview shows the first chapter's name; a
    // video without chapters keeps its own.
    void chapterNameShown()
    {
        QTest::mouseClick(Form1->findChild<QAbstractButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
        const QString sources = TestSupport::NewFolder(QStringLiteral("sources"));
        const QString film = sources + QStringLiteral("/film.mkv");
        QVERIFY(FakeEncoder::MakeSource(film));
        // The answer for film.mkv lies beside it as film.mkv.probe.
        QFile answer(film + QStringLiteral(".probe"));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(R"({"chapters": [{"start_time": "0.000000", "end_time": "1.000000", "tags": {"title": "One"}},
                                      {"start_time": "1.000000", "end_time": "2.000000", "tags": {"title": "Two"}}]})");
        answer.close();
        QVERIFY(FakeEncoder::SetProbeDescriptions(m_programFolder));
        Form1->addFiles({film});

        QStringList previews;
        whenOptionsWindowShows([&] {
            previews << FrmEncoderOptions->lblNamePreview()->text();
            // The click goes 8 pixels from the left edge, onto the box itself; the middle of a
            // wide check box can lie beyond its text, where a click does nothing.
            QTest::mouseClick(FrmEncoderOptions->cbxChapters(), Qt::LeftButton, {},
                              QPoint(8, FrmEncoderOptions->cbxChapters()->height() / 2));
            QTRY_COMPARE_WITH_TIMEOUT(FrmEncoderOptions->lblNamePreview()->text(),
                                      QStringLiteral("Preview: film - 01 One.mp3"), 60000);
            QTest::mouseClick(FrmEncoderOptions->cbxChapters(), Qt::LeftButton, {},
                              QPoint(8, FrmEncoderOptions->cbxChapters()->height() / 2));
            // Read without waiting: once the box is unticked the plain name has to be back at
            // once.
            previews << FrmEncoderOptions->lblNamePreview()->text();
            QTest::mouseClick(FrmEncoderOptions->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        // Both entries, from before the tick and after its removal, must be the plain name.
        QCOMPARE(previews, QStringList(2, QStringLiteral("Preview: film.mp3")));
        QVERIFY(!FrmEncoderOptions->splitChapters());
        QFile::remove(m_programFolder + QStringLiteral("/ffmpeg/ffprobe"));
    }
};

AUDIOLYTH_TEST_MAIN(TestEncoderOptionsRun)
#include "tst_encoderoptionsrun.moc"
