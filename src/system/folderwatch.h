#pragma once

// A folder that is watched for files that arrive in it, so that each is handed
// on once it is complete and a copy still under way is never handed on half.
//
// Where the system tells of every change (a local disk), a file is complete
// when the program that wrote it closes it, or when it is moved in whole: a
// file that has only been created is not. Where the system cannot see the
// writers (a network file system, whose other clients write unseen), or a
// folder cannot be watched, the folder is looked at again slowly, and a file
// is complete once its size and time of change have stayed the same over two
// looks a quiet period apart.
//
// When the system drops notifications (more changes came at once than it
// keeps), the tree is looked at again and the files that changed meanwhile are
// handed on through fileComplete like the others, once quiet: the receiver
// needs no second way in, and only the watch knows which files it has handed
// on already and which may still be being written.
//
// Every file is handed on, whatever its name: hidden files and the partial
// files of copying programs (rsync's ".clip.mp4.Ab12Cd") too. The receiver
// decides which are videos. A file that is written again later is handed on
// again; the receiver's skip rules decide whether it is converted again.
//
// The watch keeps no list of the files it has handed on: what it holds grows
// with the folders watched and the files being written, not with time.
// Paths are in the lossless form of filenames.h.

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace Platform {

class FolderWatch : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The folders inside it too, and those that are made or moved in later.
        bool wholeTree = false;
        // The files there when the watch starts are handed on too, once they
        // have been quiet for a quiet period (one may still be being copied).
        bool handOnExisting = true;
        // Look at the folder only as on a network file system: slow looks and
        // quiet periods, never the system's notifications.
        bool lookOnly = false;
        // How often a folder that cannot be watched is looked at again.
        std::chrono::milliseconds rescanInterval{30000};
        // How long a file must stay unchanged where its writer cannot be seen.
        std::chrono::milliseconds quietPeriod{5000};
    };

    // Why a folder is looked at again slowly instead of watched.
    enum class LookReason {
        NetworkFileSystem, // its writers may be on other machines
        WatchLimit,        // the user's number of watched folders is used up
        WatchRefused,      // the system would not watch it
        Asked,             // Options::lookOnly
    };
    Q_ENUM(LookReason)

    FolderWatch(const QString &folder, const Options &options, QObject *parent = nullptr);
    ~FolderWatch() override;

    // Starts watching, once; the signals may come from here on. False, after
    // watchFailed, when the folder cannot be read.
    bool start();

    // A receiver that ends the watch from one of its signals does so with
    // deleteLater(): the signal may come from within the watch's own handling
    // of the system's notice.
signals:
    // A file under the folder is complete: its absolute path.
    void fileComplete(const QString &path);
    // Told once per watch, for the first folder under it that is looked at
    // slowly instead of watched (the whole folder, or a folder in its tree):
    // files there are handed on a quiet period or a slow look late.
    void lookingSlowly(const QString &folder, Platform::FolderWatch::LookReason reason);
    // The folder went away (removed, moved, its disk unmounted) or cannot be
    // read: the system's words for it. Nothing is handed on after it.
    void watchFailed(const QString &reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Platform
