// Which files a drop of files and folders brings: every video found under
// its exact name, nothing hidden, and nothing left out in silence.

#include "common/videosearch.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds small trees of real files, folders and links, has VideosOfDrop search them and compares
// the result, order included. Each row of drops_data gives a tree, the paths dropped, the depth of
// the search and the entries expected, which drops() creates and checks under a new root. Names
// are held as the QString that DecodeFileName makes of raw bytes and are encoded again for system
// calls, so the tables can hold names that are not valid UTF-8.
QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
}

// Makes each entry under root: "name/" a folder, "name>target" a link, any
// other a file of 10 bytes.
bool makeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Without a '>' section() gives the whole entry, so this serves all three kinds. For
        // "l/back>.." the path ends in l/back and the link holds "..", which resolves from the
        // link's own folder.
        const QString path = root + QLatin1Char('/') + entry.section(QLatin1Char('>'), 0, 0);
        bool made = false;
        if (entry.endsWith(QLatin1Char('/')))
            made = Platform::MakeFolders(path);
        else if (entry.contains(QLatin1Char('>')))
            made = ::symlink(Platform::EncodeFileName(entry.section(QLatin1Char('>'), 1)).constData(),
                             Platform::EncodeFileName(path).constData())
                == 0;
        else
            made = TestSupport::WriteFileAt(path, "0123456789");
        if (!made)
            return false;
    }
    return true;
}
} // namespace

class TestVideoSearch : public QObject
{
    Q_OBJECT

private slots:
    void drops_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<bool>("wholeTree");
        QTest::addColumn<QStringList>("found"); // "path|size|added folder", relative to the root

        const QStringList mac{
            QStringLiteral("v/"),         QStringLiteral("v/clip.mp4"),      QStringLiteral("v/._clip.mp4"),
            QStringLiteral("v/.thumbs/"), QStringLiteral("v/.thumbs/a.mp4"), QStringLiteral("v/sub/"),
            QStringLiteral("v/sub/b.avi")};
        QTest::newRow("hidden files and folders, the top")
            << mac << QStringList{QStringLiteral("v")} << false << QStringList{QStringLiteral("v/clip.mp4|10|v")};
        // The last part is the folder that was dropped, not the one holding the file: b.avi lies
        // in v/sub but carries v.
        QTest::newRow("hidden files and folders, the tree")
            << mac << QStringList{QStringLiteral("v")} << true
            << QStringList{QStringLiteral("v/clip.mp4|10|v"), QStringLiteral("v/sub/b.avi|10|v")};
        QTest::newRow("a hidden file named by itself") << mac << QStringList{QStringLiteral("v/._clip.mp4")} << true
                                                       << QStringList{QStringLiteral("v/._clip.mp4|10|")};

        // The bytes e8, e9 and ff are not valid UTF-8 here; a decoding that replaced them could
        // make the three names starting with a equal. A hex escape runs on over hex digits, so the
        // character after it must not be one.
        const QStringList archive{bytes("t/"),          bytes("t/Caf\xe9/"),    bytes("t/Caf\xe9/one.mp4"),
                                  bytes("t/a\xff.mp4"), bytes("t/a\xe9.mp4"),   bytes("t/a\xe8.mp4"),
                                  bytes("t/n\nl.mkv"),  bytes("t/x\x1b[2J.avi")};
        // A folder's own files come before those of its subfolders, which is why one.mp4 stands
        // last.
        QTest::newRow("names of any bytes")
            << archive << QStringList{QStringLiteral("t")} << true
            << QStringList{bytes("t/a\xe8.mp4|10|t"), bytes("t/a\xe9.mp4|10|t"),    bytes("t/a\xff.mp4|10|t"),
                           bytes("t/n\nl.mkv|10|t"),  bytes("t/x\x1b[2J.avi|10|t"), bytes("t/Caf\xe9/one.mp4|10|t")};
        // Files named one by one keep the order of the drop: ff before e9, the reverse of the
        // search above.
        QTest::newRow("a name of bytes named by itself")
            << archive << QStringList{bytes("t/a\xff.mp4"), bytes("t/a\xe9.mp4")} << false
            << QStringList{bytes("t/a\xff.mp4|10|"), bytes("t/a\xe9.mp4|10|")};
        QTest::newRow("a folder of bytes named") << archive << QStringList{bytes("t/Caf\xe9")} << false
                                                 << QStringList{bytes("t/Caf\xe9/one.mp4|10|t/Caf\xe9")};

