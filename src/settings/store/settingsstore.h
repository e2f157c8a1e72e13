#pragma once

// The per-user settings store. Every call opens the store, performs one read
// or one write and closes it again; nothing is cached, so a value written is
// visible to the next read at once, also from another instance.
//
// The store is QSettings in its native format for organisation "Corvanel" and
// application "Audiolyth": on Windows the registry key
// HKEY_CURRENT_USER\Software\Corvanel\Audiolyth, elsewhere the file
// Corvanel/Audiolyth.conf in the user's configuration folder.
//
// Three kinds of value: text, number (signed 32-bit) and yes/no (stored as the
// number 1 or 0; any non-zero number reads as yes). Reading a number or a
// yes/no from a value that is not a whole number throws HandlerError with
// "Invalid data type for '<name>'".
//
// Callers ask contains() first and read only when it answers yes. The
// program's values and their defaults are named in one place, Preferences
// (preferences.h), which is the one caller outside the tests.

#include <QString>

namespace SettingsStore {

bool contains(const QString &name);
QString readString(const QString &name); // empty when absent
int readInteger(const QString &name);    // 1 when absent
bool readBool(const QString &name);      // false when absent
void writeString(const QString &name, const QString &value);
void writeInteger(const QString &name, int value);
void writeBool(const QString &name, bool value);

// Where the store lives, as the user would look for it: the file's full path,
// or the registry key on Windows.
QString location();

} // namespace SettingsStore
