#pragma once

// Files as the system keeps them: their state, the entries of a folder,
// files held open under a lock, writing to the disk, replacing in one step,
// the private runtime folder and the program's own links in it. Paths are in
// the lossless form of filenames.h, whatever bytes the names hold.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace Platform {

// One state of a file. Comparing the states before and after an encoder run
// tells whether the encoder wrote the file.
struct FileStamp
{
    bool exists = false;
    bool isFile = false;   // a regular file
    bool isFolder = false; // a folder
    qint64 device = 0;     // device and node: which file it is, whatever its name
    qint64 node = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // Reading the file changes it, so it plays no part in comparing states.
    qint64 accessedNs = 0;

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

// Whether anything stands under path, a dangling link included.
bool EntryExists(const QString &path);

// Whether a folder stands under path; a link to one does not count.
bool FolderEntryExists(const QString &path);

// One entry of a folder, looked at once, links followed.
struct FolderEntry
{
    QString name;
    bool isLink = false;   // the entry itself is a link
    bool lookedAt = false; // what it is could be told (false: a dangling link, or no right to look)
    bool isFile = false;   // a regular file, or a link to one
    bool isFolder = false; // a folder, or a link to one
    qint64 size = -1;      // of a file
};

// The entries of folder but "." and "..", in the order the system lists
// them; nothing when the folder cannot be read (no right to, or no folder).
std::optional<QList<FolderEntry>> ReadFolder(const QString &folder);

// Makes the folder at path and the folders above it that are missing; true
// when a folder stands there afterwards.
bool MakeFolders(const QString &path);

// Whether this process may make and remove entries in folder.
bool FolderIsWritable(const QString &folder);

// Deletes the entry at path, a file or a link (a link's target stays); true
// when it was deleted.
bool RemoveEntry(const QString &path);

// A file that this process has created and holds open under a lock, so that
// other processes can tell that it is in use. Destroying it lets go of the
// file: the lock ends and the file stays. A process that dies, however it
// dies, lets go of its files too.
class HeldFile
{
public:
    virtual ~HeldFile() = default;

    // The descriptor it is held open under, for writing, close-on-exec.
    virtual int descriptor() const = 0;
    // The name under which a process that has that descriptor open (a child
    // that inherited it, see PrepareEncoderProcess) reaches this very file,
    // whatever entry stands under its own name by then: "/proc/self/fd/N".
    virtual QString descriptorPath() const = 0;
    // The state of this file, wherever its name went.
    virtual FileStamp stamp() const = 0;
    // Whether the entry under path, not followed if a link, is this file.
    virtual bool isAt(const QString &path) const = 0;
    // Writes what the system still keeps of the file to its disk.
    virtual bool flush() = 0;
    // Gives the file these access and modification times, in nanoseconds
    // since 1970, as finely as its file system keeps them.
    virtual bool setTimes(qint64 accessedNs, qint64 modifiedNs) = 0;
};

// Creates a new, empty file at path and holds it. Never opens what already
// stands there, be it a file, a folder or a link (also a dangling one): null
// then, and when the file cannot be created or held.
std::unique_ptr<HeldFile> CreateHeldFile(const QString &path);

// Deletes the file at path when no process holds it. A link, a folder or a
// file that is held is left alone. True when it was deleted.
bool RemoveUnheldFile(const QString &path);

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

// A link of the program's own, in a folder of the private runtime folder,
// under a new name that is valid text. Other programs are handed its name
// where a file's own name would not do: one that is no valid text
// (filenames.h), or one that another user could put a link of theirs under
// (the link then leads to a HeldFile's descriptorPath). The link goes when
// the object goes; those of an instance that died go when another instance
// makes a link.
class OwnLink
{
public:
    virtual ~OwnLink() = default;
    virtual QString path() const = 0;
};

// A new link to target, its name ending in suffix (".mp3": programs that
// choose a format by the extension see the target's); null when none can be
// made (no private runtime folder).
std::unique_ptr<OwnLink> MakeOwnLink(const QString &target, const QString &suffix);

} // namespace Platform
