/*
 * Turns paths into the forms that people, the desktop and child programs need, also where a name
 * is not valid text. ShownText makes text for display only, AbsolutePath and LocalPathOfUrl make
 * paths that still open the file, and ChildNames gives other programs a name they can take. Only
 * ChildNames keeps state: the links it made.
 */
#include "common/filenames.h"

#include "system/conventions.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QDir>
#include <QUrl>

namespace {

// Pads with zeros up to width: the value 0x1B with width 2 gives "1b" after the prefix.
QString hexEscape(const char *prefix, int width, uint value)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0'));
}
} // namespace

QString ShownText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // A full pair is one character and passes whole. A lone half goes on to the tests below,
        // where the one for an escaped byte must come before the one for surrogates.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            shown += text.at(i);
            shown += text.at(++i);
        } else if (const int byte = Platform::ByteEscapedBy(c); byte >= 0) {
            shown += hexEscape("\\x", 2, uint(byte));
        } else if (QChar::isSurrogate(c)) {
            shown += hexEscape("\\u", 4, c);
        } else if (c == u'\\') {
            shown += QLatin1String("\\\\");
        } else if (c == u'\t') {
            shown += QLatin1String("\\t");
        } else if (c == u'\n') {
            shown += QLatin1String("\\n");
        } else if (c == u'\r') {
            shown += QLatin1String("\\r");
        } else if (c < 0x20 || c == 0x7F) {
            shown += hexEscape("\\x", 2, c);
        } else if (c >= 0x80 && c <= 0x9F) {
            shown += hexEscape("\\u", 4, c);
        } else {
            shown += text.at(i);
        }
    }
    return shown;
}

QString AbsolutePath(const QString &path)
{
    // An empty path stays empty instead of becoming the working folder.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    return QDir::cleanPath(Platform::WorkingFolder() + QLatin1Char('/') + path);
}

QString LocalPathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host ("file://server/share") has no bytes of ours to keep.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // FullyEncoded leaves %E9 as it is, so it becomes the single byte E9 rather than a failed
    // UTF-8 character.
    return Platform::DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

ChildNames::ChildNames() = default;

ChildNames::~ChildNames() = default;

QString ChildNames::nameFor(const QString &path)
{
    if (Platform::IsTextName(path))
        return path;
    const auto known = m_links.constFind(path);
    if (known != m_links.constEnd())
        return (*known)->path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder's name starts no extension: "/v1.2/clip" has none.
    const QString extension = dot > slash ? path.mid(dot) : QString();
    std::shared_ptr<Platform::OwnLink> link = Platform::MakeOwnLink(path, extension);
    // A failure is not kept, so the next call for this path tries again.
    if (!link)
        return path;
    m_links.insert(path, link);
    return link->path();
}

void ChildNames::clear()
{
    // Names of links handed out before must no longer be in use.
    m_links.clear();
}

QString WithTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// "/srv/a.tar.gz" gives "a.tar", and ".mp4" gives an empty name.
QString FileNameWithoutExt(const QString &path)
{
    int nameStart = path.size();
    while (nameStart > 0 && !Platform::IsPathDelimiter(path.at(nameStart - 1)))
        --nameStart;
    const QString name = path.mid(nameStart);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

int FileNameBytes(const QString &name)
{
    return int(Platform::EncodeFileName(name).size());
}

// Cuts from the end: "Café", 5 bytes in UTF-8, cut to 4 bytes gives "Caf".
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
