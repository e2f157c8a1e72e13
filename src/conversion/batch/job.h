#pragma once

// The jobs of the program: one video each, with where its output goes, the
// state a running batch has it in, and how its last conversion ended. Plain
// data kept in order by Jobs; the Job list shows them, a batch runs them.
//
// A job's states while a batch runs it:
//
//   Waiting -> Probing -> Checking -> Measuring -> Converting -> Completed
//      |          |          |           |            |       -> Failed
//      +----------+----------+-----------+------------+-----> Stopped
//                            +-> Skipped (its output is there already)
//
// Probing, Checking and Measuring are passed over where they are not needed;
// a JobRun (jobrun.h) moves a running job through them. A job under way in a
// batch that the user paused is Paused, whatever its step, and takes up its
// step again on resume. A job no batch reaches keeps the final state and
// outcome of the batch that last did; one that a stopped batch took in and
// never reached stays Waiting, marked unreached.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where a job's outputs go when an earlier batch has decided it: a job that
// is converted again goes where that batch put it, whatever the choices of
// the batch that runs it now. Its subfolder, if any, is kept under the
// output folder.
struct OutputPlace
{
    bool besideSource = false; // into the video's own folder
    QString outputFolder;      // absolute; not used when besideSource
};

// A file on its way into the jobs: its full path, its size (-1 when there is
// none), and for a video that came in with an added folder the folder that
// keeps its output where it lay (KeptSubfolder).
struct JobFile
{
    QString path;
    qint64 size = -1;
    QString subfolder;
    // What goes after the video's name in its output's name, before the
    // same-name rule numbers it: given where names are numbered over a
    // longer list than this batch's (" (2)"); empty for most.
    QString nameSuffix = {};
    // Set: the outputs go there, not where the batch's choices put them.
    std::optional<OutputPlace> place = {};
    // Its number in its output's name ({n}), likewise; empty: its row's in the batch.
    QString number = {};
};

// How a job's last conversion ended: a closed set of codes, with what the
// status text needs of each. Codes that show the same text still tell why
// the job ended, for those who read the outcome rather than the text.
struct JobOutcome
{
    enum class Code {
        None,              // never converted
        Completed,         // "Completed!" and its notes
        Skipped,           // its output was there already
        Stopped,           // by Stop or closing
        KnownError,        // "Error: " and the error the log named (detail)
        EncoderMissing,    // "Error: " and the watch's error (detail): the encoder could not be started
        NoDuration,        // "Error: " and the watch's error (detail): the log gave no usable duration
        EncoderFailed,     // "Error: " and the encoder's last words (detail)
        CannotConvert,     // "Error: Cannot convert this file": nothing usable was written
        TooSmall,          // "Error: Cannot convert this file": the encoder wrote too little
        NotPlaced,         // "Error: Cannot convert this file": the output could not take its name
        OutputIsSource,    // "Error: Cannot convert this file": the output would overwrite the video
        OutputIsFolder,    // a folder stands under the output's name
        SourceMissing,     // the video is gone
        FolderNotReadable, // a folder of a drop that could not be searched
        FolderNotWritable, // the video's folder, where its output goes, takes no file
        OutputNotWritable, // the output folder takes no file
        ProbeGaveUp,       // ffprobe was given up on, after probeSeconds
        OutsideBase,       // the video lies outside the folder its outputs' folders count from
    };
    Code code = Code::None;
    QString detail; // the error for KnownError, EncoderMissing, NoDuration and EncoderFailed

    // The notes of a completed conversion, each empty or zero when it has none.
    QString trackFallbackLanguage; // no track had this language: the default one was taken
    bool nameShortened = false;    // an output's name was cut short to fit its folder
    int probeSeconds = 0;          // ffprobe given up after this many seconds (also for ProbeGaveUp)
    int fittedBitrate = 0;         // kbit/s the encoder was given instead of the one chosen
    QString fittedCodec;           // the codec's label, with fittedBitrate or fittedRate
    int fittedRate = 0;            // Hz the encoder was given instead of the rate chosen
    bool loudnessDynamic = false;  // the loudness was evened out as the encoder went
    bool cutAtPackets = false;     // chapters copied as they are: cut at the packets nearest their marks

