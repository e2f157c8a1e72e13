/*
 * Turns the facts gathered about an encoder that is gone into a verdict, and the verdict into the
 * row's status text. JudgeOutcome is a chain of tests in which the first match decides, and both
 * judges of several outputs reduce their list to calls of it. No state is kept and no file is
 * touched: the caller acts on keepLog and deleteOutput.
 */
#include "conversion/batch/outcome.h"

#include "language/language.h"

namespace {
Outcome failure(Outcome::Kind kind, const QString &reason = QString())
{
    // The defaults of Outcome carry the failure policy: log kept, output deleted.
    Outcome outcome;
    outcome.kind = kind;
    outcome.reason = reason;
    return outcome;
}

// The watch's own errors are kinds of their own; the others come from the log.
Outcome::Kind knownErrorKind(const QString &error)
{
    // Whole texts are compared, so an error that merely contains one of these stays a KnownError.
    if (error == QLatin1String(kEncoderCannotStart))
        return Outcome::EncoderMissing;
    if (error == QLatin1String(kDurationUnknown) || error == QLatin1String(kDurationEmpty))
        return Outcome::NoDuration;
    return Outcome::KnownError;
}
} // namespace

Outcome JudgeOutcome(const OutcomeFacts &facts)
{
    if (facts.stopped) {
        // Closing settles the interrupted file as Stop does: a cut-off output
        // is no conversion.
        Outcome stopped = failure(Outcome::Stopped);
        // deleteOutput stays true, so the partial output still goes.
        stopped.keepLog = false;
        return stopped;
    }
    if (!facts.knownError.isEmpty())
        return failure(knownErrorKind(facts.knownError), facts.knownError);
    const EncoderExit &exit = facts.exit;
    // An encoder that failed without a message falls through to the size tests.
    if (exit.started && exit.endedByItself && !exit.succeeded() && !facts.lastMessage.isEmpty())
        return failure(Outcome::EncoderFailed, facts.lastMessage);
    // 5000 bytes fail and 5001 pass; a missing output (-1) fails here too.
    if (facts.size < kSmallestUsableOutput)
        return failure(facts.written ? Outcome::TooSmall : Outcome::CannotConvert);
    if (facts.written && exit.succeeded()) {
        Outcome completed;
        completed.kind = Outcome::Completed;
        completed.keepLog = false;
        completed.deleteOutput = false;
        return completed;
    }
    // Reached by an output that is large enough but was not written by this encoder, or whose
    // encoder did not succeed.
    return failure(Outcome::CannotConvert);
}

Outcome JudgeOutcomes(const QList<OutcomeFacts> &facts)
{
    if (facts.isEmpty())
        return failure(Outcome::CannotConvert);
    for (const OutcomeFacts &each : facts) {
        const Outcome outcome = JudgeOutcome(each);
        if (outcome.kind != Outcome::Completed)
            return outcome;
    }
    // All are completed here, so the first speaks for them all.
    return JudgeOutcome(facts.first());
}

Outcome JudgeChapterOutcomes(const QList<OutcomeFacts> &facts)
{
    if (facts.isEmpty())
        return failure(Outcome::CannotConvert);
    // One encoder wrote them all: its stop, its errors and its exit are theirs.
    OutcomeFacts together = facts.first();
    // The loop adds the first output again, so its size must not be counted already.
    together.size = 0;
    for (const OutcomeFacts &each : facts) {
        together.written = together.written && each.written;
        // One missing output makes the sum -1 for good. Otherwise chapters of 3000 and 4000 bytes
        // give 7000 and pass together.
        if (each.size < 0 || together.size < 0)
            together.size = -1;
        else
            together.size += each.size;
    }
    return JudgeOutcome(together);
}

Outcome UnplacedOutcome(bool folderInTheWay)
{
    return failure(folderInTheWay ? Outcome::OutputIsFolder : Outcome::NotPlaced);
}

QString OutcomeStatus(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Stopped:
        return StoppedStatus();
    case Outcome::KnownError:
    case Outcome::EncoderMissing:
    case Outcome::NoDuration:
    case Outcome::EncoderFailed:
        return LanguageText(QStringLiteral("sError5"), QStringLiteral("Error:")) + QLatin1Char(' ') + outcome.reason;
    case Outcome::TooSmall:
    case Outcome::CannotConvert:
    case Outcome::NotPlaced:
        return CannotConvertStatus();
    case Outcome::OutputIsFolder:
        return LanguageText(QStringLiteral("sErrorOutputIsFolder"),
                            QStringLiteral("Error: a folder has the output's name"));
    case Outcome::Completed:
        return LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!"));
    }
    return CannotConvertStatus();
}

QString StoppedStatus()
{
    return LanguageText(QStringLiteral("sMex2"), QStringLiteral("Stopped"));
}

QString CannotConvertStatus()
{
    return LanguageText(QStringLiteral("sError4"), QStringLiteral("Error: Cannot convert this file"));
}
