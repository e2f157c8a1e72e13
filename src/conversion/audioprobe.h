#pragma once

// What the source's sound is, and how long a file's sound lasts, asked of
// ffprobe.

#include "encodercommand.h"
#include "runstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// ffprobe's arguments that ask for the codec, the decoded sample format and
// the depth of the first sound stream of sourcePath, one "key=value" a line.
QStringList SoundProbeArguments(const QString &sourcePath);
// What those lines tell; the first line of a key counts (a stream may be
// listed once more under its program), "N/A" means unknown.
SourceSound ParseSoundProbe(const QByteArray &answer);

// The source's first sound stream as ffprobe describes it. Empty when the
// source has no sound, when ffprobe cannot be started or fails, when it has
// not answered within timeoutMs, and when the run's Stop or closing comes
// meanwhile; ffprobe is ended then. The windows stay responsive while it runs.
SourceSound ProbeSourceSound(const QString &sourcePath, const RunState &state, int timeoutMs = 30000);

// ffprobe's arguments that ask, as JSON, for the duration of the first sound
// stream of path and of the whole file; its warnings go to standard error.
QStringList DurationProbeArguments(const QString &path);
// The seconds of sound in ffprobe's answer to those: the stream's duration,
// else the file's; below 0 when neither is known.
double ParseDurationProbe(const QByteArray &answer);
// Whether ffprobe's warnings say that the duration is only estimated from the
// bitrate, as for a raw AAC file, where it may be seconds off.
bool DurationIsEstimated(const QByteArray &warnings);

// ffprobe's arguments that list the time and the duration of every packet of
// the first sound stream of path: the whole file is read, nothing decoded.
QStringList PacketProbeArguments(const QString &path);
// The seconds from the first packet's start to the last one's end in
// ffprobe's answer to those; below 0 when there are none.
double ParsePacketProbe(const QByteArray &answer);

// Whether two durations in seconds are both known and at most one second apart.
bool SameDuration(double seconds, double otherSeconds);
