/*
 * Turns presets into INI text and back, and judges whether a preset can be kept. Reading runs in
 * two stages: sectionsOf splits the text into [Preset] sections of raw keys and values with their
 * line numbers, then a SectionReader fills a Preset from each section and passes it to problemOf,
 * the check that PresetProblem shares. A section that fails is dropped while the others are still
 * read, but text that is not INI yields no presets; either way the first problem found is the one
 * reported. The lists of formats, rates, bitrates and channels in the messages come from the
 * option tables, so they follow those tables.
 */
#include "settings/store/presetfile.h"

#include "common/filenames.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"
#include "language/inifile.h"
#include "language/language.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

const QLatin1String kDefaultTrackWord("default");
const QLatin1String kAllTracksWord("all");
// The numbers Preset::track holds. The encoder options window defines the same three for its list
// of tracks, and the two sets must stay equal.
const int kStoredDefaultTrack = 0;
const int kStoredAllTracks = 1;
const int kStoredLanguageTrack = 2;

QString text(const char *key, const char *english)
{
    return LanguageText(QLatin1String(key), QLatin1String(english));
}

// The three texts go in with one arg() call, which fills the places in a single pass: a value that
// itself holds "%3" is shown as it stands and not filled in again.
QString badValue(const QString &key, const QString &value, const QString &takes)
{
    return text("sPresetBadValue", "%1 does not take '%2'; it takes %3.").arg(key, ShownText(value), takes);
}

// The problem goes in last, so a "%1" inside it, from a name or value of the file, is left alone.
QString atLine(int line, const QString &problem)
{
    return text("sPresetAtLine", "line %1: %2").arg(line).arg(problem);
}

// The list of the rates a format offers; the shared one for Original, which
// takes none.
const OptionList &ratesOf(const AudioFormat &format)
{
    const OptionList *rates = RatesOf(format);
    return rates ? *rates : SamplingRateList();
}

// The command line's name in lower case, as formatWords lists it; empty for an index that belongs
// to no format.
QString formatWord(int codecIndex)
{
    const AudioFormat *format = FormatOf(codecIndex);
    return format ? format->commandLineName.toLower() : QString();
}

QString formatWords()
{
    QStringList words;
    for (const AudioFormat &format : AudioFormats())
        words << format.commandLineName.toLower();
    return words.join(QStringLiteral(", "));
}

QString builtInWords()
{
    QStringList words;
    for (const Preset &preset : BuiltInPresets())
        words << preset.builtIn;
    return words.join(QStringLiteral(", "));
}

// The language goes out only when the track is chosen by language: a preset with track 0 and
// trackLanguage "deu" is written as "default", and "deu" is not in the text.
QString trackWord(const Preset &preset)
{
    if (preset.track == kStoredAllTracks)
        return kAllTracksWord;
    if (preset.track == kStoredLanguageTrack)
        return preset.trackLanguage;
    return kDefaultTrackWord;
}

// Takes lower case only, so "DEU" fails. readTrack lowers what it read before asking; problemOf
// does not, so a preset built in code must hold the code in lower case already.
bool isLanguageCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{3}$"));
    return pattern.match(code).hasMatch();
}

bool listHolds(const OptionList &list, int value)
{
    return EntryOfValue(list, value) >= 0;
}

QString listed(const OptionList &list)
{
    return ValueTextsOf(list).join(QStringLiteral(", "));
}

QString rangeText(int first, int last)
{
    return QStringLiteral("%1–%2").arg(first).arg(last);
}

QString trackWords()
{
    return QStringLiteral("default, all, eng, deu, ...");
}

QString loudnessWords()
{
    return QStringLiteral("off, ") + rangeText(kQuietestLoudnessTarget, kLoudestLoudnessTarget);
}

