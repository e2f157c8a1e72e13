// The files of a command-line batch: the list read by --files-from, the
// shares of --shard (the same files on every machine, in every order), the
// output names over the whole list, and the folders kept under --base.

#include "cli/batchfiles.h"
#include "cli/filelist.h"
#include "cli/shard.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

// Both optional types serve as table columns, where an empty optional stands for "rejected" or
// "outside".
Q_DECLARE_METATYPE(std::optional<Shard>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// share index of count for each file, over every share.
QMap<QString, int> sharesOf(BatchListing listing, int count)
{
    // Ends up sorted by path, which lets callers compare its keys with a sorted list.
    QMap<QString, int> shares;
    // The listing is a copy, so these settings do not reach the caller's, which sharesOfAFolder()
    // and sharesOfAList() use again.
    listing.sharded = true;
    listing.shardCount = count;
    // Shares count from 1 up to and including count.
    for (int index = 1; index <= count; ++index) {
        listing.shardIndex = index;
        // The loop binds to a data member of the returned object, which keeps that whole temporary
        // alive until the loop ends. A getter returning a reference would not do so in C++ before
        // C++23.
        for (const QString &path : FilesOfBatch(listing).paths) {
            // QFAIL would not compile here, since it holds a return without a value. Calling qFail
            // directly marks the test as failed and lets the loop go on. A path that comes twice
            // within one share is caught as well.
            if (shares.contains(path))
                QTest::qFail(qPrintable(QStringLiteral("in two shares: ") + path), __FILE__, __LINE__);
            shares.insert(path, index);
        }
    }
    return shares;
}

} // namespace

// The clips are written once and only read afterwards, so the tests do not depend on each other's
// order. namesOverTheWholeList() makes a folder of its own because it needs clashing names.
class TestShares : public QObject
{
    Q_OBJECT
    QString m_root;
    QStringList m_clips; // absolute, under m_root/clips

private slots:
    // Qt Test runs this once before the other tests; if a check fails here, they are not run.
    void initTestCase()
    {
        m_root = TestSupport::NewFolder(QStringLiteral("shares"));
        m_clips.clear();
        for (int i = 0; i < 30; ++i) {
            // Spreads the clips over the folders 0, 1 and 2, ten in each: i = 7 gives
            // clips/1/clip7.mp4. The arg() calls apply to the literal only, so a percent sign in
            // m_root is left alone.
            const QString path = m_root + QStringLiteral("/clips/%1/clip%2.mp4").arg(i % 3).arg(i);
            QVERIFY(Platform::MakeFolders(QFileInfo(path).absolutePath()));
            QVERIFY(TestSupport::WriteFileAt(path, "x"));
            m_clips << path;
        }
        // The tests compare this list with the keys of a QMap, which come in ascending order.
        // Creation order would differ, as clip1 lies in folder 1 and clip3 in folder 0.
        std::sort(m_clips.begin(), m_clips.end());
    }

