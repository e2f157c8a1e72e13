#pragma once

#include <QString>

#include <functional>

// Plays a sound file to its end before returning, as the end of a batch wants
// it. User input is held back meanwhile; other events go on being handled so
// that the windows are still painted. The wait is bounded by maxMs, and a
// missing file or sound device makes it return at once, silently.
void PlaySoundSync(const QString &path, int maxMs = 10000);

// Replaces the real player, for tests: they record what would be played
// instead of waiting for the sound. An empty player restores the real one.
using SoundPlayer = std::function<void(const QString &path)>;
void SetSoundPlayer(SoundPlayer player);
