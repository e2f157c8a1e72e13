#pragma once

// Paths as the program shows them.

#include <QString>

// The text as it may be shown or printed: every character that a terminal
// would take for a command, and every byte of a name that is no part of a
// character, written out, so that the shown text can be read back to the
// exact name: a backslash as "\\", a tab, a line feed and a carriage return
// as "\t", "\n", "\r", any other C0 control and DEL as "\xHH", a C1 control
// (U+0080..U+009F, "\u009b" starts a sequence as ESC [ does) as "\u00HH",
// and a byte that is no part of a character as "\xHH" (Caf\xe9). Everything
// else is shown as it is.
QString ShownText(const QString &text);
