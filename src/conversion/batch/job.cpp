/*
 * Keeps the ordered list of jobs and the set of their path keys in step, so that a file is listed
 * once. Changes to the list's shape are bracketed by a pair of signals, while a visible change to
 * one job emits changed after the job is whole. A kept log belongs to its job: settling, readying
 * or removing the job deletes the file it lets go of. The methods that change a single job expect
 * a valid index.
 */
#include "conversion/batch/job.h"

#include "common/localfiles.h"
#include "common/videosearch.h"

#include <algorithm>
#include <utility>

bool JobOutcome::operator==(const JobOutcome &other) const
{
    // Compared field by field: a field added to JobOutcome is ignored by == and != until it is
    // listed here.
    return code == other.code && detail == other.detail && trackFallbackLanguage == other.trackFallbackLanguage
        && nameShortened == other.nameShortened && probeSeconds == other.probeSeconds
        && fittedBitrate == other.fittedBitrate && fittedCodec == other.fittedCodec && fittedRate == other.fittedRate
        && loudnessDynamic == other.loudnessDynamic && cutAtPackets == other.cutAtPackets && outputs == other.outputs
        && keptLog == other.keptLog && nameSuffix == other.nameSuffix;
}

bool Job::isRunning() const
{
    switch (state) {
    case State::Probing:
    case State::Checking:
    case State::Measuring:
    case State::Converting:
    case State::Paused:
        return true;
    default:
        return false;
    }
}

bool Job::isRetryable() const
{
    // Waiting alone is not enough: a job that no batch took in is Waiting too, and only unreached
    // tells the two apart.
    return state == State::Failed || state == State::Stopped || (state == State::Waiting && unreached);
}

Job::State Job::finalState(JobOutcome::Code code)
{
    switch (code) {
    case JobOutcome::Code::None:
        return State::Waiting;
    case JobOutcome::Code::Completed:
        return State::Completed;
    case JobOutcome::Code::Skipped:
        return State::Skipped;
    case JobOutcome::Code::Stopped:
        return State::Stopped;
    // Every error code ends here, so a new code counts as Failed unless it is given a case above.
    default:
        return State::Failed;
    }
}

Jobs::Jobs(QObject *parent)
    : QObject(parent)
{
}

Jobs::~Jobs()
{
    // With no jobs the range is 0 to -1, which the loop in deleteKeptLogs passes over.
    if (!m_logsOutliveJobs)
        deleteKeptLogs(0, count() - 1);
}

bool Jobs::contains(const QString &path) const
{
    return m_keys.contains(FileSystemPathKey(path));
}

int Jobs::append(const QList<JobFile> &files)
{
    // The jobs are made in place, once the new files are known: a large
    // addition is never held twice.
    QList<qsizetype> fresh;
    fresh.reserve(files.size());
    m_keys.reserve(m_keys.size() + files.size());
    for (qsizetype file = 0; file < files.size(); ++file) {
        const QString key = FileSystemPathKey(files.at(file).path);
        if (m_keys.contains(key))
            continue;
        // Entered at once, so a path repeated within files is caught as well: of b, a, b with a
        // listed already, only the first b is fresh.
        m_keys.insert(key);
        fresh << file;
    }
    if (fresh.isEmpty())
        return 0;
    const int first = count();
    const int last = first + int(fresh.size()) - 1;
    // Both ends are inclusive: two fresh files after three jobs give 3 and 4. The keys are in
    // already, so contains() is true for the new paths before count() grows.
    emit aboutToAppend(first, last);
    m_jobs.reserve(m_jobs.size() + fresh.size());
    for (const qsizetype file : std::as_const(fresh)) {
        Job job;
        job.path = files.at(file).path;
        job.subfolder = files.at(file).subfolder;
        job.nameSuffix = files.at(file).nameSuffix;
        job.place = files.at(file).place;
        job.number = files.at(file).number;
        job.size = files.at(file).size;
        m_jobs.append(std::move(job));
    }
    emit appended(first, last);
    return int(fresh.size());
}

