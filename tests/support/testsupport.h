#pragma once

// Shared by every test executable: an isolated environment, a recorder in
// place of the power-off, and helpers for clips, encoders and dialogs.

#include <QApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

namespace TestSupport {

// Gives the process its own home, configuration, data, cache, runtime and
// Documents folders under a private temporary folder, so that no test reads
// or writes the user's real settings or folders. Also installs the power-off
// and idle-sleep recorders. Called by AUDIOLYTH_TEST_MAIN before the application exists.
void PrepareIsolatedEnvironment();

// The private temporary folder of this test process (ends without '/').
QString IsolatedRoot();

// How often ShutdownComputer() was asked for since the last reset.
int ShutdownRequests();
void ResetShutdownRequests();

// Every request about idle sleep since the last reset, oldest first:
// "prevent" or "allow". The recorder stands in for the desktop's inhibitor.
QStringList IdleSleepRequests();
void ResetIdleSleepRequests();

// Empties the settings store of this test process.
void ClearStore();

// A fresh, empty folder inside the isolated root.
QString NewFolder(const QString &name);

// Writes content into a new or emptied file at path, whose names may hold any
// bytes (in the form of system/filenames.h); true when it worked.
bool WriteFileAt(const QString &path, const QByteArray &content);
// Gives the file at path these access and modification times, in
// nanoseconds since 1970; true when it worked.
bool SetFileTimes(const QString &path, qint64 accessedNs, qint64 modifiedNs);
// Times long past, with nanoseconds, that no file written by a test has of
// itself: a video's whose date is to be kept.
constexpr qint64 kPastModifiedNs = 981173106123456789LL;  // 2001-02-03 04:05:06.123456789 UTC
constexpr qint64 kPastAccessedNs = 1012345678987654321LL; // 2002-01-29 23:07:58.987654321 UTC
// The names of the entries of folder, whatever bytes they hold, hidden ones
// too, sorted by their characters.
QStringList NamesIn(const QString &folder);
// A word that bash reads as text's bytes (system/filenames.h), whatever they
// are: $'...' with every byte outside printable ASCII, the quote and the
// backslash as \xHH.
QString BashWord(const QString &text);

// A program folder whose "ffmpeg/ffmpeg" is the fake encoder built for the
// tests. Point ProgramFolder() at it with SetProgramFolder().
QString MakeProgramFolderWithFakeEncoder(const QString &name);

// The real encoder and probe of this machine ("ffmpeg", "ffprobe" on PATH).
QString RealEncoder();
QString RealProbe();

// Makes a small clip with the real encoder from its built-in test sources: a
// test picture and, when withAudio, a sine tone. Returns whether it worked.
bool MakeClip(const QString &path, int seconds, bool withAudio = true);

// Runs the real encoder quietly (no banner, errors only, no input, outputs
// overwritten) with arguments; true when it ended well within a minute.
bool RunRealEncoder(const QStringList &arguments);

// ffprobe's "key=value" lines for the first audio stream of a file
// (codec_name, sample_rate, channels), as a map.
QMap<QString, QString> ProbeAudio(const QString &path);

// Runs action once the event loop is idle again, for closing modal dialogs:
// with QTimer::singleShot, then check with QTRY_VERIFY.
void WhenIdle(int msDelay, std::function<void()> action);

// Closes the next modal widget or message box after delay (looking again
// until one shows) and records a message box's text in *text when given.
void CloseNextModal(int msDelay, QString *text = nullptr);

// Whether the process pid runs: it exists and has not ended (a zombie has).
bool ProcessRuns(qint64 pid);
// The state /proc gives the process pid: 'R' running, 'S' asleep, 'T'
// stopped (held), 'Z' ended; '?' when there is no such process.
char ProcessState(qint64 pid);
// The processes this test process started that are still there, by number.
QList<qint64> ChildProcesses();

// Runs check in a child process that file permissions hold for as they hold
// for any user: root's rights to pass over them are given up there. Its
// answer; nothing when no such child could be made.
std::optional<bool> WithoutOverridingRights(const std::function<bool()> &check);
// The same for a program: the words that start program without those rights
// (setpriv), or program alone when this process has none to give up.
QStringList WithoutOverridingRights(const QStringList &program);

} // namespace TestSupport

#define AUDIOLYTH_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestSupport::PrepareIsolatedEnvironment();                                                                     \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