    QStringList outputs; // the files written, for Completed; those found converted already, for Skipped
    QString keptLog;     // the encoder's log kept for the user; empty: none
    // Once the outputs were named: what followed the video's name in the
    // first one's name (the job's own suffix and the number the same-name
    // rule gave it, " (2)"), so that another batch can give it that name again.
    std::optional<QString> nameSuffix;

    bool operator==(const JobOutcome &other) const;
    bool operator!=(const JobOutcome &other) const { return !(*this == other); }
};

struct Job
{
    enum class State {
        Waiting,    // not started in this batch, or never run
        Probing,    // ffprobe is asked about the video's sound or streams
        Checking,   // ffprobe is asked whether the output there is this video's
        Measuring,  // the encoder measures the loudness of a track
        Converting, // the encoder writes the output
        Paused,     // under way in a paused batch: its ffprobe or encoder is held
        Completed,
        Skipped,
        Failed,
        Stopped,
    };

    QString path;                     // as the file system holds it
    QString subfolder;                // JobFile::subfolder
    QString nameSuffix;               // JobFile::nameSuffix
    std::optional<OutputPlace> place; // JobFile::place
    QString number;                   // JobFile::number
    qint64 size = -1;
    int soundSeconds = 0; // the video's sound, once the encoder has told it; 0 until then
    State state = State::Waiting;
    int percent = -1; // of the running conversion, where it is shown; -1: none
    JobOutcome outcome;
    // A batch took the job in and has not reached it (yet): one that was
    // stopped or closed leaves it Waiting, which is no "Ready" of a job that
    // no batch had.
    bool unreached = false;

    // The job is under way in a batch.
    bool isRunning() const;
    // The job's last batch did not convert it: it failed, was stopped, or
    // the batch ended before it. Those are what "convert the failed ones
    // again" runs; a job completed, skipped or never taken in is not.
    bool isRetryable() const;
    // The state a job takes when it ends with this code.
    static State finalState(JobOutcome::Code code);
};

// The jobs in their order. A file is a job once: the rule compares paths as
// the file system does (FileSystemPathKey). Jobs may be appended at any time,
// also while a batch runs; the kept logs are deleted with their jobs, and
// when the store goes unless they are to outlive it.
// The signals come in pairs around each change, as item models need them.
class Jobs : public QObject
{
    Q_OBJECT
public:
    explicit Jobs(QObject *parent = nullptr);
    ~Jobs() override;

    // The kept logs stay when the store goes (the command line leaves them
    // for the user to read after the program has ended).
    void setLogsOutliveJobs(bool outlive) { m_logsOutliveJobs = outlive; }

    int count() const { return int(m_jobs.size()); }
    // The job at index; index must be valid.
    const Job &at(int index) const { return m_jobs.at(index); }
    bool contains(const QString &path) const;

    // Jobs for the files that no job lists yet, each once, at the end, "Ready"
    // (Waiting with no outcome); how many were appended.
    int append(const QList<JobFile> &files);
    // Takes out the jobs at these indices (in any order).
    void remove(const QList<int> &indices);
    void clear();

    // The running state of a job; percent -1 shows none.
    void setState(int index, Job::State state, int percent = -1);
    void setPercent(int index, int percent);
    // The duration of the job's video's sound as the encoder told it.
    void setSoundSeconds(int index, int seconds);
    // The job has ended: its final state follows from the code. A kept log
    // it had before is deleted unless the outcome keeps the same one.
    void settle(int index, const JobOutcome &outcome);
    // Deletes the job's kept log, as its next conversion starts.
    void dropKeptLog(int index);
    // The job is Ready again (Waiting, no outcome, its kept log deleted), as
    // a batch that converts it again starts.
    void makeReady(int index);
    // Job::unreached; shows nothing, so it is told to no one.
    void setUnreached(int index, bool unreached);

signals:
    void aboutToAppend(int first, int last);
    void appended(int first, int last);
    void aboutToRemove(int first, int last);
    void removed(int first, int last);
    // Several jobs at once went: the whole list is to be read again.
    void aboutToReset();
    void reset();
    void changed(int index);

private:
    void deleteKeptLogs(int first, int last);
    void replaceKeptLog(Job &job, const QString &log);

    QList<Job> m_jobs;
    QSet<QString> m_keys; // FileSystemPathKey of every job's path
    bool m_logsOutliveJobs = false;
};
