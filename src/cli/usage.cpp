/*
 * Builds the fixed texts that the command line shows about itself and reports a wrong command
 * line. Three of the functions only return a string, so their caller chooses where it goes;
 * PrintUsageError alone writes, to standard error, and ends its message with the text of
 * UsageHint. The wording is English written into the code, while the lists of values, the job
 * limit and the folders are asked for each time the help is built. Nothing is kept between calls,
 * so they can be called in any order.
 */
#include "cli/usage.h"

#include "buildconfig.h"
#include "cli/convertoptions.h"
#include "common/filenames.h"
#include "common/localfiles.h"
#include "language/language.h"
#include "settings/store/preferences.h"

#include <cstdio>

// The text has no line break at its end, unlike HelpText, so whoever prints it adds one.
QString VersionText()
{
    // The two literals are joined while compiling, so AUDIOLYTH_VERSION must be a plain string
    // literal, quotes included; a number or a QString there would not compile. The space that
    // parts name and version is the one inside the first literal.
    return QStringLiteral("Audiolyth " AUDIOLYTH_VERSION);
}

// The lists for --format, --bitrate and --rate come from the functions declared beside the parser,
// so a new value there shows up here by itself. Other limits are typed into the text: 1 or 2
// channels, a boost of 0 to 50, a loudness target of -40 to -5, the default of -16 LUFS. When one
// of those rules changes, or an option is added, this text has to be changed by hand too. The
// result ends in a line break already; one more would leave an empty line.
QString HelpText()
{
    // One arg() call fills all eight places in a single pass, so a folder whose name holds "%1" is
    // shown as it is; chained calls would replace inside text already filled in. The arguments go
    // to the place numbers in rising order, not in order of appearance: %8 stands near the top yet
    // takes the last argument, and %4 is filled twice, so 8 processors give "1 up to 8" and "auto:
    // 8". Taking a number out of the text would shift every later argument by one place. This form
    // takes strings only, hence QString::number.
    return QStringLiteral("Usage: audiolyth [FILE|FOLDER]...\n"
                          "       audiolyth --convert [OPTION]... FILE|FOLDER...\n"
                          "       audiolyth --convert --retry REPORT [OPTION]...\n"
                          "Extracts the sound of video files into audio files, in batches.\n"
                          "\n"
                          "Opens the main window with the video files named in its Job list; a folder\n"
                          "stands for the video files directly inside it (for those of its whole tree\n"
                          "while the settings keep the folders of added folders). When Audiolyth\n"
                          "already runs for this user, the files and folders go to that window instead,\n"
                          "and this start ends.\n"
                          "\n"
                          "With --convert, converts the files and folders named without a window, also\n"
                          "where there is no display (over SSH, from cron), as the window's Convert\n"
                          "does, with the choices the window stored (the format is MP3 unless --format\n"
                          "says otherwise). The options below change a choice for this run only; they\n"
                          "are never stored. A running window is left alone. It prints, on standard\n"
                          "error, a line for every file as it ends, with its status, the encoder log of\n"
                          "a failed file, and a summary; on a terminal also a line that tells how far\n"
                          "the batch is. Ctrl+C stops the batch as Stop does; Ctrl+Z (SIGTSTP) pauses\n"
                          "it, holding its encoders, until fg (SIGCONT); SIGTERM and SIGHUP end it as\n"
                          "closing the window does. A signal ignored when it started stays ignored\n"
                          "(nohup), and a closed standard error loses lines, not the batch.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help            show this help and exit\n"
                          "      --version         show the version and exit\n"
                          "      --convert         convert without a window, with these options:\n"
                          "      --preset NAME     the format and encoder options of the preset NAME, as\n"
                          "                        the codec list names it (a built-in one also by its\n"
                          "                        English name: Speech for transcription, Podcast, Music\n"
                          "                        archive, Audiobook); the options below win over it\n"
                          "      --format NAME     %1\n"
                          "                        (in any letter case)\n"
                          "      --bitrate KBIT    %2\n"
                          "      --rate HZ         %3;\n"
                          "                        with --format opus: %8\n"
                          "      --channels N      1 (mono) or 2 (stereo)\n"
                          "      --track LANG      the first audio track in language LANG (an ISO 639-2\n"
                          "                        code: eng, deu, ...), else the default one; default;\n"
                          "                        or all, one audio file per track\n"
                          "      --boost DB        raise the volume by 0 to 50 decibels\n"
                          "      --loudness        even out loudness (EBU R128) instead of a boost, to the\n"
                          "                        stored target (-16 LUFS unless changed)\n"
                          "      --loudness=LUFS   the same, to LUFS: a whole number from -40 to -5, such\n"
                          "                        as -14 (streaming), -16 (podcasts), -23 (EBU R128\n"
                          "                        broadcast), -24 (ATSC A/85)\n"
                          "                        (Original copies the sound: it takes none of --bitrate,\n"
                          "                        --rate, --channels, --boost, --loudness)\n"
                          "      --output FOLDER   write the audio files into FOLDER (made when missing)\n"
                          "      --beside          write each audio file beside its video\n"
                          "      --name TEMPLATE   name each audio file after TEMPLATE instead of its\n"
                          "                        video: {name} (the video's name), {folder} (its\n"
                          "                        folder's), {title}, {artist}, {album}, {date} (its\n"
                          "                        tags), {track}, {lang} (its audio track's), {chapter},\n"
                          "                        {chapter_title} (with --chapters), {n} (its number in\n"
                          "                        the list); a / makes folders under the output\n"
                          "                        folder: '{artist}/{album}/{n} {title}'\n"
                          "      --chapters        one audio file for each chapter of a video of two or\n"
                          "                        more, named '{name} - {chapter} {chapter_title}'\n"
                          "                        (a --name without {chapter} gets ' - {chapter}')\n"
                          "      --skip-converted  skip videos whose audio file is there already\n"
                          "      --keep-dates      give each audio file its video's modification and\n"
                          "                        access times\n"
                          "      --keep-folders    search the folders named through their subfolders too,\n"
                          "                        and keep each one's tree under the output folder:\n"
                          "                        naming ~/Videos writes Videos/Trip/day1.mp3 there\n"
                          "                        for ~/Videos/Trip/day1.mp4 (--beside still writes\n"
                          "                        beside each video)\n"
                          "      --base FOLDER     keep the folders (--keep-folders) from FOLDER itself:\n"
                          "                        FOLDER/2024/a.mp4 gives 2024/a.mp3; a file outside\n"
                          "                        FOLDER fails (reason outside-base)\n"
                          "      --files-from FILE convert the files listed in FILE too, one a line\n"
                          "                        (- for standard input)\n"
                          "  -0, --null            the list of --files-from is NUL-separated (find -print0)\n"
                          "      --shard K/N       convert only share K of N of the files: the same files\n"
                          "                        on every machine and in every order, output names as\n"
                          "                        over the whole list\n"
                          "      --report FILE     append one JSON line per file as it ends to FILE (- for\n"
                          "                        standard output): source, outputs, status, reason, ...\n"
                          "      --retry REPORT    convert again the files whose last line in REPORT (of\n"
                          "                        --report; it may be this run's own) is failed or\n"
                          "                        stopped (as is a file a stopped run had not reached),\n"
                          "                        each where that run put it; with no FILE,\n"
                          "                        --files-from, --watch, --shard, --output, --beside,\n"
                          "                        --keep-folders or --base\n"
                          "      --watch FOLDER    convert the videos in FOLDER, then every video that\n"
                          "                        arrives there once it is complete (in FOLDER's tree\n"
                          "                        with --keep-folders), until Ctrl+C or SIGTERM; implies\n"
                          "                        --skip-converted, so a restart converts nothing twice\n"
                          "      --jobs N          convert N files at once, 1 up to %4 (the processors\n"
                          "                        this process may use); auto: %4\n"
                          "      --keep-awake      keep the machine from suspending on idle meanwhile\n"
                          "      --quiet           print only the files that failed\n"
                          "\n"
                          "Exit status of --convert: 0 when every file was converted or skipped, 1 when\n"
                          "one failed or the batch could not start, 2 for a wrong command line (also a\n"
                          "--retry REPORT that cannot be read or has nothing to convert again), 130\n"
                          "after Ctrl+C (SIGINT), 143 after SIGTERM, 129 after SIGHUP.\n"
                          "\n"
                          "Files:\n"
                          "  %5\n"
                          "      the settings\n"
                          "  %6\n"
                          "      the interface languages\n"
                          "  %7\n"
                          "      the encoder's log of the file being converted, in your private folder\n")
        .arg(FormatNames().join(QStringLiteral(", ")), BitrateChoices().join(QStringLiteral(", ")),
             SamplingRateChoices().join(QStringLiteral(", ")), QString::number(MostSimultaneousConversions()),
             Preferences::location(), LanguageFolder(), RuntimeFolder(),
             OpusSamplingRateChoices().join(QStringLiteral(", ")));
}

// Kept apart from PrintUsageError so that the same pointer to --help can also be shown without an
// error before it.
QString UsageHint()
{
    // Without a line break, which PrintUsageError adds itself when it puts this under the reason.
    return QStringLiteral("Try 'audiolyth --help' for more information.");
}

// Gives two lines: "audiolyth: " with the reason, then the hint. Only the reason goes through
// ShownText, as the rest is the program's own text; the reason should come without the prefix or a
// final line break. The function returns normally, so the caller still has to end the program with
// the exit status, which the help gives as 2.
void PrintUsageError(const QString &reason)
{
    // The reason may quote what was typed, which may hold any bytes.
    const QString text =
        QStringLiteral("audiolyth: ") + ShownText(reason) + QLatin1Char('\n') + UsageHint() + QLatin1Char('\n');
    // Standard error keeps the message out of standard output, which --report - uses for its JSON
    // lines; a line of plain text among them would make --retry refuse the whole report. The bytes
    // live in a temporary that lasts until this statement ends, so the pointer from constData must
    // not be stored for later use. fputs adds no line break, which is why text carries both, and
    // its result is ignored: with standard error closed the message is lost and nothing else
    // happens.
    std::fputs(text.toLocal8Bit().constData(), stderr);
}
