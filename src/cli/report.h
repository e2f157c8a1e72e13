#pragma once

// The report of --report: one JSON object a line (JSON Lines) for every file
// as it ends, for scripts to read. Each line is written whole with one write
// and goes out at once, so that a batch that is killed leaves whole lines
// of the files it settled; a report file is appended to, so that a rerun
// adds to what the earlier run wrote. Its fields:
//   source          the video's path as text
//   source_bytes    the path's bytes in base64, only where they are no valid
//                   UTF-8 (the text then has U+FFFD in their place)
//   outputs         the audio files written; [] when none
//   status          "converted", "skipped", "failed" or "stopped"
//   reason          a code that scripts can compare, never translated
//                   (ReasonOf); "" when converted
//   message         the file's status as the Job list shows it
//   seconds_of_sound   the video's sound in whole seconds; null when unknown
//   seconds_taken   from the file's start to its end
//   log             the encoder's log kept for a failed file; null when none

#include "conversion/batch/job.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

struct ReportEntry
{
    QString source;
    QStringList outputs;
    QString status;
    QString reason;
    QString message;
    std::optional<int> secondsOfSound;
    double secondsTaken = 0;
    QString log; // empty: none
};

// The line of the entry, ending in '\n'.
QByteArray ReportLine(const ReportEntry &entry);

// The reason code of a file's outcome: "" when converted, otherwise one
// for every way a file can end ("cannot-read", "no-audio", "too-small",
// ...), whatever the interface language; "encoder-failed" for the
// encoder's own last words that name no known reason.
QString ReasonOf(const JobOutcome &outcome);

class ReportFile
{
public:
    // Opens path for appending ("-": standard output); false when it cannot.
    bool open(const QString &path);
    void write(const ReportEntry &entry);

private:
    QFile m_file;
};