void Jobs::remove(const QList<int> &indices)
{
    QList<bool> taken(m_jobs.size(), false);
    int first = count();
    int last = -1;
    for (const int index : indices) {
        // Invalid and repeated indices are dropped here; if none is left, last stays -1 and no
        // signal is sent.
        if (index < 0 || index >= count() || taken.at(index))
            continue;
        taken[index] = true;
        first = qMin(first, index);
        last = qMax(last, index);
    }
    if (last < 0)
        return;
    // Indices 4, 2, 3 fill 2 to 4 and go as one range; 2 and 4 alone leave a gap at 3 and take the
    // reset path below.
    const bool oneRange =
        std::all_of(taken.cbegin() + first, taken.cbegin() + last + 1, [](bool each) { return each; });
    if (oneRange) {
        emit aboutToRemove(first, last);
        // The logs and keys are found through the jobs, so both have to go before the jobs do.
        deleteKeptLogs(first, last);
        for (int index = first; index <= last; ++index)
            m_keys.remove(FileSystemPathKey(m_jobs.at(index).path));
        m_jobs.remove(first, last - first + 1);
        emit removed(first, last);
        return;
    }
    // Scattered jobs go in one pass: taking them one by one would shift all
    // those below each time.
    // The kept ones move up in place.
    emit aboutToReset();
    qsizetype kept = 0;
    for (int index = 0; index < count(); ++index) {
        if (!taken.at(index)) {
            // Of five jobs with 1 and 3 taken, job 2 moves to 1 and job 4 to 2, and kept ends at
            // 3. Only slots below index are written, so a taken job is still intact when its log
            // and key are read.
            if (kept != index)
                m_jobs[kept] = std::move(m_jobs[index]);
            ++kept;
            continue;
        }
        deleteKeptLogs(index, index);
        m_keys.remove(FileSystemPathKey(m_jobs.at(index).path));
    }
    // Cuts off the tail, which holds only taken or moved-from jobs by now.
    m_jobs.resize(kept);
    emit reset();
}

void Jobs::clear()
{
    emit aboutToReset();
    deleteKeptLogs(0, count() - 1);
    m_jobs.clear();
    m_keys.clear();
    emit reset();
}

void Jobs::setState(int index, Job::State state, int percent)
{
    Job &job = m_jobs[index];
    // Repeating the same state and percent sends no signal, so frequent progress reports cost the
    // views nothing.
    if (job.state == state && job.percent == percent)
        return;
    job.state = state;
    job.percent = percent;
    emit changed(index);
}

void Jobs::setPercent(int index, int percent)
{
    setState(index, m_jobs.at(index).state, percent);
}

void Jobs::setSoundSeconds(int index, int seconds)
{
    // Zero or less means not known and leaves an earlier duration standing. No signal is sent for
    // this field.
    if (seconds > 0)
        m_jobs[index].soundSeconds = seconds;
}

void Jobs::settle(int index, const JobOutcome &outcome)
{
    Job &job = m_jobs[index];
    // Has to come before the outcome is assigned: the earlier log's path is in the old outcome,
    // and overwriting that first would leave the file behind.
    replaceKeptLog(job, outcome.keptLog);
    job.outcome = outcome;
    job.state = Job::finalState(outcome.code);
    job.percent = -1;
    emit changed(index);
}

void Jobs::dropKeptLog(int index)
{
    Job &job = m_jobs[index];
    if (job.outcome.keptLog.isEmpty())
        return;
    replaceKeptLog(job, QString());
    emit changed(index);
}

void Jobs::makeReady(int index)
{
    Job &job = m_jobs[index];
    // Before the reset for the same reason as in settle(): the empty outcome no longer knows the
    // file.
    replaceKeptLog(job, QString());
    job.outcome = JobOutcome();
    job.state = Job::State::Waiting;
    job.percent = -1;
    emit changed(index);
}

void Jobs::setUnreached(int index, bool unreached)
{
    m_jobs[index].unreached = unreached;
}

void Jobs::replaceKeptLog(Job &job, const QString &log)
{
    const QString earlier = job.outcome.keptLog;
    // Passing the path the job already holds keeps the file; an empty log just deletes the earlier
    // one.
    if (!earlier.isEmpty() && earlier != log)
        ForceDeleteFile(earlier);
    job.outcome.keptLog = log;
}

// Deletes the files from first to last inclusive but leaves the paths in the jobs, so callers drop
// those jobs right afterwards.
void Jobs::deleteKeptLogs(int first, int last)
{
    for (int index = first; index <= last; ++index) {
        const QString &log = m_jobs.at(index).outcome.keptLog;
        if (!log.isEmpty())
            ForceDeleteFile(log);
    }
}
