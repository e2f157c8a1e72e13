#pragma once

// What the source's sound is, asked of ffprobe before the encoder starts.

#include "runstate.h"

#include <QString>

// The codec name of the source's first sound stream as ffprobe gives it
// ("aac", "mp3", "pcm_s16le", ...). Empty when the source has no sound, when
// ffprobe cannot be started or fails, when it has not answered within
// timeoutMs, and when the run's Stop or closing comes meanwhile; ffprobe is
// ended then. The windows stay responsive while it runs.
QString ProbeAudioCodec(const QString &sourcePath, const RunState &state, int timeoutMs = 30000);
