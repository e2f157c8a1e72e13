/*
 * Turns the words of the command line into a ConvertOptions, or into an action and error text when
 * they cannot be used. ParseConvertOptions takes the value of --loudness out of the arguments,
 * lets Qt's parser split the rest, and has a Reader check the options one after another, writing
 * into the ConvertOptions it refers to. The first check that fails leaves its reason in the error
 * and stops the others. A preset works from both ends: its codec is settled early, because later
 * checks depend on the format, while its other values fill the gaps last, so what was typed wins.
 */
#include "cli/convertoptions.h"

#include "cli/shard.h"
#include "common/handlererror.h"
#include "conversion/encoder/encodersettings.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"
#include "conversion/output/nametemplate.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "system/processors.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// The three texts go in with one arg() call, which replaces the markers in a single pass: a typed
// value that itself contains "%3" is shown as typed. Chained arg() calls would replace markers
// inside it.
QString badValueText(const QString &option, const QString &value, const QString &choices)
{
    return LanguageText(QStringLiteral("sCliBadValue"), QStringLiteral("--%1 does not take '%2'; it takes %3."))
        .arg(option, value, choices);
}

QString togetherText(const QString &one, const QString &other)
{
    return LanguageText(QStringLiteral("sCliTogether"), QStringLiteral("--%1 and --%2 cannot be used together."))
        .arg(one, other);
}

QString notWithFormatText(const QString &option, const QString &format)
{
    return LanguageText(QStringLiteral("sCliNotWithFormat"), QStringLiteral("--%1 does not apply to --format %2."))
        .arg(option, format);
}

// A whole number from first to last, or nothing.
std::optional<int> numberIn(const QString &text, int first, int last)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    // Empty text, letters and numbers too large for an int all leave ok false, so they end up as
    // nothing just like a number out of range.
    if (!ok || number < first || number > last)
        return std::nullopt;
    return number;
}

// A target written as a word of its own after --loudness ("--loudness -23"),
// which the parser would take for options -2 and -3 (a word without a dash
// may be a file's name); empty when there is none.
QString targetAfterLoudness(const QStringList &arguments)
{
    // Starts at 1 to pass over the program's name, and stops at "--", after which words are files.
    // "--loudness -23" gives "-23"; "--loudness 23" gives nothing, since 23 has no dash and stays
    // a file's name.
    for (qsizetype i = 1; i + 1 < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString &next = arguments.at(i + 1);
        bool number = false;
        next.toDouble(&number);
        if (arguments.at(i) == QLatin1String("--loudness") && number && next.startsWith(QLatin1Char('-')))
            return next;
    }
    return {};
}

// Qt's parser knows no option whose value may be left out: each
// "--loudness=LUFS" before "--" is handed to it as "--loudness", its value
// kept apart (the last one given), so that "--loudness=-23" is read neither
// as a flag with an unexpected value nor as options -2 and -3.
QStringList withLoudnessTakenApart(const QStringList &arguments, std::optional<QString> &target)
{
    const QLatin1String withValue("--loudness=");
    QStringList parsed;
    bool options = true;
    for (const QString &argument : arguments) {
        // From here on words are files' names, so a later "--loudness=-5" is passed through
        // unchanged.
        if (argument == QLatin1String("--"))
            options = false;
        if (options && argument.startsWith(withValue)) {
            // The value may be empty: "--loudness=" still sets the target, to empty text, which
            // readLoudnessTarget then refuses. {"x", "--loudness=-23", "a.mkv"} becomes {"x",
            // "--loudness", "a.mkv"} with "-23" as the target.
            target = argument.mid(withValue.size());
            parsed << QStringLiteral("--loudness");
        } else {
            parsed << argument;
        }
    }
    return parsed;
}

// The entry of the list that has value; none when none has.
std::optional<int> entryOf(const OptionList &list, int value)
{
    // A negative entry means not found; it becomes an empty optional so that it can't be taken for
    // an index that was chosen.
    const int entry = EntryOfValue(list, value);
    return entry < 0 ? std::nullopt : std::optional<int>(entry);
}

// The option names of the parser, and what it reads from them.
struct Reader
{
    QCommandLineParser parser;
    // A reference to the caller's object: the Reader must not outlive it, nor the preset source
    // below.
    ConvertOptions &options;
    // Upper bound of --jobs and the meaning of "auto"; ParseConvertOptions keeps it at 1 or more,
    // so the range from 1 is not empty.
    int cores;
    const PresetSource &presets;
    std::optional<QString> loudnessTarget; // the value of --loudness=LUFS
    // A copy, since the list it was found in is gone when readPreset returns; takePreset still
    // needs it at the end.
    std::optional<Preset> preset;          // the one --preset names

