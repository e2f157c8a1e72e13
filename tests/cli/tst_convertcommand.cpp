// The batch without a window: the real program in a child process with no
// display at all (QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY removed), with
// the fake encoder first on its PATH, or once with the real one.

#include "app/singleinstance.h"
#include "common/filenames.h"
#include "common/localfiles.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/encoderprocess.h"
#include "conversion/encoder/loudness.h"
#include "fakeencoder.h"
#include "settings/store/preferences.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

// Registers EncoderSettings with Qt's meta-type system, so that a test table can hold it:
// optionSets_data() has a column of that type, and QFETCH takes the value out again by the same
// type. The macro has to stand outside every namespace, which is why it comes before the unnamed
// one below. Outcomes needs no such line, being a QMap of texts.
Q_DECLARE_METATYPE(EncoderSettings)

using Outcomes = QMap<QString, QString>; // "status reason" by the source's file name

namespace {

// What one run of the program left behind, as ended() collects it. The defaults describe a run
// that did not end properly, so a result that was not filled in cannot pass for a success:
// finished is false and the exit code is -1, which none of the cases expects.
struct Ended
{
    // True when the process ended within the wait and by a normal exit. A process killed by a
    // signal or still running gives false, and then exitCode says nothing; that is why most cases
    // check this first and print err with the failure.
    bool finished = false;
    int exitCode = -1;
    QString err;
    QString out;
    // Kept beside err because decoding can lose what is looked for: a lone byte 0x9b is no valid
    // UTF-8 and would become a replacement character in err. names() therefore searches these
    // bytes for control characters, not the text.
    QByteArray errBytes; // err as written
};

// Turns a byte literal into a file name that stands for exactly these bytes, even where they are
// no valid UTF-8: "Caf\xe9" ends in a byte that an ordinary UTF-8 decoding would replace. Names
// made so can be passed to source() and compared with TestSupport::NamesIn(). The literal ends at
// its first NUL, which no file name can hold anyway.
QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
}

// Every value of the settings store.
QMap<QString, QVariant> storeContents()
{
    // Opened anew at each call, since a case reads the store twice, before and after the program
    // has run as another process. The result is a plain map of all keys and values, so one
    // QCOMPARE notices a key added, removed or changed.
    QSettings store(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth"));
    QMap<QString, QVariant> values;
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

// Stored choices as the window stores them, from "name=value" texts.
void storeChoices(const QStringList &choices)
{
    // Goes through the Preferences class, so that a case need not know the keys or the form of the
    // stored values. "bitrate", "rate" and "channels" are positions in a list, not quantities:
    // "bitrate=8" picks the ninth bitrate, not 8 kbit/s. "boost" and "target" are the numbers
    // themselves, and of the switches just "yes" means on.
    Preferences stored;
    for (const QString &choice : choices) {
        // Splits at the first equals sign alone. For "names={folder}/{n} {name}" the name is
        // "names" and the value "{folder}/{n} {name}"; a value that held a further equals sign
        // would keep it, because the second section runs to the end of the text.
        const QString name = choice.section(QLatin1Char('='), 0, 0);
        const QString value = choice.section(QLatin1Char('='), 1);
        // Each setter stores one choice; choices a case does not list keep the state that
        // ClearStore() left in init(). A name this chain does not know fails the case at the end
        // of it, so a typing error in a table cannot pass as "nothing stored". A number that
        // cannot be read would be stored as 0, as toInt() gives it.
        if (name == QLatin1String("bitrate"))
            stored.setBitrateIndex(value.toInt());
        else if (name == QLatin1String("rate"))
            stored.setSamplingRateIndex(value.toInt());
        else if (name == QLatin1String("channels"))
            stored.setChannelIndex(value.toInt());
        else if (name == QLatin1String("boost"))
            stored.setVolumeBoost(value.toInt());
        else if (name == QLatin1String("loudness"))
            stored.setEvenLoudness(value == QLatin1String("yes"));
        else if (name == QLatin1String("target"))
            stored.setLoudnessTarget(value.toInt());
        else if (name == QLatin1String("keep dates"))
            stored.setKeepDates(value == QLatin1String("yes"));
        else if (name == QLatin1String("beside"))
            stored.setSaveBesideVideo(value == QLatin1String("yes"));
        else if (name == QLatin1String("keep folders"))
            stored.setKeepFolders(value == QLatin1String("yes"));
        else if (name == QLatin1String("language"))
            stored.setLanguage(value);
        else if (name == QLatin1String("output"))
            stored.setOutputFolder(value);
        else if (name == QLatin1String("names"))
            stored.setNameTemplate(value);
        else
            QTest::qFail(qPrintable(QStringLiteral("unknown choice ") + name), __FILE__, __LINE__);
    }
}

// The number of a process that has ended.
qint64 endedProcess()
{
    QProcess ended;
    // Runs the small program "true", which ends at once. failures() puts the number into the name
    // of an old log, so that the log seems to come from a process that no longer exists.
    ended.start(QStandardPaths::findExecutable(QStringLiteral("true")), QStringList());
    // The number has to be read before the wait below, since QProcess reports 0 once the process
    // has finished. If "true" could not be started the result is 0 as well.
    const qint64 pid = ended.waitForStarted() ? ended.processId() : 0;
    // Waiting also collects the ended child. Without it the process would stay as a zombie, and
    // its number would still count as taken.
    ended.waitForFinished();
    return pid;
}

// Whether the process ignores the signal, as /proc tells ("SigIgn", a mask
// in hexadecimal whose bit n-1 stands for signal n).
bool ignoresSignal(qint64 pid, int signalNumber)
{
    // A process that has gone, or whose status cannot be read, gives false. The caller expects
    // true, so that case fails there instead of passing unnoticed.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Read whole and then split, because files under /proc report a size of 0 and are made up as
    // they are read.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "SigIgn:" is seven characters long, so mid(7) leaves the mask with a tab before it,
        // which trimmed() takes off. For SIGINT, signal 2, a mask of 0000000000000002 is shifted
        // right by 1 and leaves bit 0 set, so the answer is true; for SIGHUP, signal 1, nothing is
        // shifted and the same mask gives false.
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1U;
    }
    return false;
}

// Builds the settings a row of optionSets_data() expects. The first four numbers are positions in
// the program's lists, the boost is the value itself: settingsOf(5, 2, 1, 0, 0, false) stands for
// FLAC, 96, 44100, one channel and no boost. Fields not named here, such as loudnessTarget and
// opusSamplingRateIndex, keep the defaults of EncoderSettings, and a row that needs another value
// sets it afterwards.
EncoderSettings settingsOf(int codec, int bitrate, int rate, int channels, int boost, bool loudness)
{
    EncoderSettings settings;
    settings.codecIndex = codec;
    settings.bitrateIndex = bitrate;
    settings.samplingRateIndex = rate;
    settings.channelIndex = channels;
    settings.volumeBoost = boost;
    settings.evenLoudness = loudness;
    return settings;
}

} // namespace

// Each case makes fake videos whose content tells the fake encoder how to behave, runs the program
// as a child process, and then compares its exit status, standard error, report, output files and
// the encoder's own record of its runs. The exit statuses expected are 0 when nothing failed, 1
// when a file or the watch failed, 2 for a command line that cannot be followed, and 128 plus the
// signal's number after a signal, such as 143 for SIGTERM. init() gives each row new folders and
// an empty store, so rows do not depend on their order.
class TestConvertCommand : public QObject
{
    Q_OBJECT
    QString m_program; // the fake encoder's folder is m_program/ffmpeg
    // Where source() puts its videos. The tables write "@SRC@" for it and "@OUT@" for m_output,
    // since a table is filled before init() has made the folders of its rows; the test function
    // puts the real paths in.
    QString m_sources;
    // The usual output folder. Reports are written one level above it, as
    // m_output/../report.jsonl, so that a listing of this folder shows nothing but what the
    // conversions left. The level above is not made anew for each case, which is why the cases
    // remove an old report first.
    QString m_output;

    // The environment of a machine without any display; the fake encoder
    // and its ffprobe come first on the PATH unless the real ones are wanted.
    QProcessEnvironment headless(bool fakeEncoder) const
    {
        // Starts from this test's own environment, so the child shares its home and its runtime
        // folder, and with them the settings store and the instance socket.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three have to go. One left over, for example an "offscreen" platform set for the
        // test run itself, would let a program that still needs a display pass.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        // Put in front, so the fake ffmpeg and ffprobe are found before installed ones; the old
        // search path stays behind them for everything else the program looks up. With false the
        // PATH is the machine's own, as the cases with the real encoder need it.
        if (fakeEncoder)
            environment.insert(QStringLiteral("PATH"),
                               m_program + QStringLiteral("/ffmpeg:") + environment.value(QStringLiteral("PATH")));
        return environment;
    }

