/*
 * Feeds made-up facts about finished encoder runs to the judging functions and checks the kind of
 * outcome, its status text and whether log and output are kept. Qt Test calls each function ending
 * in _data first to fill a table, then runs the test of the same name once per row, where QFETCH
 * reads the columns back by name and type. The tables share a short vocabulary of words for an
 * encoder's exit, which exitWith turns into facts. Single outputs, several outputs, the chapters
 * of one video and outputs that could not be placed are judged in turn.
 */
#include "conversion/batch/outcome.h"
#include "testsupport.h"

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so the enum has to be
// declared to it before the tables use it, and outside any namespace.
Q_DECLARE_METATYPE(Outcome::Kind)

namespace {
// Only the four words compared here change anything. Any other word, "code 0" or a misspelling
// alike, gives an encoder that started, ended by itself and exited normally with code 0.
EncoderExit exitWith(const QString &how)
{
    EncoderExit exit;
    // Everything else keeps the defaults of EncoderExit, so rows with this word also depend on
    // those defaults.
    if (how == QLatin1String("not started"))
        return exit;
    exit.started = true;
    // For "stopped" this flag is the only difference from "code 0": normalExit stays true and
    // exitCode stays 0.
    exit.endedByItself = how != QLatin1String("stopped");
    exit.normalExit = how != QLatin1String("crashed");
    exit.exitCode = how == QLatin1String("code 1") ? 1 : 0;
    return exit;
}
} // namespace