    explicit Reader(ConvertOptions &options, int cores, const PresetSource &presets)
        : options(options)
        , cores(cores)
        , presets(presets)
    {
        parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
        // Options without a value name are flags to Qt's parser. "loudness" belongs here although
        // it can have a target, which has been taken off before parsing.
        for (const char *flag : {"version", "convert", "loudness", "beside", "skip-converted", "keep-folders",
                                 "keep-dates", "keep-awake", "quiet", "chapters"})
            parser.addOption({QLatin1String(flag), QString()});
        parser.addOption({{QStringLiteral("0"), QStringLiteral("null")}, QString()});
        // The value name is what makes the parser demand a value. A name asked for by isSet or
        // value has to be in one of these lists, or Qt warns and reports it as not set.
        for (const char *valued : {"preset", "format", "bitrate", "rate", "channels", "track", "boost", "output",
                                   "name", "jobs", "files-from", "shard", "base", "report", "watch", "retry"})
            parser.addOption({QLatin1String(valued), QString(), QStringLiteral("value")});
    }

    bool isSet(const char *name) const { return parser.isSet(QLatin1String(name)); }
    QString value(const char *name) const { return parser.value(QLatin1String(name)); }

    // The index of the value in the table; the reason in options.error when
    // it is none of its entries.
    std::optional<int> indexIn(const char *name, const QStringList &entries, const QString &value)
    {
        const int index = int(entries.indexOf(value, 0));
        if (index >= 0)
            return index;
        // Shows the option as it was typed, not the text that was looked up: for --bitrate 100K
        // the search is for "100", but the message says "100K".
        options.error = badValueText(QLatin1String(name), this->value(name), entries.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    // Must come before readFormat, which takes the codec from the preset found here. The source is
    // asked only when --preset is given, so a run without it does not depend on the presets being
    // readable.
    bool readPreset()
    {
        if (!isSet("preset"))
            return true;
        QList<Preset> listed;
        try {
            // A missing source counts as an empty list and ends in the "no presets" message; a
            // source that throws HandlerError ends in that error's own message.
            listed = presets ? presets() : QList<Preset>();
        } catch (const HandlerError &error) {
            options.error = error.message();
            return false;
        }
        const int index = PresetIndexNamed(listed, value("preset"));
        if (index >= 0) {
            preset = listed.at(index);
            return true;
        }
        QStringList names;
        for (const Preset &each : std::as_const(listed))
            names << PresetShownName(each);
        // With no presets there is nothing to list as choices, so that case has a sentence of its
        // own.
        options.error = names.isEmpty()
            ? LanguageText(QStringLiteral("sCliNoPresets"),
                           QStringLiteral("--preset does not take '%1'; there are "
                                          "no presets."))
                  .arg(value("preset"))
            : badValueText(QStringLiteral("preset"), value("preset"), names.join(QStringLiteral(", ")));
        return false;
    }

    // What the preset gives where no option gave it: as the codec list gives
    // its choices to the encoder options, its rate to each list that has it.
    void takePreset()
    {
        if (!preset)
            return;
        if (!options.bitrateIndex)
            options.bitrateIndex = entryOf(BitrateList(), preset->bitrate);
        // Asks for the option, not the indexes: --rate fills one of the two, and testing each
        // alone would let the preset put its own rate into the other. A rate that one list lacks
        // leaves that list's index empty.
        if (!isSet("rate")) {
            options.samplingRateIndex = entryOf(SamplingRateList(), preset->rate);
            options.opusSamplingRateIndex = entryOf(OpusSamplingRateList(), preset->rate);
        }
        if (!options.channelIndex)
            options.channelIndex = entryOf(ChannelList(), preset->channels);
        // Choice and language go together: with --track all, the preset's language is not taken
        // either.
        if (!options.trackChoice) {
            options.trackChoice = preset->track;
            options.trackLanguage = preset->trackLanguage;
        }
        // Its boost or its loudness, unless --boost or --loudness says which;
        // --loudness alone evens out to its target where it has one.
        if (!isSet("boost") && !isSet("loudness")) {
            if (preset->loudness) {
                options.evenLoudness = true;
                options.loudnessTarget = preset->loudness;
            } else {
                options.volumeBoost = preset->volumeBoost;
            }
        } else if (isSet("loudness") && !options.loudnessTarget) {
            options.loudnessTarget = preset->loudness;
        }
        // No option read here sets this, so a preset decides it whenever one is named.
        options.keepTags = preset->keepTags;
    }

    // --format wins over the preset's codec. With neither, codecIndex stays empty, and the checks
    // that follow treat the format as not Original and not Opus.
    bool readFormat()
    {
        if (!isSet("format")) {
            if (preset)
                options.codecIndex = preset->codecIndex;
            return true;
        }
        if (const AudioFormat *format = FormatNamed(value("format"))) {
            options.codecIndex = format->codecIndex;
            return true;
        }
        options.error =
            badValueText(QStringLiteral("format"), value("format"), FormatNames().join(QStringLiteral(", ")));
        return false;
    }

    bool readBitrate()
    {
        if (!isSet("bitrate"))
            return true;
        QString kbit = value("bitrate");
        // Takes off one trailing k of either case, so "192k" is looked up as "192"; what remains
        // must match an entry's text exactly.
        if (kbit.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
            kbit.chop(1);
        options.bitrateIndex = indexIn("bitrate", BitrateChoices(), kbit);
        return options.bitrateIndex.has_value();
    }

    // Opus takes rates of its own, as the window's list for it does.
    bool readRate()
    {
        if (!isSet("rate"))
            return true;
        // Needs codecIndex settled by readFormat: the same --rate text is looked up in a different
        // list for Opus, and an index from one list means nothing in the other.
        const AudioFormat *format = options.codecIndex ? FormatOf(*options.codecIndex) : nullptr;
        if (format && format->rates == RateList::Opus) {
            options.opusSamplingRateIndex = indexIn("rate", OpusSamplingRateChoices(), value("rate"));
            return options.opusSamplingRateIndex.has_value();
        }
        options.samplingRateIndex = indexIn("rate", SamplingRateChoices(), value("rate"));
        return options.samplingRateIndex.has_value();
    }

    // Original copies the sound as it is: what would change it is refused,
    // as the window greys it out.
    bool appliesToFormat()
    {
        if (options.codecIndex != kOriginalSoundCodec)
            return true;
        // Looks at typed options, whether Original came from --format or from the preset. The
        // values a preset brings along are not refused here.
        for (const char *name : {"bitrate", "rate", "channels", "boost", "loudness"}) {
            if (isSet(name)) {
                options.error = notWithFormatText(QLatin1String(name), FormatOf(kOriginalSoundCodec)->commandLineName);
                return false;
            }
        }
        return true;
    }

    bool readChannels()
    {
        if (!isSet("channels"))
            return true;
        // A count, or the list's name for it ("mono"), in any letter case.
        const QStringList names = LabelsOf(ChannelList());
        // Names are tried before counts. Both texts come from ChannelList, so the position found
        // is the same kind of index either way.
        for (int index = 0; index < names.size(); ++index) {
            if (names.at(index).compare(value("channels"), Qt::CaseInsensitive) == 0) {
                options.channelIndex = index;
                return true;
            }
        }
        options.channelIndex = indexIn("channels", ValueTextsOf(ChannelList()), value("channels"));
        return options.channelIndex.has_value();
    }

    // "default", "all", or an ISO 639-2 code of three letters ("deu").
    bool readTrack()
    {
        if (!isSet("track"))
            return true;
        const QString text = value("track").trimmed().toLower();
        if (text == QLatin1String("default")) {
            options.trackChoice = kDefaultTrack;
            return true;
        }
        if (text == QLatin1String("all")) {
            options.trackChoice = kAllTracks;
            return true;
        }
        // Tests the form alone, after trimming and lowering: " DEU " becomes "deu" and passes,
        // "de" and "d3u" do not. Whether a language has that code is not looked up.
        const bool isCode =
            text.size() == 3 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
        if (!isCode) {
            options.error = badValueText(QStringLiteral("track"), value("track"), QStringLiteral("default, eng, deu"));
            return false;
        }
        options.trackChoice = kLanguageTrack;
        options.trackLanguage = text;
        return true;
    }

    // An option not given is no failure: into is left as it was. Both bounds are allowed, so
    // --boost takes 0 and 50 but not 51, and the message then names the range as 0–50.
    bool readNumber(const char *name, int first, int last, std::optional<int> &into)
    {
        if (!isSet(name))
            return true;
        into = numberIn(value(name), first, last);
        if (!into)
            options.error =
                badValueText(QLatin1String(name), value(name), QStringLiteral("%1–%2").arg(first).arg(last));
        return into.has_value();
    }

    // Reads the text kept apart before parsing, because the parser has seen a bare flag. Without a
    // text there is no target to check, and --loudness alone passes.
    bool readLoudnessTarget()
    {
        if (!loudnessTarget)
            return true;
        options.loudnessTarget = numberIn(*loudnessTarget, kQuietestLoudnessTarget, kLoudestLoudnessTarget);
        if (!options.loudnessTarget)
            options.error = badValueText(
                QStringLiteral("loudness"), *loudnessTarget,
                QStringLiteral("LUFS from %1 to %2").arg(kQuietestLoudnessTarget).arg(kLoudestLoudnessTarget));
        return options.loudnessTarget.has_value();
    }

    bool readOutput()
    {
        if (!isSet("output"))
            return true;
        if (value("output").isEmpty()) {
            options.error = badValueText(QStringLiteral("output"), QString(), QStringLiteral("FOLDER"));
            return false;
        }
        options.outputFolder = value("output");
        return true;
    }

    bool readNameTemplate()
    {
        if (!isSet("name"))
            return true;
        // An empty problem means the template can be used. The error doubles as the result here,
        // so a good template leaves it empty for the checks after it.
        options.error = NameTemplateProblem(value("name"));
        if (!options.error.isEmpty())
            return false;
        options.nameTemplate = value("name");
        return true;
    }

    bool readJobs()
    {
        // "auto" gives the same number as the highest count allowed. Without --jobs, readNumber
        // returns at once and the count stays empty for the caller to decide.
        if (isSet("jobs") && value("jobs") == QLatin1String("auto")) {
            options.simultaneous = cores;
            return true;
        }
        return readNumber("jobs", 1, cores, options.simultaneous);
    }

    bool readShard()
    {
        if (!isSet("shard"))
            return true;
        const std::optional<Shard> shard = ParseShard(value("shard"));
        if (!shard) {
            options.error = badValueText(QStringLiteral("shard"), value("shard"), QStringLiteral("K/N, 1 ≤ K ≤ N"));
            return false;
        }
        options.sharded = true;
        options.shardIndex = shard->index;
        options.shardCount = shard->count;
        return true;
    }

    // A path option that must not be empty.
    bool readPath(const char *name, const QString &what, std::optional<QString> &into)
    {
        if (!isSet(name))
            return true;
        if (value(name).isEmpty()) {
            options.error = badValueText(QLatin1String(name), QString(), what);
            return false;
        }
        into = value(name);
        return true;
    }

    // Two options that say opposite things.
    bool apart(const char *one, const char *other)
    {
        if (!isSet(one) || !isSet(other))
            return true;
        options.error = togetherText(QLatin1String(one), QLatin1String(other));
        return false;
    }

    // The order matters: readPreset, then readFormat, then appliesToFormat and readRate, each
    // using what the one before settled. The chain stops at the first false, so one error is
    // reported even when several options are wrong.
    bool readValues()
    {
        return apart("boost", "loudness") && apart("output", "beside") && readPreset() && readFormat()
            && appliesToFormat() && readBitrate() && readRate() && readChannels() && readTrack()
            && readNumber("boost", 0, 50, options.volumeBoost) && readLoudnessTarget() && readOutput()
            && readNameTemplate() && readJobs() && readShard() && apart("base", "beside")
            && readPath("files-from", QStringLiteral("FILE"), options.fileList)
            && readPath("base", QStringLiteral("FOLDER"), options.baseFolder)
            && readPath("report", QStringLiteral("FILE"), options.reportFile) && readRetry() && readWatch();
    }

    // The report's files are the batch's, placed where its run placed them.
    bool readRetry()
    {
        if (!isSet("retry"))
            return true;
        if (!(apart("retry", "files-from") && apart("retry", "watch") && apart("retry", "shard")
              && readPath("retry", QStringLiteral("REPORT"), options.retryReport)))
            return false;
        // The first of these that was given is the one named in the message; the others are not
        // mentioned.
        for (const char *placing : {"output", "beside", "keep-folders", "base"}) {
            if (isSet(placing)) {
                options.error = LanguageText(QStringLiteral("sCliRetryPlaced"),
                                             QStringLiteral("--retry puts each file where its report's run put it; "
                                                            "--%1 does not go with it."))
                                    .arg(QLatin1String(placing));
                return false;
            }
        }
        // Relies on ParseConvertOptions having filled paths before the values are read; so does
        // readWatch.
        if (!options.paths.isEmpty()) {
            options.error = LanguageText(QStringLiteral("sCliRetryAlone"),
                                         QStringLiteral("--retry converts the files of its report alone; name no "
                                                        "other files or folders."));
            return false;
        }
        return true;
    }

    // The watched folder's videos are the batch's: no other files are named,
    // and there is no whole list to share or to count folders from.
    bool readWatch()
    {
        if (!isSet("watch"))
            return true;
        if (!(apart("watch", "files-from") && apart("watch", "shard") && apart("watch", "base")
              && readPath("watch", QStringLiteral("FOLDER"), options.watchFolder)))
            return false;
        if (!options.paths.isEmpty()) {
            options.error = LanguageText(QStringLiteral("sCliWatchAlone"),
                                         QStringLiteral("--watch converts the videos of its folder alone; name no "
                                                        "other files or folders."));
            return false;
        }
        return true;
    }
};

} // namespace

// Skips the program's name and wants the whole word, so "--convert" after "--" is a file's name
// and does not count.
bool IsConvertCommand(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--convert"))
            return true;
    }
    return false;
}

QList<Preset> StoredPresets()
{
    return Preferences().presets();
}

// Callers must look at action before anything else: on Fail, ShowHelp or ShowVersion the other
// fields may be only partly filled. On success action keeps the value it starts with.
ConvertOptions ParseConvertOptions(const QStringList &arguments, int cores, const PresetSource &presets)
{
    ConvertOptions options;
    Reader reader(options, qMax(cores, 1), presets);
    // Comes before the parser, whose own message would speak of unknown options instead of the
    // missing equals sign.
    const QString loose = targetAfterLoudness(arguments);
    if (!loose.isEmpty()) {
        options.action = ConvertOptions::Action::Fail;
        options.error = LanguageText(QStringLiteral("sCliLoudnessEquals"),
                                     QStringLiteral("--loudness takes its target after an equals sign: --loudness=%1."))
                            .arg(loose);
        return options;
    }
    // parse() reports failure back, where process() would print and end the program itself. The
    // call also fills the reader's loudnessTarget, as its argument is worked out first.
    if (!reader.parser.parse(withLoudnessTakenApart(arguments, reader.loudnessTarget))) {
        options.action = ConvertOptions::Action::Fail;
        options.error = reader.parser.errorText();
        return options;
    }
    // Help and version are answered before the values are checked, so --help works beside a bad
    // --bitrate, though not beside an option the parser doesn't know. Help wins when both are
    // given.
    if (reader.isSet("help")) {
        options.action = ConvertOptions::Action::ShowHelp;
        return options;
    }
    if (reader.isSet("version")) {
        options.action = ConvertOptions::Action::ShowVersion;
        return options;
    }
    options.paths = reader.parser.positionalArguments();
    if (!reader.readValues()) {
        options.action = ConvertOptions::Action::Fail;
        return options;
    }
    // --files-from, --watch and --retry each say where the files come from, so any of them stands
    // in for named paths.
    if (options.paths.isEmpty() && !options.fileList && !options.watchFolder && !options.retryReport) {
        options.action = ConvertOptions::Action::Fail;
        options.error = LanguageText(QStringLiteral("sCliNoPaths"), QStringLiteral("No files or folders named."));
        return options;
    }
    // Has to be set before takePreset, which may turn it on for a preset with a loudness; set
    // afterwards, this would switch it off again.
    options.evenLoudness = reader.isSet("loudness");
    options.besideVideo = reader.isSet("beside");
    // A watch that is started again meets the videos it converted before:
    // they are skipped, not converted to numbered names a second time.
    options.skipConverted = reader.isSet("skip-converted") || options.watchFolder.has_value();
    options.keepDates = reader.isSet("keep-dates");
    options.splitChapters = reader.isSet("chapters");
    // A base counts the folders kept from itself: it keeps them.
    options.keepFolders = reader.isSet("keep-folders") || options.baseFolder.has_value();
    options.nulSeparated = reader.isSet("null");
    options.keepAwake = reader.isSet("keep-awake");
    options.quiet = reader.isSet("quiet");
    reader.takePreset();
    return options;
}

QStringList FormatNames()
{
    QStringList names;
    // Counts codec indexes up from 0 until FormatOf has none, so the indexes must run without a
    // gap: a format after a gap would not be listed.
    for (int codec = 0; const AudioFormat *format = FormatOf(codec); ++codec)
        names << format->commandLineName;
    return names;
}

// The position in this list is the index that --bitrate stores, and a preset's bitrate is looked
// up in the same BitrateList. Sorting or filtering the texts here would make the two disagree.
QStringList BitrateChoices()
{
    return ValueTextsOf(BitrateList());
}

QStringList SamplingRateChoices()
{
    return ValueTextsOf(SamplingRateList());
}

// Kept apart from SamplingRateChoices because readRate stores a position in this list in an index
// of its own, opusSamplingRateIndex.
QStringList OpusSamplingRateChoices()
{
    return ValueTextsOf(OpusSamplingRateList());
}

int MostSimultaneousConversions()
{
    return Platform::UsableProcessors();
}
