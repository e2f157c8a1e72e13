#pragma once

// Files as the system keeps them: their state, files held open under a lock,
// writing to the disk, replacing in one step, the private runtime folder.

#include <QString>
#include <QtGlobal>

#include <memory>

namespace Platform {

// One state of a file. Comparing the states before and after an encoder run
// tells whether the encoder wrote the file.
struct FileStamp
{
    bool exists = false;
    qint64 device = 0; // device and node: which file it is, whatever its name
    qint64 node = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && node == other.node && size == other.size
            && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
    bool sameFileAs(const FileStamp &other) const
    {
        return exists && other.exists && device == other.device && node == other.node;
    }
};

// The state of the file at path, links followed; exists is false when there
// is none.
FileStamp StampOfFile(const QString &path);

// A file that this process has created and holds open under a lock, so that
// other processes can tell that it is in use. Destroying it lets go of the
// file: the lock ends and the file stays. A process that dies, however it
// dies, lets go of its files too.
class HeldFile
{
public:
    virtual ~HeldFile() = default;
};

// Creates a new, empty file at path and holds it. Never opens what already
// stands there, be it a file, a folder or a link (also a dangling one): null
// then, and when the file cannot be created or held.
std::unique_ptr<HeldFile> CreateHeldFile(const QString &path);

// Deletes the file at path when no process holds it. A link, a folder or a
// file that is held is left alone. True when it was deleted.
bool RemoveUnheldFile(const QString &path);

// Writes what the system still keeps of the file at path to its disk; a link
// there is not followed. True when it is on the disk.
bool FlushFile(const QString &path);

// Puts the file at from under the name to in the same folder in one step:
// whatever entry stood under to, a link included, is replaced, and a link's
// target is never touched. Then writes the folder's change to its disk. True
// when the file is under its new name.
bool ReplaceFile(const QString &from, const QString &to);

// The most bytes a file name in folder may take: its file system's limit,
// and never more than 255 (a FAT stick counts up to 255 characters, which
// are never more than their bytes). 255 when the folder cannot be asked.
int NameLimitOf(const QString &folder);

// The user's private folder for the program's temporary files, which no other
// user can read or write into, without a trailing '/'; empty when there is none.
QString PrivateRuntimeFolder();

} // namespace Platform
