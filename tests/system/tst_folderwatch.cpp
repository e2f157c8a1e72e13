// A watched folder on this machine's own disk: files are handed on once they
// are complete (closed after writing, moved in), never half, each once per
// completion; folders made, moved in or renamed under the watch; more files
// at once than the system keeps notifications for; names that are no text;
// and the slow looks with a quiet period, as on a network file system.

#include "system/filenames.h"
#include "system/files.h"
#include "system/folderwatch.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Platform::FolderWatch;

Q_DECLARE_METATYPE(FolderWatch::Options)

namespace {

constexpr int kLimitMs = 60000; // generous: the machine may be busy

FolderWatch::Options notified(bool wholeTree = false)
{
    FolderWatch::Options options;
    options.wholeTree = wholeTree;
    options.handOnExisting = false;
    options.quietPeriod = 300ms;
    return options;
}

FolderWatch::Options lookedAt(bool wholeTree = false)
{
    FolderWatch::Options options = notified(wholeTree);
    options.lookOnly = true;
    options.rescanInterval = 100ms;
    return options;
}

QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

bool moveEntry(const QString &from, const QString &to)
{
    return std::rename(Platform::EncodeFileName(from).constData(), Platform::EncodeFileName(to).constData()) == 0;
}

// A watch on a folder of its own, with every path it hands on, in order.
class Watched
{
public:
    Watched(const QString &name, const FolderWatch::Options &options)
        : folder(TestSupport::NewFolder(name))
        , watch(folder, options)
        , failures(&watch, &FolderWatch::watchFailed)
    {
        QObject::connect(&watch, &FolderWatch::fileComplete, [this](const QString &path) { handedOn << path; });
    }

    bool start() { return watch.start(); }

    int count(const QString &path) const { return int(handedOn.count(path)); }

    // Writes a file of its own and waits until it is handed on: whatever the
    // watch was told before that has been handed on by then, whatever it
    // must not hand on has had every chance to be.
    bool settle()
    {
        const QString marker = pathIn(folder, QStringLiteral("marker-%1").arg(++m_markers));
        if (!TestSupport::WriteFileAt(marker, "m"))
            return false;
        return QTest::qWaitFor([&] { return count(marker) == 1; }, kLimitMs);
    }

    // What was handed on but the markers.
    QStringList files() const
    {
        QStringList files = handedOn;
        files.removeIf([](const QString &path) { return path.section(QLatin1Char('/'), -1).startsWith(u"marker-"); });
        return files;
    }

    const QString folder;
    FolderWatch watch;
    QSignalSpy failures;
    QStringList handedOn;

private:
    int m_markers = 0;
};

} // namespace

