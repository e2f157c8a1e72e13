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
//                   (ReasonOf); "" when converted; "not-reached" for a file
//                   that a stopped batch took in and never started
//                   (NotReachedReason), whose status is "stopped"
//   message         the file's status as the Job list shows it
//   seconds_of_sound   the video's sound in whole seconds; null when unknown
//   seconds_taken   from the file's start to its end
//   log             the encoder's log kept for a failed file; null when none
// and where the file's outputs go, so that --retry can put them there again
// (not for a file outside the base folder, which goes nowhere):
//   output_folder   the folder they go under; null when beside the video
//   kept_folder     the folders kept under it ("Videos/Trip"); "" for none
//   name_suffix     what follows the video's name in the first output's name,
//                   before its extension (" (2)"); "" for none
// each with a "_bytes" form as source has, where it is no valid UTF-8.

#include "conversion/batch/job.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a file's outputs go, as a report line tells it.
struct ReportPlace
{
    std::optional<QString> outputFolder; // none: beside the video
    QString keptFolder;                  // ending in '/', as a job's subfolder; empty for none
    QString nameSuffix;
};

struct ReportEntry
{
    QString source;
    QStringList outputs;
    QString status;
    QString reason;
    QString message;
    std::optional<int> secondsOfSound;
    double secondsTaken = 0;
    QString log;                      // empty: none
    std::optional<ReportPlace> place; // written only where given
};

// The line of the entry, ending in '\n'.
QByteArray ReportLine(const ReportEntry &entry);

// A report read back: for each source its last line, in the order of the
// sources' first lines, with what --retry needs of it: its source, status,
// reason, outputs and place (no message, no log). Paths come back with their
// bytes (from the "_bytes" forms); the outputs as their text.
struct ReadReport
{
    enum class Result {
        Read,
        Unreadable, // the file cannot be read
        NotAReport, // line badLine is no line of a report
    };
    Result result = Result::Read;
    int badLine = 0; // counted from 1
    struct File
    {
        int line = 0; // of its last line, counted from 1
        ReportEntry entry;
    };
    QList<File> files;
};

// The report in content. A line is a report's when it is a JSON object with a
// source and one of the four statuses, and its paths are such as the program
// writes: the source and the output folder absolute, the kept folders a
// relative path with no "." or ".." part, the name's suffix with no '/' and
// no control character. Empty lines are passed over, and so is a last line
// without its line break that is no JSON: a write that was cut short.
ReadReport ReportOfContent(const QByteArray &content);
// The report in the file at path.
ReadReport ReportOfFile(const QString &path);

// The reason code of a file's outcome: "" when converted, otherwise one
// for every way a file can end ("cannot-read", "no-audio", "too-small",
// ...), whatever the interface language; "encoder-failed" for the
// encoder's own last words that name no known reason.
QString ReasonOf(const JobOutcome &outcome);
// The reason of a file that a batch took in and that was stopped or ended
// before it started: "not-reached", with the status "stopped".
QString NotReachedReason();

class ReportFile
{
public:
    // Opens path for appending ("-": standard output); false when it cannot.
    bool open(const QString &path);
    void write(const ReportEntry &entry);

private:
    QFile m_file;
};
