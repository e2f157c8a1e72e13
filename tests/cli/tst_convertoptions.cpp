// The command line of the batch without a window, as it is read: the
// choices it overrides, and the one-line reasons it gives for what it cannot
// follow.

#include "cli/convertoptions.h"
#include "conversion/formats/audioformats.h"
#include "language/language.h"
#include "testsupport.h"

// Command lines go to ParseConvertOptions and IsConvertCommand as lists of words, and what comes
// back is compared with rows of expected results. Each data slot fills a table, and the test of
// the same name runs once per row of it. choicesText flattens the parsed options into one line of
// text, so a row states its outcome in full and a choice set unasked shows up as well. Presets
// reach the parser through a callable, which lets presets() supply its own list and
// presetsReadOnlyForPreset() count the calls. The macro makes the action usable as a column of
// such a table.
Q_DECLARE_METATYPE(ConvertOptions::Action)

namespace {
// The choices read, in one text: "name=value" for each given, in a fixed order.
QString choicesText(const ConvertOptions &options)
{
    // The order of the parts below is fixed and the rows spell it out, so a part moved or renamed
    // here breaks rows that use it. nameTemplate has no part in this text; nameTemplate() compares
    // that field itself.
    QStringList parts;
    // Tests whether a value is there, not whether it is zero: "--boost 0" gives "boost=0", while
    // no --boost at all gives nothing. The indexes are printed raw, so a row shows positions in
    // the parser's lists rather than bitrates or rates.
    const auto add = [&parts](const char *name, const std::optional<int> &value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(*value);
    };
    add("codec", options.codecIndex);
    add("bitrate", options.bitrateIndex);
    add("rate", options.samplingRateIndex);
    add("opusRate", options.opusSamplingRateIndex);
    add("channels", options.channelIndex);
    add("track", options.trackChoice);
    // The language is a plain string, so empty stands for none; it is the detail that goes with
    // track=2.
    if (!options.trackLanguage.isEmpty())
        parts << QStringLiteral("language=") + options.trackLanguage;
    add("boost", options.volumeBoost);
    if (options.evenLoudness)
        parts << QStringLiteral("loudness");
    add("target", options.loudnessTarget);
    // Three states: unset prints nothing, and a set value prints yes or no. Testing the optional
    // alone would show "no" as if it were "yes".
    if (options.keepTags)
        parts << (*options.keepTags ? QStringLiteral("tags=yes") : QStringLiteral("tags=no"));
    if (options.outputFolder)
        parts << QStringLiteral("output=") + *options.outputFolder;
    if (options.besideVideo)
        parts << QStringLiteral("beside");
    if (options.skipConverted)
        parts << QStringLiteral("skip");
    if (options.keepFolders)
        parts << QStringLiteral("keep");
    if (options.keepDates)
        parts << QStringLiteral("dates");
    if (options.splitChapters)
        parts << QStringLiteral("chapters");
    add("jobs", options.simultaneous);
    if (options.keepAwake)
        parts << QStringLiteral("awake");
    if (options.quiet)
        parts << QStringLiteral("quiet");
    // The NUL separator is shown as a suffix of the list it belongs to, so "-0" leaves no trace
    // here unless a list is given too.
    if (options.fileList)
        parts << QStringLiteral("list=") + *options.fileList
                + (options.nulSeparated ? QStringLiteral("/nul") : QString());
    // The share is printed as stored. The row for "--shard 2/5" expects "shard=2/5", so the index
    // is held counting from one, as it was typed.
    if (options.sharded)
        parts << QStringLiteral("shard=%1/%2").arg(options.shardIndex).arg(options.shardCount);
    if (options.baseFolder)
        parts << QStringLiteral("base=") + *options.baseFolder;
    if (options.reportFile)
        parts << QStringLiteral("report=") + *options.reportFile;
    if (options.retryReport)
        parts << QStringLiteral("retry=") + *options.retryReport;
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestConvertOptions : public QObject
{
    Q_OBJECT

private slots:
    // The rows leave out the program's name, which convertCommand() puts in front. The option may
    // stand anywhere among the words, up to a "--".
    void convertCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("convert");
        QTest::newRow("no options") << QStringList{QStringLiteral("a.mkv")} << false;
        QTest::newRow("--convert first") << QStringList{QStringLiteral("--convert"), QStringLiteral("a.mkv")} << true;
        QTest::newRow("--convert after files") << QStringList{QStringLiteral("a.mkv"), QStringLiteral("--format"),
                                                              QStringLiteral("mp3"), QStringLiteral("--convert")}
                                               << true;
        // After "--" each word is a file name, so this "--convert" does not start a batch.
        QTest::newRow("a file called --convert")
            << QStringList{QStringLiteral("--"), QStringLiteral("--convert")} << false;
        // The whole word has to match; a test for the beginning alone would take this one as well.
        QTest::newRow("--converted is another option") << QStringList{QStringLiteral("--converted")} << false;
    }
    void convertCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, convert);
        QCOMPARE(IsConvertCommand(QStringList{QStringLiteral("audiolyth")} + arguments), convert);
    }

    // One row per command line. The choices and paths of a row are compared where the action is
    // Run; in the other rows these two columns are filled in but not looked at.
    void parse_data()
    {
        QTest::addColumn<QString>("arguments"); // split at blanks
        QTest::addColumn<ConvertOptions::Action>("action");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("error");
        using A = ConvertOptions::Action;
        // The two paths most of the running rows share. They are expected in the order given, with
        // the options taken out from around them.
        const QStringList ab{QStringLiteral("a.mkv"), QStringLiteral("/v")};
        QTest::newRow("nothing but paths") << "a.mkv /v" << A::Run << QString() << ab << QString();
        // The number is the position in the format list, counted from zero. The message expected
        // for "mp4" below gives the order: MP3 is 0, FLAC 5, AAC 7, Original 8, OPUS 9 and M4A 10.
        QTest::newRow("format in any case") << "--format fLaC a.mkv /v" << A::Run << "codec=5" << ab << QString();
        QTest::newRow("format original") << "--format original a.mkv /v" << A::Run << "codec=8" << ab << QString();
        // Each value becomes an index into its own list: 320 is the ninth bitrate, so 8; 44100 the
        // second rate, so 1; one channel is 0. The boost is no index but the number itself, and 0
        // is a value that was given.
        QTest::newRow("every value") << "--format aac --bitrate 320 --rate 44100 --channels 1 --boost 0 a.mkv /v"
                                     << A::Run << "codec=7 bitrate=8 rate=1 channels=0 boost=0" << ab << QString();
        // Options are still read after the paths, and the last of a repeated one counts: mono
        // would be channels=0, the later stereo makes it 1. The "k" is dropped before 64 is looked
        // up, which is index 1.
        QTest::newRow("bitrate with k, channels by name") << "--bitrate 64k --channels mono a.mkv /v --channels stereo"
                                                          << A::Run << "bitrate=1 channels=1" << ab << QString();
        QTest::newRow("switches") << "--loudness --skip-converted --keep-awake --quiet --beside --jobs 2 a.mkv /v"
                                  << A::Run << "loudness beside skip jobs=2 awake quiet" << ab << QString();
        QTest::newRow("keep folders, also beside")
            << "--keep-folders --beside a.mkv /v" << A::Run << "beside keep" << ab << QString();
        // The second --format replaces the first completely, so nothing of Opus is left in the
        // result.
        QTest::newRow("opus and m4a") << "--format opus --format M4A a.mkv /v" << A::Run << "codec=10" << ab
                                      << QString();
        // A language sets two fields: track=2 says that the track is chosen by language, and the
        // code itself is kept in lower case. "default" and "all" are the choices 0 and 1 and leave
        // the language empty.
        QTest::newRow("track by language")
            << "--track DEU a.mkv /v" << A::Run << "track=2 language=deu" << ab << QString();
        QTest::newRow("default track") << "--track default a.mkv /v" << A::Run << "track=0" << ab << QString();
        QTest::newRow("all tracks") << "--track ALL a.mkv /v" << A::Run << "track=1" << ab << QString();
        QTest::newRow("output") << "--output out a.mkv /v" << A::Run << "output=out" << ab << QString();
        QTest::newRow("jobs up to the cores") << "--jobs 4 a.mkv /v" << A::Run << "jobs=4" << ab << QString();
        // "auto" is resolved while parsing: it becomes the core count handed to
        // ParseConvertOptions, which parse() sets to 4.
        QTest::newRow("jobs auto: the cores") << "--jobs auto a.mkv /v" << A::Run << "jobs=4" << ab << QString();
        // A lone "-" is taken as the value of --files-from and not as an option. The list stands
        // in for the paths, so their absence is no error here, unlike in the row "no paths".
        QTest::newRow("a list alone") << "--files-from - -0" << A::Run << "list=-/nul" << QStringList() << QString();
        QTest::newRow("a list and paths") << "--files-from l.txt a.mkv /v" << A::Run << "list=l.txt" << ab << QString();
        QTest::newRow("a share, a report")
            << "--shard 2/5 --report - a.mkv /v" << A::Run << "shard=2/5 report=-" << ab << QString();
        // --base switches on the keeping of folders by itself, hence "keep" although
        // --keep-folders was not given.
        QTest::newRow("a base keeps the folders")
            << "--base /v a.mkv /v" << A::Run << "keep base=/v" << ab << QString();
        // The value "nope" would be refused on its own, but the request for help is answered first
        // and no error is left behind.
        QTest::newRow("help wins") << "--format nope --help" << A::ShowHelp << QString() << QStringList() << QString();
        QTest::newRow("version") << "--version" << A::ShowVersion << QString() << QStringList() << QString();

        // A well-formed option does not make up for missing paths; without a list or a report to
        // take files from, there is nothing to do.
        QTest::newRow("no paths") << "--format mp3" << A::Fail << QString() << QStringList()
                                  << QStringLiteral("No files or folders named.");
        QTest::newRow("unknown option") << "--bogus a.mkv" << A::Fail << QString() << QStringList()
                                        << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("missing value") << "a.mkv --format" << A::Fail << QString() << QStringList()
                                       << QStringLiteral("Missing value after '--format'.");
        // The refusal quotes the word and then lists what is taken, in index order. A format added
        // to the list therefore changes this text, and one put in the middle shifts the codec
        // numbers of the other rows.
        QTest::newRow("unknown format")
            << "--format mp4 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--format does not take 'mp4'; it takes MP3, MP2, WAV, WMA, OGG, FLAC, AC3, AAC, "
                              "Original, OPUS, M4A.");
        QTest::newRow("bitrate off the list")
            << "--bitrate 100 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--bitrate does not take '100'; it takes 30, 64, 96, 112, 128, 160, 192, 256, 320.");
        // The list is not sorted by size: 16000 and 22050 stand after 48000. That is why 22050 is
        // index 4 in the next row.
        QTest::newRow("rate off the list")
            << "--rate 11025 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--rate does not take '11025'; it takes 32000, 44100, 48000, 16000, 22050.");
        QTest::newRow("rates added to the list")
            << "--rate 22050 a.mkv" << A::Run << "rate=4" << QStringList{QStringLiteral("a.mkv")} << QString();
        QTest::newRow("three channels") << "--channels 3 a.mkv" << A::Fail << QString()
                                        << QStringList{QStringLiteral("a.mkv")}
                                        << QStringLiteral("--channels does not take '3'; it takes 1, 2.");
        QTest::newRow("track not a language code")
            << "--track german a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--track does not take 'german'; it takes default, eng, deu.");
        // One above the upper end; the lower end, 0, is accepted in the row "every value". The
        // range is written with an en dash and not a hyphen, so the text has to match that
        // character.
        QTest::newRow("boost too high") << "--boost 51 a.mkv" << A::Fail << QString()
                                        << QStringList{QStringLiteral("a.mkv")}
                                        << QStringLiteral("--boost does not take '51'; it takes 0–50.");
        QTest::newRow("boost not a number")
            << "--boost loud a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--boost does not take 'loud'; it takes 0–50.");
        QTest::newRow("no jobs") << "--jobs 0 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
                                 << QStringLiteral("--jobs does not take '0'; it takes 1–4.");
        // The upper limit is the core count passed in, here 4, so 5 is the first number refused,
        // while "jobs up to the cores" takes 4.
        QTest::newRow("more jobs than cores")
            << "--jobs 5 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--jobs does not take '5'; it takes 1–4.");
        // Both set the volume, one by a fixed amount and one by measuring, so the pair is refused
        // instead of one silently winning.
        QTest::newRow("boost and loudness")
            << "--boost 3 --loudness a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--boost and --loudness cannot be used together.");
        QTest::newRow("output and beside")
            << "--beside --output o a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--output and --beside cannot be used together.");
        // What the format ignores is refused, as the window greys it out;
        // Opus takes its own rates.
        for (const char *option : {"--bitrate 128", "--rate 44100", "--channels 1", "--boost 10", "--loudness"}) {
            // Cuts the bare name out for the message: from "--bitrate 128" the part before the
            // blank is "--bitrate", and without its two dashes "bitrate". The word "--loudness"
            // has no blank and comes through whole.
            const QString name = QString::fromLatin1(option).section(QLatin1Char(' '), 0, 0).mid(2);
            // The text behind qPrintable lives until the end of this statement, which is long
            // enough because newRow copies the row's name.
            QTest::newRow(qPrintable(QStringLiteral("original with --") + name))
                << QStringLiteral("--format original %1 a.mkv").arg(QLatin1String(option)) << A::Fail << QString()
                << QStringList{QStringLiteral("a.mkv")}
                << QStringLiteral("--%1 does not apply to --format Original.").arg(name);
        }
        // The check has to wait until the whole line is read, since the format comes after the
        // boost. A boost of 0 is refused too: what counts is that it was given, not its size.
        QTest::newRow("original before the format is named")
            << "--boost 0 --format ORIGINAL a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--boost does not apply to --format Original.");
        QTest::newRow("opus refuses a rate of the common list")
            << "--format opus --rate 44100 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--rate does not take '44100'; it takes 8000, 12000, 16000, 24000, 48000.");
        // The rate stands before the format that decides which list it belongs to, so it can be
        // looked up only after all words are read. 12000 is the second Opus rate, giving
        // opusRate=1, and the common rate stays unset.
        QTest::newRow("opus takes its own rates")
            << "--rate 12000 --format opus a.mkv" << A::Run << "codec=9 opusRate=1"
            << QStringList{QStringLiteral("a.mkv")} << QString();
        // 48000 is in both lists, at index 2 of the common one and index 4 of the Opus one. With
        // Opus named, just the Opus index is set.
        QTest::newRow("opus takes 48000 as its own")
            << "--format opus --rate 48000 a.mkv" << A::Run << "codec=9 opusRate=4"
            << QStringList{QStringLiteral("a.mkv")} << QString();
        // With no format on the line, the common list applies.
        QTest::newRow("the common list refuses an opus rate")
            << "--rate 12000 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--rate does not take '12000'; it takes 32000, 44100, 48000, 16000, 22050.");
        // --loudness alone takes the stored target; --loudness=LUFS another,
        // as one argument, so that a negative number is no option of its own.
        QTest::newRow("loudness to a target") << "--loudness=-23 a.mkv" << A::Run << "loudness target=-23"
                                              << QStringList{QStringLiteral("a.mkv")} << QString();
        // Both ends of the range belong to it: -40 here and -5 in the next row. The loop of
        // refused targets tries their neighbours, -41 and -4.
        QTest::newRow("loudness to the quietest target") << "a.mkv --loudness=-40" << A::Run << "loudness target=-40"
                                                         << QStringList{QStringLiteral("a.mkv")} << QString();
        QTest::newRow("loudness to the loudest target") << "--loudness=-5 a.mkv" << A::Run << "loudness target=-5"
                                                        << QStringList{QStringLiteral("a.mkv")} << QString();
        // Later targets replace earlier ones, but a bare --loudness carries none and leaves -14 in
        // place.
        QTest::newRow("the last target given")
            << "--loudness=-23 --loudness=-14 --loudness a.mkv" << A::Run << "loudness target=-14"
            << QStringList{QStringLiteral("a.mkv")} << QString();
        // Behind "--" the word is a path although it looks like an option, so no target is set and
        // the file's name is kept as typed.
        QTest::newRow("after -- a file named like the option")
            << "--loudness -- --loudness=-23" << A::Run << "loudness" << QStringList{QStringLiteral("--loudness=-23")}
            << QString();
        QTest::newRow("one file per chapter")
            << "--chapters a.mkv" << A::Run << "chapters" << QStringList{QStringLiteral("a.mkv")} << QString();
        QTest::newRow("keep dates") << "--keep-dates a.mkv" << A::Run << "dates" << QStringList{QStringLiteral("a.mkv")}
                                    << QString();
        const QString targets = QStringLiteral("; it takes LUFS from -40 to -5.");
        // The values just outside the range, zero, a positive number, a fraction, a unit, a word,
        // and nothing at all after the equals sign. Each has to be refused; were "-23.5" cut to
        // -23 or "-23dB" read up to its letters, a target nobody asked for would be used.
        for (const char *refused : {"-41", "-4", "0", "16", "-23.5", "-23dB", "loud", ""}) {
            const QString value = QLatin1String(refused);
            QTest::newRow(qPrintable(QStringLiteral("loudness target '%1'").arg(value)))
                << QStringLiteral("--loudness=%1 a.mkv").arg(value) << A::Fail << QString()
                << QStringList{QStringLiteral("a.mkv")}
                << QStringLiteral("--loudness does not take '%1'").arg(value) + targets;
        }
        // A word that starts with a dash would be read as an option, so the message shows the
        // spelling with the equals sign, using the number that was typed.
        QTest::newRow("a target given as a word of its own")
            << "--loudness -23 a.mkv" << A::Fail << QString() << QStringList()
            << "--loudness takes its target after an equals sign: --loudness=-23.";
        // The counterpart: "5" has no dash, so it is an ordinary path. --loudness takes no value
        // from the word after it.
        QTest::newRow("a file after --loudness")
            << "--loudness 5" << A::Run << "loudness" << QStringList{QStringLiteral("5")} << QString();
        QTest::newRow("boost and a loudness target")
            << "--boost 3 --loudness=-23 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--boost and --loudness cannot be used together.");
        QTest::newRow("original with a loudness target")
            << "--format original --loudness=-23 a.mkv" << A::Fail << QString() << QStringList{QStringLiteral("a.mkv")}
            << QStringLiteral("--loudness does not apply to --format Original.");
        // --retry converts its report's files where their run put them.
        QTest::newRow("a report to convert again")
            << "--retry r.jsonl --report r.jsonl --skip-converted --jobs 2 --format flac" << A::Run
            << "codec=5 skip jobs=2 report=r.jsonl retry=r.jsonl" << QStringList() << QString();
        // The report alone says what is converted, so paths beside it are refused rather than
        // added.
        QTest::newRow("retry and files") << "--retry r.jsonl a.mkv" << A::Fail << QString() << QStringList()
                                         << QStringLiteral("--retry converts the files of its report alone; name no "
                                                           "other files or folders.");
        // Other sources of files, and sharing out the work, conflict with --retry. Each entry
        // holds a value as well, so that the option is complete; the message names the part before
        // the blank, "files-from" of "files-from l.txt".
        for (const char *other : {"files-from l.txt", "watch /v", "shard 1/2"})
            QTest::newRow(qPrintable(QStringLiteral("retry and --") + QLatin1String(other)))
                << QStringLiteral("--retry r.jsonl --%1").arg(QLatin1String(other)) << A::Fail << QString()
                << QStringList()
                << QStringLiteral("--retry and --%1 cannot be used together.")
                       .arg(QString::fromLatin1(other).section(QLatin1Char(' '), 0, 0));
        // Options that decide where outputs go get a different sentence from the ones above,
        // because the place comes from the report.
        for (const char *placing : {"output o", "beside", "keep-folders", "base /v"})
            QTest::newRow(qPrintable(QStringLiteral("retry and --") + QLatin1String(placing)))
                << QStringLiteral("--retry r.jsonl --%1").arg(QLatin1String(placing)) << A::Fail << QString()
                << QStringList()
                << QStringLiteral("--retry puts each file where its report's run put it; --%1 does not go with it.")
                       .arg(QString::fromLatin1(placing).section(QLatin1Char(' '), 0, 0));
        // The equals sign gives an empty value, which is not the same as a missing one: the error
        // is about the value '' and not about a word lacking after the option.
        QTest::newRow("retry of no report") << "--retry=" << A::Fail << QString() << QStringList()
                                            << QStringLiteral("--retry does not take ''; it takes REPORT.");
        // Choosing a track still makes sense when the sound is copied, so Original takes --track
        // while it refuses the encoder's options.
        QTest::newRow("original with a track")
            << "--format original --track deu a.mkv" << A::Run << "codec=8 track=2 language=deu"
            << QStringList{QStringLiteral("a.mkv")} << QString();
    }
    void parse()
    {
        QFETCH(QString, arguments);
        QFETCH(ConvertOptions::Action, action);
        QFETCH(QString, choices);
        QFETCH(QStringList, paths);
        QFETCH(QString, error);
        // The program's name and --convert lead each line, as on a real command line. Dropping
        // empty parts means that no argument of these rows can be empty or hold a blank; the tests
        // that need blanks pass lists of words instead.
        const QStringList line = QStringList{QStringLiteral("audiolyth"), QStringLiteral("--convert")}
            + arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The 4 is the core count, fixed here so that the limits in the rows do not depend on the
        // machine the test runs on.
        const ConvertOptions options = ParseConvertOptions(line, 4);
        QCOMPARE(options.action, action);
        QCOMPARE(options.error, error);
        // An action other than Run converts nothing, so its choices and paths do not matter to the
        // caller.
        if (action == ConvertOptions::Action::Run) {
            QCOMPARE(choicesText(options), choices);
            QCOMPARE(options.paths, paths);
        }
    }

    // --preset NAME gives its format and encoder options; every option given,
    // before it or after, wins over it. The presets are those of the source
    // given: the built-in ones, a user's Opus one and one of Original.
    void presets_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("language"); // a shipped language file, or none
        QTest::addColumn<bool>("presetsThere");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("error");
        // Takes the words one by one, because names such as "Music archive" hold a blank that
        // splitting would tear apart. They are read as UTF-8 for the sake of "Hörbuch", and the
        // path is added last so that each line has a file.
        const auto line = [](std::initializer_list<const char *> words) {
            QStringList arguments;
            for (const char *word : words)
                arguments << QString::fromUtf8(word);
            return arguments << QStringLiteral("a.mkv");
        };
        // MP3 at 96, 44100 Hz, one channel, evened out to -16. There is no opusRate because 44100
        // is not an Opus rate, and no boost because loudness takes its place.
        const QString podcast =
            QStringLiteral("codec=0 bitrate=2 rate=1 channels=0 track=0 loudness target=-16 tags=no");
        QTest::newRow("a built-in one") << line({"--preset", "Podcast"}) << QString() << true << podcast << QString();
        QTest::newRow("in any letter case") << line({"--preset=PODCAST"}) << QString() << true << podcast << QString();
        // 16000 stands in both lists, at index 3 of the common one and 2 of the Opus one, and both
        // indexes are set. Loudness is off in this preset, so its boost of 0 is shown.
        QTest::newRow("its rate in both lists")
            << line({"--preset", "speech for transcription"}) << QString() << true
            << "codec=2 bitrate=4 rate=3 opusRate=2 channels=0 track=0 boost=0 tags=no" << QString();
        // Format and bitrate come from the line, the rest stays as the preset has it: its 48000 is
        // still index 2 and 4, and the tags are still kept.
        QTest::newRow("options after it win")
            << line({"--preset", "Music archive", "--format", "mp3", "--bitrate", "320"}) << QString() << true
            << "codec=0 bitrate=8 rate=2 opusRate=4 channels=1 track=0 boost=0 tags=yes" << QString();
        // The boost given removes the preset's loudness and target together. Left in, they would
        // clash with it, as the two options do when both are typed.
        QTest::newRow("an option before it wins too")
            << line({"--boost", "3", "--preset", "Podcast"}) << QString() << true
            << "codec=0 bitrate=2 rate=1 channels=0 track=0 boost=3 tags=no" << QString();
        // A bare --loudness over a preset that has a target keeps that target, -18, and does not
        // fall back to a stored one.
        QTest::newRow("loudness alone evens out to its target")
            << line({"--preset", "Audiobook", "--loudness"}) << QString() << true
            << "codec=10 bitrate=1 rate=1 channels=0 track=0 loudness target=-18 tags=no" << QString();
        QTest::newRow("a target given wins") << line({"--preset", "Audiobook", "--loudness=-23"}) << QString() << true
                                             << "codec=10 bitrate=1 rate=1 channels=0 track=0 loudness target=-23 "
                                                "tags=no"
                                             << QString();
        // 22050 is index 4 of the common list and is no Opus rate, so opusRate stays unset.
        QTest::newRow("a rate given wins")
            << line({"--preset", "Podcast", "--rate", "22050"}) << QString() << true
            << "codec=0 bitrate=2 rate=4 channels=0 track=0 loudness target=-16 tags=no" << QString();
        // The values set in presets() turned into indexes: 30 is bitrate 0 and 12000 is opusRate
        // 1, with no common rate since that list lacks it. The "tags=no" is what a Preset starts
        // with, as presets() does not set it.
        QTest::newRow("a user's preset") << line({"--preset", "Opus voice"}) << QString() << true
                                         << "codec=9 bitrate=0 opusRate=1 channels=0 track=2 language=deu boost=50 "
                                            "tags=no"
                                         << QString();
        // The format comes from the preset, yet the rate typed is looked up in the Opus list,
        // where 8000 is index 0. Choosing all tracks also clears the language, which would
        // otherwise be left over from the preset.
        QTest::newRow("its format takes the rate given")
            << line({"--preset", "Opus voice", "--rate", "8000", "--track", "all"}) << QString() << true
            << "codec=9 bitrate=0 opusRate=0 channels=0 track=1 boost=50 tags=no" << QString();
        // A format that came with a preset restricts the options typed just as one given with
        // --format does, and the message is the same.
        QTest::newRow("its format refuses what it ignores")
            << line({"--preset", "Copy", "--bitrate", "128"}) << QString() << true << QString()
            << "--bitrate does not apply to --format Original.";
        // The next two rows ask for one preset by its German and its English name while German is
        // active; both have to lead to the same choices, so a script keeps working when the
        // language changes.
        QTest::newRow("a built-in one by its translated name")
            << line({"--preset", "Hörbuch"}) << "Deutsch" << true
            << "codec=10 bitrate=1 rate=1 channels=0 track=0 loudness target=-18 tags=no" << QString();
        QTest::newRow("a built-in one by its English name in another language")
            << line({"--preset", "Audiobook"}) << "Deutsch" << true
            << "codec=10 bitrate=1 rate=1 channels=0 track=0 loudness target=-18 tags=no" << QString();
        // The names are listed in the order of the source: the built-in ones first, then the two
        // added by presets().
        QTest::newRow("no such preset") << line({"--preset", "Karaoke"}) << QString() << true << QString()
                                        << "--preset does not take 'Karaoke'; it takes Speech for transcription, "
                                           "Podcast, Music archive, Audiobook, Opus voice, Copy.";
        // With an empty source there is nothing to list, so the sentence ends differently.
        QTest::newRow("no presets at all") << line({"--preset", "Podcast"}) << QString() << false << QString()
                                           << "--preset does not take 'Podcast'; there are no presets.";
    }
    void presets()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, language);
        QFETCH(bool, presetsThere);
        QFETCH(QString, choices);
        QFETCH(QString, error);
        // A Preset holds the bitrate, rate and channel count as plain numbers, and the parser
        // finds their indexes. The codec and the track are already given as choices.
        Preset opus;
        opus.name = QStringLiteral("Opus voice");
        opus.codecIndex = kOpusCodec;
        opus.bitrate = 30;
        opus.rate = 12000;
        opus.channels = 1;
        opus.volumeBoost = 50;
        opus.track = 2;
        opus.trackLanguage = QStringLiteral("deu");
        Preset copy;
        copy.name = QStringLiteral("Copy");
        copy.codecIndex = kOriginalSoundCodec;
        // Built before the language file is set, so a translated name such as "Hörbuch" has to be
        // found during the parse and not in this list.
        const QList<Preset> listed = presetsThere ? BuiltInPresets() + QList<Preset>{opus, copy} : QList<Preset>();
        if (!language.isEmpty())
            SetActiveLanguageFile(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/") + language
                                  + QStringLiteral(".ini"));
        // The lambda refers to the local list and is used within this call, while the list still
        // exists.
        const ConvertOptions options =
            ParseConvertOptions(QStringList{QStringLiteral("audiolyth"), QStringLiteral("--convert")} + arguments, 4,
                                [&listed] { return listed; });
        // Reset before the first comparison: a failing QCOMPARE returns at once, and the language
        // would then stay on for the rows that follow.
        SetActiveLanguageFile(QString());
        QCOMPARE(options.error, error);
        // The table has no column for the action: a row that expects an error expects Fail, any
        // other Run.
        QCOMPARE(options.action, error.isEmpty() ? ConvertOptions::Action::Run : ConvertOptions::Action::Fail);
        if (error.isEmpty())
            QCOMPARE(choicesText(options), choices);
    }

    // The presets are read only for --preset.
    void presetsReadOnlyForPreset()
    {
        int asked = 0;
        // Counts how often the parser asks for presets while handing out real ones, so the second
        // command line can succeed in finding its name.
        const PresetSource counted = [&asked] {
            ++asked;
            return BuiltInPresets();
        };
        ParseConvertOptions({QStringLiteral("audiolyth"), QStringLiteral("--convert"), QStringLiteral("a.mkv")}, 4,
                            counted);
        // Without --preset the source must not be called at all; reading presets would be wasted
        // work for such a line.
        QCOMPARE(asked, 0);
        ParseConvertOptions({QStringLiteral("audiolyth"), QStringLiteral("--convert"), QStringLiteral("--preset"),
                             QStringLiteral("podcast"), QStringLiteral("a.mkv")},
                            4, counted);
        // Exactly once: neither the search for the name nor the filling in of its values may ask
        // again.
        QCOMPARE(asked, 1);
    }

    // --name takes a template that can be used; one that cannot is refused
    // with its reason, before anything is converted.
    void nameTemplate_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("error"); // a word of it; empty: none
        // Slashes are allowed inside a template and make folders; the refused rows at the end are
        // about paths that leave the output folder.
        QTest::newRow("tags and folders") << "{artist}/{album}/{n} {title}"
                                          << "";
        QTest::newRow("the default") << "{name}"
                                     << "";
        // A template needs no field at all.
        QTest::newRow("a literal name") << "audio"
                                        << "";
        QTest::newRow("an unknown field") << "{name} {foo}"
                                          << "{foo}";
        QTest::newRow("a brace without its pair") << "{name"
                                                  << "brace";
        // A parent folder and an absolute path are refused with the same words, because both would
        // put the file outside the output folder.
        QTest::newRow("a parent folder") << "../{name}"
                                         << "output folder";
        QTest::newRow("an absolute path") << "/etc/{name}"
                                          << "output folder";
    }
    void nameTemplate()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, error);
        // The template is an argument of its own, so the blank in "{n} {title}" stays inside it.
        const ConvertOptions options =
            ParseConvertOptions({QStringLiteral("audiolyth"), QStringLiteral("--convert"), QStringLiteral("--name"),
                                 nameTemplate, QStringLiteral("a.mkv")},
                                4);
        if (error.isEmpty()) {
            QCOMPARE(options.action, ConvertOptions::Action::Run);
            // Wrapped in an optional to compare like with like; an unset template then fails the
            // comparison instead of being dereferenced.
            QCOMPARE(options.nameTemplate, std::optional<QString>(nameTemplate));
        } else {
            QCOMPARE(options.action, ConvertOptions::Action::Fail);
            // A part of the message is enough, so its wording can change around that word. The
            // full text is printed when the part is not found.
            QVERIFY2(options.error.contains(error), qPrintable(options.error));
        }
        // Without --name the field stays unset, which a caller can tell apart from "{name}" typed
        // out.
        const ConvertOptions none =
            ParseConvertOptions({QStringLiteral("audiolyth"), QStringLiteral("--convert"), QStringLiteral("a.mkv")}, 4);
        QVERIFY(!none.nameTemplate);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code that moc makes for it has to be
// included after it, as the last line does.
AUDIOLYTH_TEST_MAIN(TestConvertOptions)

#include "tst_convertoptions.moc"
