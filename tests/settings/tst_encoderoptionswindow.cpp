/*
 * Drives the encoder options window with key presses, clicks and focus changes, then compares what
 * the controls show, what the window's getters return and what the settings store holds. A typical
 * test may write a [General] store file first, builds a window, calls loadStoredChoices() and only
 * then acts on the controls, because the stored values are taken over in that call and not in the
 * constructor. Several tests end with a second window loaded from the same store, which shows that
 * a choice outlives the window it was made in. The store is the one state the tests share, so it
 * is cleared before each of them. Tests that need real focus or visibility show the window and
 * wait until it is exposed.
 */
#include "settings/store/settingsstore.h"
#include "settings/windows/encoderoptionswindow.h"
#include "settings/windows/spinedit.h"
#include "settingstest.h"
#include "testsupport.h"
#include "widgets/accessiblenames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace SettingsTest;

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// "_data" behind it fills a table, and the test then runs once per row, fetching the columns by
// name and type. A column renamed or retyped in one of the two must change in the other too, as
// the mismatch shows only when the test runs.
class TestEncoderOptionsWindow : public QObject
{
    Q_OBJECT

    static void focusOut(QWidget *widget)
    {
        // Sent straight to the widget, the event reaches its focus handling without a shown window
        // or another widget to take the focus, which numberField() relies on. sendEvent() returns
        // after the event has been handled, so the event may live on the stack and the caller can
        // compare results on its next line.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &event);
    }

private slots:
    // Runs before every test function and before every data row, so no row sees what an earlier
    // one stored. The checks for an empty or an exact list of stored names depend on it.
    void init() { TestSupport::ClearStore(); }

    void builtInLayout()
    {
        // Nothing is loaded here: the selections compared below are the ones the constructor
        // makes.
        EncoderOptionsWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("FrmEncoderOptions"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Encoder Options"));
        QCOMPARE(window.size(), QSize(457, 426));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        // The mask joins both hints, so the check fails as soon as one of the two buttons is
        // offered.
        QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window.cbBitrate()->count(), 9);
        QCOMPARE(window.cbBitrate()->itemText(8), QStringLiteral("320 Kbit/s (Insane Quality)"));
        QCOMPARE(window.cbBitrate()->currentText(), QStringLiteral("128 Kbit/s (Standard Quality)"));
        QCOMPARE(window.cbFrequency()->currentText(), QStringLiteral("48 kHz (High Quality)"));
        QCOMPARE(window.cbChannels()->currentText(), QStringLiteral("Stereo"));
        // Editable lists own a line edit, which the typing tests reach through lineEdit(); the
        // channel list has none and can be changed by selection alone.
        QVERIFY(window.cbBitrate()->isEditable());
        QVERIFY(window.cbFrequency()->isEditable());
        QVERIFY(!window.cbChannels()->isEditable());
        QCOMPARE(window.spDecibels()->minimum(), 0);
        QCOMPARE(window.spDecibels()->maximum(), 50);
        // The widgets are searched by object name through all levels of children, so moving one
        // into another panel is fine but renaming it is not. QVERIFY2 prints the name that was not
        // found.
        for (const char *name : {"Label1", "Label2", "Label3", "Label9", "Label13", "Bevel1", "Panel1", "btnOK",
                                 "cbBitrate", "cbFrequency", "cbChannels", "spDecibels"})
            QVERIFY2(window.findChild<QWidget *>(QString::fromLatin1(name)), name);
        // Building a window must not write its defaults into the store.
        QVERIFY(StoredNames().isEmpty());
    }

    // Stored values (numbers, or "text:" for a value stored as text), what
    // the window shows after loading, and what the store holds afterwards.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("storeFile");
        // The order differs from that of the store text, where cbChannels stands before
        // cbFrequency. In "stored values" both are 0, so only the bitrate 8 and the decibels 12
        // tell the positions apart there.
        QTest::addColumn<QList<int>>("shown"); // bitrate, frequency, channels, decibels
        QTest::addColumn<QByteArray>("storeAfter");
        QTest::addColumn<QString>("error");
        const QString none;