    // Starts the program with --convert before the arguments and does not wait. Whatever else a
    // case wants set, a working folder or a child modifier, has to be set on the process before
    // this call. The environment is replaced here, so cases that change a variable, such as
    // failures() and jobsFollowTheProcessors(), start the process themselves.
    void start(QProcess &process, const QStringList &arguments, bool fakeEncoder = true) const
    {
        process.setProcessEnvironment(headless(fakeEncoder));
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM), QStringList{QStringLiteral("--convert")} + arguments);
    }

    // Waits for the end of a run and gathers everything it left. Call it while the process is
    // still known as running: waitForFinished() also returns false for a QProcess that has already
    // noted the end of its process, and the result would then read as not finished.
    static Ended ended(QProcess &process)
    {
        Ended result;
        // Up to two minutes, enough for a slow machine with the real encoder. While it waits,
        // QProcess goes on emptying the pipes of the child into its buffers, so a program that
        // writes a lot does not block; both streams can therefore be read in full afterwards.
        result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.errBytes = process.readAllStandardError();
        result.err = QString::fromLocal8Bit(result.errBytes);
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        return result;
    }

    // One run from start to end, for cases that have nothing to do meanwhile. A case that sends a
    // signal, writes to standard input or opens a gate while the program works uses start() and
    // ended() separately.
    Ended convert(const QStringList &arguments, bool fakeEncoder = true) const
    {
        QProcess process;
        start(process, arguments, fakeEncoder);
        return ended(process);
    }

    // The program run in folder, its working folder.
    Ended convertIn(const QString &folder, const QStringList &arguments) const
    {
        QProcess process;
        // Has to come before start(). The folder is the child's alone, this test's own working
        // folder does not change; relative names among the arguments are therefore found by the
        // program in folder and by nothing here.
        process.setWorkingDirectory(folder);
        start(process, arguments);
        return ended(process);
    }

    // The program run by bash with its arguments as their bytes, whatever
    // they are (a QProcess passes texts as UTF-8); program is how it is
    // started (setpriv and its options before it).
    Ended convertBytes(const QStringList &arguments,
                       const QStringList &program = {QStringLiteral(AUDIOLYTH_PROGRAM)}) const
    {
        // Every word is quoted by BashWord() and joined into one command line. The words of
        // program come first, then --convert, then the arguments, so a wrapper with its own
        // options, as WithoutOverridingRights() returns it, receives the whole command of the
        // program as its last words.
        QStringList words;
        for (const QString &word : program + QStringList{QStringLiteral("--convert")} + arguments)
            words << TestSupport::BashWord(word);
        QProcess process;
        process.setProcessEnvironment(headless(true));
        // "exec" replaces bash by the program, so the exit status, the output and the process
        // number that QProcess sees are the program's and not those of a shell around it.
        process.start(QStringLiteral("/bin/bash"),
                      {QStringLiteral("-c"), QStringLiteral("exec ") + words.join(QLatin1Char(' '))});
        return ended(process);
    }

    // Makes one fake video among the sources and returns its full path, the form in which the
    // program's lines and reports name it. name may hold folders, as in "Videos/Trip/day1.avi".
    // behaviour is one instruction a line for the fake encoder: "until=PATH" holds it until that
    // file exists, "error=TEXT" makes it fail with that text; without any it succeeds.
    QString source(const QString &name, const QString &behaviour = QString()) const
    {
        return FakeEncoder::MakeSourceIn(m_sources, name, behaviour);
    }

    // The files of folder, hidden ones too, by name.
    static QStringList filesIn(const QString &folder)
    {
        // Hidden names are included on purpose: an unfinished output left under a hidden temporary
        // name has to show up here and fail the comparison.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The files of folder's whole tree with extension, by their paths in it.
    static QStringList treeOf(const QString &folder, const QString &extension)
    {
        // The extension goes into a name pattern, so "mp3" gives "*.mp3".
        // realEncoderKeepsFolders() passes "*" to get every file that has a dot in its name,
        // leftovers of other types included.
        QStringList found;
        QDirIterator files(folder, {QStringLiteral("*.") + extension}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            found << QDir(folder).relativeFilePath(files.next());
        // The iterator gives no fixed order, so the result is sorted as plain text, and the
        // expected lists have to be written in the same order. Capitals come before small letters
        // and a blank before a dot: "Videos/Trip/Night/day1.mp3", then "Videos/Trip/day1 (2).mp3",
        // then "Videos/Trip/day1.mp3", then "Videos/a.mp3".
        found.sort();
        return found;
    }

    // The report's lines by source; every line whole JSON, each source once.
    static QMap<QString, QJsonObject> reportOf(const QString &path)
    {
        // A report that does not exist yet gives an empty map and no failure. The watch cases rely
        // on it: they call this again and again through outcomesSoFar() from the moment the
        // program starts.
        QMap<QString, QJsonObject> lines;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        const QByteArray all = file.readAll();
        // Also checked while the program is still writing, as the watch cases poll the file. A
        // line therefore has to reach the file in one piece with its line break; one written in
        // two parts could be caught here half done. qFail() records the failure but does not leave
        // this function.
        if (!all.isEmpty() && !all.endsWith('\n'))
            QTest::qFail("the report's last line is cut off", __FILE__, __LINE__);
        for (const QByteArray &line : all.split('\n')) {
            if (line.isEmpty())
                continue;
            // Parsed line by line, because the file as a whole is no JSON document: each line is
            // an object of its own.
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
            if (error.error != QJsonParseError::NoError)
                QTest::qFail(line.constData(), __FILE__, __LINE__);
            const QString source = object.value(QStringLiteral("source")).toString();
            // A source that appears twice fails the case, which is how filesFrom() proves that a
            // file named several times is converted once. A report that a second run has appended
            // to names sources again and has to be read with reportLinesOf() or line by line.
            if (lines.contains(source))
                QTest::qFail(qPrintable(QStringLiteral("reported twice: ") + source), __FILE__, __LINE__);
            lines.insert(source, object);
        }
        return lines;
    }

    // The outcome of each line.
    static Outcomes outcomesOf(const QMap<QString, QJsonObject> &report)
    {
        // Keyed by the file name without its folder, to keep the expected tables short. Two
        // sources of one name in different folders would overwrite each other here, so cases that
        // use this give their sources different names.
        Outcomes outcomes;
        for (const QJsonObject &line : report) {
            const QString name = QFileInfo(line.value(QStringLiteral("source")).toString()).fileName();
            const QString outcome = line.value(QStringLiteral("status")).toString() + QLatin1Char(' ')
                + line.value(QStringLiteral("reason")).toString();
            // Status and reason are joined by a blank. A converted file has an empty reason, which
            // leaves "converted " and, trimmed, "converted"; a missing one gives "failed
            // cannot-read", and one ended while it was converted "stopped stopped".
            outcomes.insert(name, outcome.trimmed());
        }
        return outcomes;
    }

private slots:
    // Qt Test calls this before each row of each case, not once per case, so every row starts from
    // new folders and no stored choices. The probe is told no durations, so with --skip-converted
    // no output counts as whole until a case calls SetProbeDurations() itself.
    void init()
    {
        m_program = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        FakeEncoder::SetProbeDurations(m_program, {}); // an ffprobe that knows nothing
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output"));
        TestSupport::ClearStore();
    }

    // Each option overrides its stored choice, only for this run: the store
    // is as it was afterwards.
    void optionSets_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("stored");
        // The settings the program should arrive at from options and stored choices together. They
        // are not read from the program: optionSets() builds the encoder's arguments from them
        // with BuildEncoderArgs() and compares those with what the fake encoder received.
        QTest::addColumn<EncoderSettings>("settings");
        QTest::addColumn<QString>("where"); // "output", "beside", "documents"
        QTest::addColumn<QString>("extension");
        // Written with the placeholder because this function runs once, before init() has made the
        // output folder of any row.
        const QString out = QStringLiteral("--output=@OUT@");
        // With nothing stored, the expected values are the first format (MP3), bitrate 4, rate 2
        // and channels 1 by their positions, and a boost of 5. Later rows repeat these numbers
        // wherever an option leaves a setting alone, so a changed default shows up in many rows at
        // once.
        QTest::newRow("the window's defaults")
            << QStringList{out} << QStringList{} << settingsOf(0, 4, 2, 1, 5, false) << "output"
            << "mp3";
        QTest::newRow("the window's stored choices")
            << QStringList{out}
            << QStringList{QStringLiteral("bitrate=8"), QStringLiteral("rate=0"), QStringLiteral("channels=0"),
                           QStringLiteral("boost=12")}
            << settingsOf(0, 8, 0, 0, 12, false) << "output"
            << "mp3";
        // Each option differs from its stored choice, so a value taken from the store by mistake
        // would show. Options are given as values and expected as positions: flac is 5, 96 is 2,
        // 44100 is 1, one channel is 0; the boost of 0 stays 0 and has to win over the stored 12
        // although it is zero.
        QTest::newRow("every value given") << QStringList{out,
                                                          QStringLiteral("--format"),
                                                          QStringLiteral("flac"),
                                                          QStringLiteral("--bitrate"),
                                                          QStringLiteral("96"),
                                                          QStringLiteral("--rate"),
                                                          QStringLiteral("44100"),
                                                          QStringLiteral("--channels"),
                                                          QStringLiteral("1"),
                                                          QStringLiteral("--boost"),
                                                          QStringLiteral("0")}
                                           << QStringList{QStringLiteral("bitrate=8"), QStringLiteral("rate=0"),
                                                          QStringLiteral("channels=0"), QStringLiteral("boost=12")}
                                           << settingsOf(5, 2, 1, 0, 0, false) << "output"
                                           << "flac";
        // Evening out the loudness is switched on while the stored boost of 12 stays in the
        // settings beside it. The format is written in capitals here and in small letters in other
        // rows; both have to be understood.
        QTest::newRow("loudness over a stored boost")
            << QStringList{out, QStringLiteral("--loudness"), QStringLiteral("--format"), QStringLiteral("OGG")}
            << QStringList{QStringLiteral("boost=12")} << settingsOf(4, 4, 2, 1, 12, true) << "output"
            << "ogg";
        // The opposite direction: a boost given on the command line switches the stored evening
        // off, so one encoder run is expected and no measuring run.
        QTest::newRow("a boost over stored loudness")
            << QStringList{out, QStringLiteral("--boost"), QStringLiteral("3")}
            << QStringList{QStringLiteral("loudness=yes")} << settingsOf(0, 4, 2, 1, 3, false) << "output"
            << "mp3";
        QTest::newRow("beside") << QStringList{QStringLiteral("--beside"), QStringLiteral("--format"),
                                               QStringLiteral("wav")}
                                << QStringList{} << settingsOf(2, 4, 2, 1, 5, false) << "beside"
                                << "wav";
        QTest::newRow("stored beside") << QStringList{} << QStringList{QStringLiteral("beside=yes")}
                                       << settingsOf(0, 4, 2, 1, 5, false) << "beside"
                                       << "mp3";
        // An explicit output folder wins over the stored choice to save beside the video. The row
        // before it has the same stored choice without the option and expects the other place.
        QTest::newRow("an output folder over stored beside")
            << QStringList{out} << QStringList{QStringLiteral("beside=yes")} << settingsOf(0, 4, 2, 1, 5, false)
            << "output"
            << "mp3";
        // With no option and nothing stored the output goes into Documents/Audiolyth under the
        // home folder, which the program has to make itself when it is missing.
        QTest::newRow("the window's first folder")
            << QStringList{} << QStringList{} << settingsOf(0, 4, 2, 1, 5, false) << "documents"
            << "mp3";
        QTest::newRow("opus") << QStringList{out, QStringLiteral("--format"), QStringLiteral("opus")} << QStringList{}
                              << settingsOf(9, 4, 2, 1, 5, false) << "output"
                              << "opus";
        // The fake ffprobe names no codec: the sound goes into Matroska.
        QTest::newRow("original") << QStringList{out, QStringLiteral("--format"), QStringLiteral("Original")}
                                  << QStringList{} << settingsOf(8, 4, 2, 1, 5, false) << "output"
                                  << "mka";
        // Stored choices that Original ignores are ignored, as in the window.
        QTest::newRow("original over stored loudness")
            << QStringList{out, QStringLiteral("--format"), QStringLiteral("Original")}
            << QStringList{QStringLiteral("loudness=yes"), QStringLiteral("bitrate=0"), QStringLiteral("channels=0")}
            << settingsOf(8, 0, 2, 0, 5, true) << "output"
            << "mka";
        // --loudness alone evens out to the stored target, --loudness=LUFS to another.
        EncoderSettings toTarget = settingsOf(0, 4, 2, 1, 5, true);
        // One object serves the following rows and is changed between them. Each row copies it as
        // it is streamed in, so a later assignment does not reach the rows above.
        toTarget.loudnessTarget = -23;
        QTest::newRow("loudness to a target")
            << QStringList{out, QStringLiteral("--loudness=-23")} << QStringList{} << toTarget << "output"
            << "mp3";
        toTarget.loudnessTarget = -24;
        QTest::newRow("loudness to the stored target")
            << QStringList{out, QStringLiteral("--loudness")} << QStringList{QStringLiteral("target=-24")} << toTarget
            << "output"
            << "mp3";
        // -14 is expected although -24 is stored: the target written after the equals sign wins.
        // With the option alone, as in the row above, the stored -24 counts.
        toTarget.loudnessTarget = -14;
        QTest::newRow("a target over the stored one")
            << QStringList{out, QStringLiteral("--loudness=-14")}
            << QStringList{QStringLiteral("loudness=yes"), QStringLiteral("target=-24")} << toTarget << "output"
            << "mp3";
        toTarget.loudnessTarget = -18;
        QTest::newRow("stored loudness and target")
            << QStringList{out} << QStringList{QStringLiteral("loudness=yes"), QStringLiteral("target=-18")} << toTarget
            << "output"
            << "mp3";
        // A preset gives its format and options; those given win over it,
        // wherever they stand.
        EncoderSettings podcast = settingsOf(0, 2, 1, 0, 5, true);
        // The Podcast preset is expected to mean MP3, 96, 44100, one channel and loudness evened
        // to -16. The boost is 5 and not the stored 12, so a preset does not merely lie on top of
        // the stored choices.
        podcast.loudnessTarget = -16;
        QTest::newRow("a preset") << QStringList{out, QStringLiteral("--preset"), QStringLiteral("podcast")}
                                  << QStringList{QStringLiteral("boost=12")} << podcast << "output"
                                  << "mp3";
        // Only the format is replaced by the option: flac is 5, while rate 3, one channel and a
        // boost of 0 still come from the preset. The preset's name consists of several words and
        // is one argument.
        QTest::newRow("a preset and an option after it")
            << QStringList{out, QStringLiteral("--preset"), QStringLiteral("Speech for transcription"),
                           QStringLiteral("--format"), QStringLiteral("flac")}
            << QStringList{} << settingsOf(5, 4, 3, 0, 0, false) << "output"
            << "flac";
        // The option stands before the preset and still wins. It also undoes the preset's evening
        // of the loudness, as a boost does with a stored one: 3 and false are expected, the rest
        // is Podcast. The name is written with a capital here and without one above.
        QTest::newRow("an option before a preset") << QStringList{out, QStringLiteral("--boost"), QStringLiteral("3"),
                                                                  QStringLiteral("--preset"), QStringLiteral("Podcast")}
                                                   << QStringList{} << settingsOf(0, 2, 1, 0, 3, false) << "output"
                                                   << "mp3";
        EncoderSettings opus = settingsOf(9, 4, 2, 1, 5, false);
        // Opus has a rate list and an index of its own. --rate 12000 has to set this one to 1 and
        // leave samplingRateIndex at 2, as the line above has it.
        opus.opusSamplingRateIndex = 1;
        QTest::newRow("opus at its own rate") << QStringList{out, QStringLiteral("--format"), QStringLiteral("opus"),
                                                             QStringLiteral("--rate"), QStringLiteral("12000")}
                                              << QStringList{} << opus << "output"
                                              << "opus";
    }
    void optionSets()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, stored);
        QFETCH(EncoderSettings, settings);
        QFETCH(QString, where);
        QFETCH(QString, extension);
        // Stored before the snapshot below is taken, so the comparison at the end of the case sees
        // just what the program itself changed, and not the choices made here.
        storeChoices(stored);
        const auto before = storeContents();
        const QString clip = source(QStringLiteral("talk.mkv"));
        options.replaceInStrings(QStringLiteral("@OUT@"), m_output);

        // Names the folder and not the clip, so the search for videos is part of every row. There
        // is one video in it, which is why the summary below counts one.
        const Ended result = convert(options + QStringList{m_sources});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        // The three places a row can expect. "documents" is looked for under this test's own home,
        // which the child shares through its environment.
        const QString folder = where == QLatin1String("output") ? m_output
            : where == QLatin1String("beside")                  ? m_sources
                                               : QDir::homePath() + QStringLiteral("/Documents/Audiolyth");
        const QString output = folder + QStringLiteral("/talk.") + extension;
        // A size and not mere existence, since an empty or broken file would exist as well.
        QVERIFY2(QFileInfo(output).size() > 5000, qPrintable(result.err));
        // The whole of standard error, compared exactly: one line for the file, one summary, and
        // no warning or progress text besides.
        QCOMPARE(result.err, QStringLiteral("%1: Completed!\n1 converted, 0 failed, 0 skipped\n").arg(clip));
        QVERIFY(result.out.isEmpty());

        // The record of the fake encoder, one list of arguments for each run. The expected list
        // comes from the program's own BuildEncoderArgs(), so this case checks that options lead
        // to the right settings, not that the arguments themselves are well chosen.
        QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QStringList expected = BuildEncoderArgs(clip, QStringLiteral("@DEST@"), settings);
        // Evening out the loudness takes two runs, any other conversion one. The first is compared
        // and taken off the list inside this block, so the check for a single remaining run after
        // it holds for both kinds.
        if (MeasuresLoudness(settings)) {
            // The measuring run first; the conversion applies what it measured.
            QCOMPARE(runs.size(), 2);
            QCOMPARE(runs.takeFirst(), LoudnessMeasuringArgs(clip, StreamChoice(), settings.loudnessTarget));
            // The filter is the word after "-af". Were there no "-af", indexOf() would give -1 and
            // this 0, the first argument, which the check for measured values below would then
            // reject.
            const qsizetype filter = expected.indexOf(QStringLiteral("-af")) + 1;
            QVERIFY(runs.first().value(filter).contains(QLatin1String(":measured_I=")));
            QVERIFY(runs.first().value(filter).startsWith(LoudnessTargetFilter(settings.loudnessTarget)
                                                          + QLatin1String(":LRA=")));
            // The measured numbers come from the first run and cannot be told in advance. Their
            // form is checked above; here the real filter is copied into the expected list, so
            // that the comparison of all the other arguments can still be exact.
            expected[filter] = runs.first().value(filter);
        }
        QCOMPARE(runs.size(), 1);
        // Everything but the last word is compared. The last one is the destination, for which
        // "@DEST@" was put in above: the program lets the encoder write under a temporary name, so
        // the final path would not match.
        QCOMPARE(runs.first().mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
        // Makes up for the destination left out above: the temporary output has to lie in the
        // final folder already, not in some other place from which it would have to be moved
        // across.
        QCOMPARE(QFileInfo(FakeEncoder::ReachedOutputs(m_program).last().last()).absolutePath(), folder);
        QCOMPARE(storeContents(), before);
    }

    // A folder tree named with a file: with the folders kept, by the option
    // or the stored choice, the whole tree is searched and rebuilt under the
    // output folder from the named folder's own name on, one name twice in
    // one subfolder; the file goes into the output folder itself. Otherwise
    // only the folder's own videos come, all into the output folder. Beside
    // the videos the tree is searched as well, but nothing is rebuilt.
    void keptFolders_data()
    {
        // The last two columns together describe every mp3 file of the run: "output" what has to
        // be in the output folder's tree, "beside" what has to be among the sources. One of them
        // is empty in each row, so a file that lands in the wrong place fails either way.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("output"); // the output folder's tree
        QTest::addColumn<QStringList>("beside"); // new audio files among the sources
        const QString out = QStringLiteral("--output=@OUT@");
        const QString keep = QStringLiteral("--keep-folders");
        // day1.avi and day1.mkv both want to be day1.mp3, so one becomes "day1 (2).mp3". The
        // day1.avi in Night has a folder of its own and needs no number. The video in .hidden
        // appears in no list, since a search does not enter hidden folders.
        const QStringList kept{QStringLiteral("Videos/Trip/Night/day1.mp3"), QStringLiteral("Videos/Trip/day1 (2).mp3"),
                               QStringLiteral("Videos/Trip/day1.mp3"), QStringLiteral("Videos/a.mp3"),
                               QStringLiteral("b.mp3")};
        QTest::newRow("the option") << QStringList{out, keep} << QStringList{} << kept << QStringList{};
        QTest::newRow("the stored choice")
            << QStringList{out} << QStringList{QStringLiteral("keep folders=yes")} << kept << QStringList{};
        // Without kept folders the search stays in the named folder itself: a.avi is found, the
        // three videos under Trip are not, and both outputs lie side by side.
        QTest::newRow("neither") << QStringList{out} << QStringList{}
                                 << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")} << QStringList{};
        QTest::newRow("beside") << QStringList{keep, QStringLiteral("--beside")} << QStringList{} << QStringList{}
                                << QStringList{QStringLiteral("Videos/Trip/Night/day1.mp3"),
                                               QStringLiteral("Videos/Trip/day1 (2).mp3"),
                                               QStringLiteral("Videos/Trip/day1.mp3"), QStringLiteral("Videos/a.mp3"),
                                               QStringLiteral("loose/b.mp3")};
    }
    void keptFolders()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, output);
        QFETCH(QStringList, beside);
        storeChoices(stored);
        const auto before = storeContents();
        // The folders come into being with the files. Both day1 videos in Trip are needed for the
        // numbered name, and .hidden/c.avi is there to be passed over.
        for (const char *name : {"Videos/a.avi", "Videos/Trip/day1.avi", "Videos/Trip/day1.mkv",
                                 "Videos/Trip/Night/day1.avi", "Videos/.hidden/c.avi"})
            source(QLatin1String(name));
        const QString loose = source(QStringLiteral("loose/b.avi"));
        options.replaceInStrings(QStringLiteral("@OUT@"), m_output);

        // The folder is named without a slash at its end, and its own name, "Videos", is the first
        // part of the kept paths. The loose file is named by itself and so has no folder to keep.
        const Ended result = convert(options + QStringList{m_sources + QStringLiteral("/Videos"), loose});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(treeOf(m_output, QStringLiteral("mp3")), output);
        QCOMPARE(treeOf(m_sources, QStringLiteral("mp3")), beside);
        QCOMPARE(storeContents(), before);
    }

    // Every file named or found is converted under its name's bytes, and
    // its line shows the name escaped: whatever it holds never reaches the
    // terminal as a command. The name is that of the file named, of a file
    // in a folder named, or of a folder in a tree whose folders are kept.
    void names_data()
    {
        // Seven names, each in three roles, make 21 rows. The test adds ".mp4" to a name used for
        // a file and takes it as it is for a folder.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("named"); // "file", "folder" or "tree"
        // The last name is counted in bytes: 98 times U+00E4, two bytes each in UTF-8, is 196,
        // "xx" makes 198 and ".mp4" 202. The name with the byte 0x9b is written as two literals,
        // because a hexadecimal escape goes on as long as hexadecimal digits follow and would
        // swallow the 2.
        const QList<QPair<const char *, QString>> names{
            {"Latin-1", bytes("Caf\xe9")},
            {"a lone 0xff", bytes("a\xff")},
            {"a line break", QStringLiteral("a\nb")},
            {"title and clear screen", QStringLiteral("x\x1b]0;PWNED\x07\x1b[2Jy")},
            {"C1 introducer", QString(QStringLiteral("c") + QChar(0x9B) + QStringLiteral("2Jc"))},
            {"C1 introducer as a byte",
             bytes("c\x9b"
                   "2Jc")},
            {"a name of 202 bytes", QString(98, QChar(0xE4)) + QStringLiteral("xx")},
        };
        // The row's title is made of both loop variables and is built from a readable label, not
        // from the name itself, whose control characters would otherwise reach the terminal on
        // which the test runs.
        for (const auto &[row, name] : names) {
            for (const char *named : {"file", "folder", "tree"})
                QTest::addRow("%s, %s", row, named) << name << QString::fromLatin1(named);
        }
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, named);
        const bool tree = named == QLatin1String("tree");
        // In a tree the odd name is that of the folder and the video is plainly clip.mp4;
        // otherwise the video itself bears the name.
        const QString clip = source(tree ? name + QStringLiteral("/clip.mp4") : name + QStringLiteral(".mp4"));
        QStringList arguments{QStringLiteral("--output"), m_output};
        if (tree)
            arguments << QStringLiteral("--keep-folders");
        // Both "folder" and "tree" name the sources' folder, so the program has to find the odd
        // name by reading a directory; just "file" hands it over on the command line.
        arguments << (named == QLatin1String("file") ? clip : m_sources);

        // Through bash, since a QProcess would pass the names as UTF-8 and the ones with lone
        // bytes would arrive as other names.
        const Ended result = convertBytes(arguments);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.err, ShownText(clip) + QStringLiteral(": Completed!\n1 converted, 0 failed, 0 skipped\n"));
        QCOMPARE(result.exitCode, 0);
        // Looked for in the raw bytes. 0x9b is caught both as a single byte and as the second byte
        // of U+009B in UTF-8. The line break is not in this list, because the report's own lines
        // end in one; an unescaped one inside a name is caught by the exact comparison above.
        for (const char *control : {"\x1b", "\x07", "\x9b", "\r"})
            QVERIFY(!result.errBytes.contains(control));
        // With the folders kept, the path below the output folder begins with the named folder's
        // own name, then comes the odd folder: the name has to be made again there with the same
        // bytes.
        const QString folder =
            tree ? m_output + QLatin1Char('/') + QFileInfo(m_sources).fileName() + QLatin1Char('/') + name : m_output;
        const QString audio = tree ? QStringLiteral("clip.mp3") : name + QStringLiteral(".mp3");
        // Exactly one entry, under the same bytes with the new extension, so a name changed by
        // decoding or a temporary file left behind fails here.
        QCOMPARE(TestSupport::NamesIn(folder), QStringList{audio});
        QVERIFY(FileSize(folder + QLatin1Char('/') + audio) > 5000);
    }

    // Two names that differ in one byte are two files, however a text
    // decoder would show them.
    void namesDifferingInOneByte()
    {
        // Neither 0xe9 nor 0xe8 is valid UTF-8 on its own, so a decoder would show both names with
        // the same replacement character. If the program compared decoded names it would take the
        // two files for one.
        const QString first = source(bytes("a\xe9.mp4"));
        const QString second = source(bytes("a\xe8.mp4"));
        // Both files are named and then found once more through their folder. Two conversions are
        // expected, in the order of the command line: the second name first, and nothing again for
        // the folder.
        const Ended result = convertBytes({QStringLiteral("--output"), m_output, second, first, m_sources});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err,
                 QStringLiteral("%1: Completed!\n%2: Completed!\n2 converted, 0 failed, 0 skipped\n")
                     .arg(ShownText(second), ShownText(first)));
        QCOMPARE(TestSupport::NamesIn(m_output), (QStringList{bytes("a\xe8.mp3"), bytes("a\xe9.mp3")}));
    }

    // A search passes over hidden files and folders, as a Mac's companion
    // "._clip.mp4" beside its "clip.mp4"; one named by itself is converted.
    void hiddenFiles_data()
    {
        QTest::addColumn<QString>("named"); // under the sources
        QTest::addColumn<QStringList>("outputs");
        // The empty name leaves the sources' folder with a slash at its end. Of its three videos
        // one is expected, since the other two are hidden or lie in a hidden folder.
        QTest::newRow("the folder") << "" << QStringList{QStringLiteral("clip.mp3")};
        QTest::newRow("the hidden file") << "._clip.mp4" << QStringList{QStringLiteral("._clip.mp3")};
    }
    void hiddenFiles()
    {
        QFETCH(QString, named);
        QFETCH(QStringList, outputs);
        source(QStringLiteral("clip.mp4"));
        source(QStringLiteral("._clip.mp4"));
        source(QStringLiteral(".thumbnails/clip.mp4"));
        // --keep-folders makes the program search the whole tree. Without it, .thumbnails would be
        // passed over as any subfolder is, and the case would prove nothing about hidden folders.
        const Ended result = convert({QStringLiteral("--keep-folders"), QStringLiteral("--output"), m_output,
                                      m_sources + QLatin1Char('/') + named});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.endsWith(QStringLiteral("1 converted, 0 failed, 0 skipped\n")), qPrintable(result.err));
        QStringList found = treeOf(m_output, QStringLiteral("mp3"));
        // Cut down to the bare names, because in the first row the output lies in a kept folder
        // whose name is that of the sources' folder, while the file named by itself goes straight
        // into the output folder.
        for (QString &path : found)
            path = QFileInfo(path).fileName();
        QCOMPARE(found, outputs);
    }

    // A folder that cannot be read is a line of its own that fails, in a
    // tree searched or named itself; the other files are converted.
    void unreadableFolder_data()
    {
        QTest::addColumn<bool>("named"); // the folder is named itself, besides the tree
        // The second row names the locked folder besides the tree that contains it. The expected
        // text is the same for both, so the folder may fail once and not twice.
        QTest::newRow("in the tree") << false;
        QTest::newRow("named itself") << true;
    }
    void unreadableFolder()
    {
        QFETCH(bool, named);
        const QString top = source(QStringLiteral("v/top.mp4"));
        source(QStringLiteral("v/locked/inner.mp4"));
        const QString locked = m_sources + QStringLiteral("/v/locked");
        // Permission bits mean nothing to root, who could read the folder all the same. The
        // program is therefore started through setpriv without that privilege; an empty list says
        // that setpriv is not installed.
        const QStringList program = TestSupport::WithoutOverridingRights({QStringLiteral(AUDIOLYTH_PROGRAM)});
        if (program.isEmpty())
            QSKIP("setpriv is missing: a process of root would read any folder");
        // Taken away only after both videos have been made, since nothing could be put into the
        // folder afterwards.
        QVERIFY(QFile::setPermissions(locked, {}));
        QStringList arguments{QStringLiteral("--keep-folders"), QStringLiteral("--output"), m_output,
                              m_sources + QStringLiteral("/v")};
        if (named)
            arguments << locked;
        const Ended result = convertBytes(arguments, program);
        // Given back before the first check and not at the end: a failing check leaves the
        // function at once, and a folder without rights could then not be emptied by whoever
        // clears the test's folders.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        // The folder counts as one failed entry in the summary and makes the exit status 1, while
        // the video beside it is converted as usual. inner.mp4 is not mentioned, as the program
        // cannot know of it.
        QCOMPARE(result.err,
                 QStringLiteral("%1: Completed!\n%2: Error: cannot read the folder\n"
                                "1 converted, 1 failed, 0 skipped\n")
                     .arg(top, locked));
    }

    // Nothing runs for a command line that cannot be followed.
    void badCommandLines_data()
    {
        // Each row is a command line and the one sentence the program has to answer with. The test
        // puts that sentence between the program's name and the hint at --help, and the comparison
        // is exact, so rewording a message means changing its row here.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--recursive"), QStringLiteral("@SRC@")}
                                        << "Unknown option 'recursive'.";
        // The list in the message is in the order of the format positions used in
        // optionSets_data(): MP3 is 0, FLAC 5, Original 8, OPUS 9.
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format"), QStringLiteral("mp4"),
                                                       QStringLiteral("@SRC@")}
                                        << "--format does not take 'mp4'; it takes MP3, MP2, WAV, WMA, OGG, FLAC, AC3, "
                                           "AAC, Original, OPUS, M4A.";
        QTest::newRow("a boost beyond 50")
            << QStringList{QStringLiteral("--boost"), QStringLiteral("60"), QStringLiteral("@SRC@")}
            << "--boost does not take '60'; it takes 0–50.";
        QTest::newRow("no value") << QStringList{QStringLiteral("@SRC@"), QStringLiteral("--output")}
                                  << "Missing value after '--output'.";
        QTest::newRow("nothing to convert")
            << QStringList{QStringLiteral("--format"), QStringLiteral("mp3")} << "No files or folders named.";
        // The first "@SRC@" is the value of --output, the second the folder to convert, so the two
        // options exclude each other is the one thing wrong with this line.
        QTest::newRow("two places") << QStringList{QStringLiteral("--beside"), QStringLiteral("--output"),
                                                   QStringLiteral("@SRC@"), QStringLiteral("@SRC@")}
                                    << "--output and --beside cannot be used together.";
        const QString shares = QStringLiteral("it takes K/N, 1 ≤ K ≤ N.");
        // One for each way to be malformed: a share below 1, one beyond the count, a count of 0, a
        // word instead of a number, three parts, and one part alone.
        for (const char *shard : {"0/3", "4/3", "1/0", "x/3", "1/3/4", "1"})
            QTest::newRow(qPrintable(QStringLiteral("share ") + QLatin1String(shard)))
                << QStringList{QStringLiteral("--shard"), QLatin1String(shard), QStringLiteral("@SRC@")}
                << QStringLiteral("--shard does not take '%1'; ").arg(QLatin1String(shard)) + shares;
        QTest::newRow("a list that cannot be read")
            << QStringList{QStringLiteral("--files-from"), QStringLiteral("@SRC@/no-list")}
            << "--files-from: cannot read the list '@SRC@/no-list'.";
        // The folder "no" does not exist, so the report cannot be created. That has to be found
        // before the first conversion, not when the first line is due.
        QTest::newRow("a report that cannot be written")
            << QStringList{QStringLiteral("--report"), QStringLiteral("@SRC@/no/report"), QStringLiteral("@SRC@")}
            << "--report: cannot write to '@SRC@/no/report'.";
        QTest::newRow("a loudness target too loud")
            << QStringList{QStringLiteral("--loudness=-3"), QStringLiteral("@SRC@")}
            << "--loudness does not take '-3'; it takes LUFS from -40 to -5.";
        // The target is optional, so --loudness does not take the word after it as its value. The
        // message shows the form that works, with the number the user typed.
        QTest::newRow("a loudness target as a word of its own")
            << QStringList{QStringLiteral("--loudness"), QStringLiteral("-23"), QStringLiteral("@SRC@")}
            << "--loudness takes its target after an equals sign: --loudness=-23.";
        QTest::newRow("a base and beside") << QStringList{QStringLiteral("--base"), QStringLiteral("@SRC@"),
                                                          QStringLiteral("--beside"), QStringLiteral("@SRC@")}
                                           << "--base and --beside cannot be used together.";
        QTest::newRow("a watch and files named")
            << QStringList{QStringLiteral("--watch"), QStringLiteral("@SRC@"), QStringLiteral("@SRC@/a.avi")}
            << "--watch converts the videos of its folder alone; name no other files or folders.";
        // A watch gets its files one by one as they arrive, while a share is worked out over a
        // complete list, so the two cannot go together. The rows for {n} and for tags in a shared
        // template refuse their combinations for similar reasons.
        QTest::newRow("a watch and a share") << QStringList{QStringLiteral("--watch"), QStringLiteral("@SRC@"),
                                                            QStringLiteral("--shard"), QStringLiteral("1/2")}
                                             << "--watch and --shard cannot be used together.";
        QTest::newRow("an unknown preset")
            << QStringList{QStringLiteral("--preset"), QStringLiteral("Karaoke"), QStringLiteral("@SRC@")}
            << "--preset does not take 'Karaoke'; it takes Speech for transcription, Podcast, Music archive, "
               "Audiobook.";
        // The empty value is quoted as it stands, and the folder named after it does not step in
        // as the one to watch.
        QTest::newRow("a watch of no folder") << QStringList{QStringLiteral("--watch="), QStringLiteral("@SRC@")}
                                              << "--watch does not take ''; it takes FOLDER.";
        QTest::newRow("a template of an unknown field")
            << QStringList{QStringLiteral("--name"), QStringLiteral("{name} {foo}"), QStringLiteral("@SRC@")}
            << "The file-name template has no field {foo}: it takes {name}, {folder}, {title}, {artist}, {album}, "
               "{date}, {track}, {lang}, {chapter}, {chapter_title} and {n}.";
        // A template may hold slashes to make subfolders, as namedByTemplate_data() shows, so it
        // has to be kept from leading upwards or to an absolute path.
        QTest::newRow("a template that climbs out")
            << QStringList{QStringLiteral("--name"), QStringLiteral("../{name}"), QStringLiteral("@SRC@")}
            << "The file-name template must stay in the output folder: it may not start with / nor have a part "
               "that is . or ..";
        QTest::newRow("a share and a template of tags")
            << QStringList{QStringLiteral("--shard"), QStringLiteral("1/2"), QStringLiteral("--name"),
                           QStringLiteral("{artist}/{name}"), QStringLiteral("@SRC@")}
            << "--shard numbers the names over the whole list before any video is looked at: a file-name template "
               "with {title}, {artist}, {album} or {date} cannot be shared out.";
        QTest::newRow("a watch and a numbered template")
            << QStringList{QStringLiteral("--watch"), QStringLiteral("@SRC@"), QStringLiteral("--name"),
                           QStringLiteral("{n} {name}")}
            << "--watch has no list to number: leave {n} out of the file-name template.";
    }
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // A video that could be converted is there, so an empty record of runs below means that
        // the command line was refused and not that there was nothing to do.
        source(QStringLiteral("a.avi"));
        // The sentence may quote the path as well, so the placeholder is replaced in both.
        arguments.replaceInStrings(QStringLiteral("@SRC@"), m_sources);
        reason.replace(QStringLiteral("@SRC@"), m_sources);
        const Ended result = convert(arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err,
                 QStringLiteral("audiolyth: %1\nTry 'audiolyth --help' for more information.\n").arg(reason));
        // Refused before anything happened: no encoder was started, and the sources' folder holds
        // its one video and no output or report.
        QVERIFY(FakeEncoder::Runs(m_program).isEmpty());
        QCOMPARE(filesIn(m_sources), QStringList{QStringLiteral("a.avi")});
    }

    // The video's date is kept with --keep-dates or the stored choice, and
    // only then.
    void keepDates_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the option") << QStringList{QStringLiteral("--keep-dates")} << QStringList{} << true;
        QTest::newRow("the stored choice") << QStringList{} << QStringList{QStringLiteral("keep dates=yes")} << true;
        QTest::newRow("neither") << QStringList{} << QStringList{} << false;
    }
    void keepDates()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, stored);
        QFETCH(bool, kept);
        storeChoices(stored);
        const QString clip = source(QStringLiteral("talk.mkv"));
        // Set after the video has been written, since writing would renew the times. Both lie in
        // the past, so an output that simply has the time of its making cannot match by chance.
        QVERIFY(TestSupport::SetFileTimes(clip, TestSupport::kPastAccessedNs, TestSupport::kPastModifiedNs));
        const Ended result = convert(options + QStringList{QStringLiteral("--output"), m_output, clip});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        const Platform::FileStamp output = Platform::StampOfFile(m_output + QStringLiteral("/talk.mp3"));
        QVERIFY(output.isFile);
        // The comparison gives a truth value that has to equal kept, so one line covers both
        // directions: the times must agree when they are to be kept and must differ in the row
        // "neither".
        QCOMPARE(output.modifiedNs == TestSupport::kPastModifiedNs, kept);
        QCOMPARE(output.accessedNs == TestSupport::kPastAccessedNs, kept);
    }

    // A failing file fails alone; the others are converted. Without a
    // terminal only the settled lines come, with no control characters;
    // quiet, only the failures.
    void failures_data()
    {
        // Three runs over the same four names: a good file, one the encoder rejects, one that does
        // not exist, and another good one, in this order.
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("runtimeFolder"); // XDG_RUNTIME_DIR is set, as in a desktop or SSH session
        QTest::newRow("every file") << false << true;
        QTest::newRow("quiet") << true << true;
        // As from cron: the logs go to the private cache folder, and nothing
        // but the settled lines is printed.
        QTest::newRow("without a runtime folder") << false << false;
    }
    void failures()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, runtimeFolder);
        const QString first = source(QStringLiteral("a.avi"));
        const QString broken =
            source(QStringLiteral("b.avi"), QStringLiteral("error=b.avi: Invalid data found when processing input"));
        const QString last = source(QStringLiteral("c.avi"));
        // Never made. It is named on the command line all the same and has to give a line of its
        // own without stopping the batch.
        const QString missing = m_sources + QStringLiteral("/gone.avi");
        QStringList arguments{QStringLiteral("--output"), m_output, first, broken, missing, last};
        if (quiet)
            arguments.prepend(QStringLiteral("--quiet"));

        // Without a runtime folder, the cache folder that an older version
        // made readable to all, with a log kept a month ago by a process
        // that has ended.
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/audiolyth");
        // The number in the name is that of a process that has ended, so no running program can
        // lay claim to this log. Together with its age of 31 days that makes it one the program is
        // expected to remove.
        const QString stale = cache + QStringLiteral("/failed_log_%1_1.txt").arg(endedProcess());
        if (!runtimeFolder) {
            QVERIFY(QDir().mkpath(cache));
            // Opens the folder to other users on purpose; the end of the case checks that the
            // program has closed it again, and not just that it makes a new folder private.
            QVERIFY(QFile::setPermissions(cache,
                                          QFile::permissions(cache) | QFileDevice::ReadOther | QFileDevice::ExeOther));
            QFile old(stale);
            // Flushed before the time is set. Bytes still waiting in the buffer would be written
            // when the file is closed and would give it the present time again.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") > 0 && old.flush());
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-31), QFileDevice::FileModificationTime));
        }
        // Started here and not through start(), which would set its own environment and bring
        // XDG_RUNTIME_DIR back.
        QProcess process;
        QProcessEnvironment environment = headless(true);
        if (!runtimeFolder)
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM), QStringList{QStringLiteral("--convert")} + arguments);
        const Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(filesIn(m_output), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("c.mp3")}));
        // Splitting a text that ends in a line break leaves an empty last piece. Taking it off and
        // comparing it proves that the last line is complete.
        QStringList lines = result.err.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString()); // the last line ends, too
        // The log's path is not known in advance, so it is read from the line that names it.
        // Quiet, the lines are the broken file, its log and the missing file, so it is number 1;
        // otherwise the good file's line stands before them and makes it number 2.
        const QString log = lines.value(quiet ? 1 : 2).section(QStringLiteral("  encoder log: "), 1);
        QVERIFY2(QFileInfo(log).isFile(), qPrintable(result.err));
        // The slash is added because both expected folders are written with one at the end.
        QCOMPARE(QFileInfo(log).absolutePath() + QLatin1Char('/'),
                 runtimeFolder ? RuntimeFolder()
                               : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/audiolyth/"));
        // The failures in the order of the command line. The missing file has no log line, since
        // no encoder ran for it.
        QStringList expected{
            broken + QStringLiteral(": Error: Invalid data found when processing input"),
            QStringLiteral("  encoder log: ") + log,
            missing + QStringLiteral(": Error: cannot find the file"),
        };
        // Without --quiet the lines of the good files and the summary are put around the failures.
        // Two failed: the broken and the missing file.
        if (!quiet) {
            expected.prepend(first + QStringLiteral(": Completed!"));
            expected << last + QStringLiteral(": Completed!") << QStringLiteral("2 converted, 2 failed, 0 skipped");
        }
        QCOMPARE(lines, expected);
        QVERIFY(!result.err.contains(QLatin1Char('\r')) && !result.err.contains(QLatin1Char('\x1b')));
        if (!runtimeFolder) {
            // The owner's bits alone ("User" stands for whoever runs the test).
            const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
            // Expected are rights for the owner and none for the group or others, although the
            // folder was made readable to others above.
            QCOMPARE(QFile::permissions(cache) & ~user,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QVERIFY(!QFileInfo::exists(stale));
        }
        // The log lies outside the folders that init() makes anew, so it would stay behind for the
        // cases that follow.
        QFile::remove(log);
    }

    // Ctrl+C settles the file as Stop does; SIGTERM and SIGHUP as closing
    // does. No partial output stays, and no encoder.
    void endRequests_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitStatus");
        // The exit statuses are 128 plus the number of the signal, as a shell reports a command
        // ended by one: 2 gives 130, 15 gives 143 and 1 gives 129.
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
    }
    void endRequests()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitStatus);
        // The behaviour stretches the conversion over many steps, so that the signal finds it
        // under way. It ends by itself in the end, so even a failing case leaves no encoder that
        // runs for ever.
        const QString slow =
            source(QStringLiteral("slow.avi"), QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100"));
        const QString next = source(QStringLiteral("next.avi"));
        QProcess process;
        start(process, {QStringLiteral("--output"), m_output, slow, next});
        const QString output = m_output + QStringLiteral("/slow.mp3");
        // Waits until the temporary output holds something. Sent earlier, the signal could arrive
        // before the encoder has started, and the case would not show that a partial output is
        // removed.
        QTRY_VERIFY_WITH_TIMEOUT(FileSize(FakeEncoder::TemporaryOutputOf(output)) > 0, 60000);
        QVERIFY(::kill(pid_t(process.processId()), signalNumber) == 0);

        const Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, exitStatus);
        QCOMPARE(filesIn(m_output), QStringList());
        // The stopped file has its line but is counted under none of the three numbers. next.avi,
        // which was not begun, is not mentioned on standard error at all.
        QCOMPARE(result.err, QStringLiteral("%1: Stopped\n0 converted, 0 failed, 0 skipped\n").arg(slow));
        const QList<QJsonObject> runs = FakeEncoder::Runs(m_program);
        // One run: after the signal the program did not go on to the second video. The record also
        // gives the process number of the encoder for the check below.
        QCOMPARE(runs.size(), 1);
        const qint64 encoder = runs.first().value(QStringLiteral("pid")).toInteger();
        QVERIFY(encoder > 0);
        // Tried repeatedly, since the encoder may still be listed for a moment after the program
        // that started it has ended.
        QTRY_VERIFY(!TestSupport::ProcessRuns(encoder));
    }

    // A signal that was ignored when the program started stays ignored: the
    // batch under nohup outlives the terminal, a script's background job is
    // not stopped by the Ctrl+C meant for the script.
    void ignoredEndRequests_data()
    {
        // Three signals that a program may find ignored when it starts. For each the batch has to
        // run to its normal end with status 0, as though nothing had been sent.
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGHUP under nohup") << int(SIGHUP);
        QTest::newRow("SIGINT in a script's background job") << int(SIGINT);
        QTest::newRow("SIGTSTP ignored by the program that started it") << int(SIGTSTP);
    }
    void ignoredEndRequests()
    {
        QFETCH(int, signalNumber);
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString held = source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        QProcess process;
        // Runs in the child between fork and exec. A signal set to "ignore" stays so across exec,
        // while a handler would be reset, so the program starts in the state that nohup or a
        // script would give it. This test's own signals are not touched.
        process.setChildProcessModifier([signalNumber] { ::signal(signalNumber, SIG_IGN); });
        start(process, {QStringLiteral("--output"), m_output, held});
        // An encoder on record means that the program has passed its start, where it sets up its
        // signals. Checked earlier, the mask would tell nothing about what the program does to it.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        // The kernel drops a signal whose disposition is "ignore" when it is
        // sent: once the batch runs, nothing of it can come later.
        QVERIFY(ignoresSignal(process.processId(), signalNumber));
        QVERIFY(::kill(pid_t(process.processId()), signalNumber) == 0);
        // Lets the held encoder finish. Had the signal been obeyed, the run would have ended with
        // a "Stopped" line or not at all.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));

        const Ended result = ended(process);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QStringLiteral("%1: Completed!\n1 converted, 0 failed, 0 skipped\n").arg(held));
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("held.mp3")});
    }

    // Ctrl+Z, here a SIGTSTP that the test sends as the terminal would: the
    // program holds its encoder and stops itself, as /proc tells; SIGCONT
    // (the shell's "fg") lets both go on, and the file completes.
    void suspendedAndContinued()
    {
        // The gate keeps the encoder busy for as long as the case wants, so the stop does not race
        // against the end of the conversion.
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString held = source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        QProcess process;
        start(process, {QStringLiteral("--output"), m_output, held});
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        // The number the encoder wrote into its record. The test did not start that process itself
        // and has no other way to name it.
        const qint64 encoder = FakeEncoder::Runs(m_program).first().value(QStringLiteral("pid")).toInteger();
        const qint64 program = process.processId();
        QVERIFY(::kill(pid_t(program), SIGTSTP) == 0);
        // 'T' is the state /proc shows for a stopped process. The program has to stop as a whole;
        // merely pausing its work would leave the shell without its prompt after Ctrl+Z.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(program), 'T', 60000);
        // The stop was sent to the program alone, so the encoder is held because the program saw
        // to it, not because the signal reached both as it may from a terminal.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(encoder), 'T', 60000);
        // Held, the encoder cannot take the gate.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QCOMPARE(TestSupport::ProcessState(encoder), 'T');

        // Again sent to the program alone: it has to wake its encoder itself, or the conversion
        // would hang until ended() gives up.
        QVERIFY(::kill(pid_t(program), SIGCONT) == 0);
        const Ended result = ended(process);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QStringLiteral("%1: Completed!\n1 converted, 0 failed, 0 skipped\n").arg(held));
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("held.mp3")});
    }

    // A request to end the program that comes while it is stopped is
    // answered once it goes on, as the shell's "kill %1" sends SIGTERM and
    // then SIGCONT to a stopped job: the held encoder is gone, and neither
    // its output nor its temporary file stays.
    void endedWhileSuspended()
    {
        const QString slow =
            source(QStringLiteral("slow.avi"), QStringLiteral("duration=00:01:00.00\nsteps=600\npace=100"));
        QProcess process;
        start(process, {QStringLiteral("--output"), m_output, slow});
        // As in endRequests(), there has to be something in the temporary file first, so that its
        // removal can be seen.
        QTRY_VERIFY_WITH_TIMEOUT(FileSize(FakeEncoder::TemporaryOutputOf(m_output + QStringLiteral("/slow.mp3"))) > 0,
                                 60000);
        const qint64 encoder = FakeEncoder::Runs(m_program).first().value(QStringLiteral("pid")).toInteger();
        const qint64 program = process.processId();
        QVERIFY(::kill(pid_t(program), SIGTSTP) == 0);
        // Both have to be stopped before the request to end is sent, otherwise the program might
        // still answer it while running and the case would be an ordinary SIGTERM.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(program), 'T', 60000);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(encoder), 'T', 60000);

        // A stopped process does not act on SIGTERM; the signal waits until the process goes on.
        // Sent in this order, the request is already there when SIGCONT wakes the program, which
        // then has to end an encoder that is itself still stopped.
        QVERIFY(::kill(pid_t(program), SIGTERM) == 0);
        QVERIFY(::kill(pid_t(program), SIGCONT) == 0);
        const Ended result = ended(process);
        QVERIFY(result.finished);
        // The same status and the same lines as without the pause: 128 plus 15, one stopped file
        // and nothing counted.
        QCOMPARE(result.exitCode, 143);
        QCOMPARE(result.err, QStringLiteral("%1: Stopped\n0 converted, 0 failed, 0 skipped\n").arg(slow));
        QCOMPARE(filesIn(m_output), QStringList());
        QTRY_VERIFY(!TestSupport::ProcessRuns(encoder));
    }

    // Standard error piped into a reader that has gone ("| head -c 10"):
    // the lines are lost, the batch goes on, settles every file and ends
    // as usual.
    void closedStandardError()
    {
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString quick = source(QStringLiteral("quick.avi"));
        const QString held = source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        const QString after = source(QStringLiteral("after.avi"));
        int pipe[2];
        // Close-on-exec keeps both ends from being inherited under their own numbers. The copy
        // that dup2() makes below does not have that flag, so the child has the pipe as its
        // standard error and in no other place.
        QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
        ::close(pipe[0]); // no reader from the start
        QProcess process;
        const int writeEnd = pipe[1];
        // Called in the child after QProcess has set up its own channels, so it replaces the pipe
        // that QProcess made for standard error. The read end is closed by then, and each write
        // there fails with EPIPE, or with SIGPIPE if the program did not guard against it.
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDERR_FILENO); });
        // Two jobs, so that one encoder can be held while the other takes quick.avi and after.avi
        // in turn. With one job, after.avi would wait behind the held file.
        start(
            process,
            {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output"), m_output, quick, held, after});
        // The child has its copy from here on, and this test can close its own.
        QVERIFY(process.waitForStarted());
        ::close(writeEnd);
        // Two files have ended, and their lines were written to no one,
        // while the held one is still being converted.
        const QString afterOutput = m_output + QStringLiteral("/after.mp3");
        // Also ends when the program has died, so that a failure shows at once and not after a
        // minute; the checks below then tell which of the two happened.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(afterOutput) || process.state() != QProcess::Running, 60000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(afterOutput));
        QVERIFY(QFileInfo::exists(m_output + QStringLiteral("/quick.mp3")));
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));

        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Lines that nobody could read do not count as a failure: all three files were converted,
        // so the status is 0.
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(filesIn(m_output),
                 (QStringList{QStringLiteral("after.mp3"), QStringLiteral("held.mp3"), QStringLiteral("quick.mp3")}));
    }

    // Two encoders at once: both start before either may end.
    void twoJobs()
    {
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString behaviour = QStringLiteral("until=") + gate;
        const QString one = source(QStringLiteral("one.avi"), behaviour);
        const QString two = source(QStringLiteral("two.avi"), behaviour);
        QProcess process;
        start(process, {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output"), m_output, one, two});
        // Both wait for the same gate, which is still shut, so two runs on record mean two
        // encoders at the same time. One after the other, the second would not start and this
        // would run out of time.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 2, 60000);
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        const Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(filesIn(m_output), (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}));
    }

    // The statuses and the summary speak the window's language.
    void interfaceLanguage()
    {
        // The language is stored under its own name, as the window's choice has it. The file's
        // status and the summary have to follow; the path before them stays as it is.
        storeChoices({QStringLiteral("language=Deutsch")});
        const QString clip = source(QStringLiteral("a.avi"));
        const Ended result = convert({QStringLiteral("--output"), m_output, clip});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err,
                 QStringLiteral("%1: Fertig!\n1 konvertiert, 0 fehlgeschlagen, 0 übersprungen\n").arg(clip));
    }

    // A running window is not disturbed: it receives nothing, and the
    // files are converted here.
    void runningWindowLeftAlone()
    {
        // This test plays the window. It shares the runtime folder with the child, so the program
        // finds a claimed socket just as it would beside a real window.
        SingleInstance window;
        QVERIFY(window.claim({}));
        QSignalSpy arrived(&window, &SingleInstance::pathsArrived);
        // The conversion has to take place in the child itself; the output checked at the end of
        // the case shows that it did.
        const Ended result = convert({QStringLiteral("--output"), m_output, source(QStringLiteral("a.avi"))});
        QCOMPARE(result.exitCode, 0);
        // Whatever the command line had sent was on its way before a message
        // sent after it ended, and arrives first.
        const QStringList marker{QStringLiteral("/sent after the command line")};
        QLocalSocket later;
        later.connectToServer(InstanceSocketPath());
        QVERIFY(later.waitForConnected(60000));
        // Written in the form SingleInstance reads: a list of texts in a QDataStream of the fixed
        // version Qt_6_0. With another version the receiver could read something else than was
        // sent.
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << marker;
        later.write(message);
        QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 60000);
        // One arrival, and it is the marker. Anything the command line had sent would have come
        // before it, as a second entry or as the first one.
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.first().first().toStringList(), marker);
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("a.mp3")});
    }

    // A window of the same user converting meanwhile keeps its encoder: the
    // command line does not take it for a leftover of its own log.
    void windowsEncoderLeftAlone()
    {
        // Held until the command line has done its work, so the encoder is certainly running while
        // the other program starts and looks for leftovers.
        const QString gate = m_sources + QStringLiteral("/gate");
        QProcess windowsEncoder;
        // The encoder writes into the log file that the window's conversion uses, which makes it
        // look as it would during a real one. A program that ended whatever encoder it found
        // writing a log there would hit this one.
        windowsEncoder.setStandardOutputFile(GetLogFilePath(), QIODevice::Truncate);
        windowsEncoder.start(m_program + QStringLiteral("/ffmpeg/ffmpeg"),
                             {QStringLiteral("-i"), source(QStringLiteral("long.avi"), QStringLiteral("until=") + gate),
                              QStringLiteral("-y"), m_sources + QStringLiteral("/long.mp3")});
        QVERIFY(windowsEncoder.waitForStarted());
        // The encoder has to be at work before the program starts; otherwise there might be
        // nothing for it to find.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);

        const Ended result = convert({QStringLiteral("--output"), m_output, source(QStringLiteral("a.avi"))});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(windowsEncoder.state(), QProcess::Running);

        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(windowsEncoder.waitForFinished(60000));
        // An encoder that had been killed would count as a crash here, so this confirms the state
        // checked above once more after the gate is open.
        QCOMPARE(windowsEncoder.exitStatus(), QProcess::NormalExit);
        QFile::remove(GetLogFilePath());
    }

    // The real encoder on two clips made now.
    void realEncoder()
    {
        if (TestSupport::RealEncoder().isEmpty() || TestSupport::RealProbe().isEmpty())
            QSKIP("no ffmpeg on this machine");
        const QString videos = TestSupport::NewFolder(QStringLiteral("videos"));
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/one.mp4"), 2));
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/two.avi"), 3));
        // The folder "music" does not exist yet, so the program also has to make the output
        // folder. The false at the end keeps the fake encoder off the PATH.
        const Ended result = convert({QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--output"),
                                      m_output + QStringLiteral("/music"), videos},
                                     false);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.endsWith(QStringLiteral("2 converted, 0 failed, 0 skipped\n")), qPrintable(result.err));
        // Asks the real probe what the files contain: the extension alone would not show that they
        // hold MP3 sound.
        for (const char *name : {"one.mp3", "two.mp3"}) {
            const QString output = m_output + QStringLiteral("/music/") + QLatin1String(name);
            QCOMPARE(TestSupport::ProbeAudio(output).value(QStringLiteral("codec_name")), QStringLiteral("mp3"));
        }
    }

    // The real encoder on a tree of two levels, its folders kept, with two
    // videos of one name in one subfolder.
    void realEncoderKeepsFolders()
    {
        if (TestSupport::RealEncoder().isEmpty() || TestSupport::RealProbe().isEmpty())
            QSKIP("no ffmpeg on this machine");
        const QString videos = TestSupport::NewFolder(QStringLiteral("Videos"));
        QVERIFY(QDir(videos).mkpath(QStringLiteral("Trip/Night")));
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/top.mp4"), 1));
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/Trip/day1.mp4"), 1));
        // The same base name with another extension, so one of the two outputs in Trip has to take
        // the number (2). The video of that name in Night does not clash with them.
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/Trip/day1.avi"), 1));
        QVERIFY(TestSupport::MakeClip(videos + QStringLiteral("/Trip/Night/day1.mp4"), 1));
        const Ended result = convert({QStringLiteral("--format"), QStringLiteral("mp3"),
                                      QStringLiteral("--keep-folders"), QStringLiteral("--output"), m_output, videos},
                                     false);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        // The name of the folder that NewFolder() returned is used and not the text "Videos",
        // since the kept path starts with whatever the folder is really called.
        const QString name = QFileInfo(videos).fileName();
        const QStringList tree{name + QStringLiteral("/Trip/Night/day1.mp3"),
                               name + QStringLiteral("/Trip/day1 (2).mp3"), name + QStringLiteral("/Trip/day1.mp3"),
                               name + QStringLiteral("/top.mp3")};
        // All files with an extension and not just mp3 ones, so an unfinished or temporary file in
        // any of the kept folders fails the case as well.
        QCOMPARE(treeOf(m_output, QStringLiteral("*")), tree);
        for (const QString &output : tree) {
            const QMap<QString, QString> audio = TestSupport::ProbeAudio(m_output + QLatin1Char('/') + output);
            QCOMPARE(audio.value(QStringLiteral("codec_name")), QStringLiteral("mp3"));
        }
    }

    // A list of files from a file or standard input, one a line or NUL
    // separated, beside paths on the command line: each file once, empty
    // entries passed over, a missing one reported.
    void filesFrom_data()
    {
        QTest::addColumn<QByteArray>("list"); // @SRC@ is the sources' folder
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<Outcomes>("outcomes");
        const Outcomes three{{QStringLiteral("a.avi"), QStringLiteral("converted")},
                             {QStringLiteral("gone.avi"), QStringLiteral("failed cannot-read")},
                             {QStringLiteral("line\nbreak.avi"), QStringLiteral("converted")}};
        // Five lines with three entries that count, one of them twice: a.avi is converted once,
        // the empty line is passed over, gone.avi is reported as missing.
        QTest::newRow("lines of a file") << QByteArray("@SRC@/a.avi\n\n@SRC@/gone.avi\n@SRC@/a.avi\n") << QStringList{}
                                         << false
                                         << QMap<QString, QString>{
                                                {QStringLiteral("a.avi"), QStringLiteral("converted")},
                                                {QStringLiteral("gone.avi"), QStringLiteral("failed cannot-read")}};
        // join() puts a NUL between the entries and none after the last, so a list that should end
        // in one has an empty last entry, as the third row has.
        const auto nul = [](const QList<QByteArray> &entries) { return entries.join('\0'); };
        // A name with a line break can be listed in this form but not as lines, where it would
        // fall into two names. The empty entry in the middle must not be taken for a path.
        QTest::newRow("NUL from standard input") << nul({"@SRC@/line\nbreak.avi", "", "@SRC@/gone.avi", "@SRC@/a.avi"})
                                                 << QStringList{QStringLiteral("-0")} << true << three;
        QTest::newRow("NUL, and a path named")
            << nul({"@SRC@/line\nbreak.avi", "@SRC@/gone.avi", ""})
            << QStringList{QStringLiteral("--null"), QStringLiteral("@SRC@/a.avi"), QStringLiteral("@SRC@/gone.avi")}
            << false << three;
    }
    void filesFrom()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, options);
        QFETCH(bool, fromStandardInput);
        QFETCH(Outcomes, outcomes);
        source(QStringLiteral("a.avi"));
        source(QStringLiteral("line\nbreak.avi"));
        list.replace("@SRC@", m_sources.toUtf8());
        options.replaceInStrings(QStringLiteral("@SRC@"), m_sources);
        const QString listFile = m_sources + QStringLiteral("/../list");
        // The list lies outside the sources' folder. It is written for the row that uses standard
        // input too, where the program is not told of it.
        QVERIFY(TestSupport::WriteFileAt(listFile, list));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        // Reports are appended to, so lines left by an earlier row would be mixed with those of
        // this run.
        QFile::remove(report);
        QProcess process;
        start(process,
              QStringList{QStringLiteral("--output"), m_output, QStringLiteral("--report"), report,
                          QStringLiteral("--files-from"), fromStandardInput ? QStringLiteral("-") : listFile}
                  + options);
        if (fromStandardInput) {
            QVERIFY(process.waitForStarted());
            process.write(list);
        }
        // Ends the input. A program reading its list from standard input would otherwise wait for
        // more and never begin.
        process.closeWriteChannel();
        const Ended result = ended(process);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1); // the missing file failed
        QCOMPARE(outcomesOf(reportOf(report)), outcomes);
    }

    // Each outcome has its line, written as the file settles: what was
    // written, how long the sound is, why a file failed and where its log
    // is. A report is appended to; a rerun skips what is whole.
    void reportLines()
    {
        const QString good = source(QStringLiteral("good.avi"));
        const QString broken = source(QStringLiteral("broken.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        const QStringList options{QStringLiteral("--output"), m_output, QStringLiteral("--report"), report};
        // A report with one line for each outcome. The source of the broken file makes the encoder
        // complain of an unknown encoder, for which the program has a reason and a message of its
        // own.
        Ended result = convert(options + QStringList{good, broken});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        QMap<QString, QJsonObject> lines = reportOf(report);
        const QJsonObject converted = lines.value(good);
        QCOMPARE(converted.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
        QCOMPARE(converted.value(QStringLiteral("reason")).toString(), QString());
        QCOMPARE(converted.value(QStringLiteral("message")).toString(), QStringLiteral("Completed!"));
        // The final path, not the temporary one the encoder wrote to. For the failed file the list
        // is empty and present, so a reader can go through it without a special case.
        QCOMPARE(converted.value(QStringLiteral("outputs")).toArray(),
                 QJsonArray{QJsonValue(m_output + QStringLiteral("/good.mp3"))});
        QCOMPARE(converted.value(QStringLiteral("seconds_of_sound")).toInt(), 2);
        QVERIFY(converted.value(QStringLiteral("seconds_taken")).toDouble() >= 0);
        // null where no log was kept; for the failed file it is the path of a file that exists.
        QVERIFY(converted.value(QStringLiteral("log")).isNull());
        QVERIFY(!converted.contains(QStringLiteral("source_bytes")));
        const QJsonObject failed = lines.value(broken);
        QCOMPARE(failed.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        // The reason is a fixed word for programs that read the report; the message beside it is
        // the status text for people, which can follow the language.
        QCOMPARE(failed.value(QStringLiteral("reason")).toString(), QStringLiteral("unknown-encoder"));
        QCOMPARE(failed.value(QStringLiteral("message")).toString(), QStringLiteral("Error: Unknown encoder"));
        QCOMPARE(failed.value(QStringLiteral("outputs")).toArray(), QJsonArray());
        const QString log = failed.value(QStringLiteral("log")).toString();
        QVERIFY2(QFileInfo(log).isFile(), qPrintable(log));
        QFile::remove(log);

        // The rerun finds good.mp3 whole (as long as its video's sound).
        FakeEncoder::SetProbeDurations(
            m_program,
            {{good, QStringLiteral("2.0")}, {m_output + QStringLiteral("/good.mp3"), QStringLiteral("2.0")}});
        // The same options with --skip-converted. The video and good.mp3 both have a length of 2.0
        // by the probe, so the output counts as complete; after init() alone the probe would know
        // neither.
        result = convert(options + QStringList{QStringLiteral("--skip-converted"), good});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Split here and not read through reportOf(), since good.avi now stands in the report
        // twice. Two lines of the first run and one of the second make 3, which shows that the
        // file was continued and not written anew.
        const QList<QByteArray> all = file.readAll().trimmed().split('\n');
        QCOMPARE(all.size(), 3);
        const QJsonObject skipped = QJsonDocument::fromJson(all.last()).object();
        QCOMPARE(skipped.value(QStringLiteral("status")).toString(), QStringLiteral("skipped"));
        QCOMPARE(skipped.value(QStringLiteral("reason")).toString(), QStringLiteral("already-converted"));
        QCOMPARE(skipped.value(QStringLiteral("outputs")).toArray(), QJsonArray());
    }

    // SIGTERM, as a scheduler sends it before killing: the files being
    // converted end in a "stopped" line, no half output stays, and the
    // rerun with --skip-converted converts only what is missing.
    void terminatedAndRerun()
    {
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString quick = source(QStringLiteral("quick.avi"));
        const QString held = source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        // Used unchanged for both runs, as a scheduler would start the same job again. In the
        // first run there is nothing to skip yet.
        const QStringList options{QStringLiteral("--output"),
                                  m_output,
                                  QStringLiteral("--report"),
                                  report,
                                  QStringLiteral("--skip-converted"),
                                  quick,
                                  held};
        QProcess process;
        start(process, options);
        // Two encoders started means that held.avi has been reached, and the gate keeps it from
        // ending before the signal comes.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 2, 60000);
        QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
        Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 143);
        // "stopped stopped" is the status followed by the reason. The file that was finished
        // before the signal keeps its line as converted.
        QCOMPARE(outcomesOf(reportOf(report)),
                 (Outcomes{{QStringLiteral("quick.avi"), QStringLiteral("converted")},
                           {QStringLiteral("held.avi"), QStringLiteral("stopped stopped")}}));
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("quick.mp3")});

        // Without these lengths the probe would say nothing about quick.mp3, and the rerun could
        // not tell that it is whole. held.mp3 needs none, since it does not exist.
        FakeEncoder::SetProbeDurations(
            m_program,
            {{quick, QStringLiteral("2.0")}, {m_output + QStringLiteral("/quick.mp3"), QStringLiteral("2.0")}});
        // Opened before the rerun, so that held.avi is converted straight away this time.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        // Both sources get a line again, and reportOf() refuses a source that stands there twice.
        QFile::remove(report);
        result = convert(options);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(outcomesOf(reportOf(report)),
                 (Outcomes{{QStringLiteral("quick.avi"), QStringLiteral("skipped already-converted")},
                           {QStringLiteral("held.avi"), QStringLiteral("converted")}}));
        QCOMPARE(filesIn(m_output), (QStringList{QStringLiteral("held.mp3"), QStringLiteral("quick.mp3")}));
    }

    // The audio files of folder's whole tree by their paths in it, whatever
    // bytes their names hold.
    static QStringList audioTreeOf(const QString &folder, const QString &under = QString())
    {
        // treeOf() goes through Qt's own listing, which cannot hold names that are no valid text.
        // This one reads each folder with Platform::ReadFolder() and keeps the bytes, as the rows
        // with "Caf\xe9" need it.
        QStringList found;
        const auto entries = Platform::ReadFolder(folder + QLatin1Char('/') + under);
        // A folder that cannot be read counts as empty, so missing outputs show as a difference in
        // the comparison and not as an error here.
        for (const Platform::FolderEntry &entry : entries.value_or(QList<Platform::FolderEntry>())) {
            // under is empty at the top and ends in a slash below it, so names can simply be
            // appended: "Videos/" and "Trip" give "Videos/Trip/" for the next level.
            if (entry.isFolder)
                found << audioTreeOf(folder, under + entry.name + QLatin1Char('/'));
            else if (entry.name.endsWith(QLatin1String(".mp3")))
                found << under + entry.name;
        }
        found.sort();
        return found;
    }

    // The report's lines, in order.
    static QList<QJsonObject> reportLinesOf(const QString &path)
    {
        // Keeps the order and every repetition, for reports that a second run has continued. Lines
        // are not checked here: one that is no JSON becomes an empty object and fails when its
        // values are compared.
        QList<QJsonObject> lines;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        }
        return lines;
    }

    // --retry converts, alone, the file whose last line in the report failed,
    // where its run put it: in the output folder, in the folders kept, under
    // the number of a name that another file took, beside its video, under
    // any bytes; the others' outputs stay as they are. The report given is
    // appended to, after which it has nothing left to convert again.
    void retry_data()
    {
        // Each row describes a first run in which one source fails, and the state after that
        // source alone was converted again. outputs lists the files of both runs together.
        QTest::addColumn<QStringList>("options"); // of the first run; @OUT@ is the output folder
        QTest::addColumn<QStringList>("sources"); // in the sources folder, named in this order
        QTest::addColumn<QString>("named");       // a folder named instead of the sources
        QTest::addColumn<QString>("failing");     // the source that fails the first time
        QTest::addColumn<QStringList>("outputs"); // the audio files in the end (beside: among the sources)
        QTest::addColumn<QString>("nameSuffix");  // the retried line's
        const QString out = QStringLiteral("--output=@OUT@");
        const QString latin = bytes("Caf\xe9");
        QTest::newRow("the output folder")
            << QStringList{out} << QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi")} << QString()
            << QStringLiteral("b.avi") << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")} << QString();
        // The folder is named, not its files, so the kept part of the path comes from the search.
        // The retry gets no folder on its command line and has to take that part from the report.
        QTest::newRow("kept folders") << QStringList{out, QStringLiteral("--keep-folders")}
                                      << QStringList{QStringLiteral("Videos/a.avi"),
                                                     QStringLiteral("Videos/Trip/day1.avi")}
                                      << QStringLiteral("Videos") << QStringLiteral("Videos/Trip/day1.avi")
                                      << QStringList{QStringLiteral("Videos/Trip/day1.mp3"),
                                                     QStringLiteral("Videos/a.mp3")}
                                      << QString();
        // Both videos would become clip.mp3; in the order they are named, the second one becomes
        // "clip (2).mp3". The sorted list has that one first, since a blank comes before a dot.
        const QStringList sameName{QStringLiteral("a/clip.avi"), QStringLiteral("b/clip.avi")};
        const QStringList numbered{QStringLiteral("clip (2).mp3"), QStringLiteral("clip.mp3")};
        // The second video failed, so just clip.mp3 exists when it is converted again. It must
        // come out under its own number, which is why the report's line has " (2)" as its suffix.
        QTest::newRow("the second of one name") << QStringList{out} << sameName << QString()
                                                << QStringLiteral("b/clip.avi") << numbered << QStringLiteral(" (2)");
        // The reverse: "clip (2).mp3" is there and clip.mp3 is free. A retry that counted anew, or
        // avoided existing names differently, would put the file elsewhere; the expected suffix is
        // empty.
        QTest::newRow("the first of one name")
            << QStringList{out} << sameName << QString() << QStringLiteral("a/clip.avi") << numbered << QString();
        QTest::newRow("beside the video")
            << QStringList{QStringLiteral("--beside")}
            << QStringList{QStringLiteral("v/a.avi"), QStringLiteral("v/b.avi")} << QStringLiteral("v")
            << QStringLiteral("v/b.avi") << QStringList{QStringLiteral("v/a.mp3"), QStringLiteral("v/b.mp3")}
            << QString();
        QTest::newRow("a name of no text") << QStringList{out, QStringLiteral("--keep-folders")}
                                           << QStringList{latin + QStringLiteral("/a.avi"),
                                                          latin + QStringLiteral("/") + latin + QStringLiteral(".avi")}
                                           << latin << latin + QStringLiteral("/") + latin + QStringLiteral(".avi")
                                           << QStringList{latin + QStringLiteral("/") + latin + QStringLiteral(".mp3"),
                                                          latin + QStringLiteral("/a.mp3")}
                                           << QString();
    }
    void retry()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, sources);
        QFETCH(QString, named);
        QFETCH(QString, failing);
        QFETCH(QStringList, outputs);
        QFETCH(QString, nameSuffix);
        const bool beside = options.contains(QStringLiteral("--beside"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QStringList arguments = options;
        arguments.replaceInStrings(QStringLiteral("@OUT@"), m_output);
        arguments << QStringLiteral("--report") << report;
        // Makes every source, the failing one with an error for the encoder. Their paths go on the
        // command line one by one unless the row names a folder that holds them.
        for (const QString &name : std::as_const(sources)) {
            source(name, name == failing ? QStringLiteral("error=Unknown encoder 'x'") : QString());
            if (named.isEmpty())
                arguments << m_sources + QLatin1Char('/') + name;
        }
        if (!named.isEmpty())
            arguments << m_sources + QLatin1Char('/') + named;
        Ended result = convertBytes(arguments);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        const QString folder = beside ? m_sources : m_output;
        // Stamps of the outputs the first run left, to show later that the retry did not write
        // them again. One source failed, so there has to be one output fewer than there are
        // sources.
        QMap<QString, Platform::FileStamp> before;
        for (const QString &output : audioTreeOf(folder))
            before.insert(output, Platform::StampOfFile(folder + QLatin1Char('/') + output));
        QCOMPARE(before.size(), sources.size() - 1);

        // Replaces the failing video by a good one at the same path. A retry that still failed
        // would show nothing about where the output goes.
        QVERIFY(FakeEncoder::MakeSource(m_sources + QLatin1Char('/') + failing));
        // Empties the encoder's record, so that the count below belongs to the retry alone.
        FakeEncoder::ClearInvocations(m_program);
        // The first run's options are not repeated: output folder, kept folders and "beside" all
        // have to come from the report, which this run both reads and continues.
        result = convertBytes({QStringLiteral("--retry"), report, QStringLiteral("--report"), report});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err,
                 ShownText(m_sources + QLatin1Char('/') + failing)
                     + QStringLiteral(": Completed!\n1 converted, 0 failed, 0 skipped\n"));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(audioTreeOf(folder), outputs);
        // Same stamp, so the file was not replaced by a new one with the same content.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(Platform::StampOfFile(folder + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
        const QList<QJsonObject> lines = reportLinesOf(report);
        // One line for each source from the first run and one for the retried file: with two
        // sources, 3. The last one is looked at below.
        QCOMPARE(lines.size(), sources.size() + 1);
        const QJsonObject retried = lines.last();
        QCOMPARE(retried.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
        QCOMPARE(retried.value(QStringLiteral("name_suffix")).toString(), nameSuffix);
        // Beside its video a file has no output folder, and the report says null for it; in the
        // other rows there is a path.
        QCOMPARE(retried.value(QStringLiteral("output_folder")).isNull(), beside);

        // The report's last line of every file is converted now.
        result = convertBytes({QStringLiteral("--retry"), report});
        // The failed line of the first run still stands in the report, but the later line of the
        // same source counts. With nothing left to do, the program refuses the command line with
        // status 2, and the encoder's count stays at 1.
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err,
                 QStringLiteral("audiolyth: --retry: the report '%1' has no failed or stopped file.\n"
                                "Try 'audiolyth --help' for more information.\n")
                     .arg(report));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
    }

    // A file stopped by SIGTERM is converted again by --retry, and the one
    // converted before it is not.
    void retryStopped()
    {
        const QString gate = m_sources + QStringLiteral("/gate");
        const QString quick = source(QStringLiteral("quick.avi"));
        const QString held = source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate);
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QProcess process;
        start(process, {QStringLiteral("--output"), m_output, QStringLiteral("--report"), report, quick, held});
        // Both encoders have been started, so held.avi is at work, held by the gate, when the
        // signal comes.
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 2, 60000);
        QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
        Ended result = ended(process);
        QCOMPARE(result.exitCode, 143);
        QCOMPARE(outcomesOf(reportOf(report)).value(QStringLiteral("held.avi")), QStringLiteral("stopped stopped"));

        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        FakeEncoder::ClearInvocations(m_program);
        // Without --report this time: the report is just read. A stopped file is taken up again in
        // the same way as a failed one.
        result = convert({QStringLiteral("--retry"), report});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        // The record was emptied before the retry, so this one run is held.avi's, and quick.avi
        // was left alone.
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
        QCOMPARE(filesIn(m_output), (QStringList{QStringLiteral("held.mp3"), QStringLiteral("quick.mp3")}));
    }

    // A batch stopped (Ctrl+C) or ended (SIGTERM) during its first file
    // leaves a stopped line for each file it never reached too, placed as
    // the others: --retry converts all of them.
    void retryNotReached_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    }
    void retryNotReached()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitStatus);
        const QString gate = m_sources + QStringLiteral("/gate");
        // The order of the list matters: the first video is held by the gate, and the other two
        // have to be the ones waiting behind it.
        const QStringList sources{source(QStringLiteral("held.avi"), QStringLiteral("until=") + gate),
                                  source(QStringLiteral("second.avi")), source(QStringLiteral("third.avi"))};
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QProcess process;
        // One job, so that nothing but held.avi is started. With more, second.avi could be
        // converted before the signal arrives.
        start(process,
              QStringList{QStringLiteral("--output"), m_output, QStringLiteral("--jobs"), QStringLiteral("1"),
                          QStringLiteral("--report"), report}
                  + sources);
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        QVERIFY(::kill(pid_t(process.processId()), signalNumber) == 0);
        Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, exitStatus);
        const QMap<QString, QJsonObject> lines = reportOf(report);
        // The reason tells the two kinds apart: "stopped" for the file that was being converted,
        // "not-reached" for those whose turn had not come.
        QCOMPARE(outcomesOf(lines),
                 (Outcomes{{QStringLiteral("held.avi"), QStringLiteral("stopped stopped")},
                           {QStringLiteral("second.avi"), QStringLiteral("stopped not-reached")},
                           {QStringLiteral("third.avi"), QStringLiteral("stopped not-reached")}}));
        // The line of a file that was not begun has to hold everything a retry needs: the output
        // folder, and a kept folder and a suffix that are empty texts and not missing. Its message
        // is still the status of a waiting file.
        const QJsonObject unreached = lines.value(sources.at(2));
        QCOMPARE(unreached.value(QStringLiteral("message")).toString(), QStringLiteral("Ready..."));
        QCOMPARE(unreached.value(QStringLiteral("output_folder")).toString(), m_output);
        QCOMPARE(unreached.value(QStringLiteral("kept_folder")).toString(), QString());
        QCOMPARE(unreached.value(QStringLiteral("name_suffix")).toString(), QString());
        QCOMPARE(unreached.value(QStringLiteral("outputs")).toArray(), QJsonArray());

        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        FakeEncoder::ClearInvocations(m_program);
        result = convert({QStringLiteral("--retry"), report});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        // All three, the held one and both that were not reached, whichever of the two signals
        // ended the batch.
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 3);
        QCOMPARE(filesIn(m_output),
                 (QStringList{QStringLiteral("held.mp3"), QStringLiteral("second.mp3"), QStringLiteral("third.mp3")}));
    }

    // A file named relatively has its absolute path as its line's source:
    // it is converted again from the folder the first run found it in, into
    // the place it had there, whatever folder the retry runs in (one with a
    // file of that name of its own), and its line in the report appended to
    // is that file's last line.
    void retryFromAnotherFolder()
    {
        // The first run takes place in the sources' folder, where "clip.avi" on the command line
        // means the failing video.
        const QString first = m_sources;
        const QString clip = source(QStringLiteral("clip.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        const QString other = TestSupport::NewFolder(QStringLiteral("other"));
        // A video of the same name that would convert without trouble. If the retry looked the
        // name up in its own working folder it would succeed with the wrong file, which the check
        // of the encoder's arguments below would show.
        QVERIFY(FakeEncoder::MakeSource(other + QStringLiteral("/clip.avi")));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        Ended result = convertIn(
            first,
            {QStringLiteral("--output"), m_output, QStringLiteral("--report"), report, QStringLiteral("clip.avi")});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        // The key is the absolute path, although the command line had a bare name.
        QCOMPARE(reportOf(report).keys(), QStringList{clip});

        QVERIFY(FakeEncoder::MakeSource(clip));
        FakeEncoder::ClearInvocations(m_program);
        // Run in the other folder, reading and continuing the same report.
        result = convertIn(other, {QStringLiteral("--retry"), report, QStringLiteral("--report"), report});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        const QList<QStringList> runs = FakeEncoder::Invocations(m_program);
        QCOMPARE(runs.size(), 1);
        // The encoder was given the video of the first run by its full path.
        QVERIFY2(runs.first().contains(clip), qPrintable(runs.first().join(QLatin1Char(' '))));
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("clip.mp3")});

        // A third run with the same report. It is refused because the retry wrote its line under
        // the same absolute path, so the failed line before it no longer counts.
        result = convertIn(other, {QStringLiteral("--retry"), report, QStringLiteral("--report"), report});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err,
                 QStringLiteral("audiolyth: --retry: the report '%1' has no failed or stopped file.\n"
                                "Try 'audiolyth --help' for more information.\n")
                     .arg(report));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
    }

    // A report that cannot be read, that is none, that has nothing to convert
    // again or does not say where: one line, status 2, and nothing runs.
    void retryRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // of the report; null: there is none
        QTest::addColumn<QString>("reason");     // @R@ is the report's path
        QTest::addColumn<QStringList>("more");   // further options
        const QByteArray converted = R"({"source":"@SRC@/a.avi","outputs":["@OUT@/a.mp3"],"status":"converted",)"
                                     R"("reason":"","output_folder":"@OUT@","kept_folder":"","name_suffix":""})"
                                     "\n";
        const QStringList none;
        // A null QByteArray means that no report is written at all.
        QTest::newRow("no report") << QByteArray() << "--retry: cannot read the report '@R@'." << none;
        // The header of a table is no JSON, so the first line is already refused and named by its
        // number.
        QTest::newRow("no report's lines") << QByteArray("source,status\n@SRC@/a.avi,failed\n")
                                           << "--retry: '@R@' is not a report of --report (line 1)." << none;
        // Empty but not null, so a report of no bytes is written. It is a readable report without
        // anything to do, and gets the same answer as one whose files are all converted.
        QTest::newRow("an empty report") << QByteArray("") << "--retry: the report '@R@' has no failed or stopped file."
                                         << none;
        QTest::newRow("nothing failed") << converted << "--retry: the report '@R@' has no failed or stopped file."
                                        << none;
        // The second line lacks the output folder, kept folder and suffix, so the program cannot
        // know where the file belongs. It says so with the line's number and does not guess from
        // the other entries.
        QTest::newRow("a report of an older version")
            << converted
                + R"({"source":"@SRC@/b.avi","outputs":[],"status":"failed","reason":"invalid-data"})"
                  "\n"
            << "--retry: line 2 of '@R@' does not say where its file goes (a report of an older version)." << none;
        // The rows' numbers of the first run are not known again.
        QTest::newRow("a template that numbers the files")
            << converted
                + R"({"source":"@SRC@/b.avi","outputs":[],"status":"failed","reason":"invalid-data",)"
                  R"("output_folder":"@OUT@","kept_folder":"","name_suffix":""})"
                  "\n"
            << "--retry converts some files of a list again: leave {n} out of the file-name template, or its "
               "numbers would not be those of the first run."
            << QStringList{QStringLiteral("--name"), QStringLiteral("{n} {name}")};
    }
    void retryRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(QStringList, more);
        // Both videos exist, so a refusal comes from the report alone, and the empty record of
        // runs at the end is not for want of a file.
        source(QStringLiteral("a.avi"));
        source(QStringLiteral("b.avi"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        if (!content.isNull()) {
            content.replace("@SRC@", m_sources.toUtf8()).replace("@OUT@", m_output.toUtf8());
            QVERIFY(TestSupport::WriteFileAt(report, content));
        }
        const Ended result = convert(QStringList{QStringLiteral("--retry"), report} + more);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err,
                 QStringLiteral("audiolyth: %1\nTry 'audiolyth --help' for more information.\n")
                     .arg(reason.replace(QStringLiteral("@R@"), report)));
        QVERIFY(FakeEncoder::Runs(m_program).isEmpty());
    }

    // The outcome of each report line so far, by the source's file name.
    static Outcomes outcomesSoFar(const QString &report) { return outcomesOf(reportOf(report)); }

    // A watch of folder that reports to report, with the fake encoder.
    void startWatch(QProcess &process, const QString &folder, const QString &report, const QStringList &more = {}) const
    {
        // The options of the watch come before more, and output and report are always set, since
        // the cases follow the watch through its report.
        start(process,
              QStringList{QStringLiteral("--output"), m_output, QStringLiteral("--report"), report,
                          QStringLiteral("--watch"), folder}
                  + more);
        // A failing check leaves just this helper; the case that called it goes on and runs into
        // its next wait.
        QVERIFY(process.waitForStarted());
    }

    // SIGTERM to a watch, which has nothing else to end it: 143, as after
    // any batch that is ended so.
    static void endWatch(QProcess &process)
    {
        // The signal is the normal end of a watch here, so a status of 143 is what a good run
        // gives. The cases look at the report again afterwards, when nothing can be added to it
        // any more.
        QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
        const Ended result = ended(process);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 143);
    }

    // A file copied in piece by piece is converted once, whole: after its
    // last piece, not while the copy is under way. Its first piece alone
    // would fail (the error its last piece takes back). Between pieces the
    // test waits for the line of a quick file that arrived after the piece:
    // by then the watch has seen the piece too.
    void watchSlowCopy()
    {
        // A new folder apart from the sources, because the watch converts whatever video turns up
        // in it.
        const QString watched = TestSupport::NewFolder(QStringLiteral("watched"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QProcess process;
        startWatch(process, watched, report);
        // The copy starts once the watch is up: a file there before it is
        // handed on by its quiet period alone, which a slow copy may exceed.
        FakeEncoder::MakeSourceIn(watched, QStringLiteral("ready.avi"));
        // The line of ready.avi shows that the watch is running and reacting to arrivals.
        QTRY_COMPARE_WITH_TIMEOUT(outcomesSoFar(report).value(QStringLiteral("ready.avi")), QStringLiteral("converted"),
                                  60000);

        // Held open across all the pieces, as a copying program holds its target. It is closed
        // after the last one.
        QFile copy(watched + QStringLiteral("/slow.avi"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // The text of one fake video in three parts. Cut off after the first or second part it
        // would make the encoder fail; the empty "error=" at the end cancels the error. A
        // conversion that began too early is therefore seen in the outcome, not just in the number
        // of runs.
        const QList<QByteArray> pieces{"#fake-ffmpeg\nerror=Invalid data found when processing input\n",
                                       "duration=00:00:03.00\n", "error=\n"};
        for (int piece = 0; piece < pieces.size(); ++piece) {
            QVERIFY(copy.write(pieces.at(piece)) == pieces.at(piece).size());
            // Brings the piece out of the buffer and into the file, where the watch can see it
            // grow. Without it all three pieces might arrive together at the close.
            QVERIFY(copy.flush());
            // After the last piece there is no marker to wait for, since the file may be converted
            // from now on.
            if (piece + 1 == pieces.size())
                break;
            // Two markers, marker0.avi and marker1.avi, one after each of the first two pieces.
            // With ready.avi and slow.avi they make four runs, which is the number of pieces plus
            // 1.
            const QString marker = QStringLiteral("marker%1.avi").arg(piece);
            FakeEncoder::MakeSourceIn(watched, marker);
            QTRY_COMPARE_WITH_TIMEOUT(outcomesSoFar(report).value(marker), QStringLiteral("converted"), 60000);
            // value() gives an empty text for a file that has no line yet: neither converted nor
            // failed.
            QCOMPARE(outcomesSoFar(report).value(QStringLiteral("slow.avi")), QString());
        }
        copy.close();
        QTRY_VERIFY_WITH_TIMEOUT(outcomesSoFar(report).contains(QStringLiteral("slow.avi")), 60000);
        endWatch(process);

        QCOMPARE(outcomesSoFar(report).value(QStringLiteral("slow.avi")), QStringLiteral("converted"));
        // ready.avi and each marker once, and slow.avi once.
        QCOMPARE(FakeEncoder::Runs(m_program).size(), pieces.size() + 1);
        QVERIFY(QFileInfo::exists(m_output + QStringLiteral("/slow.mp3")));
    }

    // Only videos are converted: not a file that was written and removed
    // again before the watch handed it on, not other files, not the hidden
    // names copying programs write under until they are done.
    void watchOnlyVideosThatStay()
    {
        const QString watched = TestSupport::NewFolder(QStringLiteral("watched"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QProcess process;
        startWatch(process, watched, report);

        QFile vanishing(watched + QStringLiteral("/vanishing.avi"));
        QVERIFY(vanishing.open(QIODevice::WriteOnly));
        QVERIFY(vanishing.write("#fake-ffmpeg\n") > 0);
        QVERIFY(vanishing.flush());
        // Removed while it is still open, so by the time the writing ends its name has gone.
        QVERIFY(QFile::remove(vanishing.fileName()));
        vanishing.close();
        // Three names the watch must pass over: one that is no video, one that is hidden and has a
        // further ending after ".avi", and one that is hidden but otherwise a video.
        FakeEncoder::MakeSourceIn(watched, QStringLiteral("notes.txt"));
        FakeEncoder::MakeSourceIn(watched, QStringLiteral(".clip.avi.Ab12Cd"));
        FakeEncoder::MakeSourceIn(watched, QStringLiteral(".hidden.avi"));
        // Moved to its name once whole, as rsync does.
        const QString partial = FakeEncoder::MakeSourceIn(watched, QStringLiteral(".clip.avi.Xy34Zw"));
        // No new file is written here; the name just changes from a hidden one to a video's. The
        // watch has to take a rename as an arrival too.
        QVERIFY(QFile::rename(partial, watched + QStringLiteral("/clip.avi")));
        // clip.avi comes last, so its line is a sign that the names before it have been dealt
        // with. The exact comparison after the end of the watch then shows that none of them was
        // converted.
        QTRY_VERIFY_WITH_TIMEOUT(outcomesSoFar(report).contains(QStringLiteral("clip.avi")), 60000);
        endWatch(process);

        QCOMPARE(outcomesSoFar(report), (Outcomes{{QStringLiteral("clip.avi"), QStringLiteral("converted")}}));
        QCOMPARE(FakeEncoder::Runs(m_program).size(), 1);
    }

    // The videos there when the watch starts are converted, those in the
    // kept folders under it too; started again, the watch finds them
    // converted and skips them.
    void watchRestarted()
    {
        const QString watched = TestSupport::NewFolder(QStringLiteral("watched"));
        // Both videos are there before the watch starts, so no event announces them and the
        // program has to look for them itself.
        const QString first = FakeEncoder::MakeSourceIn(watched, QStringLiteral("first.avi"));
        const QString nested = FakeEncoder::MakeSourceIn(watched, QStringLiteral("trip/day1.avi"));
        // The watched folder's own name comes first under the output folder.
        const QString kept = m_output + QLatin1Char('/') + QFileInfo(watched).fileName();
        const QString firstOutput = kept + QStringLiteral("/first.mp3");
        const QString nestedOutput = kept + QStringLiteral("/trip/day1.mp3");
        // The lengths of the outputs are given before the files exist. That does no harm in the
        // first round, where there is nothing to skip, and in the second they make both outputs
        // count as whole.
        FakeEncoder::SetProbeDurations(m_program,
                                       {{first, QStringLiteral("2.0")},
                                        {nested, QStringLiteral("2.0")},
                                        {firstOutput, QStringLiteral("2.0")},
                                        {nestedOutput, QStringLiteral("2.0")}});
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        const Outcomes both{{QStringLiteral("first.avi"), QStringLiteral("converted")},
                            {QStringLiteral("day1.avi"), QStringLiteral("converted")}};
        // Two rounds with the same folders: the first expects both videos to be converted, the
        // second expects both to be skipped.
        for (const Outcomes &expected :
             {both,
              Outcomes{{QStringLiteral("first.avi"), QStringLiteral("skipped already-converted")},
                       {QStringLiteral("day1.avi"), QStringLiteral("skipped already-converted")}}}) {
            // Each round gets a report of its own; without this the old lines would satisfy the
            // wait below at once, and reportOf() would object to sources named twice.
            QFile::remove(report);
            QProcess process;
            // --keep-folders makes the watch cover the folders below as well, which is where
            // day1.avi lies.
            startWatch(process, watched, report, {QStringLiteral("--keep-folders")});
            QTRY_COMPARE_WITH_TIMEOUT(outcomesSoFar(report).size(), 2, 60000);
            endWatch(process);
            QCOMPARE(outcomesSoFar(report), expected);
            // The record is not emptied between the rounds, so it stays at 2: the second one
            // started no encoder.
            QCOMPARE(FakeEncoder::Runs(m_program).size(), 2);
            QVERIFY(QFileInfo::exists(firstOutput));
            QVERIFY(QFileInfo::exists(nestedOutput));
        }
    }

    // SIGTERM while a file that arrived is being converted: it ends in a
    // "stopped" line, no half output stays, and the status is SIGTERM's.
    void watchTerminated()
    {
        const QString watched = TestSupport::NewFolder(QStringLiteral("watched"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        QProcess process;
        startWatch(process, watched, report);
        // The gate is never opened, so the conversion cannot end before the signal. It lies among
        // the sources and not in the watched folder.
        const QString held = FakeEncoder::MakeSourceIn(watched, QStringLiteral("held.avi"),
                                                       QStringLiteral("until=") + m_sources + QStringLiteral("/gate"));
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_program).size(), 1, 60000);
        QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
        const Ended result = ended(process);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 143);
        // The same lines as for a batch that is ended: one stopped file and nothing counted. The
        // output folder has to be empty afterwards.
        QCOMPARE(result.err, QStringLiteral("%1: Stopped\n0 converted, 0 failed, 0 skipped\n").arg(held));
        QCOMPARE(outcomesSoFar(report), (Outcomes{{QStringLiteral("held.avi"), QStringLiteral("stopped stopped")}}));
        QCOMPARE(filesIn(m_output), QStringList());
    }

    // A watched folder that cannot be watched ends the run as a failure.
    void watchMissingFolder()
    {
        const Ended result = convert(
            {QStringLiteral("--output"), m_output, QStringLiteral("--watch"), m_sources + QStringLiteral("/none")});
        // The run ends by itself, without a signal. Its status is 1 and not 2, since the command
        // line was sound and the watching failed.
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        // Just the beginning is compared; what follows is not fixed by this case.
        QVERIFY2(result.err.startsWith(QStringLiteral("--watch: watching '")), qPrintable(result.err));
    }

    // The shares of one folder, named by an absolute or a relative path,
    // convert each file exactly once, and the outputs are named as over the
    // whole list: a.avi and a.mkv never both write a.mp3.
    void shares()
    {
        // Twelve videos for three shares, two of which want the same output name.
        QStringList names{QStringLiteral("a.avi"), QStringLiteral("a.mkv")};
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("clip%1.avi").arg(i);
        for (const QString &name : names)
            source(QStringLiteral("clips/") + name);
        // a.avi and a.mkv may fall into different shares, which run as separate processes that
        // know nothing of each other. "a (2).mp3" can therefore only come out right if each share
        // works out the names over the whole list.
        QStringList expected{QStringLiteral("a (2).mp3"), QStringLiteral("a.mp3")};
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("clip%1.mp3").arg(i);
        expected.sort();
        // Which share converted each source, once for the folder named by its absolute path, at
        // index 0, and once by a relative one, at index 1; the bool of the loop serves as the
        // index.
        QMap<QString, int> sharesByNaming[2];
        for (const bool relative : {false, true}) {
            const QString output =
                TestSupport::NewFolder(relative ? QStringLiteral("relative") : QStringLiteral("absolute"));
            const QString report = output + QStringLiteral("/../report.jsonl");
            // The three shares run one after another into one output folder, as three machines
            // would on a shared disk. Each has a report of its own, so its files can be told from
            // those of the others.
            for (int index = 1; index <= 3; ++index) {
                QFile::remove(report);
                QProcess process;
                // Needed for the relative name "clips"; the report and the output folder are given
                // by full paths.
                process.setWorkingDirectory(m_sources);
                start(process,
                      {QStringLiteral("--output"), output, QStringLiteral("--report"), report,
                       QStringLiteral("--shard"), QStringLiteral("%1/3").arg(index),
                       relative ? QStringLiteral("clips") : m_sources + QStringLiteral("/clips")});
                const Ended result = ended(process);
                QVERIFY2(result.finished, qPrintable(result.err));
                QCOMPARE(result.exitCode, 0);
                for (const QString &converted : reportOf(report).keys()) {
                    // No source may turn up in two shares. Together with the count after the loop,
                    // which asks for all twelve, this means each exactly once.
                    QVERIFY2(!sharesByNaming[relative].contains(converted), qPrintable(converted));
                    sharesByNaming[relative].insert(converted, index);
                }
            }
            QCOMPARE(sharesByNaming[relative].size(), names.size());
            QCOMPARE(filesIn(output), expected);
        }
        // Naming the folder in another way must not move a file into another share, or machines
        // that name it differently would convert some files twice and others not at all. The
        // reports give absolute paths, so the keys of both maps can be compared.
        QCOMPARE(sharesByNaming[1], sharesByNaming[0]);
    }

    // --name, or the template stored, names the outputs; over shares its
    // names and numbers are those of the whole list.
    void namedByTemplate_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("shares");
        QTest::addColumn<QStringList>("outputs");
        // The slash in the template makes a subfolder named after the video's own folder, and {n}
        // is the place in the whole list: clips/a.avi 1, clips/a.mkv 2, clips/b.avi 3, other/a.avi
        // 4. The numbers already keep the names apart, so no "(2)" is added.
        const QStringList numbered{QStringLiteral("clips/1 a.mp3"), QStringLiteral("clips/2 a.mp3"),
                                   QStringLiteral("clips/3 b.mp3"), QStringLiteral("other/4 a.mp3")};
        QTest::newRow("--name") << QStringList{QStringLiteral("--name"), QStringLiteral("{folder}/{n} {name}")}
                                << QStringList() << 1 << numbered;
        QTest::newRow("stored") << QStringList() << QStringList{QStringLiteral("names={folder}/{n} {name}")} << 1
                                << numbered;
        QTest::newRow("--name over the stored one")
            << QStringList{QStringLiteral("--name"), QStringLiteral("{folder}/{n} {name}")}
            << QStringList{QStringLiteral("names={name} {title}")} << 1 << numbered;
        // Four videos over three shares give the same four names as one run does, so a share must
        // not start counting at 1 for its own files.
        QTest::newRow("three shares") << QStringList{QStringLiteral("--name"), QStringLiteral("{folder}/{n} {name}")}
                                      << QStringList() << 3 << numbered;
        // Two videos that one name is given: numbered over the whole list,
        // whichever share each fell into.
        QTest::newRow("one name for two, over shares")
            << QStringList{QStringLiteral("--name"), QStringLiteral("audio - {name}")} << QStringList() << 3
            << QStringList{QStringLiteral("audio - a (2).mp3"), QStringLiteral("audio - a (3).mp3"),
                           QStringLiteral("audio - a.mp3"), QStringLiteral("audio - b.mp3")};
    }
    void namedByTemplate()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, stored);
        QFETCH(int, shares);
        QFETCH(QStringList, outputs);
        storeChoices(stored);
        // The order in which the videos are named, and so the order in which they are numbered.
        const QStringList videos{source(QStringLiteral("clips/a.avi")), source(QStringLiteral("clips/a.mkv")),
                                 source(QStringLiteral("clips/b.avi")), source(QStringLiteral("other/a.avi"))};
        // With one share the option is left out altogether, so those rows are ordinary runs. With
        // three, each run adds its files to the same output folder, and the tree is compared after
        // the last.
        for (int share = 1; share <= shares; ++share) {
            QStringList arguments = options;
            if (shares > 1)
                arguments << QStringLiteral("--shard") << QStringLiteral("%1/%2").arg(share).arg(shares);
            const Ended result = convert(
                arguments + QStringList{QStringLiteral("--quiet"), QStringLiteral("--output"), m_output} + videos);
            QVERIFY2(result.finished, qPrintable(result.err));
            QCOMPARE(result.exitCode, 0);
        }
        QCOMPARE(treeOf(m_output, QStringLiteral("mp3")), outputs);
    }

    // --chapters splits a video of chapters into one audio file each.
    void chapters()
    {
        const QString film = source(QStringLiteral("film.mkv"));
        // The answer the fake ffprobe gives for this video lies beside it under the video's name
        // with ".probe" added: two chapters of one second each, with their titles.
        QFile answer(film + QStringLiteral(".probe"));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(R"({"chapters": [{"start_time": "0.000000", "end_time": "1.000000", "tags": {"title": "One"}},
                                      {"start_time": "1.000000", "end_time": "2.000000", "tags": {"title": "Two"}}]})");
        answer.close();
        // Has to be called after init(), which set up a probe that knows nothing; from here on it
        // answers from such files.
        QVERIFY(FakeEncoder::SetProbeDescriptions(m_program));
        const Ended result = convert(
            {QStringLiteral("--chapters"), QStringLiteral("--quiet"), QStringLiteral("--output"), m_output, film});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        // The video's name, the chapter's number in two digits and its title. There is no file for
        // the whole video beside them.
        QCOMPARE(filesIn(m_output),
                 (QStringList{QStringLiteral("film - 01 One.mp3"), QStringLiteral("film - 02 Two.mp3")}));
        // Without it, the stored choice: one file.
        const QString whole = TestSupport::NewFolder(QStringLiteral("whole"));
        QCOMPARE(convert({QStringLiteral("--quiet"), QStringLiteral("--output"), whole, film}).exitCode, 0);
        QCOMPARE(filesIn(whole), QStringList{QStringLiteral("film.mp3")});
    }

    // A share that holds no file of the list has nothing to do, which is no
    // failure: of two shares of one file, one converts it, the other ends with 0.
    void emptyShare()
    {
        const QString clip = source(QStringLiteral("only.avi"));
        // Both shares of a list of one. It is not said which of them holds the file, just that
        // both end well and that the file has been converted once at the end.
        for (const char *shard : {"1/2", "2/2"}) {
            const Ended result = convert({QStringLiteral("--quiet"), QStringLiteral("--shard"), QLatin1String(shard),
                                          QStringLiteral("--output"), m_output, clip});
            QVERIFY2(result.finished, qPrintable(result.err));
            QCOMPARE(result.exitCode, 0);
            // With --quiet just failures are written, so an empty share must not be reported as
            // one.
            QCOMPARE(result.err, QString());
        }
        QCOMPARE(filesIn(m_output), QStringList{QStringLiteral("only.mp3")});
    }

    // --base keeps each file's folders from the base itself; a file outside
    // it fails with its reason.
    void baseFolder()
    {
        // Two videos below the base, one of them two folders deep, and one outside it.
        const QString inside = source(QStringLiteral("base/2024/may/a.avi"));
        const QString top = source(QStringLiteral("base/b.avi"));
        const QString outside = source(QStringLiteral("elsewhere/c.avi"));
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        const Ended result =
            convert({QStringLiteral("--output"), m_output, QStringLiteral("--report"), report, QStringLiteral("--base"),
                     m_sources + QStringLiteral("/base"), inside, top, outside});
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        // The path starts below the base: base/2024/may/a.avi becomes 2024/may/a.mp3, without
        // "base" itself. That differs from --keep-folders, where the name of the named folder
        // comes first.
        QCOMPARE(treeOf(m_output, QStringLiteral("mp3")),
                 (QStringList{QStringLiteral("2024/may/a.mp3"), QStringLiteral("b.mp3")}));
        // The file outside fails by itself and makes the status 1; the two others are converted.
        QCOMPARE(outcomesOf(reportOf(report)).value(QStringLiteral("c.avi")), QStringLiteral("failed outside-base"));
        QVERIFY(result.err.contains(outside + QStringLiteral(": Error: the file lies outside the base folder\n")));
    }

    // The report's reasons come from how each file ended, not from its
    // status, which follows the window's language: they are the same in
    // every language.
    void reasonsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");      // stored by the window; "" for none
        QTest::addColumn<QString>("cannotConvert"); // the status of a file that could not be converted
        // English is the language without any stored choice. Both rows expect the same reasons
        // from the test below and differ just in this message.
        QTest::newRow("English") << QString() << "Error: Cannot convert this file";
        QTest::newRow("German") << "Deutsch"
                                << "Fehler: Diese Datei kann nicht konvertiert werden";
    }
    void reasonsInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cannotConvert);
        if (!language.isEmpty())
            storeChoices({QStringLiteral("language=") + language});
        const QString base = m_sources + QStringLiteral("/base");
        // One source for each way a file can end. small.avi gives an output of 100 bytes,
        // nothing.avi none, unknown.avi has no known length, silent.avi ends with the encoder's
        // words for a video without sound, gone.avi was not made, and elsewhere.avi lies outside
        // the base. The indexes 1 and 2 are used below, so the order has to stay.
        const QStringList sources{
            source(QStringLiteral("base/good.avi")),
            source(QStringLiteral("base/small.avi"), QStringLiteral("output=100")),
            source(QStringLiteral("base/nothing.avi"), QStringLiteral("output=0")),
            source(QStringLiteral("base/unknown.avi"), QStringLiteral("duration=N/A")),
            source(
                QStringLiteral("base/silent.avi"),
                QStringLiteral("output=0\nexit=1\nlast=[out#0/mp3 @ 0x55ab] Output file does not contain any stream")),
            source(QStringLiteral("base/broken.avi"),
                   QStringLiteral("error=broken.avi: Invalid data found when processing input")),
            base + QStringLiteral("/gone.avi"),
            source(QStringLiteral("elsewhere.avi")),
        };
        const QString report = m_output + QStringLiteral("/../report.jsonl");
        QFile::remove(report);
        Ended result = convert(QStringList{QStringLiteral("--output"), m_output, QStringLiteral("--report"), report,
                                           QStringLiteral("--base"), base}
                               + sources);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        const QMap<QString, QJsonObject> lines = reportOf(report);
        QCOMPARE(outcomesOf(lines),
                 (Outcomes{
                     {QStringLiteral("good.avi"), QStringLiteral("converted")},
                     {QStringLiteral("small.avi"), QStringLiteral("failed too-small")},
                     {QStringLiteral("nothing.avi"), QStringLiteral("failed cannot-convert")},
                     {QStringLiteral("unknown.avi"), QStringLiteral("failed no-duration")},
                     {QStringLiteral("silent.avi"), QStringLiteral("failed no-audio")},
                     {QStringLiteral("broken.avi"), QStringLiteral("failed invalid-data")},
                     {QStringLiteral("gone.avi"), QStringLiteral("failed cannot-read")},
                     {QStringLiteral("elsewhere.avi"), QStringLiteral("failed outside-base")},
                 }));
        // The message is the status the window shows, in its language.
        QCOMPARE(lines.value(sources.at(1)).value(QStringLiteral("message")).toString(), cannotConvert);
        // The second file with the same message as the one above. Their reasons are "too-small"
        // and "cannot-convert", so the message alone would not tell them apart.
        QCOMPARE(lines.value(sources.at(2)).value(QStringLiteral("message")).toString(), cannotConvert);

        // No encoder anywhere: not on the PATH, not beside the program.
        QFile::remove(report);
        QProcess process;
        // The real PATH is replaced by one empty folder, so neither the fake encoder nor an
        // installed one can be found.
        QProcessEnvironment environment = headless(false);
        environment.insert(QStringLiteral("PATH"), TestSupport::NewFolder(QStringLiteral("empty")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM),
                      {QStringLiteral("--convert"), QStringLiteral("--output"), m_output, QStringLiteral("--report"),
                       report, sources.first()});
        result = ended(process);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 1);
        // A missing encoder is reported for the file, with status 1, and not treated as a fault of
        // the command line.
        QCOMPARE(outcomesOf(reportOf(report)),
                 (Outcomes{{QStringLiteral("good.avi"), QStringLiteral("failed encoder-missing")}}));
        // Removes the logs of both runs, which lie outside the folders made for this case. The
        // value is null for a line without a log, hence the check for a text.
        for (const QJsonObject &line : lines.values() + reportOf(report).values()) {
            if (line.value(QStringLiteral("log")).isString())
                QFile::remove(line.value(QStringLiteral("log")).toString());
        }
    }

    // --jobs auto and the upper limit of --jobs follow the processors this
    // process may use: its affinity, a scheduler's count.
    void jobsFollowTheProcessors_data()
    {
        // The wrapper is put before the program and restricts it from outside; the count is handed
        // over in the environment. Each row uses one of the two.
        QTest::addColumn<QStringList>("wrapper");
        QTest::addColumn<QString>("slurmCount");
        QTest::newRow("taskset -c 0") << QStringList{QStringLiteral("taskset"), QStringLiteral("-c"),
                                                     QStringLiteral("0")}
                                      << QString();
        QTest::newRow("SLURM_CPUS_PER_TASK=1") << QStringList{} << QStringLiteral("1");
    }
    void jobsFollowTheProcessors()
    {
        QFETCH(QStringList, wrapper);
        QFETCH(QString, slurmCount);
        // With a single processor the limit would be 1 in any case, and the row would pass without
        // the restriction having any effect.
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: nothing to lower");
        if (!wrapper.isEmpty() && QStandardPaths::findExecutable(wrapper.first()).isEmpty())
            QSKIP("taskset is not installed");
        const QString clip = source(QStringLiteral("a.avi"));
        QProcessEnvironment environment = headless(true);
        if (!slurmCount.isEmpty())
            environment.insert(QStringLiteral("SLURM_CPUS_PER_TASK"), slurmCount);
        // Runs the same conversion with another value for --jobs. A lambda, so that both runs
        // share the wrapper and the environment of the row.
        const auto run = [&](const QString &jobs) {
            QProcess process;
            process.setProcessEnvironment(environment);
            QStringList command = wrapper
                + QStringList{QStringLiteral(AUDIOLYTH_PROGRAM),
                              QStringLiteral("--convert"),
                              QStringLiteral("--jobs"),
                              jobs,
                              QStringLiteral("--output"),
                              m_output,
                              clip};
            // The first word is the program to start: taskset in one row, the program itself in
            // the other. takeFirst() removes it, and since start() takes the list by reference, it
            // sees the shortened one.
            process.start(command.takeFirst(), command);
            return ended(process);
        };
        // Two jobs have to be refused although the machine has at least two processors: the range
        // in the message, 1–1, shows that the limit comes from what this process may use.
        Ended result = run(QStringLiteral("2"));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(QStringLiteral("--jobs does not take '2'; it takes 1–1.")),
                 qPrintable(result.err));
        // "auto" has to stay within the same limit and run normally, where a plain 2 was refused.
        result = run(QStringLiteral("auto"));
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
    }
};

// Supplies the main function for this class. The include after it has to stay as well: a class
// with Q_OBJECT that is declared in a .cpp file needs the code moc generates for it compiled in
// the same file.
AUDIOLYTH_TEST_MAIN(TestConvertCommand)

#include "tst_convertcommand.moc"
