/*
 * Plays a sound file and blocks the caller until it ends, fails or runs out of time. A nested
 * event loop waits twice on one QSoundEffect, first for loading and then for playback, and both
 * waits draw on the same deadline. An installed player replaces all of this, before the file or
 * the sound device is looked at.
 */
#include "common/sound.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {
SoundPlayer &installedPlayer()
{
    static SoundPlayer player;
    return player;
}

// Runs the event loop without user input until done() holds or the deadline passes.
template<typename Done>
void waitWithoutInput(QSoundEffect &effect, const QDeadlineTimer &deadline, Done done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, &QEventLoop::quit);
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, &QEventLoop::quit);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!done() && !deadline.hasExpired()) {
        tick.start(int(qMax<qint64>(deadline.remainingTime(), 1)));
        // quit() ends the loop with 0. exec() gives -1 when the thread is already leaving its
        // event loops; trying again would only spin until the deadline.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0)
            return;
    }
}
} // namespace

void SetSoundPlayer(SoundPlayer player)
{
    installedPlayer() = std::move(player);
}

void PlaySoundSync(const QString &path, int maxMs)
{
    if (installedPlayer()) {
        installedPlayer()(path);
        return;
    }
    // Without a sound device the effect says it is playing for ever: there
    // is nothing to wait for.
    if (!QFileInfo(path).isFile() || QMediaDevices::defaultAudioOutput().isNull())
        return;
    const QDeadlineTimer deadline(maxMs);
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(path));
    waitWithoutInput(effect, deadline,
                     [&] { return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error; });
    if (effect.status() != QSoundEffect::Ready)
        return;
    effect.play();
    bool started = false;
    // Playback may begin some time after play(), so silence counts as the end only once the effect
    // has been seen playing.
    waitWithoutInput(effect, deadline, [&] {
        started = started || effect.isPlaying();
        return (started && !effect.isPlaying()) || effect.status() == QSoundEffect::Error;
    });
}