// The outcome of one file from what is known when its encoder is gone; no
// process is started.
class TestOutcome : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        // Each row streams its values in the order of these columns, with matching types. That is
        // why sizes are wrapped in qint64, while plain literals may fill the QString columns.
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("knownError");
        QTest::addColumn<QString>("exit"); // "code 0", "code 1", "crashed", "stopped", "not started"
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("written");
        QTest::addColumn<Outcome::Kind>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("keepLog");
        QTest::addColumn<bool>("deleteOutput");

        const QString done = QStringLiteral("Completed!");
        const QString cannot = QStringLiteral("Error: Cannot convert this file");
        const QString invalid = QStringLiteral("Invalid data found when processing input");
        const QString failed = QStringLiteral("Conversion failed!");
        const QString errorPrefix = QStringLiteral("Error: ");
        QTest::newRow("converted") << false << QString() << "code 0" << QString() << qint64(20000) << true
                                   << Outcome::Completed << done << false << false;
        // Together with the next row this pins the limit: an output must be larger than 5000
        // bytes, so 5001 passes and 5000 does not.
        QTest::newRow("5001 bytes are enough") << false << QString() << "code 0" << QString() << qint64(5001) << true
                                               << Outcome::Completed << done << false << false;
        QTest::newRow("5000 bytes are too few") << false << QString() << "code 0" << QString() << qint64(5000) << true
                                                << Outcome::TooSmall << cannot << true << true;
        // The size is judged before a wordless error exit: code 1 with 100 bytes is TooSmall,
        // while code 1 with 30000 bytes, further down, is CannotConvert.
        QTest::newRow("too few of a silent failure") << false << QString() << "code 1" << QString() << qint64(100)
                                                     << true << Outcome::TooSmall << cannot << true << true;
        // A size of -1 means that there is no file. It must not fall under the size limit as a
        // very small output would, so the kind is CannotConvert.
        QTest::newRow("no output") << false << QString() << "code 0" << QString() << qint64(-1) << false
                                   << Outcome::CannotConvert << cannot << true << true;
        // Size and a clean exit are not enough: 30000 bytes that this encoder did not write count
        // as no conversion.
        QTest::newRow("success the encoder did not write")
            << false << QString() << "code 0" << QString() << qint64(30000) << false << Outcome::CannotConvert << cannot
            << true << true;
        // The one kind in this table that drops the log and still deletes the output.
        QTest::newRow("stopped, whatever was written") << true << QString() << "stopped" << QString() << qint64(30000)
                                                       << true << Outcome::Stopped << "Stopped" << false << true;
        // Every other source of a reason is filled in here, so the row fails if the stop is not
        // looked at first.
        QTest::newRow("stopped beats a known error") << true << invalid << "stopped" << failed << qint64(30000) << true
                                                     << Outcome::Stopped << "Stopped" << false << true;
        QTest::newRow("known error") << false << invalid << "stopped" << QString() << qint64(-1) << false
                                     << Outcome::KnownError << errorPrefix + invalid << true << true;
        // Even exit code 0 and 30000 written bytes do not outweigh a known error, and the status
        // quotes that error, not the last message.
        QTest::newRow("known error beats a success") << false << invalid << "code 0" << failed << qint64(30000) << true
                                                     << Outcome::KnownError << errorPrefix + invalid << true << true;
        QTest::newRow("error exit says why") << false << QString() << "code 1" << failed << qint64(30000) << true
                                             << Outcome::EncoderFailed << errorPrefix + failed << true << true;
        // A crash has exit code 0 here and differs from a success only in normalExit, so a
        // judgement by the code alone would miss it.
        QTest::newRow("crash says why") << false << QString() << "crashed" << failed << qint64(-1) << false
                                        << Outcome::EncoderFailed << errorPrefix + failed << true << true;
        QTest::newRow("error exit without a word") << false << QString() << "code 1" << QString() << qint64(30000)
                                                   << true << Outcome::CannotConvert << cannot << true << true;
        // Words of an encoder the program stopped are not its reason.
        QTest::newRow("stopped by the program, with words")
            << false << QString() << "stopped" << failed << qint64(30000) << true << Outcome::CannotConvert << cannot
            << true << true;
        // The last message is set but must not reach the status, which stays the general one.
        QTest::newRow("never started") << false << QString() << "not started" << failed << qint64(-1) << false
                                       << Outcome::CannotConvert << cannot << true << true;
        // The watch's own errors show as known errors do, and are kinds of their own.
        QTest::newRow("the encoder cannot start")
            << false << "Cannot start FFMPEG"
            << "not started" << QString() << qint64(-1) << false << Outcome::EncoderMissing
            << "Error: Cannot start FFMPEG" << true << true;
        QTest::newRow("duration unknown") << false << "DURATION_UNKNOWN"
                                          << "stopped" << QString() << qint64(0) << false << Outcome::NoDuration
                                          << "Error: DURATION_UNKNOWN" << true << true;
        // Without the known error, code 1 and this last message would give EncoderFailed, as in
        // "error exit says why"; the known error has to win.
        QTest::newRow("no duration") << false << "DURATION_EMPTY"
                                     << "code 1" << failed << qint64(0) << false << Outcome::NoDuration
                                     << "Error: DURATION_EMPTY" << true << true;
        QTest::newRow("a success's words are no error")
            << false << QString() << "code 0" << QStringLiteral("size=12kB") << qint64(20000) << true
            << Outcome::Completed << done << false << false;
    }
    void table()
    {
        QFETCH(bool, stopped);
        QFETCH(QString, knownError);
        QFETCH(QString, exit);
        QFETCH(QString, lastMessage);
        QFETCH(qint64, size);
        QFETCH(bool, written);
        QFETCH(Outcome::Kind, kind);
        QFETCH(QString, status);
        QFETCH(bool, keepLog);
        QFETCH(bool, deleteOutput);

        OutcomeFacts facts;
        facts.stopped = stopped;
        facts.knownError = knownError;
        facts.exit = exitWith(exit);
        facts.lastMessage = lastMessage;
        facts.size = size;
        facts.written = written;
        const Outcome outcome = JudgeOutcome(facts);
        // QCOMPARE leaves the function at the first mismatch, so a wrong kind is reported before
        // the values that follow from it.
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(OutcomeStatus(outcome), status);
        QCOMPARE(outcome.keepLog, keepLog);
        QCOMPARE(outcome.deleteOutput, deleteOutput);
    }

    // A completed output that cannot take its final name fails as any other
    // output that is no conversion.
    // A row with several outputs is completed only when every output is;
    // otherwise the first failing one speaks for it and every output goes.
    void severalOutputs_data()
    {
        QTest::addColumn<QList<qint64>>("sizes"); // of each output; all written by an encoder that succeeded
        QTest::addColumn<Outcome::Kind>("kind");
        QTest::addColumn<bool>("deleteOutput");
        QTest::newRow("all whole") << QList<qint64>{6000, 9000, 5001} << Outcome::Completed << false;
        // Each output has to pass the limit alone: the three add up to 15100 bytes, yet the one of
        // 100 fails the row.
        QTest::newRow("one too small") << QList<qint64>{6000, 100, 9000} << Outcome::TooSmall << true;
        QTest::newRow("one missing") << QList<qint64>{6000, 9000, -1} << Outcome::CannotConvert << true;
        QTest::newRow("one output") << QList<qint64>{6000} << Outcome::Completed << false;
        // An empty list has no failing output, but it must not count as completed.
        QTest::newRow("none") << QList<qint64>{} << Outcome::CannotConvert << true;
    }
    void severalOutputs()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(Outcome::Kind, kind);
        QFETCH(bool, deleteOutput);
        QList<OutcomeFacts> facts;
        for (const qint64 size : sizes) {
            OutcomeFacts each;
            each.exit = exitWith(QStringLiteral("code 0"));
            each.size = size;
            // The -1 of a missing output also makes it unwritten, which leads to CannotConvert.
            each.written = size >= 0;
            facts.append(each);
        }
        const Outcome outcome = JudgeOutcomes(facts);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.deleteOutput, deleteOutput);
        QCOMPARE(outcome.keepLog, kind != Outcome::Completed);
    }

    // The chapters of one video: the smallest usable output is judged over
    // them together, so that a chapter of a moment gives a small file of its
    // own; each one must still be there and written by this encoder.
    void chapterOutputs_data()
    {
        QTest::addColumn<QList<qint64>>("sizes"); // of each output; -1: none there
        // Needs one entry for each size, as the test reads both lists with the same index.
        QTest::addColumn<QList<bool>>("written");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<Outcome::Kind>("kind");
        QTest::newRow("all whole") << QList<qint64>{6000, 9000} << QList<bool>{true, true} << "code 0"
                                   << Outcome::Completed;
        // The 300 bytes would fail alone; here 6000 + 300 + 9000 = 15300 is what is compared with
        // the limit.
        QTest::newRow("a chapter of a moment")
            << QList<qint64>{6000, 300, 9000} << QList<bool>{true, true, true} << "code 0" << Outcome::Completed;
        // 2500 + 2501 = 5001 is just over the limit, and the next row's 2500 + 2500 = 5000 is not.
        QTest::newRow("together just enough")
            << QList<qint64>{2500, 2501} << QList<bool>{true, true} << "code 0" << Outcome::Completed;
        QTest::newRow("together too small")
            << QList<qint64>{2500, 2500} << QList<bool>{true, true} << "code 0" << Outcome::TooSmall;
        // The sum of the other two is well over the limit, but it cannot make up for a missing
        // chapter.
        QTest::newRow("one missing") << QList<qint64>{6000, -1, 9000} << QList<bool>{true, false, true} << "code 0"
                                     << Outcome::CannotConvert;
        QTest::newRow("one not written") << QList<qint64>{6000, 6000} << QList<bool>{true, false} << "code 0"
                                         << Outcome::CannotConvert;
        QTest::newRow("the encoder failed")
            << QList<qint64>{6000, 9000} << QList<bool>{true, true} << "code 1" << Outcome::CannotConvert;
        QTest::newRow("none") << QList<qint64>{} << QList<bool>{} << "code 0" << Outcome::CannotConvert;
    }
    void chapterOutputs()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<bool>, written);
        QFETCH(QString, exit);
        QFETCH(Outcome::Kind, kind);
        QList<OutcomeFacts> facts;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            OutcomeFacts each;
            each.exit = exitWith(exit);
            each.size = sizes.at(i);
            each.written = written.at(i);
            facts.append(each);
        }
        const Outcome outcome = JudgeChapterOutcomes(facts);
        QCOMPARE(outcome.kind, kind);
        // Checked before the facts are changed below, since it belongs to the kind the row
        // expects.
        QCOMPARE(outcome.deleteOutput, kind != Outcome::Completed);

        // Stopped, whatever was written.
        for (OutcomeFacts &each : facts)
            each.stopped = true;
        // An empty list has no entry that could carry the stop, so the check is left out for it.
        // For the other rows the stop overrides the row's own kind, a missing or unwritten chapter
        // included.
        if (!facts.isEmpty())
            QCOMPARE(JudgeChapterOutcomes(facts).kind, Outcome::Stopped);
    }

    void unplacedOutput_data()
    {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::addColumn<Outcome::Kind>("kind");
        QTest::addColumn<QString>("status");
        // The status is the same text that CannotConvert shows, so only the kind tells the two
        // apart.
        QTest::newRow("could not be put") << false << Outcome::NotPlaced << "Error: Cannot convert this file";
        QTest::newRow("a folder under the name")
            << true << Outcome::OutputIsFolder << "Error: a folder has the output's name";
    }
    void unplacedOutput()
    {
        QFETCH(bool, folderInTheWay);
        QFETCH(Outcome::Kind, kind);
        QFETCH(QString, status);
        const Outcome outcome = UnplacedOutcome(folderInTheWay);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(OutcomeStatus(outcome), status);
        // Both rows expect the log kept and the output deleted, so these need no columns.
        QVERIFY(outcome.keepLog);
        QVERIFY(outcome.deleteOutput);
    }
};

AUDIOLYTH_TEST_MAIN(TestOutcome)
#include "tst_outcome.moc"
