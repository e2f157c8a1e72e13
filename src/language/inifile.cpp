/*
 * Looks up one text in INI content: the bytes are decoded, then scanned line by line until the key
 * is found in its section. ReadIniString only loads the file and hands its bytes to
 * ReadIniStringFromBytes. Nothing is kept between calls, and a lookup that finds nothing gives
 * defaultText.
 */
#include "language/inifile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringView>

namespace {

QStringView trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString cutToMaxLength(QStringView text)
{
    if (text.size() <= IniTextMaxLength)
        return text.toString();
    QStringView cut = text.left(IniTextMaxLength);
    // Never leave half of a character that takes two UTF-16 units.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut.toString();
}

} // namespace

QString DecodeIniContent(const QByteArray &content)
{
    if (content.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(QByteArrayView(content).sliced(2));
    }
    if (content.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(content).sliced(3));
    // Stateless makes a sequence cut off at the end of the content an error, instead of holding it
    // for a next call, so such content is read as Latin-1 too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(content);
}

QString ReadIniStringFromBytes(const QByteArray &content, const QString &section, const QString &key,
                               const QString &defaultText)
{
    const QString text = DecodeIniContent(content);
    bool inSection = false;
    bool sectionSeen = false;
    qsizetype pos = 0;
    while (pos <= text.size()) {
        qsizetype lineEnd = pos;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView line = trimmedBlanks(QStringView(text).mid(pos, lineEnd - pos));
        // Steps over one line-end character, so CR LF gives an extra empty line, which is skipped
        // because it has no "=".
        pos = lineEnd + 1;

        if (line.startsWith(u'[')) {
            if (sectionSeen)
                break; // only the first section of that name counts
            // Without the closing bracket the name runs to the end of the line: "[Language" has
            // size 9, so mid(1, 8) gives "Language".
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            inSection = trimmedBlanks(line.mid(1, close - 1)).compare(section, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (trimmedBlanks(line.left(equals)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // An empty text is still a match: "Key=" gives an empty string, not defaultText.
        return cutToMaxLength(trimmedBlanks(line.mid(equals + 1)));
    }
    return defaultText;
}

QString ReadIniString(const QString &path, const QString &section, const QString &key, const QString &defaultText)
{
    if (path.isEmpty())
        return defaultText;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultText;
    return ReadIniStringFromBytes(file.readAll(), section, key, defaultText);
}
