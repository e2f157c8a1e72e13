// File names as the system holds them: their bytes kept in texts without
// loss, a folder's entries read whatever their names, folders made, and the
// program's own links that other programs are given.

#include "common/functions.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QMap>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A text of the code units given.
QString units(std::initializer_list<char16_t> codes)
{
    QString text;
    for (const char16_t code : codes)
        text += QChar(code);
    return text;
}

QByteArray linkTarget(const QString &path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(Platform::EncodeFileName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QByteArray() : QByteArray(buffer, int(length));
}

// A process number that no process has: that of a child that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    // Every name comes back as the same bytes; valid UTF-8 reads as usual,
    // and each byte of no character stands for itself.
    void names_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isText"); // valid text, as Qt and other programs take it
        QTest::newRow("plain") << QByteArray("clip.mp4") << QStringLiteral("clip.mp4") << true;
        QTest::newRow("UTF-8 letters") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Café") << true;
        QTest::newRow("beyond the first plane")
            << QByteArray("\xf0\x9f\x8e\xac.mp4") << QString::fromUtf8("\xf0\x9f\x8e\xac.mp4") << true;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfx") << units({0xFEFF, u'x'}) << true;
        QTest::newRow("control characters")
            << QByteArray("x\x1b]0;T\x07\n\x7f\xc2\x9by")
            << units({u'x', 0x1B, u']', u'0', u';', u'T', 0x07, u'\n', 0x7F, 0x9B, u'y'}) << true;
        QTest::newRow("Latin-1") << QByteArray("Caf\xe9") << units({u'C', u'a', u'f', 0xDCE9}) << false;
        QTest::newRow("a lone 0xff") << QByteArray("a\xff.mp4") << units({u'a', 0xDCFF, u'.', u'm', u'p', u'4'})
                                     << false;
        QTest::newRow("a character cut off") << QByteArray("a\xc3") << units({u'a', 0xDCC3}) << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF}) << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << units({0xDCED, 0xDCA0, 0xDC80}) << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})
                                         << false;
        // U+10080's second half is U+DC80, which an escaped 0x80 is too.
        QTest::newRow("a pair whose second half looks like a byte")
            << QByteArray("\xf0\x90\x82\x80\x80") << units({0xD800, 0xDC80, 0xDC80}) << false;
        QTest::newRow("continuation bytes alone") << QByteArray("\x80\xbf") << units({0xDC80, 0xDCBF}) << false;
    }
    void names()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, isText);
        QCOMPARE(Platform::DecodeFileName(bytes), text);
        QCOMPARE(Platform::EncodeFileName(text), bytes);
        QCOMPARE(Platform::IsTextName(text), isText);
        if (isText)
            QCOMPARE(text.toUtf8(), bytes);
        QCOMPARE(Platform::ProgramArguments(1, std::array<char *, 2>{bytes.data(), nullptr}.data()), QStringList{text});
    }

    // A text that no name decodes to still gives bytes: a lone surrogate
    // outside the bytes' range becomes U+FFFD, as Qt writes it.
    void textsOfNoName()
    {
        QCOMPARE(Platform::EncodeFileName(units({u'a', 0xD800, u'b'})),
                 QByteArray("a\xef\xbf\xbd"
                            "b"));
        QCOMPARE(Platform::EncodeFileName(units({0xDC7F})), QByteArray("\xef\xbf\xbd"));
        QVERIFY(!Platform::IsTextName(units({0xD800})));
    }

    // A folder's entries come with their exact names, hidden ones too, and
    // what each is; a name with bytes of no character is found again.
    void folderEntries()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("entries"));
        const QString latin = Platform::DecodeFileName("Caf\xe9.mp4");
        const QString other = Platform::DecodeFileName("Caf\xe8.mp4");
        QVERIFY(TestSupport::WriteFileAt(folder + QLatin1Char('/') + latin, "12345"));
        QVERIFY(TestSupport::WriteFileAt(folder + QLatin1Char('/') + other, "1"));
        QVERIFY(TestSupport::WriteFileAt(folder + QStringLiteral("/.hidden.mp4"), ""));
        const QString sub = folder + QLatin1Char('/') + Platform::DecodeFileName("d\xff");
        QVERIFY(Platform::MakeFolders(sub + QStringLiteral("/deeper")));
        QVERIFY(::symlink("d\xff", Platform::EncodeFileName(folder + QStringLiteral("/up")).constData()) == 0);
        QVERIFY(::symlink("gone", Platform::EncodeFileName(folder + QStringLiteral("/dangling.mp4")).constData()) == 0);

        const std::optional<QList<Platform::FolderEntry>> entries = Platform::ReadFolder(folder);
        QVERIFY(entries);
        QMap<QString, Platform::FolderEntry> byName;
        for (const Platform::FolderEntry &entry : *entries)
            byName.insert(entry.name, entry);
        QCOMPARE(byName.keys(),
                 (QStringList{QStringLiteral(".hidden.mp4"), other, latin, QStringLiteral("dangling.mp4"),
                              Platform::DecodeFileName("d\xff"), QStringLiteral("up")}));
        QVERIFY(byName[latin].isFile && byName[latin].lookedAt && !byName[latin].isLink);
        QCOMPARE(byName[latin].size, qint64(5));
        QCOMPARE(byName[other].size, qint64(1));
        QVERIFY(byName[Platform::DecodeFileName("d\xff")].isFolder);
        QVERIFY(byName[QStringLiteral("up")].isFolder && byName[QStringLiteral("up")].isLink);
        const Platform::FolderEntry dangling = byName[QStringLiteral("dangling.mp4")];
        QVERIFY(dangling.isLink && !dangling.lookedAt && !dangling.isFile);

        QVERIFY(Platform::StampOfFile(sub + QStringLiteral("/deeper")).isFolder);
        QCOMPARE(GetFileSize64(folder + QLatin1Char('/') + latin), qint64(5));
        QVERIFY(Platform::EntryExists(folder + QStringLiteral("/dangling.mp4")));
        QVERIFY(Platform::RemoveEntry(folder + QLatin1Char('/') + latin));
        QVERIFY(!Platform::EntryExists(folder + QLatin1Char('/') + latin));
        QVERIFY(Platform::EntryExists(folder + QLatin1Char('/') + other));
    }

    // A folder that cannot be read gives no entries at all, never an empty list.
    void unreadableFolder()
    {
        QVERIFY(!Platform::ReadFolder(TestSupport::IsolatedRoot() + QStringLiteral("/missing")));
        QVERIFY(!Platform::ReadFolder(TestSupport::NewFolder(QStringLiteral("file")) + QStringLiteral("/../missing")));
        const QString locked = TestSupport::NewFolder(QStringLiteral("locked"));
        QVERIFY(TestSupport::WriteFileAt(locked + QStringLiteral("/a.mp4"), ""));
        QVERIFY(::chmod(Platform::EncodeFileName(locked).constData(), 0) == 0);
        const std::optional<bool> read =
            TestSupport::WithoutOverridingRights([&locked] { return Platform::ReadFolder(locked).has_value(); });
        ::chmod(Platform::EncodeFileName(locked).constData(), 0700);
        if (!read)
            QSKIP("no process without the rights to pass over file permissions could be made");
        QVERIFY(!*read);
    }

    // The working folder as the system has it, whatever its bytes.
    void workingFolder()
    {
        const QString folder =
            TestSupport::NewFolder(QStringLiteral("work")) + QLatin1Char('/') + Platform::DecodeFileName("Caf\xe9");
        QVERIFY(Platform::MakeFolders(folder));
        const QString previous = Platform::WorkingFolder();
        QVERIFY(::chdir(Platform::EncodeFileName(folder).constData()) == 0);
        const QString found = Platform::WorkingFolder();
        QVERIFY(::chdir(Platform::EncodeFileName(previous).constData()) == 0);
        QCOMPARE(found, folder);
    }

    // A link of the program's own: a name of valid text with the suffix
    // asked for, in the private runtime folder, leading to the target's
    // bytes; gone with the object. Those of an instance that died are
    // cleared away; a running one's stay.
    void ownLinks()
    {
        const QString target =
            TestSupport::NewFolder(QStringLiteral("linked")) + QLatin1Char('/') + Platform::DecodeFileName("a\xff.mp4");
        const QString links = Platform::PrivateRuntimeFolder() + QStringLiteral("/links");
        QVERIFY(Platform::MakeFolders(links));
        const QString leftover = links + QStringLiteral("/%1-1.mp3").arg(endedProcess());
        const QString running = links + QStringLiteral("/%1-1.mp3").arg(::getppid());
        for (const QString &path : {leftover, running})
            QVERIFY(::symlink("/proc/self/fd/5", Platform::EncodeFileName(path).constData()) == 0);

        QString made;
        {
            const std::unique_ptr<Platform::OwnLink> link = Platform::MakeOwnLink(target, QStringLiteral(".mp4"));
            QVERIFY(link);
            made = link->path();
            QVERIFY(Platform::IsTextName(made));
            QVERIFY(made.endsWith(QLatin1String(".mp4")));
            QCOMPARE(QFileInfo(made).absolutePath(), links);
            QCOMPARE(linkTarget(made), Platform::EncodeFileName(target));
            const std::unique_ptr<Platform::OwnLink> second = Platform::MakeOwnLink(target, QStringLiteral(".mp4"));
            QVERIFY(second && second->path() != made);
            // A suffix that is no text is left out: the name stays text.
            const std::unique_ptr<Platform::OwnLink> bare =
                Platform::MakeOwnLink(target, Platform::DecodeFileName(".\xff"));
            QVERIFY(bare && Platform::IsTextName(bare->path()));
        }
        QVERIFY(!Platform::EntryExists(made));
        QVERIFY(!Platform::EntryExists(leftover));
        QVERIFY(Platform::EntryExists(running));
        Platform::RemoveEntry(running);
    }
};

AUDIOLYTH_TEST_MAIN(TestFileNames)

#include "tst_files.moc"
