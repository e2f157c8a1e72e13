#include "common/filenames.h"

namespace {
const char16_t kFirstEscapedByte = 0xDC80;
const char16_t kLastEscapedByte = 0xDCFF;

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
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            shown += text.at(i);
            shown += text.at(++i);
        } else if (c >= kFirstEscapedByte && c <= kLastEscapedByte) {
            shown += hexEscape("\\x", 2, c - 0xDC00);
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