// A whole number; none for anything else.
std::optional<int> wholeNumber(const QString &value)
{
    // ok tells a real 0 from a failure: toInt gives 0 for an empty text, for "1.5" and for a
    // number too large for an int as well.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// What keeps the preset from being kept, and the key of the value at fault.
QPair<QString, const char *> problemOf(const Preset &preset)
{
    // The format comes first because the rates allowed depend on it. The checks stop at the first
    // fault, and the key returned with it lets SectionReader find the line to report.
    const AudioFormat *format = FormatOf(preset.codecIndex);
    if (!format)
        return {badValue(QStringLiteral("format"), QString::number(preset.codecIndex), formatWords()), "format"};
    // A built-in preset is known by its identity, so only a preset of the user's own has its name
    // checked.
    if (preset.builtIn.isEmpty()) {
        const QString name = PresetNameProblem(preset.name);
        if (!name.isEmpty())
            return {name, "name"};
    } else if (!BuiltInPreset(preset.builtIn)) {
        return {badValue(QStringLiteral("builtin"), preset.builtIn, builtInWords()), "builtin"};
    }
    const auto refused = [](const char *key, int value, const QString &takes) {
        return QPair<QString, const char *>(badValue(QLatin1String(key), QString::number(value), takes), key);
    };
    if (!listHolds(BitrateList(), preset.bitrate))
        return refused("bitrate", preset.bitrate, listed(BitrateList()));
    if (!listHolds(ratesOf(*format), preset.rate))
        return refused("rate", preset.rate, listed(ratesOf(*format)));
    if (!listHolds(ChannelList(), preset.channels))
        return refused("channels", preset.channels, listed(ChannelList()));
    if (preset.volumeBoost < 0 || preset.volumeBoost > 50)
        return refused("boost", preset.volumeBoost, rangeText(0, 50));
    // No loudness at all passes: it means that the boost is in use.
    if (preset.loudness && (*preset.loudness < kQuietestLoudnessTarget || *preset.loudness > kLoudestLoudnessTarget))
        return refused("loudness", *preset.loudness, loudnessWords());
    const bool languageTrack = preset.track == kStoredLanguageTrack;
    if (preset.track != kStoredDefaultTrack && preset.track != kStoredAllTracks && !languageTrack)
        return refused("track", preset.track, trackWords());
    if (languageTrack && !isLanguageCode(preset.trackLanguage))
        return {badValue(QStringLiteral("track"), preset.trackLanguage, trackWords()), "track"};
    // An empty text is the sign that nothing is wrong.
    return {};
}

// One [Preset] section as it was read: each key's last value, and its line.
struct Section
{
    int line = 0;
    QHash<QString, QPair<QString, int>> values;

    bool has(const char *key) const { return values.contains(QLatin1String(key)); }
    // An absent key gives an empty text, just as "key=" does, so the readers ask has() first where
    // the two differ.
    QString value(const char *key) const { return values.value(QLatin1String(key)).first; }
    int lineOf(const char *key) const { return values.value(QLatin1String(key), {QString(), line}).second; }
};

// The preset of a section, or what is wrong with it.
class SectionReader
{
public:
    // The section is held by reference and must outlive the reader. read() fills m_preset in
    // place, so a reader serves one section, once.
    explicit SectionReader(const Section &section)
        : m_section(section)
    {
    }

    std::optional<Preset> read()
    {
        // The order matters: readName skips its work when readIdentity has found a built-in
        // preset, and takesOf looks up the rates by the codec index that readFormat sets. && stops
        // at the first failure, so m_problem holds the first fault.
        if (!(readIdentity() && readName() && readFormat()))
            return std::nullopt;
        if (!(readNumber("bitrate", m_preset.bitrate) && readNumber("rate", m_preset.rate) && readChannels()
              && readNumber("boost", m_preset.volumeBoost) && readLoudness() && readTrack() && readTags()))
            return std::nullopt;
        // Which numbers it takes is the tables' to say.
        const QPair<QString, const char *> wrong = problemOf(m_preset);
        // readNumber lets any whole number through, so "bitrate=100" comes this far as 100 and is
        // refused here when the bitrate list has no such entry.
        if (!wrong.first.isEmpty()) {
            fail(wrong.second, wrong.first);
            return std::nullopt;
        }
        return m_preset;
    }

    QString problem() const { return m_problem; }

private:
    bool fail(const char *key, const QString &problem)
    {
        // The false returned lets a reader end with "return fail(...)", which in turn ends the
        // chain in read().
        m_problem = atLine(m_section.lineOf(key), problem);
        return false;
    }

    // Quotes the value as the section holds it, not as it was parsed: "bitrate=12xk" is shown with
    // its "k".
    bool refuse(const char *key, const QString &takes)
    {
        return fail(key, badValue(QLatin1String(key), m_section.value(key), takes));
    }

    bool missing(const char *key)
    {
        return fail(key, text("sPresetMissing", "the preset has no %1.").arg(QLatin1String(key)));
    }

    bool readIdentity()
    {
        if (!m_section.has("builtin"))
            return true;
        const Preset *builtIn = BuiltInPreset(m_section.value("builtin").toLower());
        if (!builtIn)
            return refuse("builtin", builtInWords());
        // Identity and name are taken from the program's table, so "builtin=Podcast" becomes
        // "podcast" and a name given in the same section has no effect.
        m_preset.builtIn = builtIn->builtIn;
        m_preset.name = builtIn->name;
        return true;
    }

    bool readName()
    {
        if (!m_preset.builtIn.isEmpty())
            return true;
        if (!m_section.has("name"))
            return missing("name");
        const QString problem = PresetNameProblem(m_section.value("name"));
        if (!problem.isEmpty())
            return fail("name", problem);
        m_preset.name = m_section.value("name").trimmed();
        return true;
    }

    bool readFormat()
    {
        if (!m_section.has("format"))
            return missing("format");
        const AudioFormat *format = FormatNamed(m_section.value("format"));
        if (!format)
            return refuse("format", formatWords());
        m_preset.codecIndex = format->codecIndex;
        return true;
    }

    bool readNumber(const char *key, int &into)
    {
        // A key left out is no fault: the member keeps the default that Preset gives it, such as
        // 128 for the bitrate.
        if (!m_section.has(key))
            return true;
        QString value = m_section.value(key);
        // Only the bitrate may end in "k": "96k" is cut to "96" and read as 96. A lone "k" leaves
        // an empty text, which wholeNumber refuses.
        if (qstrcmp(key, "bitrate") == 0 && value.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
            value.chop(1);
        const std::optional<int> number = wholeNumber(value);
        if (!number)
            return refuse(key, takesOf(key));
        into = *number;
        return true;
    }

    QString takesOf(const char *key) const
    {
        if (qstrcmp(key, "bitrate") == 0)
            return listed(BitrateList());
        // Asked only after readFormat has succeeded, so the index is that of a format it found.
        if (qstrcmp(key, "rate") == 0)
            return listed(ratesOf(*FormatOf(m_preset.codecIndex)));
        // The boost is the one other key that readNumber is called with.
        return rangeText(0, 50);
    }

    bool readChannels()
    {
        if (!m_section.has("channels"))
            return true;
        const QString value = m_section.value("channels");
        const QList<ListEntry> &entries = ChannelList().entries;
        for (const ListEntry &entry : entries) {
            // Either the number or the list's label will do, the label in any letter case.
            if (value == QString::number(entry.value) || value.compare(entry.label, Qt::CaseInsensitive) == 0) {
                m_preset.channels = entry.value;
                return true;
            }
        }
        return refuse("channels", listed(ChannelList()));
    }

    bool readLoudness()
    {
        if (!m_section.has("loudness"))
            return true;
        const QString value = m_section.value("loudness");
        if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            m_preset.loudness.reset();
            return true;
        }
        const std::optional<int> lufs = wholeNumber(value);
        // problemOf tests the range too, for presets that come from no file; refusing here quotes
        // the text as it was typed.
        if (!lufs || *lufs < kQuietestLoudnessTarget || *lufs > kLoudestLoudnessTarget)
            return refuse("loudness", loudnessWords());
        m_preset.loudness = *lufs;
        return true;
    }

    bool readTrack()
    {
        if (!m_section.has("track"))
            return true;
        const QString value = m_section.value("track").toLower();
        // The two words must be tried before the language pattern: "all" is itself three
        // lower-case letters and would pass as a language.
        if (value == kDefaultTrackWord) {
            m_preset.track = kStoredDefaultTrack;
        } else if (value == kAllTracksWord) {
            m_preset.track = kStoredAllTracks;
        } else if (isLanguageCode(value)) {
            m_preset.track = kStoredLanguageTrack;
            m_preset.trackLanguage = value;
        } else {
            return refuse("track", trackWords());
        }
        return true;
    }

    bool readTags()
    {
        if (!m_section.has("tags"))
            return true;
        const QString value = m_section.value("tags").toLower();
        // Just these two words count; "1" or "yes" is refused and does not read as false.
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            return refuse("tags", QStringLiteral("true, false"));
        m_preset.keepTags = value == QLatin1String("true");
        return true;
    }

    const Section &m_section;
    Preset m_preset;
    QString m_problem;
};

QString notIniText(int line)
{
    return text("sPresetNotIni", "it is not an INI file: line %1 is neither a [section] nor a key=value line.")
        .arg(line);
}

// The [Preset] sections of text; a problem when text is no INI file.
QList<Section> sectionsOf(const QString &text, QString &problem)
{
    // "\r\n" stands first so that a Windows line end is one break. Taken as two, it would add an
    // empty line each time and put the reported line numbers out.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    QList<Section> sections;
    bool inPreset = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Counted from 1, blank lines and comments included, so that the number is the one an
        // editor shows.
        const int number = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // A NUL is taken as the sign of content that is not text.
        if (line.contains(QChar(u'\0'))) {
            problem = notIniText(number);
            // The empty list also drops the sections gathered so far: a file that is no INI file
            // gives no presets, not its first few.
            return {};
        }
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                problem = notIniText(number);
                return {};
            }
            // The name is what stands between the brackets, so "[ preset ]" counts too. Any other
            // section turns inPreset off, which keeps its keys out of the preset before it.
            inPreset =
                line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Preset"), Qt::CaseInsensitive) == 0;
            if (inPreset) {
                Section section;
                section.line = number;
                sections.append(section);
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // -1 means there is no "=", 0 that no key stands before it. Lines of other sections must
        // pass this test too, though their values are not kept.
        if (equals <= 0) {
            problem = notIniText(number);
            return {};
        }
        // inPreset is true only once a section has been appended, so last() has one to give. The
        // line is cut at its first "=", so "name=a=b" holds "a=b"; a key given again replaces the
        // earlier value and its line.
        if (inPreset)
            sections.last().values.insert(line.left(equals).trimmed().toLower(),
                                          {line.mid(equals + 1).trimmed(), number});
    }
    return sections;
}

} // namespace