    // A share is valid when 1 <= index <= count and the text is nothing but two plain numbers
    // around one slash.
    void parseShard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Shard>>("shard");
        QTest::newRow("first of one") << "1/1" << std::optional<Shard>(Shard{1, 1});
        QTest::newRow("last of three") << "3/3" << std::optional<Shard>(Shard{3, 3});
        QTest::newRow("zero") << "0/3" << std::optional<Shard>();
        QTest::newRow("beyond the count") << "4/3" << std::optional<Shard>();
        QTest::newRow("no shares") << "1/0" << std::optional<Shard>();
        QTest::newRow("negative") << "-1/3" << std::optional<Shard>();
        QTest::newRow("a sign") << "+1/3" << std::optional<Shard>();
        // QString::toInt() ignores blanks around the digits, so a number conversion alone would
        // let this text pass.
        QTest::newRow("spaces") << " 1/3" << std::optional<Shard>();
        QTest::newRow("letters") << "a/b" << std::optional<Shard>();
        QTest::newRow("three parts") << "1/3/4" << std::optional<Shard>();
        QTest::newRow("no count") << "1/" << std::optional<Shard>();
        QTest::newRow("empty") << "" << std::optional<Shard>();
        // The count exceeds 2147483647, the largest 32-bit int; it has to be refused, not cut down
        // to some other number.
        QTest::newRow("beyond int") << "1/99999999999" << std::optional<Shard>();
    }
    void parseShard()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Shard>, shard);
        const std::optional<Shard> parsed = ParseShard(text);
        // Must come before the members are read: a mismatch returns here, so the optional is never
        // dereferenced while empty.
        QCOMPARE(parsed.has_value(), shard.has_value());
        if (shard) {
            QCOMPARE(parsed->index, shard->index);
            QCOMPARE(parsed->count, shard->count);
        }
    }

    // The SHA-256 of the key's bytes, not a hash seeded per process: these
    // values are those of `sha256sum`, read as a number from the first 8 bytes.
    void shareOfKey_data()
    {
        // The expected share lies between 1 and count. The same key has to give the same number on
        // every machine, or two machines would convert one file twice or leave it out.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("share");
        QTest::newRow("clips/a.mp4 of 3") << QByteArray("clips/a.mp4") << 3 << 1;
        QTest::newRow("clips/a.mp4 of 1000") << QByteArray("clips/a.mp4") << 1000 << 373;
        // The folder is part of the key: of three shares "a.mp4" falls into 2, but "clips/a.mp4"
        // into 1.
        QTest::newRow("a.mp4 of 3") << QByteArray("a.mp4") << 3 << 2;
        QTest::newRow("absolute of 7") << QByteArray("/srv/x/clips/b.mkv") << 7 << 4;
        // The key is bytes, not text, so a name that is no valid UTF-8 is hashed without a lossy
        // conversion first.
        QTest::newRow("not UTF-8 of 7") << QByteArray("caf\xe9.mp4") << 7 << 6;
        QTest::newRow("one share") << QByteArray("a.mp4") << 1 << 1;
    }
    void shareOfKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, count);
        QFETCH(int, share);
        QCOMPARE(ShareOf(key, count), share);
    }

    // A folder named by an absolute or a relative path: each file falls
    // into the same one share; the shares are
    // disjoint and together the whole tree.
    void sharesOfAFolder()
    {
        BatchListing absolute;
        absolute.keepFolders = true;
        absolute.outputFolder = m_root + QStringLiteral("/out");
        absolute.paths = {m_root + QStringLiteral("/clips")};
        const QMap<QString, int> shares = sharesOf(absolute, 3);
        // Equal to the full list of clips, so no file is left out; sharesOf() has already made
        // sure that none comes twice.
        QCOMPARE(QStringList(shares.keys()), m_clips);
        // One share holding all 30 files would still be disjoint and complete, so each share is
        // also asked to hold at least one.
        for (int index = 1; index <= 3; ++index)
            QVERIFY2(std::count(shares.cbegin(), shares.cend(), index) > 0, "a share of 30 files is empty");

        // The working folder belongs to the whole process. It is put back before the final
        // comparison, so a failure there cannot leave later tests in m_root.
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root));
        BatchListing relative = absolute;
        // With m_root as the working folder this names the same tree. The maps' keys are compared
        // too, so the paths must come out absolute and free of "./".
        relative.paths = {QStringLiteral("./clips/")};
        const QMap<QString, int> relativeShares = sharesOf(relative, 3);
        QVERIFY(QDir::setCurrent(working));
        QCOMPARE(relativeShares, shares);
    }

    // A list of files: the same shares in reverse order, a file listed
    // twice counted once.
    void sharesOfAList()
    {
        BatchListing listing;
        listing.outputFolder = m_root + QStringLiteral("/out");
        listing.paths = m_clips;
        const QMap<QString, int> shares = sharesOf(listing, 4);
        QCOMPARE(QStringList(shares.keys()), m_clips);
        std::reverse(listing.paths.begin(), listing.paths.end());
        // Now 31 entries for 30 files. If the repeated clip were returned twice, sharesOf() would
        // report it.
        listing.paths << m_clips.first();
        QCOMPARE(sharesOf(listing, 4), shares);
    }

    // Videos of one name take numbered names in the order of their keys'
    // bytes, over the whole list: in any share and any order the same file
    // gets the same name, and no two files one name, whatever the letter case.
    void namesOverTheWholeList()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("same-names")) + QStringLiteral("/clips");
        // Three of these have the base name "a" once letter case is ignored. "A.avi" comes first
        // and keeps the plain name, "a (2).mp4" keeps its own, so "a.mkv" finds both "a" and "a
        // (2)" taken and gets (3), and "a.mp4" gets (4).
        const QStringList names{QStringLiteral("a.mp4"), QStringLiteral("a.mkv"), QStringLiteral("A.avi"),
                                QStringLiteral("a (2).mp4"), QStringLiteral("b.mp4")};
        QVERIFY(Platform::MakeFolders(folder));
        for (const QString &name : names)
            QVERIFY(TestSupport::WriteFileAt(folder + QLatin1Char('/') + name, "x"));
        // In byte order: "A.avi" < "a (2).mp4" < "a.mkv" < "a.mp4" < "b.mp4".
        const QMap<QString, QString> expected{
            {QStringLiteral("A.avi"), QString()},
            {QStringLiteral("a (2).mp4"), QString()},
            {QStringLiteral("a.mkv"), QStringLiteral(" (3)")},
            {QStringLiteral("a.mp4"), QStringLiteral(" (4)")},
            {QStringLiteral("b.mp4"), QString()},
        };
        // Runs the list forwards and backwards against the same expected map, so the order of the
        // input must not show in the names.
        for (const QStringList &order : {names, QStringList{names.crbegin(), names.crend()}}) {
            BatchListing listing;
            listing.outputFolder = m_root + QStringLiteral("/out");
            for (const QString &name : order)
                listing.paths << folder + QLatin1Char('/') + name;
            listing.sharded = true;
            listing.shardCount = 3;
            // Gathers the suffixes of all three shares. Numbering within a share alone would give
            // a lower number to files whose rivals fall into another share.
            QMap<QString, QString> suffixes;
            for (int index = 1; index <= 3; ++index) {
                listing.shardIndex = index;
                const BatchFiles files = FilesOfBatch(listing);
                // Paths and suffixes are parallel lists: entry i of one belongs to entry i of the
                // other.
                for (qsizetype i = 0; i < files.paths.size(); ++i)
                    suffixes.insert(QFileInfo(files.paths.at(i)).fileName(), files.nameSuffixes.at(i));
            }
            QCOMPARE(suffixes, expected);
        }
    }

    // An empty optional means outside the base, an empty string means directly in it. Any other
    // result ends with a slash, ready to be put before a file name.
    void subfolderUnder_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QString>>("subfolder");
        QTest::newRow("the base's own file") << "/srv/clips"
                                             << "/srv/clips/a.mp4" << std::optional<QString>(QString());
        QTest::newRow("deeper") << "/srv/clips"
                                << "/srv/clips/2024/may/a.mp4" << std::optional<QString>(QStringLiteral("2024/may/"));
        QTest::newRow("a base with a slash") << "/srv/clips/"
                                             << "/srv/clips/x/a.mp4" << std::optional<QString>(QStringLiteral("x/"));
        QTest::newRow("outside") << "/srv/clips"
                                 << "/srv/other/a.mp4" << std::optional<QString>();
        // "/srv/clips-old" begins with the text "/srv/clips", so a match has to end at a folder
        // boundary.
        QTest::newRow("a longer name beside") << "/srv/clips"
                                              << "/srv/clips-old/a.mp4" << std::optional<QString>();
        QTest::newRow("above") << "/srv/clips"
                               << "/srv/a.mp4" << std::optional<QString>();
        // As text this lies under the base, but it resolves to /srv/a.mp4, so the dots must be
        // resolved before comparing.
        QTest::newRow("dot-dot back out") << "/srv/clips"
                                          << "/srv/clips/../a.mp4" << std::optional<QString>();
        // The root already ends with its slash; adding another would give "//", which no cleaned
        // path starts with.
        QTest::newRow("the root") << "/"
                                  << "/srv/a.mp4" << std::optional<QString>(QStringLiteral("srv/"));
    }
    void subfolderUnder()
    {
        QFETCH(QString, base);
        QFETCH(QString, source);
        QFETCH(std::optional<QString>, subfolder);
        // Compares presence and value in one step, so outside and directly in the base cannot be
        // mistaken for each other.
        QCOMPARE(SubfolderUnder(base, source), subfolder);
    }

    // Entries end at a line break, or at a NUL byte when the flag is set. Empty entries are
    // dropped, and a last entry without its end mark still counts.
    void pathsOfList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("nul");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("lines") << QByteArray("a.mp4\nb c.mp4\n") << false
                               << QStringList{QStringLiteral("a.mp4"), QStringLiteral("b c.mp4")};
        QTest::newRow("no last line break")
            << QByteArray("a.mp4\nb.mp4") << false << QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4")};
        QTest::newRow("empty lines") << QByteArray("\n\na.mp4\n\n") << false << QStringList{QStringLiteral("a.mp4")};
        QTest::newRow("a carriage return is part of the name")
            << QByteArray("a.mp4\r\n") << false << QStringList{QStringLiteral("a.mp4\r")};
        // The length is given because a QByteArray built from the literal alone would stop at the
        // first NUL. In this mode a line break is an ordinary part of a name.
        QTest::newRow("NUL") << QByteArray("a\nb.mp4\0c.mp4\0", 15) << true
                             << QStringList{QStringLiteral("a\nb.mp4"), QStringLiteral("c.mp4")};
        QTest::newRow("NUL, empty entries")
            << QByteArray("\0\0a.mp4", 7) << true << QStringList{QStringLiteral("a.mp4")};
        // Expects the decoding the rest of the program uses for file names, so the path still
        // leads to the file with that byte.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.mp4\n") << false
                                   << QStringList{Platform::DecodeFileName(QByteArray("caf\xe9.mp4"))};
        QTest::newRow("nothing") << QByteArray() << false << QStringList{};
    }
    void pathsOfList()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, nul);
        QFETCH(QStringList, paths);
        QCOMPARE(PathsOfList(list, nul), paths);
    }
};

QTEST_GUILESS_MAIN(TestShares)
#include "tst_shares.moc"
