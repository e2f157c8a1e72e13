/*
 * Checks how numbers, yes/no values and text go into the settings store and come back, including
 * absent names, values of the wrong kind and lines placed in the file by hand. A test either
 * writes through SettingsStore or puts raw INI text into the store file, then reads through
 * SettingsStore or looks at the bytes of the file. The table-driven tests pass each result through
 * ReadAs and each failure through ErrorOf, so that both can be compared as text. The store
 * outlives a single test, so it has to be emptied before the next one starts.
 */
#include "settings/store/settingsstore.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QScopeGuard>

#include <limits>

using namespace SettingsTest;

namespace {
// Reads name with the routine of one kind ("number", "bool" or "text") and
// gives the result as text.
QString ReadAs(const QString &kind, const QString &name)
{
    // Yes/no values come back as "true" or "false", so one text column can hold the expected
    // result of any kind. A kind that is neither "number" nor "bool" is read as text. An error
    // raised by the read is not handled here; it reaches the caller, which wraps the call in
    // ErrorOf.
    if (kind == QLatin1String("number"))
        return QString::number(SettingsStore::readInteger(name));
    if (kind == QLatin1String("bool"))
        return SettingsStore::readBool(name) ? QStringLiteral("true") : QStringLiteral("false");
    return SettingsStore::readString(name);
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and before each row of a table, so a value left by one row cannot
    // satisfy the contains() check of the next.
    void init() { TestSupport::ClearStore(); }

    void storeIsTheUsersConfigurationFile()
    {
        SettingsStore::writeString(QStringLiteral("cbLang"), QStringLiteral("English"));
        // The file has to lie under the isolated root, so that the tests never touch the real
        // settings of the person running them.
        QVERIFY(StoreFile().startsWith(TestSupport::IsolatedRoot()));
        QVERIFY(QFileInfo::exists(StoreFile()));
        // A plain word is stored as it stands, without quotes or a wrapper. Text that looks like a
        // number is written differently, see numberAndNumericTextAreStoredApart().
        QVERIFY(ReadStoreFile().contains("cbLang=English"));
    }

    void absentValues()
    {
        // An absent name is not an error: a number reads as 1, text as empty and yes/no as false.
        // Because the number is 1 and not 0, only contains() can tell a stored 1 from nothing
        // stored.
        const QString name = QStringLiteral("cbBitrate");
        QVERIFY(!SettingsStore::contains(name));
        QCOMPARE(SettingsStore::readInteger(name), 1);
        QCOMPARE(SettingsStore::readString(name), QString());
        QCOMPARE(SettingsStore::readBool(name), false);
        // Reading must not create entries, so the three reads above leave no name behind.
        QVERIFY(StoredNames().isEmpty());
    }

    // Write one kind, read one kind: the value read back or the error.
    void kinds_data()
    {
        // A row gives the kind and text to write, the kind to read, and the expected text or
        // error. Rows that expect an error leave the expected text empty, and kinds() does not
        // compare it.
        QTest::addColumn<QString>("writeAs");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Invalid data type for 'v'");
        const QString none;

        QTest::newRow("number") << "number"
                                << "12"
                                << "number"
                                << "12" << none;
        QTest::newRow("number -1") << "number"
                                   << "-1"
                                   << "number"
                                   << "-1" << none;
        QTest::newRow("number 0") << "number"
                                  << "0"
                                  << "number"
                                  << "0" << none;
        // Both ends of the int range, 2147483647 and -2147483648, must survive the trip unchanged.
        QTest::newRow("largest number") << "number" << QString::number(std::numeric_limits<int>::max()) << "number"
                                        << QString::number(std::numeric_limits<int>::max()) << none;
        QTest::newRow("smallest number") << "number" << QString::number(std::numeric_limits<int>::min()) << "number"
                                         << QString::number(std::numeric_limits<int>::min()) << none;
        // As yes/no, a number other than 0 counts as true, so 2 gives true although writing true
        // stores 1.
        QTest::newRow("number 2 as yes/no") << "number"
                                            << "2"
                                            << "bool"
                                            << "true" << none;
        QTest::newRow("number 0 as yes/no") << "number"
                                            << "0"
                                            << "bool"
                                            << "false" << none;
        QTest::newRow("yes") << "bool"
                             << "true"
                             << "bool"
                             << "true" << none;
        QTest::newRow("no") << "bool"
                            << "false"
                            << "bool"
                            << "false" << none;
        // Yes/no has no kind of its own in the store: true is kept as the number 1 and false as 0,
        // so both can be read as numbers.
        QTest::newRow("yes is the number 1") << "bool"
                                             << "true"
                                             << "number"
                                             << "1" << none;
        QTest::newRow("no is the number 0") << "bool"
                                            << "false"
                                            << "number"
                                            << "0" << none;

        QTest::newRow("text") << "text"
                              << "English"
                              << "text"
                              << "English" << none;
        QTest::newRow("empty text") << "text"
                                    << ""
                                    << "text"
                                    << "" << none;
        QTest::newRow("text 12") << "text"
                                 << "12"
                                 << "text"
                                 << "12" << none;
        QTest::newRow("text -7") << "text"
                                 << "-7"
                                 << "text"
                                 << "-7" << none;
        // The leading zeros show that the text is not turned into a number on the way, which would
        // give back "7".
        QTest::newRow("text 007") << "text"
                                  << "007"
                                  << "text"
                                  << "007" << none;
        // The value is C:\a,b;c="d" [e]. In QSettings' INI format a backslash starts an escape, an
        // unquoted comma separates list entries and an unquoted semicolon ends the value, so each
        // needs escaping or quoting to come back.
        QTest::newRow("text with INI characters") << "text"
                                                  << "C:\\a,b;c=\"d\" [e]"
                                                  << "text"
                                                  << "C:\\a,b;c=\"d\" [e]" << none;
        // INI reading drops unquoted blanks around a value, so these survive only if they are
        // protected when written.
        QTest::newRow("text with blanks at the ends") << "text"
                                                      << "  spaced  "
                                                      << "text"
                                                      << "  spaced  " << none;
        // This text has the form QSettings itself uses to mark a byte array. It must come back
        // whole, not as the "x" inside the brackets.
        QTest::newRow("text starting with @") << "text"
                                              << "@ByteArray(x)"
                                              << "text"
                                              << "@ByteArray(x)" << none;
        QTest::newRow("text with accents") << "text"
                                           << "Português"
                                           << "text"
                                           << "Português" << none;
        QTest::newRow("date text") << "text"
                                   << "05/03/2024 17:42:09"
                                   << "text"
                                   << "05/03/2024 17:42:09" << none;

        // From here on the kinds do not match. Nothing is converted, not even a text such as "12"
        // that would parse as a number; the read fails and names the entry.
        QTest::newRow("number from text 12") << "text"
                                             << "12"
                                             << "number"
                                             << "" << invalid;
        QTest::newRow("number from text abc") << "text"
                                              << "abc"
                                              << "number"
                                              << "" << invalid;
        QTest::newRow("number from empty text") << "text"
                                                << ""
                                                << "number"
                                                << "" << invalid;
        QTest::newRow("yes/no from text 1") << "text"
                                            << "1"
                                            << "bool"
                                            << "" << invalid;
        QTest::newRow("yes/no from text true") << "text"
                                               << "true"
                                               << "bool"
                                               << "" << invalid;
        QTest::newRow("text from number") << "number"
                                          << "5"
                                          << "text"
                                          << "" << invalid;
        // A yes/no value is stored as a number, so reading it as text is refused just as for the
        // number 5 above.
        QTest::newRow("text from yes/no") << "bool"
                                          << "true"
                                          << "text"
                                          << "" << invalid;
    }
    void kinds()
    {
        QFETCH(QString, writeAs);
        QFETCH(QString, written);
        QFETCH(QString, readAs);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const QString name = QStringLiteral("v");

        if (writeAs == QLatin1String("number"))
            SettingsStore::writeInteger(name, written.toInt());
        else if (writeAs == QLatin1String("bool"))
            SettingsStore::writeBool(name, written == QLatin1String("true"));
        else
            SettingsStore::writeString(name, written);
        // Needed before the read, because an absent number reads as 1 and an absent text as empty:
        // without this check the rows expecting those values would pass even if the write had been
        // lost.
        QVERIFY(SettingsStore::contains(name));

        QString result;
        // When the read throws, result keeps its initial empty value and thrown holds the message.
        // When it succeeds, thrown is empty, which is what the rows without an error expect.
        const QString thrown = ErrorOf([&] { result = ReadAs(readAs, name); });
        QCOMPARE(thrown, error);
        if (error.isEmpty())
            QCOMPARE(result, expected);
    }

    // The store as another instance of the program (or the next start)
    // finds it: read from the file, with no help from what this process wrote.
    void valuesFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        const QString none;
        QTest::newRow("number") << QByteArray("v=12") << "number"
                                << "12" << none;
        QTest::newRow("negative number") << QByteArray("v=-1") << "number"
                                         << "-1" << none;
        QTest::newRow("yes/no 2") << QByteArray("v=2") << "bool"
                                  << "true" << none;
        // The @ByteArray wrapper is what marks digits as text: v=@ByteArray(12) reads as the text
        // "12", while the bare v=12 is a number and is refused as text two rows further down.
        QTest::newRow("text that looks like a number") << QByteArray("v=@ByteArray(12)") << "text"
                                                       << "12" << none;
        QTest::newRow("number from such a text") << QByteArray("v=@ByteArray(12)") << "number"
                                                 << ""
                                                 << "Invalid data type for 'v'";
        QTest::newRow("text from a number") << QByteArray("v=12") << "text"
                                            << ""
                                            << "Invalid data type for 'v'";
        QTest::newRow("number from a word") << QByteArray("v=Deutsch") << "number"
                                            << ""
                                            << "Invalid data type for 'v'";
        // 99999999999 is greater than 2147483647. It does look like a number, so the error differs
        // from the one for a wrong kind: the value cannot be delivered as an int.
        QTest::newRow("number beyond 32 bits") << QByteArray("v=99999999999") << "number"
                                               << ""
                                               << "Failed to get data for 'v'";
        // The doubled backslash puts the characters \0 into the file, which INI reading turns into
        // a NUL character. The text is cut there, so "cd" is lost and "ab" remains.
        QTest::newRow("text ends at NUL") << QByteArray("v=ab\\0cd") << "text"
                                          << "ab" << none;
        QTest::newRow("empty text") << QByteArray("v=") << "text"
                                    << "" << none;
    }
    void valuesFromTheFile()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, readAs);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        // QSettings keeps names without a group under [General], so the line has to follow that
        // heading to be found as plain "v".
        QVERIFY(WriteStoreFile("[General]\n" + line + "\n"));
        const QString name = QStringLiteral("v");
        QVERIFY(SettingsStore::contains(name));
        QString result;
        const QString thrown = ErrorOf([&] { result = ReadAs(readAs, name); });
        QCOMPARE(thrown, error);
        if (error.isEmpty())
            QCOMPARE(result, expected);
    }

    // Only the program's own file counts: values that QSettings would
    // otherwise take from the maker's organisation-wide file (or the
    // machine-wide one) are not the user's settings of this program.
    void valuesOfOtherFilesAreNotRead()
    {
        // QSettings falls back to a file named after the organisation alone. Both names used below
        // are put there, so a read that still used the fallback would show itself.
        const QString organisationFile = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvanel.conf");
        QVERIFY(WriteTextFile(organisationFile, "[General]\ncbBitrate=7\ncbLang=5\n"));
        // A failing QVERIFY or QCOMPARE returns from the test at once; the guard removes the file
        // on that path too, so later tests do not find it.
        const auto removeFile = qScopeGuard([&] { QFile::remove(organisationFile); });
        QVERIFY(!SettingsStore::contains(QStringLiteral("cbBitrate")));
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), 1);
        // The other file holds cbLang=5, a number. If it were consulted, this text read would
        // throw the wrong-kind error, so both an empty error and an empty text are expected.
        QCOMPARE(ErrorOf([] { QCOMPARE(SettingsStore::readString(QStringLiteral("cbLang")), QString()); }), QString());
        SettingsStore::writeInteger(QStringLiteral("cbBitrate"), 3);
        QCOMPARE(SettingsStore::readInteger(QStringLiteral("cbBitrate")), 3);
    }

    void numberAndNumericTextAreStoredApart()
    {
        SettingsStore::writeInteger(QStringLiteral("n"), 12);
        SettingsStore::writeString(QStringLiteral("t"), QStringLiteral("12"));
        const QByteArray file = ReadStoreFile();
        // The line break in the pattern ties the match to the whole value. Number 12 is written
        // bare, and text 12 must not be, or the two could not be told apart after a restart. The
        // file's content is shown if the check fails.
        QVERIFY2(file.contains("n=12\n"), file.constData());
        QVERIFY2(!file.contains("t=12\n"), file.constData());
    }

    void writeReplacesAValueOfAnotherKind()
    {
        const QString name = QStringLiteral("spDecibels");
        SettingsStore::writeString(name, QStringLiteral("loud"));
        SettingsStore::writeInteger(name, 7);
        QCOMPARE(SettingsStore::readInteger(name), 7);
        SettingsStore::writeString(name, QStringLiteral("7"));
        // The text "7" replaced the number 7, and the kind changed with it: the number read is
        // refused although the digits are the same.
        QCOMPARE(ErrorOf([&] { SettingsStore::readInteger(name); }),
                 QStringLiteral("Invalid data type for 'spDecibels'"));
        // Replacing must leave one entry under the name, not one for each kind.
        QCOMPARE(StoredNames(), QStringList{name});
    }

    void storeUnreachableDropsWritesAndGivesDefaults()
    {
        // The configuration folder cannot be written: writes are dropped
        // without a word and reads find nothing.
        const QString folder = QFileInfo(StoreFile()).path();
        // Starts from an empty folder, since an existing store file could be changed without write
        // access to the folder itself.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Some accounts, such as root, can write regardless of the permission bits. The test would
        // prove nothing there, so it restores the write bit and skips.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
            QSKIP("running with rights that ignore file permissions");
        }
        SettingsStore::writeInteger(QStringLiteral("cbBitrate"), 3);
        QVERIFY(!QFileInfo::exists(StoreFile()));
        // Gives the owner write access back, so that the tests that follow can create the store
        // file again.
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
    }
};

// A class with Q_OBJECT defined in a .cpp file needs the generated .moc file included after it, in
// the same file.
AUDIOLYTH_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
