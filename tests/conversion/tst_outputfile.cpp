#include "common/filenames.h"
#include "common/localfiles.h"
#include "conversion/output/outputfile.h"
#include "fatimage.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/processes.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Every entry of folder, hidden ones and links included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
}
} // namespace

// Temporary outputs: their names, their creation, commit and discard, links
// under the final name, clearing away those of dead instances, and the letter
// case rule of a folder.
class TestOutputFile : public QObject
{
    Q_OBJECT
    QString m_folder;

private slots:
    void init() { m_folder = TestSupport::NewFolder(QStringLiteral("out")); }
    void cleanup() { SetFolderCaseRule({}); }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("finalName");
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<int>("nameLimit");
        QTest::newRow("mp3") << "talk.mp3"
                             << ".talk.mp3.part-ab12cd.mp3" << 0;
        QTest::newRow("dots in the name") << "clip.part1.flac"
                                          << ".clip.part1.flac.part-ab12cd.flac" << 0;
        QTest::newRow("a copy's name") << "talk (2).m4a"
                                       << ".talk (2).m4a.part-ab12cd.m4a" << 0;
        QTest::newRow("no name before the extension") << ".mp3"
                                                      << "..mp3.part-ab12cd.mp3" << 0;
        // A name that fits its folder whose temporary name would not: the
        // part before the extension is cut short, between characters.
        const QString a251(251, QLatin1Char('a'));
        QTest::newRow("255 bytes") << a251 + QStringLiteral(".mp3")
                                   << QLatin1Char('.') + a251.left(234) + QStringLiteral(".mp3.part-ab12cd.mp3") << 0;
        const QString umlauts(125, QChar(0xe4)); // "ä", 2 bytes each
        QTest::newRow("250 bytes of two-byte letters")
            << umlauts + QStringLiteral(".flac")
            << QLatin1Char('.') + umlauts.left(116) + QStringLiteral(".flac.part-ab12cd.flac") << 0;
        QTest::newRow("a folder of shorter names")
            << QStringLiteral("talk.mp3") << QStringLiteral(".ta.mp3.part-ab12cd.mp3") << 23;
        QTest::newRow("just fits") << a251.left(234) + QStringLiteral(".mp3")
                                   << QLatin1Char('.') + a251.left(234) + QStringLiteral(".mp3.part-ab12cd.mp3") << 0;
        QTest::newRow("bytes of no character")
            << bytes("Caf\xe9 \xff.mp3") << bytes(".Caf\xe9 \xff.mp3.part-ab12cd.mp3") << 0;
        QTest::newRow("a line break") << "a\nb.mp3"
                                      << ".a\nb.mp3.part-ab12cd.mp3" << 0;
        QTest::newRow("a mark in the name") << "a.part-ab12cd.mp3"
                                            << ".a.part-ab12cd.mp3.part-ab12cd.mp3" << 0;
    }
    void temporaryNames()
    {
        QFETCH(QString, finalName);
        QFETCH(QString, temporary);
        QFETCH(int, nameLimit);
        const int limit = nameLimit > 0 ? nameLimit : kLongestName;
        QCOMPARE(TemporaryNameFor(finalName, QStringLiteral("ab12cd"), limit), temporary);
        QVERIFY(FileNameBytes(temporary) <= limit);
        QVERIFY(IsTemporaryName(temporary));
    }

    void notTemporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("not hidden") << "talk.mp3.part-ab12cd.mp3";
        QTest::newRow("another extension at the end") << ".talk.mp3.part-ab12cd.wav";
        QTest::newRow("token too short") << ".talk.mp3.part-ab12c.mp3";
        QTest::newRow("token in capitals") << ".talk.mp3.part-AB12CD.mp3";
        QTest::newRow("a final name") << "talk.mp3";
        QTest::newRow("a hidden final name") << ".talk.mp3";
        QTest::newRow("two dots in the extension") << ".talk.mp3.part-ab12cd.m.p3";
        QTest::newRow("nothing before the mark") << "..part-ab12cd.mp3";
    }
    void notTemporaryNames()
    {
        QFETCH(QString, name);
        QVERIFY(!IsTemporaryName(name));
    }

    // The temporary is new, empty, hidden and of the final name's form; a
    // commit puts it whole under the final name, a discard leaves the final
    // name as it was. Neither leaves anything else behind.
    void commitAndDiscard_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("before"); // a file under the final name already
        QTest::newRow("commit") << true << false;
        QTest::newRow("commit over an earlier file") << true << true;
        QTest::newRow("discard") << false << false;
        QTest::newRow("discard keeps the earlier file") << false << true;
    }
    void commitAndDiscard()
    {
        QFETCH(bool, commit);
        QFETCH(bool, before);
        const QString finalPath = m_folder + QStringLiteral("/talk.mp3");
        if (before)
            QVERIFY(writeFile(finalPath, "earlier"));
        {
            TemporaryOutput output(finalPath);
            QVERIFY(output.isValid());
            const QFileInfo temporary(output.temporaryPath());
            QCOMPARE(temporary.absolutePath(), m_folder);
            QVERIFY(IsTemporaryName(temporary.fileName()));
            QVERIFY(temporary.fileName().startsWith(QLatin1String(".talk.mp3.part-")));
            QCOMPARE(FileSize(output.temporaryPath()), qint64(0));
            QVERIFY(writeFile(output.temporaryPath(), "new sound"));
            if (commit)
                QVERIFY(output.commit());
            else
                output.discard();
            QVERIFY(!QFileInfo::exists(temporary.absoluteFilePath()));
            QVERIFY(output.temporaryPath().isEmpty());
        }
        const QByteArray expected = commit ? "new sound" : before ? "earlier" : "";
        QCOMPARE(ReadFileBytes(finalPath), expected);
        QCOMPARE(entries(m_folder), commit || before ? QStringList{QStringLiteral("talk.mp3")} : QStringList());
    }

    // Committed with times, the file has them under its final name; without,
    // the times it was written at.
    void commitWithTimes_data()
    {
        QTest::addColumn<bool>("withTimes");
        QTest::newRow("with times") << true;
        QTest::newRow("without") << false;
    }
    void commitWithTimes()
    {
        QFETCH(bool, withTimes);
        const QString finalPath = m_folder + QStringLiteral("/talk.mp3");
        TemporaryOutput output(finalPath);
        QVERIFY(writeFile(output.temporaryPath(), "new sound"));
        const Platform::FileStamp written = output.stamp();
        Platform::FileStamp video;
        video.modifiedNs = TestSupport::kPastModifiedNs;
        video.accessedNs = TestSupport::kPastAccessedNs;
        QVERIFY(withTimes ? output.commit(video) : output.commit());
        const Platform::FileStamp placed = Platform::StampOfFile(finalPath);
        QCOMPARE(placed.modifiedNs, withTimes ? TestSupport::kPastModifiedNs : written.modifiedNs);
        if (withTimes)
            QCOMPARE(placed.accessedNs, TestSupport::kPastAccessedNs);
        QCOMPARE(ReadFileBytes(finalPath), QByteArray("new sound"));
    }

    // A file system that keeps times coarsely, or refuses them, still takes
    // the whole file: its date is only a date.
    void timesOnAFatStick()
    {
        FatImage stick;
        QString why;
        if (!stick.mount(TestSupport::NewFolder(QStringLiteral("stick")), &why))
            QSKIP(qPrintable(why));
        const QString finalPath = stick.mountPoint() + QStringLiteral("/talk.mp3");
        TemporaryOutput output(finalPath);
        QVERIFY(output.isValid());
        QVERIFY(writeFile(output.temporaryPath(), "new sound"));
        Platform::FileStamp video;
        video.modifiedNs = TestSupport::kPastModifiedNs;
        video.accessedNs = TestSupport::kPastAccessedNs;
        QVERIFY(output.commit(video));
        QCOMPARE(ReadFileBytes(finalPath), QByteArray("new sound"));
        QCOMPARE(entries(stick.mountPoint()), QStringList{QStringLiteral("talk.mp3")});
    }

    void destroyingDiscards()
    {
        QString temporary;
        {
            TemporaryOutput output(m_folder + QStringLiteral("/talk.mp3"));
            temporary = output.temporaryPath();
            QVERIFY(QFileInfo::exists(temporary));
        }
        QVERIFY(!QFileInfo::exists(temporary));
        QCOMPARE(entries(m_folder), QStringList());
    }

    void noTemporaryInAMissingFolder()
    {
        TemporaryOutput output(m_folder + QStringLiteral("/gone/talk.mp3"));
        QVERIFY(!output.isValid());
        QVERIFY(!output.commit());
        QCOMPARE(entries(m_folder), QStringList());
    }

    // A link under the final name is replaced by the output; what it points
    // to stays as it was, also when it is gone.
    void linkUnderTheFinalName_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file") << false;
        QTest::newRow("dangling link") << true;
    }
    void linkUnderTheFinalName()
    {
        QFETCH(bool, dangling);
        const QString target = TestSupport::NewFolder(QStringLiteral("elsewhere")) + QStringLiteral("/.bashrc");
        if (!dangling)
            QVERIFY(writeFile(target, "alias ls='ls -F'\n"));
        const QString finalPath = m_folder + QStringLiteral("/clip.mp3");
        QVERIFY(QFile::link(target, finalPath));

        TemporaryOutput output(finalPath);
        QVERIFY(writeFile(output.temporaryPath(), "new sound"));
        QVERIFY(output.commit());
        QVERIFY(!QFileInfo(finalPath).isSymLink());
        QCOMPARE(ReadFileBytes(finalPath), QByteArray("new sound"));
        QCOMPARE(QFileInfo::exists(target), !dangling);
        if (!dangling)
            QCOMPARE(ReadFileBytes(target), QByteArray("alias ls='ls -F'\n"));
    }

    // Creating never opens what stands under the name: a file, a link to a
    // file, a dangling link.
    void creationNeverOpensAnEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("link") << "link";
        QTest::newRow("dangling link") << "dangling";
    }
    void creationNeverOpensAnEntry()
    {
        QFETCH(QString, kind);
        const QString target = TestSupport::NewFolder(QStringLiteral("elsewhere")) + QStringLiteral("/target");
        const QString path = m_folder + QStringLiteral("/.talk.mp3.part-ab12cd.mp3");
        if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(path, "there"));
        } else {
            if (kind == QLatin1String("link"))
                QVERIFY(writeFile(target, "there"));
            QVERIFY(QFile::link(target, path));
        }
        QVERIFY(!Platform::CreateHeldFile(path));
        if (kind != QLatin1String("dangling"))
            QCOMPARE(ReadFileBytes(path), QByteArray("there"));
        else
            QVERIFY(!QFileInfo::exists(target));
    }

    // What a killed instance left goes; what a running instance holds, links
    // and files of other names stay.
    void staleTemporaries()
    {
        const QString elsewhere = TestSupport::NewFolder(QStringLiteral("elsewhere"));
        QVERIFY(writeFile(elsewhere + QStringLiteral("/target.mp3"), "keep"));
        const QStringList kept{
            QStringLiteral(".talk.mp3.part-ab12cd.wav"), // not of the form
            QStringLiteral("talk.mp3.part-ab12cd.mp3"),  // not hidden
            QStringLiteral("talk.mp3"),
        };
        for (const QString &name : kept)
            QVERIFY(writeFile(m_folder + QLatin1Char('/') + name, "user's"));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/target.mp3"),
                            m_folder + QStringLiteral("/.link.mp3.part-ab12cd.mp3")));
        QDir(m_folder).mkdir(QStringLiteral(".folder.mp3.part-ab12cd.mp3"));
        QVERIFY(writeFile(m_folder + QStringLiteral("/.dead.mp3.part-0a1b2c.mp3"), "half"));
        QVERIFY(writeFile(m_folder + QStringLiteral("/.dead.m4a.part-zzzzzz.m4a"), "half"));
        QVERIFY(TestSupport::WriteFileAt(m_folder + bytes("/.Caf\xe9.mp3.part-0a1b2c.mp3"), "half"));
        TemporaryOutput running(m_folder + QStringLiteral("/running.mp3"));
        QVERIFY(writeFile(running.temporaryPath(), "being written"));

        QCOMPARE(RemoveStaleTemporaries(m_folder), 3);
        QStringList expected = kept;
        expected << QStringLiteral(".link.mp3.part-ab12cd.mp3") << QStringLiteral(".folder.mp3.part-ab12cd.mp3")
                 << QFileInfo(running.temporaryPath()).fileName();
        expected.sort();
        QCOMPARE(entries(m_folder), expected);
        QCOMPARE(ReadFileBytes(running.temporaryPath()), QByteArray("being written"));
        QCOMPARE(ReadFileBytes(elsewhere + QStringLiteral("/target.mp3")), QByteArray("keep"));
        QVERIFY(running.commit());
    }

    // A temporary held by another process (an instance converting into the
    // same folder) stays until that process is gone, however it ends.
    void temporaryOfAnotherProcess()
    {
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            QSKIP("the flock tool is not installed");
        const QString path = m_folder + QStringLiteral("/.talk.mp3.part-ab12cd.mp3");
        QVERIFY(writeFile(path, "half"));
        const QString ready = m_folder + QStringLiteral("/ready");
        QProcess holder;
        // flock holds the lock itself (-o) and runs the command once it has
        // it; the command waits for the end of its input.
        holder.start(flock,
                     {QStringLiteral("-o"), QStringLiteral("-x"), path, QStringLiteral("-c"),
                      QStringLiteral("touch '%1' && read line").arg(ready)});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(ready));
        QCOMPARE(RemoveStaleTemporaries(m_folder), 0);
        QVERIFY(QFileInfo::exists(path));
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QCOMPARE(RemoveStaleTemporaries(m_folder), 1);
        QVERIFY(!QFileInfo::exists(path));
        QFile::remove(ready);
    }

    // An NFS client makes an exclusive flock lock a lock of the whole file on
    // the server, which it grants only to a descriptor open for writing: the
    // clean-up opens every temporary it looks at so, and one that is held
    // stays all the same. (The kernel tells how a file was open when it is
    // closed.)
    void cleanUpOpensForWriting()
    {
        TemporaryOutput running(m_folder + QStringLiteral("/running.mp3"));
        const QString name = QFileInfo(running.temporaryPath()).fileName();
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_folder).constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)
                >= 0);
        QCOMPARE(RemoveStaleTemporaries(m_folder), 0);
        QStringList closedAfterWriting;
        QStringList closedAfterReading;
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                (event->mask & IN_CLOSE_WRITE ? closedAfterWriting : closedAfterReading)
                    << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        ::close(watch);
        QCOMPARE(closedAfterWriting, QStringList{name});
        QCOMPARE(closedAfterReading, QStringList());
        QVERIFY(QFileInfo::exists(running.temporaryPath()));
    }

    // An output whose name holds bytes of no character comes under exactly
    // that name, and its temporary beside it under its own.
    void namesOfBytes()
    {
        const QString finalPath = m_folder + bytes("/Caf\xe9.mp3");
        TemporaryOutput output(finalPath);
        QVERIFY(output.isValid());
        QCOMPARE(TestSupport::NamesIn(m_folder), QStringList{QFileInfo(output.temporaryPath()).fileName()});
        QVERIFY(QFileInfo(output.temporaryPath()).fileName().startsWith(bytes(".Caf\xe9.mp3.part-")));
        QVERIFY(output.commit());
        QCOMPARE(TestSupport::NamesIn(m_folder), QStringList{bytes("Caf\xe9.mp3")});
        QCOMPARE(FileSize(finalPath), qint64(0));
    }

    // The encoder writes through the descriptor it inherits, by a link of the
    // program's own with the output's extension: a link that another user
    // puts under the temporary name cannot lead it elsewhere, and what then
    // stands under the temporary name is never placed under the final one.
    // Without the descriptor, the name leads nowhere.
    void writtenThroughTheDescriptor_data()
    {
        QTest::addColumn<bool>("swapped");   // a link to another file is put under the temporary name first
        QTest::addColumn<bool>("inherited"); // the writer is given the descriptor
        QTest::newRow("as made") << false << true;
        QTest::newRow("a link swapped in") << true << true;
        QTest::newRow("no descriptor handed on") << false << false;
    }
    void writtenThroughTheDescriptor()
    {
        QFETCH(bool, swapped);
        QFETCH(bool, inherited);
        const QString victim = TestSupport::NewFolder(QStringLiteral("elsewhere")) + QStringLiteral("/.bashrc");
        QVERIFY(writeFile(victim, "alias ls='ls -F'\n"));
        const QString finalPath = m_folder + QStringLiteral("/talk.mp3");
        TemporaryOutput output(finalPath);
        const QString name = output.encoderPath();
        QVERIFY(Platform::IsTextName(name));
        QVERIFY(name.endsWith(QLatin1String(".mp3")));
        QVERIFY(name.startsWith(Platform::PrivateRuntimeFolder() + QLatin1Char('/')));
        if (swapped) {
            const QString link = m_folder + QStringLiteral("/swap");
            QVERIFY(QFile::link(victim, link));
            QVERIFY(Platform::ReplaceFile(link, output.temporaryPath()));
        }

        QProcess writer;
        Platform::PrepareEncoderProcess(writer, inherited ? QList<int>{output.descriptor()} : QList<int>());
        writer.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("printf 'new sound' > \"$0\""), name});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode() == 0, inherited);

        QCOMPARE(ReadFileBytes(victim), QByteArray("alias ls='ls -F'\n"));
        QCOMPARE(output.stamp().size, qint64(inherited ? 9 : 0));
        QCOMPARE(output.commit(), !swapped);
        QCOMPARE(ReadFileBytes(finalPath), swapped ? QByteArray() : inherited ? QByteArray("new sound") : QByteArray());
        QCOMPARE(QFileInfo::exists(finalPath), !swapped);
        QVERIFY(!Platform::EntryExists(name));
    }

    void letterCaseOfThisFileSystem()
    {
        // The isolated test folders are on a Linux file system, which tells
        // case apart; the probe leaves nothing behind.
        QVERIFY(FolderTellsCaseApart(m_folder));
        QCOMPARE(entries(m_folder), QStringList());
        // A folder that is not there cannot be asked.
        QVERIFY(FolderTellsCaseApart(m_folder + QStringLiteral("/missing")));
    }

    void letterCaseOfAFatStick()
    {
        FatImage stick;
        QString why;
        if (!stick.mount(TestSupport::NewFolder(QStringLiteral("stick")), &why))
            QSKIP(qPrintable(why));
        QVERIFY(!FolderTellsCaseApart(stick.mountPoint()));
        QCOMPARE(entries(stick.mountPoint()), QStringList());

        // Outputs come whole onto the stick too, over links and all.
        const QString finalPath = stick.mountPoint() + QStringLiteral("/Talk.mp3");
        TemporaryOutput output(finalPath);
        QVERIFY(output.isValid());
        QVERIFY(writeFile(output.temporaryPath(), "new sound"));
        QVERIFY(output.commit());
        QCOMPARE(entries(stick.mountPoint()), QStringList{QStringLiteral("Talk.mp3")});
        QVERIFY(writeFile(stick.mountPoint() + QStringLiteral("/.dead.mp3.part-0a1b2c.mp3"), "half"));
        QCOMPARE(RemoveStaleTemporaries(stick.mountPoint()), 1);
    }

    // Each folder is looked at once per batch: its stale temporaries go and
    // its rule is asked, the first time only.
    void outputFoldersLookOnce()
    {
        QStringList asked;
        const QString stick = TestSupport::NewFolder(QStringLiteral("stick"));
        SetFolderCaseRule([&asked, stick](const QString &folder) {
            asked << folder;
            return folder != stick;
        });
        QVERIFY(writeFile(stick + QStringLiteral("/.dead.mp3.part-0a1b2c.mp3"), "half"));
        OutputFolders folders;
        QVERIFY(!folders.tellsCaseApart(stick));
        QCOMPARE(entries(stick), QStringList());
        QVERIFY(writeFile(stick + QStringLiteral("/.dead.mp3.part-0a1b2c.mp3"), "half"));
        QVERIFY(!folders.tellsCaseApart(stick + QLatin1Char('/')));
        QVERIFY(folders.tellsCaseApart(m_folder));
        QCOMPARE(asked, (QStringList{stick, m_folder}));
        QCOMPARE(entries(stick).size(), 1); // not looked at again within the batch
        folders.clear();
        QVERIFY(!folders.tellsCaseApart(stick));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(entries(stick), QStringList());
    }
};

AUDIOLYTH_TEST_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
