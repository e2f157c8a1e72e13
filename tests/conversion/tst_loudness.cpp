/*
 * Exercises two-pass loudness normalisation on text alone: captured encoder logs are parsed into
 * LoudnessSummary values, a summary is turned into a loudnorm filter string, and that string is
 * swapped into the argument list BuildEncoderArgs made for a single pass. Tests in pairs follow Qt
 * Test's table scheme, where the slot ending in _data fills rows and its partner fetches them by
 * column name, so both must agree on names and types. The tests share only the constants and
 * helpers at the top, and may run in whatever order.
 */
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/loudness.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Joined at compile time, so the logs are found whatever the working directory is. File names are
// appended directly, which is why the slash at the end has to stay.
const QString kData = QStringLiteral(AUDIOLYTH_SOURCE_DIR "/tests/conversion/data/");
// Silence has no finite level: the silent clip's log is expected to give this for both loudness
// and true peak, and a summary holding it yields no filter.
const double kSilence = -std::numeric_limits<double>::infinity();

// A log that cannot be opened comes back as an empty string, not as a failure, so a caller has to
// check for that itself before it draws conclusions from a missing summary.
QString capturedLog(const QString &name)
{
    QFile file(kData + name);
    return file.open(QIODevice::ReadOnly) ? DecodeLogText(file.readAll()) : QString();
}

// Builds a summary as if it had been parsed. The arguments come in the order of the log table's
// columns; normalizationType keeps its default, so the filter tests do not depend on it.
LoudnessSummary measured(double i, double tp, double lra, double thresh, double offset)
{
    LoudnessSummary summary;
    summary.found = true;
    summary.inputI = i;
    summary.inputTp = tp;
    summary.inputLra = lra;
    summary.inputThresh = thresh;
    summary.targetOffset = offset;
    return summary;
}
} // namespace

// Lets a summary travel through Qt's meta-type system as a test column. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(LoudnessSummary)