// Writes the values even where they equal the defaults, so the text reads back the same should the
// defaults change. Names go out unescaped; that each stays on its line rests on the rule that a
// name has no control characters.
QString PresetsText(const QList<Preset> &presets)
{
    QString out = QStringLiteral("; Audiolyth presets\n");
    for (const Preset &preset : presets) {
        out += QStringLiteral("\n[Preset]\nname=") + preset.name + QLatin1Char('\n');
        // Written only when there is an identity, since the reader takes the mere presence of this
        // key as the mark of a built-in preset.
        if (!preset.builtIn.isEmpty())
            out += QStringLiteral("builtin=") + preset.builtIn + QLatin1Char('\n');
        out += QStringLiteral("format=") + formatWord(preset.codecIndex) + QLatin1Char('\n');
        out += QStringLiteral("bitrate=%1\nrate=%2\nchannels=%3\nboost=%4\n")
                   .arg(preset.bitrate)
                   .arg(preset.rate)
                   .arg(preset.channels)
                   .arg(preset.volumeBoost);
        out += QStringLiteral("loudness=")
            + (preset.loudness ? QString::number(*preset.loudness) : QStringLiteral("off")) + QLatin1Char('\n');
        out += QStringLiteral("track=") + trackWord(preset) + QLatin1Char('\n');
        out += QStringLiteral("tags=") + (preset.keepTags ? QStringLiteral("true") : QStringLiteral("false"))
            + QLatin1Char('\n');
    }
    return out;
}

