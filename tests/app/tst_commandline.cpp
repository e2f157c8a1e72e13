// The program's command line: what it reads from its arguments, and what the
// program itself prints and returns for help, version and a wrong option.

#include "app/commandline.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QProcess>

// Checks the command line at two levels: ParseCommandLine is called in-process and its action,
// paths and error are compared, then the built executable is started through QProcess and judged
// by its output and exit code. The slots ending in _data fill the tables that the slots of the
// same name run through, one call per row. The last test stands apart and looks inside the help
// text for folders worked out on this machine. The metatype declaration lets Action travel through
// a table column, which stores its values as QVariant.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before parse(). The values streamed into a row must match the columns in
    // order and type, or the row cannot be fetched.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("error");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << A::Run << QStringList{} << QString();
        QTest::newRow("files and folders in order")
            << QStringList{QStringLiteral("b.mkv"), QStringLiteral("/videos"), QStringLiteral("a.avi")} << A::Run
            << QStringList{QStringLiteral("b.mkv"), QStringLiteral("/videos"), QStringLiteral("a.avi")} << QString();
        // The "--" itself is dropped and everything after it is a path, so three arguments give
        // two paths and "--help" no longer asks for help.
        QTest::newRow("after --, a name that looks like an option")
            << QStringList{QStringLiteral("--"), QStringLiteral("-take 2.mkv"), QStringLiteral("--help")} << A::Run
            << QStringList{QStringLiteral("-take 2.mkv"), QStringLiteral("--help")} << QString();
        // Once help is chosen, the paths are expected empty, even though a.mkv came first.
        QTest::newRow("--help among files") << QStringList{QStringLiteral("a.mkv"), QStringLiteral("--help")}
                                            << A::ShowHelp << QStringList{} << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << A::ShowHelp << QStringList{} << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << A::ShowVersion << QStringList{}
                                   << QString();
        // The message carries the option's name without its dashes: "--verbose" is reported as
        // 'verbose'.
        QTest::newRow("unknown long option") << QStringList{QStringLiteral("--verbose"), QStringLiteral("a.mkv")}
                                             << A::Fail << QStringList{} << QStringLiteral("Unknown option 'verbose'.");
        // Help stands first here and still loses, so parsing has to look at the later arguments
        // before it settles on an action.
        QTest::newRow("unknown option wins over --help")
            << QStringList{QStringLiteral("--help"), QStringLiteral("-x")} << A::Fail << QStringList{}
            << QStringLiteral("Unknown option 'x'.");
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, paths);
        QFETCH(QString, error);
        // The list takes the shape of a full argument list, program name first. With no arguments
        // the result must have no paths, so that first entry must not count as one.
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("audiolyth")} + arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.paths, paths);
        QCOMPARE(line.error, error);
    }

    void program_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Help and version open no window: they work without any display.
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << false << 0
                                 << QStringLiteral("Audiolyth 1.2.0.0\n") << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << false << 0
                              << QStringLiteral("Usage: audiolyth [FILE|FOLDER]...\n") << QString();
        // The application object takes Qt's own options first; the rest is ours.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                       QStringLiteral("--bogus"), QStringLiteral("a.mkv")}
                                        << true << 2 << QString()
                                        << QStringLiteral("audiolyth: Unknown option 'bogus'.\n"
                                                          "Try 'audiolyth --help' for more information.\n");
    }

    // The real program: out and err are what its output starts with.
    void program()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withDisplay);
        QFETCH(int, exitStatus);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withDisplay) {
            // QT_QPA_PLATFORM goes too: a value such as offscreen inherited from the test run
            // would hide a dependence on a display.
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QLatin1String(name));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM), arguments);
        // This is also false when the program could not be started, not just after 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        // The exit code compared below has a meaning only after a normal exit, not after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        // Every string starts with an empty one, so an empty err needs its own check that nothing
        // at all was written.
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
        if (err.isEmpty() == false)
            QVERIFY(stdOut.isEmpty());
        QCOMPARE(process.exitCode(), exitStatus);
    }

    // The help names the places of this machine: the store in this test's
    // home, and the languages beside the program.
    void helpSaysWhereThingsAreKept()
    {
        QProcess process;
        // No environment is set, so the child inherits this test's own, and both sides work out
        // the same home and runtime folders.
        process.start(QStringLiteral(AUDIOLYTH_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(30000));
        const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
        // The closing newline pins the end of the path, so a longer file name would not match.
        QVERIFY2(help.contains(QDir::homePath() + QStringLiteral("/.config/Corvanel/Audiolyth.conf\n")),
                 qPrintable(help));
        QVERIFY(
            help.contains(QFileInfo(QStringLiteral(AUDIOLYTH_PROGRAM)).absolutePath() + QStringLiteral("/Langs\n")));
        QVERIFY(help.contains(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/\n")));
    }
};

AUDIOLYTH_TEST_MAIN(TestCommandLine)

#include "tst_commandline.moc"
