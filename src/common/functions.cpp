/*
 * Holds helpers for text, paths, files, waiting and opening things on the desktop. They keep no
 * state except the program folder, which SetProgramFolder replaces for later ProgramFolder calls.
 * Failures come back as values, such as -1, false or an empty result. Folders are returned with a
 * trailing slash so that a file name can be appended directly; RuntimeFolder and GetSpecialFolder
 * leave an empty folder empty, because a slash alone would name the root.
 */
#include "common/functions.h"

#include "buildconfig.h"
#include "system/conventions.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace {
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

// True for an empty text too, so ClockTextToSeconds tests for that itself. Takes 0 to 9 only, not
// the digits of other scripts that QChar::isDigit accepts.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The value of a text of decimal digits, capped so that sums cannot overflow.
qint64 digitsValue(const QString &digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, so value is at most INT_MAX before the next multiplication and
        // stays within 64 bits however long the text is.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return value;
}

} // namespace

QString WithTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString &folder)
{
    // An empty folder brings back the folder of the executable.
    programFolderOverride() = folder.isEmpty() ? QString() : WithTrailingSlash(folder);
}

// A missing file gives -1, which sets it apart from an empty one; a folder counts as 0.
qint64 GetFileSize64(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const Platform::FileStamp file = Platform::StampOfFile(path);
    if (!file.exists)
        return -1;
    return file.isFolder ? 0 : file.size;
}

QString FileNameWithoutExt(const QString &path)
{
    int nameStart = path.size();
    while (nameStart > 0 && !Platform::IsPathDelimiter(path.at(nameStart - 1)))
        --nameStart;
    // The folders go first: in "/srv/v1.2/clip" the last dot belongs to a folder, and the name is
    // "clip".
    const QString name = path.mid(nameStart);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

int FileNameBytes(const QString &name)
{
    return int(Platform::EncodeFileName(name).size());
}

QString NameCutToBytes(const QString &name, int bytes)
{
    QString cut = name;
    while (!cut.isEmpty() && FileNameBytes(cut) > bytes) {
        // A character beyond the basic plane is two UTF-16 units: both go.
        const bool pair = cut.size() >= 2 && cut.back().isLowSurrogate() && cut.at(cut.size() - 2).isHighSurrogate();
        cut.chop(pair ? 2 : 1);
    }
    return cut;
}

bool ForceDeleteFile(const QString &path)
{
    const QFileInfo info(path);
    // A link is removed itself; making it writable would change its target.
    if (info.exists() && !info.isSymLink())
        QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    // The result is not used: what counts is whether anything is left, so a path that never
    // existed gives true.
    QFile::remove(path);
    const QFileInfo after(path);
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // see that the link itself is still there.
    return !after.exists() && !after.isSymLink();
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const int start = text.indexOf(startMarker);
    if (start < 0)
        return {};
    const int from = start + startMarker.size();
    // The search starts behind the start marker, so both markers may be the same text.
    const int end = text.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

// Gives up to count lines from the end, newest first, each ended with CR LF; the first line of the
// text is never among them. Lines a, b, c with count 2 give c, then b, and with count 5 the same.
QString LastLines(const QString &text, int count)
{
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            // CR LF is one line end; taken as two, it would add an empty line after each line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);

    QString result;
    for (int i = lines.size() - 1, taken = 0; i >= 1 && taken < count; --i, ++taken)
        result += lines.at(i) + QLatin1String("\r\n");
    return result;
}

// "01:02:03.9" gives 3600 + 120 + 3 = 3723, the fraction dropped. Text that is no clock gives 0,
// the same as a time of zero.
int ClockTextToSeconds(const QString &clockText)
{
    const QString text = clockText.trimmed();
    if (text.isEmpty())
        return 0;
    const QStringList fields = text.split(QLatin1Char(':'));
    // Hours, minutes and seconds; further fields are ignored. A shorter text
    // is read from the right: "83" is seconds, "1:23" minutes and seconds.
    const int used = int(qMin<qsizetype>(fields.size(), 3));
    static const int weights[] = {3600, 60, 1};
    qint64 seconds = 0;
    for (int i = 0; i < used; ++i) {
        QString field = fields.at(i);
        if (i == used - 1) {
            const int dot = field.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                if (!allDigits(field.mid(dot + 1)))
                    return 0;
                field.truncate(dot);
            }
        }
        // Anything but plain digits ("N/A", a negative time) is no clock.
        if (field.isEmpty() || !allDigits(field))
            return 0;
        // Lines the fields up with the right end of weights: of two fields, 3 - 2 + 0 = 1 picks 60
        // and the next picks 1, so "1:23" gives 60 + 23 = 83.
        seconds += digitsValue(field) * weights[3 - used + i];
        if (seconds > INT_MAX)
            return INT_MAX;
    }
    return int(seconds);
}

void WaitWithMessages(int ms)
{
    WaitWithMessages(ms, std::function<bool()>());
}

void WaitWithMessages(int ms, const std::function<bool()> &wakeWhen)
{
    const QDeadlineTimer deadline(qMax(ms, 0), Qt::PreciseTimer);
    // Runs once even for a wait of 0 ms. Event handlers run inside this call, so the caller's
    // state can change before it returns.
    QCoreApplication::processEvents();

    // processEvents rather than a QEventLoop: once the application has been
    // told to quit, every event loop returns at once, and the wait must still
    // last its time and keep the windows painted.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired() && !(wakeWhen && wakeWhen())) {
        // Without the timer, WaitForMoreEvents could sleep past the deadline when nothing else
        // happens.
        timer.start(int(qBound(qint64(1), deadline.remainingTime(), qint64(INT_MAX))));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

QString RuntimeFolder()
{
    const QString folder = Platform::PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : WithTrailingSlash(folder);
}

QString FormatFileSize(qint64 bytes)
{
    static const struct
    {
        qint64 limit;
        const char *unit;
    } units[] = {{1073741824LL, "GB"}, {1048576LL, "MB"}, {1024LL, "KB"}};

    double value = double(bytes);
    QString unit = QStringLiteral("bytes");
    for (const auto &u : units) {
        // Strictly greater: 1024 stays "1024 bytes", while 1536 becomes 1.5 KB. The largest unit
        // comes first, so the first match is the right one.
        if (bytes > u.limit) {
            value = double(bytes) / double(u.limit);
            unit = QLatin1String(u.unit);
            break;
        }
    }

    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = locale.toString(value, 'f', 2);
    const QString decimalPoint = locale.decimalPoint();
    // Zeros are cut only behind a decimal point: "2.00" becomes "2", but a number without one,
    // such as "100", must keep its zeros.
    if (number.contains(decimalPoint)) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(decimalPoint))
            number.chop(decimalPoint.size());
    }
    return number + QLatin1Char(' ') + unit;
}

QString GetSpecialFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.trimmed().isEmpty())
        return {};
    return WithTrailingSlash(folder);
}

void OpenDocument(const QString &target)
{
    // A relative path means the same folder as it does to the rest of the
    // program: relative to the working folder. A file URL must be absolute.
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target)
                                                           : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// Ignores a path that is no folder; OpenDocument alone would open a file in its program.
void OpenFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        OpenDocument(path);
}

QString GetAppVersion()
{
    // Each arg() fills the lowest number left, so the four calls must keep this order.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AUDIOLYTH_VERSION_MAJOR)
        .arg(AUDIOLYTH_VERSION_MINOR)
        .arg(AUDIOLYTH_VERSION_PATCH)
        .arg(AUDIOLYTH_VERSION_TWEAK);
}
