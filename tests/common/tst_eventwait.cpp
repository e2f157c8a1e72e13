// Waits that keep the windows responsive, and the end sound that waits for nothing
// where there is no sound device.

#include "common/eventwait.h"
#include "common/sound.h"
#include "testsupport.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTimer>

class TestEventWait : public QObject
{
    Q_OBJECT

private slots:
    void waitHandlesEventsAndWakes()
    {
        // Events are handled while the wait lasts.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        bool fired = false;
        QTimer::singleShot(20, this, [&fired] { fired = true; });
        WaitWithMessages(100);
        QVERIFY(fired);

        // A condition that comes true ends the wait early: a later timer, well
        // inside the wait's full time, has not fired when it returns.
        bool lateFired = false;
        QTimer late;
        late.setSingleShot(true);
        connect(&late, &QTimer::timeout, this, [&lateFired] { lateFired = true; });
        const int before = ticks;
        late.start(3000);
        WaitWithMessages(6000, [&] { return ticks >= before + 3; });
        QVERIFY(ticks >= before + 3);
        QVERIFY(!lateFired);
    }

    void waitGoesOnWhenTheApplicationQuits()
    {
        // Closing the main window quits the application's loop, which makes
        // every event loop return at once. A wait of the run must still last
        // its time and keep handling events.
        bool lateEventSeen = false;
        bool waited = false;
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(20, qApp, &QCoreApplication::quit);
            QTimer::singleShot(150, this, [&lateEventSeen] { lateEventSeen = true; });
            WaitWithMessages(300);
            waited = true;
        });
        QCoreApplication::exec();
        QVERIFY(waited);
        QVERIFY(lateEventSeen);
    }

    void endSoundWithoutDeviceIsSilentAndAtOnce()
    {
        if (!QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("this machine has a sound device");
        // Nothing is waited for, so no event is handled meanwhile.
        bool eventHandled = false;
        QTimer::singleShot(0, this, [&eventHandled] { eventHandled = true; });
        PlaySoundSync(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/sound/success.wav"), 3000);
        QVERIFY(!eventHandled);
    }
};

AUDIOLYTH_TEST_MAIN(TestEventWait)
#include "tst_eventwait.moc"
