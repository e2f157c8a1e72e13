#pragma once

// File names as the system holds them, kept in texts without loss.
//
// Linux names files with bytes: mostly UTF-8, but a disk or an archive from
// another system may hold any bytes but '/' and NUL (a Latin-1 "Caf\xe9").
// Qt decodes names as UTF-8 and turns every byte that is no part of a valid
// character into U+FFFD, after which the file cannot be found again. The
// program therefore keeps a path as a QString in which valid UTF-8 is decoded
// as usual and every other byte b stands as the lone surrogate U+DC00 + b
// (U+DC80..U+DCFF), as Python's "surrogateescape" does; no valid UTF-8 name
// decodes to a lone surrogate, so the bytes come back exactly.
//
// Such a path reaches a file only through the system layer, which encodes it
// again at every system call (files.h: the state of a file, a folder's
// entries, links, folders made, files held). Qt's file classes (QFile,
// QFileInfo, QDir) encode it as UTF-8 and miss the file: code outside this
// layer does not give them a path it has not made itself. Other programs
// (the encoder, ffprobe) are given a name that is valid text: the path itself
// where it is (IsTextName), otherwise a link of the program's own to it
// (files.h, OwnLink). Paths are shown escaped (common/filenames.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// The character that stands for a byte that is no part of a valid UTF-8
// character, and back: the byte a character stands for, -1 for any other.
constexpr char16_t EscapedByte(unsigned char byte)
{
    return char16_t(0xDC00 + byte);
}
constexpr int ByteEscapedBy(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF ? unit - 0xDC00 : -1;
}

// The name's bytes as a text, each byte that is no part of a valid UTF-8
// character as U+DC00 + the byte.
QString DecodeFileName(const QByteArray &bytes);
// The bytes DecodeFileName read the text from. Other texts are encoded as
// UTF-8; a lone surrogate outside U+DC80..U+DCFF, which no name decodes to,
// as U+FFFD.
QByteArray EncodeFileName(const QString &name);

// Whether the name is valid text: Qt and other programs take it as it is.
bool IsTextName(const QString &name);

// The program's command line as the system gave it, each argument decoded
// with DecodeFileName (Qt's own list of the arguments loses what is no valid
// UTF-8). Read after the application object has taken its own options out.
QStringList ProgramArguments(int argc, char **argv);

// The working folder, without a trailing '/'; empty when it cannot be told.
QString WorkingFolder();

} // namespace Platform
