/*
 * Builds the status line of a job from its state and, once it has ended, from its last outcome.
 * StatusText handles the waiting, paused and running states itself and hands everything else to
 * OutcomeText, which picks one text per outcome code and adds notes to a completed one. Texts are
 * looked up anew at each call, so a change of language shows the next time a status is asked for.
 */
#include "conversion/batch/statustext.h"

#include "language/language.h"

namespace {
QString text(const char *key, const char *english)
{
    // Both strings are read as Latin-1, one character per byte, so neither may hold UTF-8 beyond
    // ASCII.
    return LanguageText(QLatin1String(key), QLatin1String(english));
}

// Serves both the note of a completed job and the error of a failed one; the text needs a %1 for
// the seconds.
QString probeGaveUp(const char *key, const char *english, int seconds)
{
    return text(key, english).arg(seconds);
}

// The notes of a completed conversion, each after a space, in this order.
QString completedNotes(const JobOutcome &outcome)
{
    QStringList notes;
    if (!outcome.trackFallbackLanguage.isEmpty())
        notes << text("sMexTrackFallback", "(no track in %1: the default track)").arg(outcome.trackFallbackLanguage);
    if (outcome.nameShortened)
        notes << text("sMexNameShortened", "(the name was cut short to fit the folder)");
    if (outcome.probeSeconds > 0)
        notes << probeGaveUp("sMexProbeGaveUp",
                             "(the look at the video's sound was given up after %1 s: kept as it is in Matroska)",
                             outcome.probeSeconds);
    // Each arg() fills the lowest-numbered marker left, so the number must come before the codec:
    // 192 goes to %1, then the codec to %2.
    if (outcome.fittedBitrate > 0)
        notes << text("sMexBitrateFitted", "(at %1 kbit/s, the nearest bitrate %2 takes)")
                     .arg(outcome.fittedBitrate)
                     .arg(outcome.fittedCodec);
    if (outcome.fittedRate > 0)
        notes << text("sMexRateFitted", "(at %1 Hz, the nearest sampling rate %2 takes)")
                     .arg(outcome.fittedRate)
                     .arg(outcome.fittedCodec);
    if (outcome.loudnessDynamic)
        notes << text("sMexLoudnessDynamic", "(loudness evened out dynamically: the peak allowed no single gain)");
    if (outcome.cutAtPackets)
        notes << text("sMexCutAtPackets",
                      "(the chapters were cut at the nearest packets: the sound is copied as it is)");
    QString all;
    // The space in front of each note lets the result follow "Completed!" directly; without notes
    // it is empty and adds nothing.
    for (const QString &note : std::as_const(notes))
        all += QLatin1Char(' ') + note;
    return all;
}
} // namespace

QString OutcomeText(const JobOutcome &outcome)
{
    using Code = JobOutcome::Code;
    switch (outcome.code) {
    case Code::None:
        return text("sMex5", "Ready...");
    case Code::Completed:
        return text("sMex3", "Completed!") + completedNotes(outcome);
    case Code::Skipped:
        return text("sMexSkipped", "Skipped: already converted");
    case Code::Stopped:
        return text("sMex2", "Stopped");
    case Code::KnownError:
    case Code::EncoderMissing:
    case Code::NoDuration:
    case Code::EncoderFailed:
        return text("sError5", "Error:") + QLatin1Char(' ') + outcome.detail;
    // These share the general text after the switch, which also catches a value outside the
    // enumeration.
    case Code::CannotConvert:
    case Code::TooSmall:
    case Code::NotPlaced:
    case Code::OutputIsSource:
        break;
    case Code::OutputIsFolder:
        return text("sErrorOutputIsFolder", "Error: a folder has the output's name");
    case Code::SourceMissing:
        return text("sError3", "Error: cannot find the file");
    case Code::FolderNotReadable:
        return text("sErrorFolderNotReadable", "Error: cannot read the folder");
    case Code::FolderNotWritable:
        return text("sErrorFolderNotWritable", "Error: cannot write to the video's folder");
    case Code::OutputNotWritable:
        return text("sErrorOutputNotWritable", "Error: cannot write to the output folder");
    case Code::ProbeGaveUp:
        return probeGaveUp("sErrorProbeGaveUp", "Error: the look at the video's streams was given up after %1 s",
                           outcome.probeSeconds);
    case Code::OutsideBase:
        return text("sErrorOutsideBase", "Error: the file lies outside the base folder");
    }
    return text("sError4", "Error: Cannot convert this file");
}

QString StatusText(const Job &job)
{
    // Tested before the outcome, so a waiting job reads "Ready..." whatever outcome it still
    // holds.
    if (job.state == Job::State::Waiting)
        return text("sMex5", "Ready...");
    if (job.state == Job::State::Paused) {
        const QString paused = text("sMexPaused", "Paused");
        // A negative percent means no number is shown, while 0 gives "Paused 0%". In " %1%" only
        // %1 is a marker; the last percent sign stays, so 42 gives " 42%".
        return job.percent < 0 ? paused : paused + QStringLiteral(" %1%").arg(job.percent);
    }
    if (job.isRunning()) {
        const QString converting = text("sMex1", "Converting...");
        return job.percent < 0 ? converting : converting + QStringLiteral(" %1%").arg(job.percent);
    }
    // Neither waiting, paused nor running: the outcome alone decides the text.
    return OutcomeText(job.outcome);
}
