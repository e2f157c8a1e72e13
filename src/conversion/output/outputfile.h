#pragma once

// How an audio file comes into its folder: whole or not at all. The encoder
// writes a hidden temporary file beside the final name; only a completed
// conversion is flushed to the disk and renamed to the final name, anything
// else deletes it, and what stood under the final name stays as it was.
// Temporary files of an instance that died are cleared away by the next batch
// that writes into their folder. Also here: whether a folder tells letter case
// apart, which decides when two output names are one.

#include "system/files.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The most bytes a file name takes on the usual file systems.
const int kLongestName = 255;

// The name of a temporary file for the final file name finalName:
// "." + finalName + ".part-" + token + "." + the final extension, so that the
// encoder chooses its output format by the extension as for the final name
// (".talk.mp3.part-ab12cd.mp3"). token is six letters a-z or digits. Where
// that would take more than nameLimit bytes, the final name's part before its
// extension is cut short (NameCutToBytes) until it fits: the name keeps its
// form, ".<cut>.mp3.part-ab12cd.mp3".
QString TemporaryNameFor(const QString &finalName, const QString &token, int nameLimit = kLongestName);

// Whether a file name has the form of TemporaryNameFor.
bool IsTemporaryName(const QString &fileName);

// The output of one file while its encoder writes it: a new temporary file in
// the final file's folder, held by this instance until it is committed or
// discarded. Destroying it discards it unless it was committed.
//
// The encoder writes it through the descriptor this instance holds it open
// under, not by its name: where others may write into the folder ("Save
// beside each video" in a shared folder without the sticky bit), another user
// could put a link under the temporary name between its creation and the
// encoder's opening it, and redirect the output into any file of the user's.
class TemporaryOutput
{
public:
    // Creates the temporary file for finalPath, with a name that fits its
    // folder (Platform::NameLimitOf); isValid() tells whether it could be
    // made (the folder may be missing or read-only).
    explicit TemporaryOutput(const QString &finalPath);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    bool isValid() const { return !m_temporaryPath.isEmpty(); }
    QString finalPath() const { return m_finalPath; }
    // The temporary file's own path; empty when none could be made.
    QString temporaryPath() const { return m_temporaryPath; }

    // The name the encoder is to write to, made on the first call: a link of
    // the program's own to descriptor() as the encoder inherits it, whose
    // name ends in the final name's extension (the encoder chooses the format
    // by it). Where no link can be made, the temporary file's own path.
    // Empty when there is no temporary file.
    QString encoderPath();
    // The descriptor the encoder must inherit (PrepareEncoderProcess) for
    // encoderPath() to lead to the temporary file; -1 when there is none.
    int descriptor() const;
    // The temporary file's state, wherever its name went.
    Platform::FileStamp stamp() const;

    // Writes the temporary file to the disk and puts it under the final name,
    // replacing whatever entry stood there (a link is replaced, its target
    // untouched); the folder is written to the disk too. Only the file made
    // here is placed: where another entry stands under the temporary name
    // now, nothing is. False when that fails: the temporary file is deleted then.
    // With times, the file first takes their access and modification times
    // (its video's, to keep its date), so that it comes under its name as it
    // stays. Where its file system refuses them, the file is placed all the
    // same: the sound in it is whole, and only its date is today's.
    bool commit(const std::optional<Platform::FileStamp> &times = std::nullopt);
    // Deletes the temporary file (not an entry put in its place); the final
    // name is left as it was.
    void discard();

private:
    QString m_finalPath;
    QString m_temporaryPath;
    std::unique_ptr<Platform::HeldFile> m_held;
    std::unique_ptr<Platform::OwnLink> m_encoderLink;
};

// Whether a folder stands under path (a link to one does not count: the
// output replaces the link). No file can take a folder's place.
bool FolderStandsAt(const QString &path);

// Deletes the temporary files in folder that no running instance holds:
// those of an instance that was killed or crashed. Gives how many went.
int RemoveStaleTemporaries(const QString &folder);

// Whether the file system of folder tells names apart by letter case. Asked
// of the file system itself: a probe file is made and looked for under its
// name in the other case. A folder that cannot be written is taken to tell
// case apart (nothing can be written there anyway).
bool FolderTellsCaseApart(const QString &folder);

// Tests put a rule of their own in place of asking the file system; an empty
// one restores FolderTellsCaseApart.
using FolderCaseRule = std::function<bool(const QString &folder)>;
void SetFolderCaseRule(FolderCaseRule rule);

// The output folders of one batch, each looked at once, when the first output
// is to go there: its stale temporary files are cleared away and its letter
// case rule asked.
class OutputFolders
{
public:
    // Forgets every folder: the next batch looks again.
    void clear() { m_tellsCaseApart.clear(); }

    // Whether folder tells letter case apart (FolderTellsCaseApart, or the
    // rule tests put in place). The first time a folder is asked about, its
    // stale temporary files are cleared away too.
    bool tellsCaseApart(const QString &folder);

private:
    QHash<QString, bool> m_tellsCaseApart;
};

// Paths compared as their folders compare names: exactly, or without regard
// to letter case.
class PathSet
{
public:
    void clear();
    void insert(const QString &path);
    bool contains(const QString &path, bool caseApart) const;

private:
    QSet<QString> m_exact;
    QSet<QString> m_folded;
};
