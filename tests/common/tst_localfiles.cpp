// Measuring, reading and removing files, and the folders the program works in.

#include "common/localfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

// Writes one file of known size into a new folder and checks the file helpers on it before it
// exists, while it does and after its removal, then checks which folder the program works in.
class TestLocalFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileRoutines()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("files"));
        const QString file = folder + QStringLiteral("/data.bin");
        QCOMPARE(FileSize(file), qint64(-1));
        QVERIFY(ReadFileBytes(file).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5001, 'x'));
        // Closing flushes what QFile still buffers, so the full 5001 bytes are on disk when they
        // are measured.
        f.close();
        QCOMPARE(FileSize(file), qint64(5001));
        QCOMPARE(ReadFileBytes(file).size(), 5001);
        QCOMPARE(FileSize(folder), qint64(0));

        // A read-only file goes as well.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        QVERIFY(ForceDeleteFile(file));
        QVERIFY(!QFile::exists(file));
        QVERIFY(ForceDeleteFile(file)); // nothing there: nothing left
    }

    void tempDirIsPrivateRuntimeFolder()
    {
        const QString temp = RuntimeFolder();
        QVERIFY(temp.endsWith(QLatin1Char('/')));
        // Canonical paths drop the closing slash and resolve links, so this compares the folders
        // themselves.
        QCOMPARE(QDir(temp).canonicalPath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
    }
};

AUDIOLYTH_TEST_MAIN(TestLocalFiles)
#include "tst_localfiles.moc"