PresetsRead ReadPresetsText(const QString &text)
{
    PresetsRead read;
    const QList<Section> sections = sectionsOf(text, read.problem);
    // Keeps the first problem only. sectionsOf may have set one already, but then there are no
    // sections left to go through.
    const auto note = [&read](const QString &problem) {
        if (read.problem.isEmpty())
            read.problem = problem;
    };
    for (const Section &section : sections) {
        SectionReader reader(section);
        const std::optional<Preset> preset = reader.read();
        if (!preset) {
            note(reader.problem());
            continue;
        }
        // Compared with the presets accepted so far, so the first of two stays, and a section that
        // was refused does not block a later one of its name.
        if (PresetIndexReplacedBy(read.presets, *preset) >= 0) {
            note(atLine(section.line,
                        ::text("sPresetTwice", "two presets are named '%1'.").arg(ShownText(preset->name))));
            continue;
        }
        read.presets.append(*preset);
    }
    return read;
}

PresetsRead ReadPresetFile(const QString &path)
{
    PresetsRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = text("sPresetUnreadable", "the file cannot be read.");
        return read;
    }
    // Read no further than the largest file a preset file may be: a device
    // or a file of gigabytes ends there.
    const QByteArray content = file.read(kLargestPresetFile + 1);
    // read() returns nothing but bytes, so a failure shows only in error(); without this test it
    // would pass for an empty or shorter file.
    if (file.error() != QFileDevice::NoError) {
        read.problem = text("sPresetUnreadable", "the file cannot be read.");
        return read;
    }
    // The one byte asked for beyond the limit decides: 262145 bytes read are too many, while a
    // file of exactly 262144 still counts.
    if (content.size() > kLargestPresetFile) {
        read.problem = text("sPresetTooLarge", "it is larger than %1 KiB, far more than presets take.")
                           .arg(kLargestPresetFile / 1024);
        return read;
    }
    read = ReadPresetsText(DecodeIniContent(content));
    // A file whose only section was faulty has no presets either, but its problem is set already
    // and says more.
    if (read.problem.isEmpty() && read.presets.isEmpty())
        read.problem = text("sPresetNone", "it holds no [Preset] section.");
    return read;
}

bool WritePresetFile(const QString &path, const QList<Preset> &presets)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the
    // way leaves an older file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = PresetsText(presets).toUtf8();
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The same checks as for a file, without "line n:", as a preset in memory has no line.
QString PresetProblem(const Preset &preset)
{
    return problemOf(preset).first;
}
