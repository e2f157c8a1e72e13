#pragma once

// Reads texts from INI files in the format of the language files:
//
//   [Section]
//   Key=Text
//
// Section and key names match without regard to letter case. The text is
// everything after the first "=", with blanks (spaces and tabs) at both ends
// removed; quotes, commas and backslashes are part of the text. Only the first
// section of the given name is read, and in it the first line of the key.
// Lines outside that section, lines without "=" and unknown keys are ignored.
// A text longer than IniTextMaxLength characters is cut.
//
// Files may be UTF-8 with or without a byte-order mark, or UTF-16
// little-endian with a byte-order mark. A file that is not valid UTF-8 and has
// no byte-order mark is read as Latin-1.

#include <QByteArray>
#include <QString>

constexpr int IniTextMaxLength = 2047;

// The text of key in section of the file at path; defaultText when the file
// cannot be read or holds no such key. The file is read at every call.
QString ReadIniString(const QString &path, const QString &section, const QString &key, const QString &defaultText);

// The same, from the content of a file.
QString ReadIniStringFromBytes(const QByteArray &content, const QString &section, const QString &key,
                               const QString &defaultText);

// The characters of an INI file's content (see above for the encodings).
QString DecodeIniContent(const QByteArray &content);
