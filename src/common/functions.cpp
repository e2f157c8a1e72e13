#include "functions.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace {
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isPathDelimiter(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

// The value of the leading decimal digits of a clock field; anything else is 0.
qint64 leadingNumber(const QString &field)
{
    qint64 value = 0;
    for (QChar c : field.trimmed()) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return value;
}
} // namespace

QString ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString &folder)
{
    programFolderOverride() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

qint64 GetFileSize64(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.isDir() ? 0 : info.size();
}

QString FileNameWithoutExt(const QString &path)
{
    int nameStart = path.size();
    while (nameStart > 0 && !isPathDelimiter(path.at(nameStart - 1)))
        --nameStart;
    const QString name = path.mid(nameStart);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool ForceDeleteFile(const QString &path)
{
    const QFileInfo info(path);
    // A link is removed itself; making it writable would change its target.
    if (info.exists() && !info.isSymLink())
        QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    QFile::remove(path);
    const QFileInfo after(path);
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
    const int end = text.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

QString LastLines(const QString &text, int count)
{
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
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

int ClockTextToSeconds(const QString &clockText)
{
    if (clockText.isEmpty())
        return 0;
    const QStringList fields = clockText.split(QLatin1Char(':'));
    static const int weights[] = {3600, 60, 1};
    qint64 seconds = 0;
    for (int i = 0; i < 3 && i < fields.size(); ++i)
        seconds += leadingNumber(fields.at(i)) * weights[i];
    return int(qMin<qint64>(seconds, INT_MAX));
}

void WaitWithMessages(int ms)
{
    WaitWithMessages(ms, nullptr, nullptr);
}

void WaitWithMessages(int ms, const QObject *wakeSender, const char *wakeSignal)
{
    const QDeadlineTimer deadline(qMax(ms, 0), Qt::PreciseTimer);
    QCoreApplication::processEvents();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (wakeSender && wakeSignal)
        QObject::connect(wakeSender, wakeSignal, &loop, SLOT(quit()));

    while (!deadline.hasExpired()) {
        timer.start(int(qMax<qint64>(deadline.remainingTime(), 1)));
        if (loop.exec() != 0) {
            // The application is quitting, so event loops return at once; sleep
            // out the rest instead of spinning.
            QThread::msleep(ulong(qMax<qint64>(deadline.remainingTime(), 0)));
            return;
        }
        if (timer.isActive())
            return; // woken by the signal before the time was up
    }
}

QString GetTempDir()
{
#ifdef Q_OS_WIN
    const QString folder = QDir::tempPath();
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    return folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

QString FormatFileSize(qint64 bytes)
{
    static const struct {
        qint64 limit;
        const char *unit;
    } units[] = {{1073741824LL, "GB"}, {1048576LL, "MB"}, {1024LL, "KB"}};

    double value = double(bytes);
    QString unit = QStringLiteral("bytes");
    for (const auto &u : units) {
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
    return withTrailingSlash(QDir::toNativeSeparators(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

void OpenDocument(const QString &target)
{
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void OpenFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        OpenDocument(path);
}

QString GetAppVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AUDIOLYTH_VERSION_MAJOR)
        .arg(AUDIOLYTH_VERSION_MINOR)
        .arg(AUDIOLYTH_VERSION_PATCH)
        .arg(AUDIOLYTH_VERSION_TWEAK);
}
