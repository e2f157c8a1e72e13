#pragma once

// Presets as a file: what the encoder options window exports and imports,
// and what the store keeps under "Presets". A small INI file in UTF-8, one
// section [Preset] for each preset, in the order they are listed:
//
//   ; Audiolyth presets
//   [Preset]
//   name=Podcast
//   builtin=podcast
//   format=mp3
//   bitrate=96
//   rate=44100
//   channels=1
//   boost=0
//   loudness=-16
//   track=default
//   tags=false
//
//   name      the preset's name: 1 to 64 characters, no control characters;
//             names are compared without regard to letter case
//   builtin   only for one of the program's presets: speech, podcast, music
//             or audiobook. It is then that preset wherever the file is
//             read, shown under the program's name for it in the interface
//             language; name holds its English name
//   format    what --format takes: mp3, mp2, wav, wma, ogg, flac, ac3, aac,
//             opus, m4a, original (any letter case)
//   bitrate   kbit/s, one of the bitrate list: 30, 64, ..., 320
//   rate      Hz, one of the format's rates: 32000, 44100, 48000, 16000,
//             22050; for opus 8000, 12000, 16000, 24000, 48000
//   channels  1 or 2 (mono, stereo)
//   boost     the volume boost, 0 to 50 dB
//   loudness  off, or the LUFS from -40 to -5 that loudness is evened out to
//             instead of the boost
//   track     default, all, or an ISO 639-2 code of three letters (deu)
//   tags      true or false: keep the video's tags and cover
//
// Keys and section names are compared without regard to letter case; the
// text after "=" counts without the blanks at its ends. Lines that start with
// ";" or "#" and blank lines are comments; other sections and unknown keys
// are left alone, so that a file of a later version still reads. name (but
// for a built-in preset) and format must be given; another key left out takes
// the value a fresh encoder options window shows (128, 48000, 2, 5, off,
// default, false).

#include "settings/store/preset.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A preset file is a few hundred bytes a preset: one this large is none.
constexpr qint64 kLargestPresetFile = 256 * 1024;

// The file's text for presets.
QString PresetsText(const QList<Preset> &presets);

struct PresetsRead
{
    QList<Preset> presets; // those that are right, in the file's order
    // What is wrong, the first thing found ("line 7: bitrate does not take
    // '100'; ..."), in the interface language; empty when nothing is.
    QString problem;
};

// The presets of a file's text. A preset with a wrong value is left out and
// named in problem; of two presets of one name, the first is kept.
PresetsRead ReadPresetsText(const QString &text);
// The presets of the file at path: as ReadPresetsText, and problem also says
// when the file cannot be read, is larger than kLargestPresetFile, is no
// text, or holds no [Preset] section.
PresetsRead ReadPresetFile(const QString &path);
// Writes presets to the file at path, whole or not at all; whether it could.
bool WritePresetFile(const QString &path, const QList<Preset> &presets);

// What keeps the preset from being kept as it is, as a file would say it
// ("bitrate does not take '100'; ..."); empty when nothing does.
QString PresetProblem(const Preset &preset);