// The two passes of the loudness filter: the measuring run's arguments, the
// summary read from captured logs, the conversion's filter made of it.
class TestLoudness : public QObject
{
    Q_OBJECT
private slots:
    // In the first two rows the threshold lies 10 below the loudness (-12.44 and -22.44), in the
    // click row 22.35 below it, so a parser that mixed up or derived one value from the other
    // would be noticed.
    void summaryOfACapturedLog_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("inputI");
        QTest::addColumn<double>("inputTp");
        QTest::addColumn<double>("inputLra");
        QTest::addColumn<double>("inputThresh");
        QTest::addColumn<double>("targetOffset");
        QTest::addColumn<QString>("type");
        QTest::newRow("measuring a quiet clip") << "ffmpeg5.1/log_loudness_measure_quiet.txt" << true << -54.49
                                                << -48.02 << 2.90 << -64.49 << -1.96 << "dynamic";
        QTest::newRow("measuring a loud clip") << "ffmpeg5.1/log_loudness_measure_loud.txt" << true << -12.44 << 0.09
                                               << 3.00 << -22.44 << -1.97 << "dynamic";
        QTest::newRow("measuring a clip with a click") << "ffmpeg5.1/log_loudness_measure_click.txt" << true << -23.84
                                                       << 1.03 << 22.30 << -46.19 << 13.01 << "dynamic";
        // Infinite values count as numbers here: the summary is found although loudness and peak
        // are minus infinity and the offset is plus infinity. Only the threshold and the range
        // stay finite.
        QTest::newRow("measuring silence")
            << "ffmpeg5.1/log_loudness_measure_silent.txt" << true << kSilence << kSilence << 0.0 << -70.0
            << std::numeric_limits<double>::infinity() << "dynamic";
        // Where no summary is expected, the zeros and the empty type merely fill the columns; the
        // test returns before it reads them.
        QTest::newRow("measuring a video without sound")
            << "ffmpeg5.1/log_loudness_measure_nosound.txt" << false << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        // This log and the next come from runs whose summary names how the gain was applied.
        // Raising -55.15 to -16 takes 39.15 dB and brings the peak of -48.02 to -8.87, under the
        // -1.5 allowed, so one gain will do.
        QTest::newRow("one gain applied")
            << "ffmpeg5.1/log_loudness_linear.txt" << true << -55.15 << -48.02 << 4.70 << -65.15 << 0.67 << "linear";
        // Here raising -23.84 to -16 takes 7.84 dB, which would put the peak of 1.03 at 8.87, far
        // over -1.5; hence "dynamic".
        QTest::newRow("the peak allowed no gain")
            << "ffmpeg5.1/log_loudness_dynamic.txt" << true << -23.84 << 1.03 << 22.30 << -46.19 << 20.39 << "dynamic";
        QTest::newRow("a conversion without the filter")
            << "ffmpeg5.1/log_success.txt" << false << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
    }
    void summaryOfACapturedLog()
    {
        QFETCH(QString, log);
        QFETCH(bool, found);
        const QString text = capturedLog(log);
        // Without this check the two rows that expect no summary would also pass when their log is
        // missing.
        QVERIFY(!text.isEmpty());
        const LoudnessSummary summary = ParseLoudnessSummary(text);
        QCOMPARE(summary.found, found);
        if (!found)
            return;
        QFETCH(double, inputI);
        QFETCH(double, inputTp);
        QFETCH(double, inputLra);
        QFETCH(double, inputThresh);
        QFETCH(double, targetOffset);
        QFETCH(QString, type);
        // QCOMPARE allows doubles a small relative difference, so a value parsed from decimal text
        // need not match the literal bit for bit.
        QCOMPARE(summary.inputI, inputI);
        QCOMPARE(summary.inputTp, inputTp);
        QCOMPARE(summary.inputLra, inputLra);
        QCOMPARE(summary.inputThresh, inputThresh);
        QCOMPARE(summary.targetOffset, targetOffset);
        QCOMPARE(summary.normalizationType, type);
    }

    // A summary that the encoder did not finish, or that lacks a value, is none.
    void damagedSummary_data()
    {
        QTest::addColumn<QString>("change"); // what is done to the captured measuring log
        // The words in this column are keywords the test branches on; the last branch takes
        // whatever is not one of the first two, so a new kind of damage needs its own branch
        // there.
        QTest::newRow("cut off before its end") << "cut";
        QTest::newRow("a value missing") << "drop input_tp";
        QTest::newRow("a value that is no number") << "spoil input_lra";
    }
    void damagedSummary()
    {
        QFETCH(QString, change);
        QString text = capturedLog(QStringLiteral("ffmpeg5.1/log_loudness_measure_quiet.txt"));
        // The untouched log must parse first, otherwise the final check could succeed for a reason
        // other than the damage.
        QVERIFY(ParseLoudnessSummary(text).found);
        // The cut drops the last closing brace and what follows it, so the values are there but
        // the block never ends. The other two patterns must match the log's text exactly; if one
        // does not, the log stays whole and the check below fails. Removing the comma along with
        // input_tp leaves the block well formed, so only the missing value can be the cause.
        if (change == QLatin1String("cut"))
            text.truncate(text.lastIndexOf(QLatin1Char('}')));
        else if (change == QLatin1String("drop input_tp"))
            text.remove(QStringLiteral("\"input_tp\" : \"-48.02\","));
        else
            text.replace(QStringLiteral("\"2.90\""), QStringLiteral("\"n/a\""));
        QVERIFY(!ParseLoudnessSummary(text).found);
    }

    void measuringArguments_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("track"); // -1: the source has none
        QTest::addColumn<QStringList>("map");
        // While the streams are not known, no -map is passed, even though the test fills in tracks
        // and a track number.
        QTest::newRow("the encoder's own choice") << false << 0 << QStringList();
        // The track is a position in the list, not a stream number: position 1 is the second
        // track, whose stream index is 3, hence 0:3.
        QTest::newRow("a chosen track") << true << 1 << QStringList{QStringLiteral("-map"), QStringLiteral("0:3")};
        // The question mark makes the mapping optional for ffmpeg, so a source without sound is
        // not refused for a stream that does not exist.
        QTest::newRow("no track at all") << true << -1 << QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0?")};
    }
    void measuringArguments()
    {
        QFETCH(bool, known);
        QFETCH(int, track);
        QFETCH(QStringList, map);
        StreamChoice choice;
        choice.known = known;
        // The stream indices 1 and 3 differ from the list positions 0 and 1, so using one for the
        // other shows up. The cover at index 0 must not turn up in the arguments.
        AudioTrack first;
        first.index = 1;
        AudioTrack second;
        second.index = 3;
        choice.streams.tracks = {first, second};
        choice.streams.coverIndex = 0;
        choice.track = track;
        // The path with its blank and quotes is one list element and is passed unquoted. Nothing
        // is written: the null format discards the sound, and the run is made for the JSON summary
        // in its log, the form the parser reads.
        const QStringList expected = QStringList{QStringLiteral("-i"), QStringLiteral("/v/a \"b\".mkv")} + map
            + QStringList{QStringLiteral("-af"),  QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7:print_format=json"),
                          QStringLiteral("-vn"),  QStringLiteral("-sn"),
                          QStringLiteral("-dn"),  QStringLiteral("-f"),
                          QStringLiteral("null"), QStringLiteral("-")};
        QCOMPARE(LoudnessMeasuringArgs(QStringLiteral("/v/a \"b\".mkv"), choice), expected);
    }

    // A chapter is measured by itself: the encoder reads from its start to
    // its end only.
    void measuringAChapter()
    {
        // In front of -i, -ss and -to apply to reading the input; behind it ffmpeg would take them
        // for the output, so their position matters as much as their values.
        const QStringList args =
            LoudnessMeasuringArgs(QStringLiteral("/v/film.mkv"), StreamChoice(), -16, Chapter{61.25, 122.5, QString()});
        QCOMPARE(args.mid(0, 6),
                 (QStringList{QStringLiteral("-ss"), QStringLiteral("61.25"), QStringLiteral("-to"),
                              QStringLiteral("122.5"), QStringLiteral("-i"), QStringLiteral("/v/film.mkv")}));
        // Beyond the four arguments in front, a chapter changes nothing: mid(6) skips these and
        // the "-i path" pair, mid(2) skips the same pair for the whole film. It also shows that
        // -16 is the default target.
        QCOMPARE(args.mid(6), LoudnessMeasuringArgs(QStringLiteral("/v/film.mkv"), StreamChoice()).mid(2));
    }

    // The measured filter takes the one-pass filter's place after a
    // chapter's cut; a silent chapter keeps its cut alone.
    void measuredAfterAChapterCut()
    {
        EncoderSettings settings;
        settings.evenLoudness = true;
        settings.splitChapters = true;
        const QList<EncoderOutput> outputs{{QStringLiteral("/o/a.mp3"), {}, {}, Chapter{0, 1.5, QString()}},
                                           {QStringLiteral("/o/b.mp3"), {}, {}, Chapter{1.5, 3, QString()}}};
        const QStringList onePass = BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs, settings);
        const LoudnessSummary loud = measured(-10, -1, 5, -20, 0);
        // Summaries are matched to outputs by position, so the silent second chapter needs its own
        // entry too.
        const QStringList after = WithMeasuredLoudness(onePass, {loud, measured(kSilence, kSilence, 0, -70, 0)});
        QStringList filters;
        // Collects the value behind each -af. Stopping one short of the end keeps i + 1 within the
        // list.
        for (qsizetype i = 0; i + 1 < after.size(); ++i) {
            if (after.at(i) == QLatin1String("-af"))
                filters << after.at(i + 1);
        }
        // The cut has to survive the replacement, or an output would hold the whole film instead
        // of its chapter; asetpts then makes the chapter's timestamps start at zero.
        QCOMPARE(
            filters,
            (QStringList{QStringLiteral("atrim=start=0:end=1.5,asetpts=PTS-STARTPTS,") + MeasuredLoudnessFilter(loud),
                         QStringLiteral("atrim=start=1.5:end=3,asetpts=PTS-STARTPTS")}));
        // The silent chapter keeps its -af because the cut is still in it, so no argument
        // disappears.
        QCOMPARE(after.size(), onePass.size());
    }

    // The rows fix the limits: the target range is the measured one, but at least 7 and at most
    // 50, and loudness, peak, threshold and offset do not go below -99. Numbers taken from the
    // measurement are written with two decimals.
    void measuredFilter_data()
    {
        QTest::addColumn<LoudnessSummary>("summary");
        QTest::addColumn<QString>("filter");
        const QString tail = QStringLiteral(":linear=true:print_format=json");
        QTest::newRow("a narrow range keeps the usual target")
            << measured(-54.49, -48.02, 2.9, -64.49, -1.96)
            << QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7.00:measured_I=-54.49:measured_TP=-48.02:"
                              "measured_LRA=2.90:measured_thresh=-64.49:offset=-1.96")
                + tail;
        // Linear mode needs a target range no smaller than the measured one, so 22.30 replaces 7
        // as the target.
        QTest::newRow("a wide range is its own target")
            << measured(-23.84, 1.03, 22.3, -46.19, 13.01)
            << QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=22.30:measured_I=-23.84:measured_TP=1.03:"
                              "measured_LRA=22.30:measured_thresh=-46.19:offset=13.01")
                + tail;
        // Both ranges are cut from 70 to 50 together, so the measured one still does not exceed
        // the target.
        QTest::newRow("a range beyond the filter's") << measured(-20, -3, 70, -30, 0)
                                                     << QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=50.00:measured_I=-"
                                                                       "20.00:measured_TP=-3.00:measured_LRA=50.00:"
                                                                       "measured_thresh=-30.00:offset=0.00")
                + tail;
        // A measured range of 0 would look to loudnorm like one that was not given, so it is
        // raised to 0.01.
        QTest::newRow("a steady tone has some range")
            << measured(-51.75, -48.07, 0, -61.75, -0.5)
            << QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7.00:measured_I=-51.75:measured_TP=-48.07:"
                              "measured_LRA=0.01:measured_thresh=-61.75:offset=-0.50")
                + tail;
        QTest::newRow("values below the filter's limits")
            << measured(-120, kSilence, 3, -110, -150)
            << QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=7.00:measured_I=-99.00:measured_TP=-99.00:"
                              "measured_LRA=3.00:measured_thresh=-99.00:offset=-99.00")
                + tail;
        QTest::newRow("silence: nothing to even out") << measured(kSilence, kSilence, 0, -70, 0) << QString();
    }
    void measuredFilter()
    {
        QFETCH(LoudnessSummary, summary);
        QFETCH(QString, filter);
        QCOMPARE(MeasuredLoudnessFilter(summary), filter);

        // In the conversion's arguments it takes the one-pass filter's place;
        // silence converts without any.
        EncoderSettings settings;
        settings.evenLoudness = true;
        const QStringList onePass =
            BuildEncoderArgs(QStringLiteral("/v/clip.avi"), QStringLiteral("/o/clip.mp3"), settings);
        const qsizetype at = onePass.indexOf(QStringLiteral("-af"));
        // indexOf gives -1 when there is no -af, and the edits below would then hit the wrong
        // elements.
        QVERIFY(at > 0);
        QStringList expected = onePass;
        // The option goes together with its value; an -af left behind would take the next argument
        // for its filter.
        if (filter.isEmpty())
            expected.remove(at, 2);
        else
            expected[at + 1] = filter;
        QCOMPARE(WithMeasuredLoudness(onePass, summary), expected);
    }

    // With one output per sound track, each output's filter gets its own
    // track's measurement, a silent track none; and the log of such a run
    // holds one summary per output, read in their order.
    void eachOutputItsOwnMeasurement()
    {
        EncoderSettings settings;
        settings.evenLoudness = true;
        const QList<EncoderOutput> outputs{{QStringLiteral("/o/film.mp3"), {}, {}},
                                           {QStringLiteral("/o/film (2).mp3"), {}, {}},
                                           {QStringLiteral("/o/film (3).mp3"), {}, {}}};
        const QStringList onePass = BuildEncoderArgs(QStringLiteral("/v/film.mkv"), outputs, settings);
        const LoudnessSummary loud = measured(-10, -1, 5, -20, 0);
        const LoudnessSummary quiet = measured(-40, -30, 5, -50, 0);
        // The silent summary in the middle has to use up its place: if it were skipped, the quiet
        // track's values would land on the second output.
        const QStringList both = WithMeasuredLoudness(onePass, {loud, measured(kSilence, kSilence, 0, -70, 0), quiet});

        QStringList filters;
        for (qsizetype i = 0; i + 1 < both.size(); ++i) {
            if (both.at(i) == QLatin1String("-af"))
                filters << both.at(i + 1);
        }
        QCOMPARE(filters, (QStringList{MeasuredLoudnessFilter(loud), MeasuredLoudnessFilter(quiet)}));
        QCOMPARE(both.size(), onePass.size() - 2);
        // An output's options stand before its path, so the gap between the first two paths
        // shrinking by two proves that the pair was taken from the second output and from no
        // other.
        QCOMPARE(both.indexOf(QStringLiteral("/o/film (2).mp3")) - both.indexOf(QStringLiteral("/o/film.mp3")),
                 onePass.indexOf(QStringLiteral("/o/film (2).mp3")) - onePass.indexOf(QStringLiteral("/o/film.mp3"))
                     - 2);

        const QString linear = capturedLog(QStringLiteral("ffmpeg5.1/log_loudness_linear.txt"));
        const QString dynamic = capturedLog(QStringLiteral("ffmpeg5.1/log_loudness_dynamic.txt"));
        QVERIFY(!linear.isEmpty() && !dynamic.isEmpty());
        // Two logs joined stand in for one run with two outputs; their types, linear and dynamic,
        // show that the order is kept.
        const QList<LoudnessSummary> summaries = ParseLoudnessSummaries(linear + dynamic);
        QCOMPARE(summaries.size(), 2);
        QCOMPARE(summaries.at(0).normalizationType, QStringLiteral("linear"));
        QCOMPARE(summaries.at(1).normalizationType, QStringLiteral("dynamic"));
        // A log with progress lines alone gives an empty list, not an entry marked as not found.
        QVERIFY(ParseLoudnessSummaries(QStringLiteral("size=1kB time=00:00:01.00")).isEmpty());
    }

    // The target chosen goes into both runs, the measuring one (whose offset
    // is taken from it) and the conversion; the true peak allowed is -1.5
    // dBTP, -1 dBTP at -14 LUFS and louder. A target outside -40..-5, which
    // only a hand-edited store can give, is brought to the nearest end.
    void targets_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("filter");
        // The expected text is the beginning that the one-pass, the measuring and the converting
        // filter share; the peak limit changes between the rows for -15 and -14.
        QTest::newRow("-16, the default") << -16 << "loudnorm=I=-16:TP=-1.5";
        QTest::newRow("-14, streaming") << -14 << "loudnorm=I=-14:TP=-1";
        QTest::newRow("-18") << -18 << "loudnorm=I=-18:TP=-1.5";
        QTest::newRow("-23, EBU R128") << -23 << "loudnorm=I=-23:TP=-1.5";
        QTest::newRow("-24, ATSC A/85") << -24 << "loudnorm=I=-24:TP=-1.5";
        QTest::newRow("-15, just below streaming") << -15 << "loudnorm=I=-15:TP=-1.5";
        QTest::newRow("-13, louder than streaming") << -13 << "loudnorm=I=-13:TP=-1";
        QTest::newRow("-40, the quietest") << -40 << "loudnorm=I=-40:TP=-1.5";
        QTest::newRow("-5, the loudest") << -5 << "loudnorm=I=-5:TP=-1";
        QTest::newRow("-70 stored") << -70 << "loudnorm=I=-40:TP=-1.5";
        QTest::newRow("0 stored") << 0 << "loudnorm=I=-5:TP=-1";
    }
    void targets()
    {
        QFETCH(int, target);
        QFETCH(QString, filter);
        QCOMPARE(LoudnessTargetFilter(target), filter);

        EncoderSettings settings;
        settings.evenLoudness = true;
        settings.loudnessTarget = target;
        const QStringList onePass =
            BuildEncoderArgs(QStringLiteral("/v/clip.avi"), QStringLiteral("/o/clip.mp3"), settings);
        // If -af were missing, indexOf + 1 would be 0 and the first argument would be compared,
        // which fails the test without reading outside the list.
        QCOMPARE(onePass.value(onePass.indexOf(QStringLiteral("-af")) + 1), filter);

        const QStringList measuring = LoudnessMeasuringArgs(QStringLiteral("/v/clip.avi"), StreamChoice(), target);
        QCOMPARE(measuring.value(measuring.indexOf(QStringLiteral("-af")) + 1),
                 filter + QStringLiteral(":LRA=7:print_format=json"));

        const LoudnessSummary quiet = measured(-54.49, -48.02, 2.9, -64.49, -1.96);
        const QString converting = filter
            + QStringLiteral(":LRA=7.00:measured_I=-54.49:measured_TP=-48.02:measured_LRA=2.90:"
                             "measured_thresh=-64.49:offset=-1.96:linear=true:print_format=json");
        // The offset of -1.96 passes through unchanged for each target; it is not worked out anew,
        // so both runs have to be given the same target.
        QCOMPARE(MeasuredLoudnessFilter(quiet, target), converting);
        // From here on this list hides the helper function of the same name, so the helper has to
        // be called earlier, as above.
        const QStringList measured = WithMeasuredLoudness(onePass, quiet, target);
        QCOMPARE(measured.value(measured.indexOf(QStringLiteral("-af")) + 1), converting);
    }

    // Only a loudness filter is replaced: a boost stays as it is.
    void boostIsLeftAlone()
    {
        const QStringList boosted =
            BuildEncoderArgs(QStringLiteral("/v/clip.avi"), QStringLiteral("/o/clip.mp3"), EncoderSettings());
        // contains compares whole elements, so the boost must be a filter value of its own. The
        // summary used below is not silent, so a filter could have been made of it.
        QVERIFY(boosted.contains(QStringLiteral("volume=5dB")));
        QCOMPARE(WithMeasuredLoudness(boosted, measured(-30, -10, 3, -40, 0)), boosted);
    }

    void whoMeasures_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("loudness");
        QTest::addColumn<bool>("measures");
        QTest::newRow("MP3, loudness") << 0 << true << true;
        // The casts give the value the column's type, int, which Qt Test checks when the row is
        // filled.
        QTest::newRow("OPUS, loudness") << int(kOpusCodec) << true << true;
        QTest::newRow("MP3, boost") << 0 << false << false;
        // A stream that is copied passes through no filter, so measuring it would be of no use
        // even with the setting on.
        QTest::newRow("Original copies the sound") << int(kOriginalSoundCodec) << true << false;
    }
    void whoMeasures()
    {
        QFETCH(int, codec);
        QFETCH(bool, loudness);
        QFETCH(bool, measures);
        EncoderSettings settings;
        settings.codecIndex = codec;
        settings.evenLoudness = loudness;
        QCOMPARE(MeasuresLoudness(settings), measures);
    }
};

// The Q_OBJECT class is defined in this source file, so the moc code has to be included after it.
AUDIOLYTH_TEST_MAIN(TestLoudness)
#include "tst_loudness.moc"
