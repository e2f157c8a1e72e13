#include "update/versionquery.h"

#include "buildconfig.h"
#include "common/appversion.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const char VersionMarker[] = "Version=";

// Far more than any version file holds; a longer body (a wrong address that
// names a big file, a server that never ends its answer) is cut here.
constexpr qsizetype MaxBodyBytes = 64 * 1024;

QString &versionFileUrlOverride()
{
    static QString url;
    return url;
}

// The proxy the desktop is configured with, asked afresh for every connection,
// without changing the proxy choice of the rest of the program.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits separated by single dots, at least two fields: "1.3", "1.10.0.0".
bool isDottedNumber(const QByteArray &text)
{
    if (text.isEmpty() || !text.contains('.'))
        return false;
    return !text.startsWith('.') && !text.endsWith('.') && !text.contains("..");
}

QStringList versionFields(const QString &version)
{
    const QStringList fields = version.split(QLatin1Char('.'));
    for (const QString &field : fields) {
        if (field.isEmpty())
            return {};
        for (QChar c : field) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
    }
    return fields;
}

// Numbers of any length, as decimal digit texts.
int compareNumbers(QString a, QString b)
{
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

QString resultOf(QNetworkReply *reply, const QByteArray &body)
{
    // No status line at all: the server was never reached, or did not speak HTTP.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return QStringLiteral("error1");
    if (status.toInt() != 200)
        return QStringLiteral("error2");
    // A body cut off by a failed read, or at the limit, is searched as far as it arrived.
    return NewerVersionIn(body, GetAppVersion());
}

} // namespace

QString VersionFileUrl()
{
    const QString &url = versionFileUrlOverride();
    return url.isEmpty() ? QStringLiteral(AUDIOLYTH_VERSION_FILE_URL) : url;
}

void SetVersionFileUrl(const QString &url)
{
    versionFileUrlOverride() = url;
}

QString ProductPageUrl()
{
    return QStringLiteral(AUDIOLYTH_PRODUCT_PAGE_URL);
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = versionFields(a);
    const QStringList right = versionFields(b);
    const int count = qMax(left.size(), right.size());
    const QString zero = QStringLiteral("0");
    for (int i = 0; i < count; ++i) {
        const int order = compareNumbers(i < left.size() ? left.at(i) : zero, i < right.size() ? right.at(i) : zero);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

QString NewerVersionIn(const QByteArray &body, const QString &ownVersion)
{
    const int end = body.indexOf('\0');
    const QByteArray text = end < 0 ? body : body.left(end);
    const int marker = text.indexOf(VersionMarker);
    if (marker < 0)
        return {};
    const int start = marker + int(sizeof(VersionMarker)) - 1;
    int stop = start;
    while (stop < text.size() && (isDigit(text.at(stop)) || text.at(stop) == '.'))
        ++stop;
    const QByteArray version = text.mid(start, stop - start);
    if (!isDottedNumber(version))
        return {};
    const QString found = QString::fromLatin1(version);
    return CompareVersions(found, ownVersion) > 0 ? found : QString();
}

QString QueryVersionFile(int maxWaitMs)
{
    // A manager of its own per query: an abandoned request can never hold up a
    // later one in a shared connection queue.
    const std::unique_ptr<QNetworkAccessManager> manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxyFactory(new SystemProxyFactory);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request{QUrl(VersionFileUrl())};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Corvanel Update Check"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    // Qt holds no more than this unread; what the server sends beyond it
    // waits in the connection until the query ends and closes it.
    reply->setReadBufferSize(MaxBodyBytes);

    QByteArray body;
    QEventLoop loop;
    const auto readBody = [&] {
        body += reply->read(MaxBodyBytes - body.size());
        if (body.size() >= MaxBodyBytes)
            loop.quit();
    };
    readBody();
    if (!reply->isFinished() && body.size() < MaxBodyBytes) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, readBody);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(qMax(maxWaitMs, 0));
        // Returns at once while the application is quitting; the query is then
        // abandoned like one that timed out.
        loop.exec();
        QObject::disconnect(reply, nullptr, &loop, nullptr);
    }
    readBody();

    // A handler run during the wait may have outlasted the limit; an answer
    // that arrived meanwhile still counts, and so does a body that reached the
    // limit.
    const bool answered = reply->isFinished() || body.size() >= MaxBodyBytes;
    const QString result = answered ? resultOf(reply, body) : QString();
    if (!reply->isFinished())
        reply->abort();
    return result;
}