class TestFolderWatch : public QObject
{
    Q_OBJECT

private slots:
    // A copy in progress: written in pieces, each flushed to the system, the
    // file is handed on once, only after it is closed.
    void piecesHandedOnAfterClose_data()
    {
        QTest::addColumn<bool>("wholeTree");
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("in the folder") << false << QString();
        QTest::newRow("in a folder of the tree") << true << QStringLiteral("sub/deeper");
    }
    void piecesHandedOnAfterClose()
    {
        QFETCH(bool, wholeTree);
        QFETCH(QString, subfolder);
        Watched watched(QStringLiteral("pieces"), notified(wholeTree));
        const QString folder = subfolder.isEmpty() ? watched.folder : pathIn(watched.folder, subfolder);
        QVERIFY(Platform::MakeFolders(folder));
        QVERIFY(watched.start());

        const QString path = pathIn(folder, QStringLiteral("clip.mp4"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        for (int piece = 0; piece < 3; ++piece) {
            QVERIFY(copy.write(QByteArray(64 * 1024, char('a' + piece))) > 0);
            QVERIFY(copy.flush());
            QVERIFY(watched.settle());
            QCOMPARE(watched.count(path), 0);
        }
        copy.close();
        QTRY_COMPARE_WITH_TIMEOUT(watched.count(path), 1, kLimitMs);
        QVERIFY(watched.settle());
        QCOMPARE(watched.files(), QStringList{path});
        QCOMPARE(watched.failures.count(), 0);
    }

    // The same file written again later is complete again.
    void writtenAgain_data()
    {
        QTest::addColumn<FolderWatch::Options>("options");
        QTest::newRow("notified") << notified();
        QTest::newRow("looked at") << lookedAt();
    }
    void writtenAgain()
    {
        QFETCH(FolderWatch::Options, options);
        Watched watched(QStringLiteral("again"), options);
        QVERIFY(watched.start());
        const QString path = pathIn(watched.folder, QStringLiteral("talk.mkv"));
        QVERIFY(TestSupport::WriteFileAt(path, "first"));
        QTRY_COMPARE_WITH_TIMEOUT(watched.count(path), 1, kLimitMs);
        QVERIFY(TestSupport::WriteFileAt(path, "second, longer"));
        QTRY_COMPARE_WITH_TIMEOUT(watched.count(path), 2, kLimitMs);
        QVERIFY(watched.settle());
        QCOMPARE(watched.count(path), 2);
    }

    // Moved in whole: handed on under the name it arrives at, once. A copying
    // program's partial file is handed on too; the receiver tells it apart.
    void movedIn()
    {
        Watched watched(QStringLiteral("moved"), notified());
        const QString elsewhere = TestSupport::NewFolder(QStringLiteral("elsewhere"));
        QVERIFY(watched.start());

        const QString outside = pathIn(elsewhere, QStringLiteral("film.mp4"));
        QVERIFY(TestSupport::WriteFileAt(outside, "film"));
        const QString film = pathIn(watched.folder, QStringLiteral("film.mp4"));
        QVERIFY(moveEntry(outside, film));

        const QString partial = pathIn(watched.folder, QStringLiteral(".talk.mp4.Ab12Cd"));
        QVERIFY(TestSupport::WriteFileAt(partial, "talk"));
        QVERIFY(watched.settle());
        const QString talk = pathIn(watched.folder, QStringLiteral("talk.mp4"));
        QVERIFY(moveEntry(partial, talk));

        QVERIFY(watched.settle());
        QCOMPARE(watched.files(), (QStringList{film, partial, talk}));
    }

    // A file that goes before it is closed, or is moved out, is never handed on.
    void goneBeforeClosed_data()
    {
        QTest::addColumn<bool>("removed"); // else moved out of the folder
        QTest::newRow("removed") << true;
        QTest::newRow("moved out") << false;
    }
    void goneBeforeClosed()
    {
        QFETCH(bool, removed);
        Watched watched(QStringLiteral("gone"), notified());
        const QString elsewhere = TestSupport::NewFolder(QStringLiteral("away"));
        QVERIFY(watched.start());
        const QString path = pathIn(watched.folder, QStringLiteral("brief.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("brief") > 0 && file.flush());
        QVERIFY(removed ? Platform::RemoveEntry(path)
                        : moveEntry(path, pathIn(elsewhere, QStringLiteral("brief.mp4"))));
        file.close();
        QVERIFY(watched.settle());
        QCOMPARE(watched.files(), QStringList());
        QCOMPARE(watched.failures.count(), 0);
    }

    // The whole tree: folders made, renamed or moved within the tree go on
    // being watched under their names of now; one moved out of it does not.
    void foldersOfTheTree_data()
    {
        QTest::addColumn<QStringList>("before"); // folders there when the watch starts
        QTest::addColumn<QString>("made");       // a folder made under the watch
        QTest::addColumn<QString>("from");       // a folder moved under the watch...
        QTest::addColumn<QString>("to");         // ...to here; empty: out of the tree
        QTest::addColumn<QString>("writeIn");    // where a file is written then
        QTest::addColumn<bool>("watched");       // whether it is handed on
        const QString none;
        QTest::newRow("made") << QStringList() << QStringLiteral("new") << none << none << QStringLiteral("new")
                              << true;
        QTest::newRow("made with folders in it")
            << QStringList() << QStringLiteral("new/a/b") << none << none << QStringLiteral("new/a/b") << true;
        QTest::newRow("renamed") << QStringList{QStringLiteral("old/in")} << none << QStringLiteral("old")
                                 << QStringLiteral("renamed") << QStringLiteral("renamed") << true;
        QTest::newRow("renamed, a folder in it")
            << QStringList{QStringLiteral("old/in")} << none << QStringLiteral("old") << QStringLiteral("renamed")
            << QStringLiteral("renamed/in") << true;
        QTest::newRow("moved deeper") << QStringList{QStringLiteral("old/in"), QStringLiteral("other")} << none
                                      << QStringLiteral("old") << QStringLiteral("other/old")
                                      << QStringLiteral("other/old/in") << true;
        QTest::newRow("moved out") << QStringList{QStringLiteral("old/in")} << none << QStringLiteral("old") << none
                                   << QStringLiteral("in") << false;
    }
    void foldersOfTheTree()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, made);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, writeIn);
        QFETCH(bool, watched);
        Watched tree(QStringLiteral("tree"), notified(true));
        for (const QString &folder : before)
            QVERIFY(Platform::MakeFolders(pathIn(tree.folder, folder)));
        QVERIFY(tree.start());

        const QString outside = tree.folder + QStringLiteral("-outside");
        if (!made.isEmpty())
            QVERIFY(Platform::MakeFolders(pathIn(tree.folder, made)));
        if (!from.isEmpty())
            QVERIFY(moveEntry(pathIn(tree.folder, from), to.isEmpty() ? outside : pathIn(tree.folder, to)));
        const QString path = pathIn(pathIn(!from.isEmpty() && to.isEmpty() ? outside : tree.folder, writeIn),
                                    QStringLiteral("clip.webm"));
        QVERIFY(TestSupport::WriteFileAt(path, "clip"));
        // A file in a folder made a moment ago may have come before the folder
        // was watched: it is found there, and handed on once quiet.
        if (watched)
            QTRY_COMPARE_WITH_TIMEOUT(tree.count(path), 1, kLimitMs);
        QVERIFY(tree.settle());
        QCOMPARE(tree.files(), watched ? QStringList{path} : QStringList());
    }

    // A folder moved in whole brings its files: each handed on once, and
    // files written into it later too.
    void folderMovedIn()
    {
        Watched tree(QStringLiteral("tree"), notified(true));
        const QString elsewhere = TestSupport::NewFolder(QStringLiteral("recordings"));
        const QStringList names{QStringLiteral("a.mp4"), QStringLiteral("deeper/b.mp4")};
        for (const QString &name : names) {
            QVERIFY(Platform::MakeFolders(pathIn(elsewhere, name).section(QLatin1Char('/'), 0, -2)));
            QVERIFY(TestSupport::WriteFileAt(pathIn(elsewhere, name), name.toUtf8()));
        }
        QVERIFY(tree.start());
        const QString arrived = pathIn(tree.folder, QStringLiteral("recordings"));
        QVERIFY(moveEntry(elsewhere, arrived));
        for (const QString &name : names)
            QTRY_COMPARE_WITH_TIMEOUT(tree.count(pathIn(arrived, name)), 1, kLimitMs);
        const QString later = pathIn(arrived, QStringLiteral("deeper/c.mp4"));
        QVERIFY(TestSupport::WriteFileAt(later, "c"));
        QTRY_COMPARE_WITH_TIMEOUT(tree.count(later), 1, kLimitMs);
        QVERIFY(tree.settle());
        QCOMPARE(tree.files().size(), names.size() + 1);
    }

    // Many files closed at once, before the watch reads a single notification,
    // are each handed on once, also when there are more than the system keeps
    // notifications for, and it drops the rest.
    void manyAtOnce_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("a thousand") << 1000;
        // Each file tells of being made and of being closed.
        QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
        const int kept = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 0;
        if (kept > 0 && kept <= 100000)
            QTest::newRow("more than the system keeps") << kept / 2 + 500;
    }
    void manyAtOnce()
    {
        QFETCH(int, files);
        Watched watched(QStringLiteral("many"), notified());
        QVERIFY(watched.start());
        QStringList paths;
        for (int i = 0; i < files; ++i) {
            paths << pathIn(watched.folder, QStringLiteral("clip-%1.mp4").arg(i));
            QVERIFY(TestSupport::WriteFileAt(paths.last(), QByteArray::number(i)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(watched.files().size() >= files, kLimitMs);
        QVERIFY(watched.settle());
        QStringList handedOn = watched.files();
        handedOn.sort();
        paths.sort();
        QCOMPARE(handedOn, paths);
    }

    // Names that are no text arrive as the bytes they are.
    void namesThatAreNoText_data()
    {
        QTest::addColumn<FolderWatch::Options>("options");
        QTest::newRow("notified") << notified(true);
        QTest::newRow("looked at") << lookedAt(true);
    }
    void namesThatAreNoText()
    {
        QFETCH(FolderWatch::Options, options);
        Watched watched(QStringLiteral("names"), options);
        QVERIFY(watched.start());
        const QString folder = pathIn(watched.folder, Platform::DecodeFileName("d\xff"));
        QVERIFY(Platform::MakeFolders(folder));
        const QString path = pathIn(folder, Platform::DecodeFileName("Caf\xe9.mp4"));
        QVERIFY(TestSupport::WriteFileAt(path, "caf"));
        QTRY_COMPARE_WITH_TIMEOUT(watched.count(path), 1, kLimitMs);
        QVERIFY(Platform::StampOfFile(watched.handedOn.constFirst()).isFile);
        QVERIFY(watched.settle());
        QCOMPARE(watched.files(), QStringList{path});
    }

    // Where writers cannot be seen, a file that keeps changing is not handed
    // on; once it has stayed the same over a quiet period, it is, once.
    void quietPeriod()
    {
        Watched watched(QStringLiteral("quiet"), lookedAt());
        QSignalSpy slowly(&watched.watch, &FolderWatch::lookingSlowly);
        QVERIFY(watched.start());
        QCOMPARE(slowly.count(), 1);
        QCOMPARE(slowly.at(0).at(1).value<FolderWatch::LookReason>(), FolderWatch::LookReason::Asked);

        const QString path = pathIn(watched.folder, QStringLiteral("slow.mp4"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // A slow copy: a piece far more often than the watch looks.
        QTimer writer;
        writer.setInterval(20);
        QObject::connect(&writer, &QTimer::timeout, [&copy] {
            if (copy.write("piece") > 0)
                copy.flush();
        });
        writer.start();
        QVERIFY(watched.settle());
        QVERIFY(watched.settle());
        QCOMPARE(watched.count(path), 0);

        writer.stop();
        QTRY_COMPARE_WITH_TIMEOUT(watched.count(path), 1, kLimitMs);
        const qint64 size = copy.size();
        copy.close();
        QCOMPARE(Platform::StampOfFile(path).size, size);
        QVERIFY(watched.settle());
        QCOMPARE(watched.files(), QStringList{path});
    }

    // The files already there when the watch starts are handed on, once
    // quiet, only when asked for.
    void filesThereAtTheStart_data()
    {
        QTest::addColumn<FolderWatch::Options>("options");
        QTest::addColumn<bool>("handOnExisting");
        QTest::newRow("notified") << notified(true) << true;
        QTest::newRow("notified, not asked") << notified(true) << false;
        QTest::newRow("looked at") << lookedAt(true) << true;
        QTest::newRow("looked at, not asked") << lookedAt(true) << false;
    }
    void filesThereAtTheStart()
    {
        QFETCH(FolderWatch::Options, options);
        QFETCH(bool, handOnExisting);
        options.handOnExisting = handOnExisting;
        Watched watched(QStringLiteral("start"), options);
        const QStringList paths{pathIn(watched.folder, QStringLiteral("a.mp4")),
                                pathIn(watched.folder, QStringLiteral("sub/b.mp4"))};
        QVERIFY(Platform::MakeFolders(pathIn(watched.folder, QStringLiteral("sub"))));
        for (const QString &path : paths)
            QVERIFY(TestSupport::WriteFileAt(path, "there"));
        QVERIFY(watched.start());
        if (handOnExisting)
            QTRY_COMPARE_WITH_TIMEOUT(watched.files().size(), paths.size(), kLimitMs);
        QVERIFY(watched.settle());
        QStringList handedOn = watched.files();
        handedOn.sort();
        QCOMPARE(handedOn, handOnExisting ? paths : QStringList());
    }

    // The folder itself going away ends the watch, and says so once.
    void folderGoesAway_data()
    {
        QTest::addColumn<FolderWatch::Options>("options");
        QTest::addColumn<bool>("removed"); // else renamed
        QTest::newRow("notified, removed") << notified(true) << true;
        QTest::newRow("notified, renamed") << notified(true) << false;
        QTest::newRow("looked at, removed") << lookedAt(true) << true;
        QTest::newRow("looked at, renamed") << lookedAt(true) << false;
    }
    void folderGoesAway()
    {
        QFETCH(FolderWatch::Options, options);
        QFETCH(bool, removed);
        Watched watched(QStringLiteral("going"), options);
        QVERIFY(Platform::MakeFolders(pathIn(watched.folder, QStringLiteral("sub"))));
        QVERIFY(watched.start());
        QVERIFY(watched.settle());
        if (removed) {
            QVERIFY(Platform::RemoveEntry(pathIn(watched.folder, QStringLiteral("marker-1"))));
            QVERIFY(::rmdir(Platform::EncodeFileName(pathIn(watched.folder, QStringLiteral("sub"))).constData()) == 0);
            QVERIFY(::rmdir(Platform::EncodeFileName(watched.folder).constData()) == 0);
        } else {
            QVERIFY(moveEntry(watched.folder, watched.folder + QStringLiteral("-renamed")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(watched.failures.count(), 1, kLimitMs);
        QVERIFY(!watched.failures.at(0).at(0).toString().isEmpty());
        // Nothing more comes: not from the old folder, not a second failure.
        const QString later =
            pathIn(removed ? watched.folder : watched.folder + QStringLiteral("-renamed"), QStringLiteral("late.mp4"));
        QVERIFY(Platform::MakeFolders(later.section(QLatin1Char('/'), 0, -2)));
        QVERIFY(TestSupport::WriteFileAt(later, "late"));
        Watched other(QStringLiteral("other"), options);
        QVERIFY(other.start());
        QVERIFY(other.settle());
        QCOMPARE(watched.files(), QStringList());
        QCOMPARE(watched.failures.count(), 1);
    }

    // A folder that is not there, or is no folder, cannot be watched.
    void cannotStart()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("none"));
        const QString file = pathIn(folder, QStringLiteral("file.mp4"));
        QVERIFY(TestSupport::WriteFileAt(file, "x"));
        for (const QString &path : {pathIn(folder, QStringLiteral("missing")), file}) {
            FolderWatch watch(path, notified());
            QSignalSpy failures(&watch, &FolderWatch::watchFailed);
            QVERIFY(!watch.start());
            QCOMPARE(failures.count(), 1);
        }
    }
};

AUDIOLYTH_TEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"
