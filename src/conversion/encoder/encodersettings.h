#pragma once

// The choices that shape the encoder's work on one file: the format and the
// entries chosen in the encoder options' lists (indices into the tables of
// conversion/formats/, as the store keeps them), the volume, the track and the
// tags.

#include "conversion/formats/optionlists.h"

#include <QString>

// Which sound track of a video is converted; the stored values.
constexpr int kDefaultTrack = 0;  // the one the encoder takes by itself
constexpr int kAllTracks = 1;     // one output per track
constexpr int kLanguageTrack = 2; // the first tagged with a language, else the default one

// The encoder settings; a job takes those current when it starts.
struct EncoderSettings
{
    int codecIndex = 0;        // 0..10: MP3, MP2, WAV, WMA, OGG, FLAC, AC3, AAC, Original, OPUS, M4A
    int bitrateIndex = 4;      // 0..8, -1 when nothing is selected
    int samplingRateIndex = 2; // 0..2, -1 when nothing is selected
    // Opus takes rates of its own: 0..4 (8, 12, 16, 24, 48 kHz), -1 when
    // nothing is selected; the other codecs use samplingRateIndex.
    int opusSamplingRateIndex = 4;
    int channelIndex = 1;      // 0..1, -1 when nothing is selected
    int volumeBoost = 5;       // decibels, 0..50
    bool evenLoudness = false; // EBU R128 loudness normalisation instead of the boost
    // The loudness evenLoudness brings each file to, in LUFS integrated.
    int loudnessTarget = kDefaultLoudnessTarget;
    // The video's tags, the track's language and title, and its cover where
    // the format holds one, carried into the output.
    bool keepTags = false;
    int trackChoice = kDefaultTrack;
    QString trackLanguage; // an ISO 639 code ("deu"), for kLanguageTrack
    // What the outputs are named after (conversion/output/nametemplate.h);
    // "{name}" names them after the video alone.
    QString nameTemplate = QStringLiteral("{name}");
    // A video of two chapters or more becomes one output per chapter.
    bool splitChapters = false;
};
