#pragma once

// Paths as the program shows them, makes them absolute, takes them from the
// desktop and hands them to other programs. A path holds its names' bytes
// without loss, in the form of system/filenames.h.

#include <QHash>
#include <QString>

#include <memory>

class QUrl;

namespace Platform {
class OwnLink;
}

// The text as it may be shown or printed: every character that a terminal
// would take for a command, and every byte of a name that is no part of a
// character, written out, so that the shown text can be read back to the
// exact name: a backslash as "\\", a tab, a line feed and a carriage return
// as "\t", "\n", "\r", any other C0 control and DEL as "\xHH", a C1 control
// (U+0080..U+009F, "\u009b" starts a sequence as ESC [ does) as "\u00HH",
// and a byte that is no part of a character as "\xHH" (Caf\xe9). Everything
// else is shown as it is.
QString ShownText(const QString &text);

// path made absolute against the working folder (whatever bytes its names
// hold), without "." and ".." parts and extra slashes.
QString AbsolutePath(const QString &path);

// The local file that url names, its bytes as they are (a file manager's drop
// percent-encodes them, "file:///t/Caf%E9"); empty for a URL of no local file.
QString LocalPathOfUrl(const QUrl &url);

// The names the encoder and ffprobe are given for files: a file's own path
// where it is valid text, otherwise a link of the program's own to it that
// keeps its extension. A path's link is made once and goes with clear() or
// with the object.
class ChildNames
{
public:
    ChildNames();
    ~ChildNames();
    ChildNames(const ChildNames &) = delete;
    ChildNames &operator=(const ChildNames &) = delete;

    // The name for path; path itself when no link can be made.
    QString nameFor(const QString &path);
    void clear();

private:
    QHash<QString, std::shared_ptr<Platform::OwnLink>> m_links;
};
