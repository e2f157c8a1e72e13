/*
 * Converts names between the system's bytes and QString. Decoding measures each character with
 * characterLength before decodeCharacter reads it, and escapes a byte that starts no valid
 * character on its own. Encoding walks the UTF-16 units and reverses this. The arguments and the
 * working folder go through the same decoder.
 */
#include "system/filenames.h"

#include <cerrno>
#include <unistd.h>

namespace {

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 character at data[at] (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when there is none.
int characterLength(const uchar *data, qsizetype size, qsizetype at)
{
    const uchar lead = data[at];
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80; // the second byte's range, narrower after some leads
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong NUL, which the lower bound A0 rejects; ED A0 80 would be
        // the surrogate U+D800, which the upper bound 9F rejects.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would give a code under U+10000, after F4 one above 8F a
        // code over U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is checked first, so a character cut off at the end is never read past it.
    if (at + length > size || data[at + 1] < low || data[at + 1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(data[at + i]))
            return 0;
    }
    return length;
}

char32_t decodeCharacter(const uchar *data, qsizetype at, int length)
{
    // Indexed by the length, which must be the 1 to 4 that characterLength found. C3 A9 gives
    // 0x03, then 0x03 << 6 | 0x29 = U+00E9.
    static const uchar leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = data[at] & leadMask[length];
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (data[at + i] & 0x3F);
    return code;
}

void appendUtf8(QByteArray &bytes, char32_t code)
{
    if (code < 0x80) {
        bytes += char(code);
    } else if (code < 0x800) {
        bytes += char(0xC0 | (code >> 6));
        bytes += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += char(0xE0 | (code >> 12));
        bytes += char(0x80 | ((code >> 6) & 0x3F));
        bytes += char(0x80 | (code & 0x3F));
    } else {
        bytes += char(0xF0 | (code >> 18));
        bytes += char(0x80 | ((code >> 12) & 0x3F));
        bytes += char(0x80 | ((code >> 6) & 0x3F));
        bytes += char(0x80 | (code & 0x3F));
    }
}

} // namespace

namespace Platform {

QString DecodeFileName(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString name;
    name.reserve(size);
    for (qsizetype at = 0; at < size;) {
        const int length = characterLength(data, size, at);
        if (length == 0) {
            // Only this byte is consumed, so a valid character right after it is still found: E9
            // 41 becomes U+DCE9 and "A".
            name += QChar(EscapedByte(data[at]));
            ++at;
            continue;
        }
        const char32_t code = decodeCharacter(data, at, length);
        if (QChar::requiresSurrogates(code)) {
            name += QChar(QChar::highSurrogate(code));
            name += QChar(QChar::lowSurrogate(code));
        } else {
            name += QChar(char16_t(code));
        }
        at += length;
    }
    return name;
}

QByteArray EncodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        // Pairs must be tried before escaped bytes, as a pair's second half may lie in the same
        // range: U+1F480 is D83D DC80, and its DC80 is no byte 80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (const int byte = ByteEscapedBy(unit); byte >= 0) {
            bytes += char(byte);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

bool IsTextName(const QString &name)
{
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (!QChar::isSurrogate(unit))
            continue;
        // An escaped byte is a low surrogate without a high one before it, so a name holding one
        // fails here.
        if (!QChar::isHighSurrogate(unit) || i + 1 >= size || !QChar::isLowSurrogate(name.at(i + 1).unicode()))
            return false;
        ++i;
    }
    return true;
}

QStringList ProgramArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    return arguments;
}

QString WorkingFolder()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        // ERANGE means that the buffer is too small, so it is doubled; on other errors the result
        // is empty.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // Built from the pointer, the array ends at the NUL and leaves out the unused rest of the
    // buffer.
    return DecodeFileName(QByteArray(buffer.constData()));
}

} // namespace Platform