        // 4, 2, 1 and 5 are the defaults; they return in the rows below for every key the row does
        // not store.
        QTest::newRow("nothing stored") << QByteArray() << QList<int>{4, 2, 1, 5} << QByteArray() << none;
        QTest::newRow("stored values") << QByteArray("cbBitrate=8\ncbChannels=0\ncbFrequency=0\nspDecibels=12\n")
                                       << QList<int>{8, 0, 0, 12}
                                       << QByteArray("cbBitrate=8\ncbChannels=0\ncbFrequency=0\nspDecibels=12\n")
                                       << none;
        // The list has nine items, 0 to 8, so 12 selects nothing and the index reads -1. The
        // stored 12 stays as it is: loading does not write the lost selection back.
        QTest::newRow("bitrate index outside the list")
            << QByteArray("cbBitrate=12\n") << QList<int>{-1, 2, 1, 5} << QByteArray("cbBitrate=12\n") << none;
        QTest::newRow("index -1") << QByteArray("cbChannels=-1\ncbFrequency=-1\n") << QList<int>{4, -1, -1, 5}
                                  << QByteArray("cbChannels=-1\ncbFrequency=-1\n") << none;
        // Unlike a list index, a boost outside 0 to 50 is corrected in the store as well: 80 shows
        // as 50 and the file then holds 50.
        QTest::newRow("80 dB is brought to 50 and stored")
            << QByteArray("spDecibels=80\n") << QList<int>{4, 2, 1, 50} << QByteArray("spDecibels=50\n") << none;
        QTest::newRow("-3 dB is brought to 0 and stored")
            << QByteArray("spDecibels=-3\n") << QList<int>{4, 2, 1, 0} << QByteArray("spDecibels=0\n") << none;
        // "+5" reads as 5, which the field already shows: nothing is written,
        // so the file keeps its "+5".
        QTest::newRow("5 dB writes nothing")
            << QByteArray("spDecibels=+5\n") << QList<int>{4, 2, 1, 5} << QByteArray("spDecibels=+5\n") << none;
        // This row fixes the order of loading. The bitrate 6 is taken over before cbFrequency
        // fails; the channels stay at 1 although 0 is stored, and the boost stays at 5 although 9
        // is stored, since both are read after it. The file is left untouched.
        QTest::newRow("wrong type stops the loading")
            << QByteArray("cbBitrate=6\ncbChannels=0\ncbFrequency=high\nspDecibels=9\n") << QList<int>{6, 2, 1, 5}
            << QByteArray("cbBitrate=6\ncbChannels=0\ncbFrequency=high\nspDecibels=9\n")
            << "Invalid data type for 'cbFrequency'";
        // @ByteArray(...) is how QSettings writes a byte array to an INI file, so the value
        // arrives with that type. Its digits are not converted to a number: the field keeps 5 and
        // the loading reports the key.
        QTest::newRow("number stored as text")
            << QByteArray("spDecibels=@ByteArray(12)\n") << QList<int>{4, 2, 1, 5}
            << QByteArray("spDecibels=@ByteArray(12)\n") << "Invalid data type for 'spDecibels'";
    }
    void loading()
    {
        QFETCH(QByteArray, storeFile);
        QFETCH(QList<int>, shown);
        QFETCH(QByteArray, storeAfter);
        QFETCH(QString, error);
        // With an empty column no file is written at all, so the first row loads from a store that
        // does not exist yet rather than from one without keys.
        if (!storeFile.isEmpty())
            QVERIFY(WriteStoreFile("[General]\n" + storeFile));

        EncoderOptionsWindow window;
        // The error is compared first, but the test goes on for failing rows too: a window whose
        // loading stopped must still show the values read so far and the defaults for the rest.
        QCOMPARE(ErrorOf([&] { window.loadStoredChoices(); }), error);
        // The extra parentheses keep the commas inside the braces from being taken for separate
        // macro arguments.
        QCOMPARE((QList<int>{window.bitrateIndex(), window.samplingRateIndex(), window.channelIndex(),
                             window.volumeBoost()}),
                 shown);
        // The text is compared besides the value, so a stored "+5" has to appear as plain "5".
        QCOMPARE(window.spDecibels()->text(), QString::number(shown[3]));
        // The whole file text is compared, not single keys, so a key written in passing would show
        // up here. Trimming both sides leaves line ends at the end of the file out of the
        // comparison.
        if (storeAfter.isEmpty())
            QVERIFY(StoredNames().isEmpty());
        else
            QCOMPARE(ReadStoreFile().trimmed(), QByteArray("[General]\n" + storeAfter).trimmed());
    }

    void choosingFromTheListsStores()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.cbChannels()->setFocus();
        // One step up from the default item 1, "Stereo", to item 0.
        QTest::keyClick(window.cbChannels(), Qt::Key_Up);
        QCOMPARE(window.channelIndex(), 0);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbChannels")), 0);

        window.cbBitrate()->setFocus();
        QTest::keyClick(window.cbBitrate(), Qt::Key_Down);
        QCOMPARE(window.bitrateIndex(), 5);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), 5);

        // keyClick() hands the key to the widget itself, so the list takes it even though the
        // focus was last set on the bitrate.
        QTest::keyClick(window.cbFrequency(), Qt::Key_Up);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbFrequency")), 1);
        // The names come sorted, not in the order of writing, which was channels, bitrate,
        // frequency. spDecibels is missing because loading a default stores nothing.
        QCOMPARE(
            StoredNames(),
            (QStringList{QStringLiteral("cbBitrate"), QStringLiteral("cbChannels"), QStringLiteral("cbFrequency")}));

        // Setting a selection from code stores nothing.
        window.cbBitrate()->setCurrentIndex(0);
        // The store still holds the 5 from the key press above. setCurrentIndex() emits
        // currentIndexChanged but not activated, so storing on the first of these signals would
        // write 0 here and break this rule.
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), 5);

        // The choice stays after the close box, in the window and the store.
        window.close();
        // Closing hides the window and leaves the object intact, so its getters can still be asked
        // afterwards.
        QVERIFY(window.isHidden());
        QCOMPARE(window.channelIndex(), 0);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbChannels")), 0);
    }

    void typingIntoAListDropsItsSelection()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit *edit = window.cbBitrate()->lineEdit();
        edit->setFocus();
        // The cursor goes to the end with nothing selected. With the text selected, Backspace
        // would remove all of it instead of the closing bracket.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("128 Kbit/s (Standard Quality"));
        // The text no longer belongs to an item, so the index drops to -1 and is stored at once,
        // although the field still shows something.
        QCOMPARE(window.bitrateIndex(), -1);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), -1);
        QTest::keyClicks(edit, QStringLiteral(")"));
        QCOMPARE(edit->text(), QStringLiteral("128 Kbit/s (Standard Quality)"));
        // Typing the missing bracket makes the text equal to item 4 again, yet equal text alone
        // does not select the item; that takes the Return key below.
        QCOMPARE(window.bitrateIndex(), -1);

        // Enter on the text of an item chooses that item.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(window.bitrateIndex(), 4);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), 4);

        window.cbFrequency()->lineEdit()->clear();
        QTest::keyClicks(window.cbFrequency()->lineEdit(), QStringLiteral("22"));
        // "22" is not the full text of an item, so nothing is selected.
        QCOMPARE(window.samplingRateIndex(), -1);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbFrequency")), -1);
    }

    void numberField_data()
    {
        QTest::addColumn<QString>("typed");
        // While typing, the number is stored as it stands, even outside 0 to 50; it is brought
        // into the range only when the focus leaves. Typing 80 therefore stores 80 first and 50
        // afterwards.
        QTest::addColumn<int>("storedWhileTyping");
        QTest::addColumn<int>("afterFocusLeaves"); // value and store
        QTest::newRow("7") << "7" << 7 << 7;
        QTest::newRow("cleared") << "" << 0 << 0;
        QTest::newRow("above the range") << "80" << 80 << 50;
        QTest::newRow("below the range") << "-4" << -4 << 0;
        // A sign without digits is no number yet and counts as 0, like an empty field.
        QTest::newRow("only a sign") << "-" << 0 << 0;
        QTest::newRow("letters are not accepted") << "ab" << 0 << 0;
        // The value does not fit into an int, whose largest value is 2147483647, and counts as 0
        // instead of wrapping round or keeping the last prefix that did fit.
        QTest::newRow("too long for a number") << "99999999999" << 0 << 0;
    }
    void numberField()
    {
        QFETCH(QString, typed);
        QFETCH(int, storedWhileTyping);
        QFETCH(int, afterFocusLeaves);
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        SpinEdit *field = window.spDecibels();
        // The spin box's inner line edit is found by type; keys typed into it go the way of real
        // input, past no setter.
        QLineEdit *edit = field->findChild<QLineEdit *>();
        // The default 5 must go before anything is typed. In the "cleared" row this deletion is
        // the only input, so it has to store 0 by itself.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QCOMPARE(window.volumeBoost(), storedWhileTyping);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("spDecibels")), storedWhileTyping);

        // The event goes to the spin field, not to its inner line edit, since it is the field that
        // brings the value into the range.
        focusOut(field);
        QCOMPARE(window.volumeBoost(), afterFocusLeaves);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("spDecibels")), afterFocusLeaves);
    }

    void numberFieldArrows()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        SpinEdit *field = window.spDecibels();
        field->setValue(49);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(window.volumeBoost(), 50);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("spDecibels")), 50);
        // A second step at the upper end changes nothing: the value neither passes 50 nor wraps to
        // 0.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(window.volumeBoost(), 50);
        field->setValue(0);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(window.volumeBoost(), 0);
        // The store last held 50, so the 0 shows that the change down to 0 was written too.
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("spDecibels")), 0);

        // From a typed value outside the range the arrows come back into it.
        QLineEdit *edit = field->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("80"));
        // One step down from 80 would be 79, still outside the range, so the result is the upper
        // end 50.
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(window.volumeBoost(), 50);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("spDecibels")), 50);
    }

    void loudnessIsStoredAtOnce()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        QVERIFY(!window.evenLoudness());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(window.cbxLoudness(), Qt::LeftButton);
        QVERIFY(window.evenLoudness());
        // The click stores this one name only; loading and showing the window added no others.
        QCOMPARE(StoredNames(), QStringList{QStringLiteral("cbxLoudness")});
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxLoudness")));

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QVERIFY(reloaded.evenLoudness());
        // Even loudness takes the place of the fixed boost, so its field is disabled right after
        // loading, without a click in this window.
        QVERIFY(!reloaded.spDecibels()->isEnabled());

        QTest::mouseClick(window.cbxLoudness(), Qt::LeftButton);
        QVERIFY(!SettingsStore::readBool(QStringLiteral("cbxLoudness")));
    }

    // The loudness target: -16 unless stored; one stored outside -40..-5
    // shows as its nearest end. Loading writes nothing.
    void loudnessTargetLoading_data()
    {
        QTest::addColumn<QByteArray>("storeFile");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("target");
        // Together with loudnessTargetChosen() the rows give the list: -14, -16, -18 and -23 at
        // the indexes 0 to 3, with -16 as the default.
        QTest::addColumn<int>("item"); // -1: a number the list does not offer
        QTest::newRow("nothing stored") << QByteArray() << "-16" << -16 << 1;
        QTest::newRow("one of the list") << QByteArray("cbLoudnessTarget=-23\n") << "-23" << -23 << 3;
        // The list is editable, so a number it lacks can still be shown and used; the index is -1
        // while the target is -30.
        QTest::newRow("a number of one's own") << QByteArray("cbLoudnessTarget=-30\n") << "-30" << -30 << -1;
        QTest::newRow("too quiet") << QByteArray("cbLoudnessTarget=-80\n") << "-40" << -40 << -1;
        QTest::newRow("too loud") << QByteArray("cbLoudnessTarget=0\n") << "-5" << -5 << -1;
    }
    void loudnessTargetLoading()
    {
        QFETCH(QByteArray, storeFile);
        QFETCH(QString, shown);
        QFETCH(int, target);
        QFETCH(int, item);
        // The file is written even for the empty column, which leaves a section header with no
        // keys below it.
        QVERIFY(WriteStoreFile("[General]\n" + storeFile));
        const QStringList storedBefore = StoredNames();
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        QCOMPARE(window.cbLoudnessTarget()->currentText(), shown);
        QCOMPARE(window.cbLoudnessTarget()->currentIndex(), item);
        QCOMPARE(window.loudnessTarget(), target);
        // The names from before are the measure, since most rows already store a target and the
        // list is not empty for them.
        QCOMPARE(StoredNames(), storedBefore);
        QCOMPARE(ControlName(window.cbLoudnessTarget()), QStringLiteral("Target (LUFS):"));
    }

    // A target typed is stored once it is a whole number from -40 to -5;
    // what is on its way to one, or is none, stores nothing, and leaving
    // the field shows the target in use again.
    void loudnessTargetTyped_data()
    {
        QTest::addColumn<QString>("typed");
        // 0 can mark "nothing stored" because it lies outside -40 to -5 and can never be a target
        // itself.
        QTest::addColumn<int>("target"); // in use and stored afterwards; 0: nothing stored
        QTest::newRow("one of the list") << "-23" << -23;
        QTest::newRow("a number of one's own") << "-30" << -30;
        // After two characters the text is "-1", above -5 and so not stored; "-12" is in range and
        // is.
        QTest::newRow("through a number out of range") << "-12" << -12;
        QTest::newRow("the quietest") << "-40" << -40;
        QTest::newRow("too loud") << "-3" << 0;
        QTest::newRow("too quiet") << "-45" << 0;
        // "-23" is already stored when the point is typed. "-23." and "-23.5" are no whole numbers
        // and change nothing, so -23 stays in use.
        QTest::newRow("a fraction") << "-23.5" << -23;
        QTest::newRow("no number") << "loud" << 0;
    }
    void loudnessTargetTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, target);
        // The target field is enabled only while even loudness is on, and a disabled field would
        // take no keys.
        QVERIFY(WriteStoreFile("[General]\ncbxLoudness=1\n"));
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit *edit = window.cbLoudnessTarget()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // Without a usable number the default -16 stays in use.
        const int inUse = target == 0 ? -16 : target;
        QCOMPARE(window.loudnessTarget(), inUse);
        QCOMPARE(StoredNames().contains(QStringLiteral("cbLoudnessTarget")), target != 0);
        if (target != 0)
            QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbLoudnessTarget")), target);
        // Tab moves the focus on, and on leaving the field its text is set back to the target in
        // use: "-45" becomes "-16", "-23.5" becomes "-23".
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(window.cbLoudnessTarget()->currentText(), QString::number(inUse));

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QCOMPARE(reloaded.loudnessTarget(), inUse);
    }

    // A target chosen from the list is stored at once and tells the change.
    void loudnessTargetChosen()
    {
        QVERIFY(WriteStoreFile("[General]\ncbxLoudness=1\n"));
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts after loading and showing, so what it records comes from the keys below.
        QSignalSpy changed(&window, &EncoderOptionsWindow::choicesChanged);
        window.cbLoudnessTarget()->setFocus();
        QTest::keyClick(window.cbLoudnessTarget(), Qt::Key_Down);
        QCOMPARE(window.loudnessTarget(), -18);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbLoudnessTarget")), -18);
        QVERIFY(!changed.isEmpty());
        // Two steps up from -18 lead over -16 to -14, the first item.
        QTest::keyClick(window.cbLoudnessTarget(), Qt::Key_Up);
        QTest::keyClick(window.cbLoudnessTarget(), Qt::Key_Up);
        QCOMPARE(window.loudnessTarget(), -14);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbLoudnessTarget")), -14);
    }

    // Off at first; clicked, stored at once and loaded again; offered for
    // "Original" too, whose copy keeps tags and cover as well.
    void keepTagsIsStoredAtOnce()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        QVERIFY(!window.keepTags());
        window.setOriginalSoundChosen(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.cbxKeepTags()->isEnabled());
        QCOMPARE(window.cbxKeepTags()->text(), QStringLiteral("Keep tags and cover"));

        // A check box reacts only on its indicator and text. The widget may be wider than those,
        // so the click goes near the left edge, at half height, instead of the middle.
        QTest::mouseClick(window.cbxKeepTags(), Qt::LeftButton, {}, QPoint(8, window.cbxKeepTags()->height() / 2));
        QVERIFY(window.keepTags());
        QCOMPARE(StoredNames(), QStringList{QStringLiteral("cbxKeepTags")});
        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QVERIFY(reloaded.keepTags());
    }

    // "Default" at first; "Language" opens the field for its code. Both are
    // stored at once: the item's stored value and the code as typed.
    void audioTrackChoice()
    {
        QVERIFY(WriteStoreFile("[General]\nedTrackLanguage=fra\n"));
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        // No track choice is stored, so the default 0 applies, while the language is loaded and
        // kept although its field is disabled.
        QCOMPARE(window.audioTrack(), 0);
        QCOMPARE(window.cbAudioTrack()->currentText(), QStringLiteral("Default"));
        QCOMPARE(window.trackLanguage(), QStringLiteral("fra"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.edTrackLanguage()->isEnabled());

        window.cbAudioTrack()->setFocus();
        QTest::keyClick(window.cbAudioTrack(), Qt::Key_Down);
        // One step down gives 2, not 1: the window works with a value belonging to the item, not
        // with its place in the list. Items can so be moved without changing what older stores
        // mean.
        QCOMPARE(window.audioTrack(), 2);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbAudioTrack")), 2);
        QVERIFY(window.edTrackLanguage()->isEnabled());
        window.edTrackLanguage()->clear();
        // Clearing from code only empties the field; the typed letters are what gets stored.
        QTest::keyClicks(window.edTrackLanguage(), QStringLiteral("deu"));
        QCOMPARE(SettingsStore::readString(QStringLiteral("edTrackLanguage")), QStringLiteral("deu"));

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QCOMPARE(reloaded.audioTrack(), 2);
        QCOMPARE(reloaded.trackLanguage(), QStringLiteral("deu"));
        QVERIFY(reloaded.edTrackLanguage()->isEnabled());

        // A stored value the list does not offer leaves nothing chosen.
        SettingsStore::writeInteger(QStringLiteral("cbAudioTrack"), 7);
        EncoderOptionsWindow unknown;
        unknown.loadStoredChoices();
        // 7 belongs to no item. The answer is -1, not the default 0, so callers must expect a
        // track choice that is none.
        QCOMPARE(unknown.audioTrack(), -1);
    }

    // "All tracks" stands last in the list and is stored as 1; it takes no
    // language.
    void allTracksChoice()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.cbAudioTrack()->setFocus();
        QTest::keyClick(window.cbAudioTrack(), Qt::Key_End);
        // Last in the list but stored as 1, again because the value is independent of the
        // position.
        QCOMPARE(window.audioTrack(), 1);
        QCOMPARE(window.cbAudioTrack()->currentText(), QStringLiteral("All tracks"));
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbAudioTrack")), 1);
        QVERIFY(!window.edTrackLanguage()->isEnabled());

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QCOMPARE(reloaded.audioTrack(), 1);
        QCOMPARE(reloaded.cbAudioTrack()->currentText(), QStringLiteral("All tracks"));
    }

    // What can be changed under the main window's codec and the loudness choice.
    void enabledControls_data()
    {
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("loudness");
        QTest::addColumn<bool>("shaping"); // bitrate, sampling rate, channels, loudness
        QTest::addColumn<bool>("boost");
        // The expected columns follow from the first two: shaping is on unless "Original" is
        // chosen, and the boost also needs the loudness to be off. The four rows cover all
        // combinations.
        QTest::newRow("a codec, boost") << false << false << true << true;
        QTest::newRow("a codec, loudness replaces the boost") << false << true << true << false;
        QTest::newRow("Original") << true << false << false << false;
        QTest::newRow("Original with loudness on") << true << true << false << false;
    }
    void enabledControls()
    {
        QFETCH(bool, original);
        QFETCH(bool, loudness);
        QFETCH(bool, shaping);
        QFETCH(bool, boost);
        if (loudness)
            QVERIFY(WriteStoreFile("[General]\ncbxLoudness=1\n"));
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        // Chosen, then chosen otherwise, then back: the last word counts.
        window.setOriginalSoundChosen(!original);
        // The opposite was set just before, so a window that can disable its controls but not
        // enable them again would fail here.
        window.setOriginalSoundChosen(original);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.cbBitrate()->isEnabled(), shaping);
        QCOMPARE(window.cbFrequency()->isEnabled(), shaping);
        QCOMPARE(window.cbChannels()->isEnabled(), shaping);
        QCOMPARE(window.cbxLoudness()->isEnabled(), shaping);
        QCOMPARE(window.spDecibels()->isEnabled(), boost);
        // The target needs both: a codec that shapes the sound and even loudness switched on.
        QCOMPARE(window.cbLoudnessTarget()->isEnabled(), shaping && loudness);
        auto *note = window.findChild<QLabel *>(QStringLiteral("lblOriginalNote"));
        QVERIFY(note);
        // isVisible() is true only inside a shown window, so this comparison has to come after
        // show().
        QCOMPARE(note->isVisible(), original);
        QCOMPARE(note->text(), QStringLiteral("Not used by the Original format: the sound is copied as it is."));
        // The values stay as they were, for the next codec.
        QCOMPARE(window.evenLoudness(), loudness);
        // Disabling a control leaves its value alone: the default boost of 5 is still reported.
        QCOMPARE(window.volumeBoost(), 5);
    }

    // Under "OPUS" the rates Opus takes stand in the common list's place,
    // with a note; "Original" wins over it. Each list keeps its own choice.
    void opusRates_data()
    {
        QTest::addColumn<bool>("opus");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("opusList"); // shown instead of the common one, with its note
        QTest::newRow("another codec") << false << false << false;
        QTest::newRow("OPUS") << true << false << true;
        QTest::newRow("Original") << false << true << false;
    }
    void opusRates()
    {
        QFETCH(bool, opus);
        QFETCH(bool, original);
        QFETCH(bool, opusList);
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.setOpusChosen(!opus);
        // Switched to the opposite and back, as in enabledControls(), so both directions of the
        // change are passed through.
        window.setOpusChosen(opus);
        window.setOriginalSoundChosen(original);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *note = window.findChild<QLabel *>(QStringLiteral("lblOpusNote"));
        QVERIFY(note);
        QCOMPARE(window.cbOpusFrequency()->isVisible(), opusList);
        QCOMPARE(note->isVisible(), opusList);
        // Exactly one of the two frequency lists is visible in each row, as they share one place.
        QCOMPARE(window.cbFrequency()->isVisible(), !opusList);
        QCOMPARE(note->text(), QStringLiteral("Opus takes only these sampling rates: 8, 12, 16, 24 and 48 kHz."));
        QStringList items;
        for (int i = 0; i < window.cbOpusFrequency()->count(); ++i)
            items << window.cbOpusFrequency()->itemText(i);
        QCOMPARE(items,
                 (QStringList{QStringLiteral("8 kHz"), QStringLiteral("12 kHz"), QStringLiteral("16 kHz"),
                              QStringLiteral("24 kHz"), QStringLiteral("48 kHz")}));
        // 4 is the last of the five items, "48 kHz".
        QCOMPARE(window.opusSamplingRateIndex(), 4);
        // Switching the codec changes what is shown and stores nothing.
        QVERIFY(StoredNames().isEmpty());
    }

    void opusRateIsStoredApart()
    {
        QVERIFY(WriteStoreFile("[General]\ncbOpusFrequency=1\n"));
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        window.setOpusChosen(true);
        QCOMPARE(window.opusSamplingRateIndex(), 1);
        // The stored 1 stands for "12 kHz" in the Opus list alone; the common list keeps its own
        // default index 2.
        QCOMPARE(window.samplingRateIndex(), 2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.cbOpusFrequency()->setFocus();
        QTest::keyClick(window.cbOpusFrequency(), Qt::Key_Down);
        QCOMPARE(window.opusSamplingRateIndex(), 2);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbOpusFrequency")), 2);
        // The step to "16 kHz" is stored under its own name, and cbFrequency is not written.
        QCOMPARE(StoredNames(), QStringList{QStringLiteral("cbOpusFrequency")});
    }

    // A template typed is stored once it can be used, and tells the change;
    // what cannot stores nothing and says why under the field, and leaving
    // the field shows the template in use again.
    void nameTemplateTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("inUse"); // after the typing, and after leaving the field
        QTest::addColumn<QString>("shown"); // under the field
        // The template is judged anew after each key. Only when the last brace closes is the whole
        // text usable, and then it replaces the shorter ones stored on the way.
        QTest::newRow("folders and tags") << "{artist}/{title}" << true << "{artist}/{title}"
                                          << "name of {artist}/{title}";
        // "{artist}/" is the last usable text. The next key opens a brace, and once it is closed
        // the unknown field is refused, so the shorter template stays in use and in the store.
        QTest::newRow("an unknown field: the last one that could be used") << "{artist}/{titel}" << true << "{artist}/"
                                                                           << "no field {titel}";
        // From the first key on a brace is open, so none of the texts on the way is usable and the
        // default "{name}" stays.
        QTest::newRow("on its way") << "{art" << false << "{name}"
                                    << "no brace {art";
        QTest::newRow("emptied: the video's name") << "" << true << ""
                                                   << "name of ";
    }
    void nameTemplateTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(QString, inUse);
        QFETCH(QString, shown);
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        QCOMPARE(window.nameTemplate(), QStringLiteral("{name}"));
        QCOMPARE(window.edNameTemplate()->text(), QStringLiteral("{name}"));
        // The owner's word on a template, here a stand-in.
        window.setNamePreview([](const QString &nameTemplate) -> NamePreviewText {
            // The result pairs the text to show with whether the template can be used. This check
            // stands first because the braces of such a template match and the one below would let
            // it through.
            if (nameTemplate.contains(QStringLiteral("{titel}")))
                return {QStringLiteral("no field {titel}"), false};
            if (nameTemplate.count(QLatin1Char('{')) != nameTemplate.count(QLatin1Char('}')))
                return {QStringLiteral("no brace ") + nameTemplate, false};
            return {QStringLiteral("name of ") + nameTemplate, true};
        });
        // Setting the preview fills the label at once for the template in use, without waiting for
        // a key.
        QCOMPARE(window.lblNamePreview()->text(), QStringLiteral("name of {name}"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(&window, &EncoderOptionsWindow::choicesChanged);
        QLineEdit *edit = window.edNameTemplate();
        edit->setFocus();
        // The first typed character replaces the selection in one step. Deleting the text
        // beforehand would pass through the empty template, which is usable and would be stored,
        // and the "{art" row expects that nothing is.
        edit->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, typed);
        QCOMPARE(window.lblNamePreview()->text(), shown);
        // The line under the field is also its accessible description, so a screen reader can tell
        // it.
        QCOMPARE(edit->accessibleDescription(), shown);
        QCOMPARE(window.nameTemplate(), inUse);
        QCOMPARE(StoredNames().contains(QStringLiteral("edNameTemplate")), stored);
        // The signal goes with the storing: a text that is not stored is not announced either.
        QCOMPARE(changed.isEmpty(), !stored);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->text(), inUse);

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QCOMPARE(reloaded.nameTemplate(), inUse);
        QCOMPARE(reloaded.edNameTemplate()->text(), inUse);
        QCOMPARE(ControlName(window.edNameTemplate()), QStringLiteral("File names:"));
    }

    // Off at first; clicked, stored at once, told and loaded again, and the
    // preview is made again for it.
    void chaptersAreStoredAtOnce()
    {
        EncoderOptionsWindow window;
        window.loadStoredChoices();
        QVERIFY(!window.splitChapters());
        int previews = 0;
        window.setNamePreview([&previews](const QString &) -> NamePreviewText {
            ++previews;
            return {QString(), true};
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.cbxChapters()->text(), QStringLiteral("One file per chapter"));
        QSignalSpy changed(&window, &EncoderOptionsWindow::choicesChanged);
        // Counted only now, because setting the preview and showing the window may already have
        // asked for it.
        const int before = previews;
        QTest::mouseClick(window.cbxChapters(), Qt::LeftButton, {}, QPoint(8, window.cbxChapters()->height() / 2));
        QVERIFY(window.splitChapters());
        QCOMPARE(StoredNames(), QStringList{QStringLiteral("cbxChapters")});
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxChapters")));
        QCOMPARE(changed.size(), 1);
        // The comparison asks for at least one new preview, not for an exact number, while the
        // signal above has to come exactly once.
        QVERIFY(previews > before);

        EncoderOptionsWindow reloaded;
        reloaded.loadStoredChoices();
        QVERIFY(reloaded.splitChapters());
    }

    void okAndCloseBoxHide()
    {
        // The owner gets a known place and size, against which the centring is measured below.
        QWidget owner;
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        // Created on the heap with an owner, which deletes it as its child at the end of the test.
        auto *window = new EncoderOptionsWindow(&owner);
        window->loadStoredChoices();
        // A QPointer turns null when its object is deleted, so it can tell at the end whether the
        // window was merely hidden both times.
        const QPointer<EncoderOptionsWindow> alive(window);

        // The click is queued before the window opens, since showCentered() is expected to come
        // back only once the window is hidden again; a click placed after it would come too late.
        TestSupport::WhenIdle(50, [window] {
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        window->showCentered();
        QVERIFY(window->isHidden());
        // Centres are rounded to whole pixels, so a difference of up to 2 is accepted.
        QVERIFY(qAbs(window->frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(window->frameGeometry().center().y() - owner.frameGeometry().center().y()) <= 2);

        // The same window is opened a second time, which also shows that it can be used again
        // after OK.
        TestSupport::WhenIdle(50, [window] { window->close(); });
        window->showCentered();
        QVERIFY(window->isHidden());
        QVERIFY(alive);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included below, after the declaration.
AUDIOLYTH_TEST_MAIN(TestEncoderOptionsWindow)
#include "tst_encoderoptionswindow.moc"