        // A link with a video's name that leads nowhere is listed for the run
        // to report; links to folders are not followed.
        const QStringList links{QStringLiteral("l/"), QStringLiteral("l/gone.mp4>nowhere"),
                                QStringLiteral("l/notes.txt>nowhere"), QStringLiteral("l/back>..")};
        // The folder link leads to the root, so following it would come back to l. The notes link
        // is left out by its name, and the size -1 marks the link without a target.
        QTest::newRow("links") << links << QStringList{QStringLiteral("l")} << true
                               << QStringList{QStringLiteral("l/gone.mp4|-1|l")};
    }
    void drops()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, named);
        QFETCH(bool, wholeTree);
        QFETCH(QStringList, found);
        const QString root = TestSupport::NewFolder(QStringLiteral("drop"));
        QVERIFY(makeTree(root, tree));
        QStringList paths;
        for (const QString &name : named)
            paths << root + QLatin1Char('/') + name;
        QStringList listed;
        const auto files =
            VideosOfDrop(paths, MissingPaths::Left, wholeTree ? FolderSearch::WholeTree : FolderSearch::TopOnly);
        for (const DroppedFile &file : files) {
            // The prefix is checked first because mid() below cuts by length alone. An empty added
            // folder stays empty there, hence the expected entries that end in '|'.
            QVERIFY(file.path.startsWith(root + QLatin1Char('/')));
            QVERIFY(file.addedFolder.isEmpty() || file.addedFolder.startsWith(root + QLatin1Char('/')));
            listed << file.path.mid(root.size() + 1) + QLatin1Char('|') + QString::number(file.size) + QLatin1Char('|')
                    + file.addedFolder.mid(root.size() + 1);
        }
        QCOMPARE(listed, found);
    }

    // A folder that cannot be read stands for itself, where its videos would
    // have been: the run reports it.
    void unreadableFolder()
    {
        const QString root = TestSupport::NewFolder(QStringLiteral("locked"));
        QVERIFY(makeTree(root,
                         {QStringLiteral("v/"), QStringLiteral("v/a.mp4"), QStringLiteral("v/locked/"),
                          QStringLiteral("v/locked/b.mp4"), QStringLiteral("v/z.mp4")}));
        // The rights go only after the tree is made, since b.mp4 could not be written into the
        // folder without them.
        QVERIFY(::chmod(Platform::EncodeFileName(root + QStringLiteral("/v/locked")).constData(), 0) == 0);
        // The lambda hands back a bool because QVERIFY returns without a value and cannot stand
        // inside it.
        const std::optional<bool> listed = TestSupport::WithoutOverridingRights([&root] {
            QStringList paths;
            for (const DroppedFile &file :
                 VideosOfDrop({root + QStringLiteral("/v")}, MissingPaths::Left, FolderSearch::WholeTree))
                paths << file.path.mid(root.size() + 1) + QLatin1Char('|') + QString::number(file.size);
            return paths
                == QStringList{QStringLiteral("v/a.mp4|10"), QStringLiteral("v/z.mp4|10"),
                               QStringLiteral("v/locked|0")};
        });
        ::chmod(Platform::EncodeFileName(root + QStringLiteral("/v/locked")).constData(), 0700);
        // The folder's rights are given back before any exit below, so a skipped or failed check
        // does not leave it locked.
        if (!listed)
            QSKIP("no process without the rights to pass over file permissions could be made");
        QVERIFY(*listed);
    }
};

AUDIOLYTH_TEST_MAIN(TestVideoSearch)

#include "tst_videosearch.moc"
