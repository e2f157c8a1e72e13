// The output folder of the real main window: how it starts, "..." and "Open".

#include "app/outputfolder.h"
#include "common/handlererror.h"
#include "programwindows.h"
#include "settings/store/settingsstore.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {

QString defaultFolder()
{
    // The trailing slash is part of the expected text, since startsWith() compares it with the
    // edit character by character.
    return QDir::homePath() + QStringLiteral("/Documents/Audiolyth/");
}

void forgetStoredFolder()
{
    // Removing a key that isn't there does nothing, so tests can call this whatever ran before
    // them.
    QSettings(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth")).remove(QStringLiteral("edOutputDir"));
}

QPushButton *button(const char *name)
{
    return Form1->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestOutputFolder : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;
    // Gets one entry per picker call, so comparing the whole list also checks how often the picker
    // was asked.
    QStringList m_pickerTitles;
    // False plays the user cancelling: the picker then returns false and leaves *path untouched.
    bool m_pickerChooses = false;
    QString m_pickerAnswer;

public slots:
    // Has to be a slot, because QDesktopServices calls its handler by name through the
    // meta-object.
    void recordOpened(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpened");
        // The lambda holds this, so cleanupTestCase() puts an empty picker in its place before the
        // test object goes away.
        SetFolderPicker([this](const QString &title, QWidget *, QString *path) {
            m_pickerTitles << title;
            if (m_pickerChooses)
                *path = m_pickerAnswer;
            return m_pickerChooses;
        });
        CreateTestWindows();
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        DestroyTestWindows();
        SetFolderPicker({});
    }

    void startsWith_data()
    {
        QTest::addColumn<QString>("stored"); // "" for no stored value
        QTest::addColumn<bool>("storedExists");
        QTest::addColumn<bool>("shownStored");
        const QString kept = TestSupport::NewFolder(QStringLiteral("kept"));
        QTest::newRow("first start") << QString() << false << false;
        // Here the stored path names no folder, so the default is shown, yet the stored value must
        // survive.
        QTest::newRow("stored folder deleted")
            << TestSupport::IsolatedRoot() + QStringLiteral("/gone/") << false << false;
        QTest::newRow("stored folder exists") << kept + QLatin1Char('/') << true << true;
        QTest::newRow("stored without delimiter") << kept << true << true;
    }

    void startsWith()
    {
        QFETCH(QString, stored);
        QFETCH(bool, storedExists);
        QFETCH(bool, shownStored);
        // With the default folder gone beforehand, finding it afterwards proves that
        // loadOutputFolder() made it.
        QDir(defaultFolder()).removeRecursively();
        forgetStoredFolder();
        if (!stored.isEmpty())
            SettingsStore::writeString(QStringLiteral("edOutputDir"), stored);
        // Checks the row's own premise before loading. An empty path is no folder, which fits the
        // "first start" row.
        QCOMPARE(QFileInfo(stored).isDir(), storedExists);

        // Clears what the previous row left, so that old text can't satisfy the comparison below.
        Form1->edOutputDir()->clear();
        Form1->loadOutputFolder();

        // A stored path is shown exactly as stored: the row without a delimiter expects no slash
        // to be added.
        QCOMPARE(Form1->edOutputDir()->text(), shownStored ? stored : defaultFolder());
        // The default folder is made when it is shown, and only then.
        QCOMPARE(QFileInfo(defaultFolder()).isDir(), !shownStored);
        // Falling back to the default must not store it: on a first start the key is still absent
        // after loading.
        QCOMPARE(SettingsStore::contains(QStringLiteral("edOutputDir")), !stored.isEmpty());
        if (!stored.isEmpty())
            QCOMPARE(SettingsStore::readString(QStringLiteral("edOutputDir")), stored);
    }

    void storedValueIsNotText()
    {
        QDir(defaultFolder()).removeRecursively();
        // An integer under a key that is read as text makes loadOutputFolder() throw a
        // HandlerError.
        SettingsStore::writeInteger(QStringLiteral("edOutputDir"), 12);
        Form1->edOutputDir()->clear();
        try {
            Form1->loadOutputFolder();
            QFAIL("the unreadable value must end the initialisation");
        } catch (const HandlerError &error) {
            QCOMPARE(error.message(), QStringLiteral("Invalid data type for 'edOutputDir'"));
        }
        // The error has to come before anything is shown or created: the edit stays as cleared and
        // no default folder appears.
        QCOMPARE(Form1->edOutputDir()->text(), QString());
        QVERIFY(!QFileInfo::exists(defaultFolder()));
        // Removes the integer so that no later load trips over it.
        forgetStoredFolder();
    }

    void browse_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        const QString folder = TestSupport::NewFolder(QStringLiteral("picked"));
        QTest::newRow("folder") << true << folder << folder + QLatin1Char('/');
        QTest::newRow("folder with delimiter") << true << folder + QLatin1Char('/') << folder + QLatin1Char('/');
        // "/" already ends in the delimiter and must not turn into "//".
        QTest::newRow("root") << true << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("cancelled") << false << QString() << QString();
    }

    void browse()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        // This text is only typed, never stored, so the cancelled row can show that the edit keeps
        // it and that the store stays empty.
        const QString before = QStringLiteral("/typed/by/hand/");
        forgetStoredFolder();
        Form1->edOutputDir()->setText(before);
        m_pickerChooses = chosen;
        m_pickerAnswer = answer;
        m_pickerTitles.clear();

        QTest::mouseClick(button("btnBrowse"), Qt::LeftButton);

        QCOMPARE(m_pickerTitles, QStringList{QStringLiteral("Select a folder")});
        QCOMPARE(Form1->edOutputDir()->text(), chosen ? shown : before);
        QCOMPARE(SettingsStore::contains(QStringLiteral("edOutputDir")), chosen);
        if (chosen)
            QCOMPARE(SettingsStore::readString(QStringLiteral("edOutputDir")), shown);
    }

    void open_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // the folder handed to the desktop, empty for none
        const QString folder = TestSupport::NewFolder(QStringLiteral("open"));
        // The temporary QFile closes at the end of the statement and leaves an empty file behind
        // for the "a file" row.
        QVERIFY(QFile(folder + QStringLiteral("/clip.mp3")).open(QIODevice::WriteOnly));
        // Makes the parent of the new folder the working folder of the whole process, so that the
        // folder's bare name resolves to it.
        QDir::setCurrent(QFileInfo(folder).path());
        const QString relative = QFileInfo(folder).fileName() + QLatin1Char('/');
        // The expected path has no trailing slash because open() runs the received one through
        // QDir::cleanPath(), which strips it.
        QTest::newRow("existing folder") << folder + QLatin1Char('/') << folder;
        QTest::newRow("relative to the working folder") << relative << folder;
        QTest::newRow("a file") << folder + QStringLiteral("/clip.mp3") << QString();
        QTest::newRow("missing folder") << folder + QStringLiteral("/missing/") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void open()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        m_opened.clear();
        Form1->edOutputDir()->setText(text);
        QTest::mouseClick(button("btnOpenFolder"), Qt::LeftButton);
        // Checking the count first also protects first() below, as a failed QCOMPARE leaves the
        // function.
        QCOMPARE(m_opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(QDir::cleanPath(m_opened.first().toLocalFile()), opened);
    }
};

AUDIOLYTH_TEST_MAIN(TestOutputFolder)
#include "tst_outputfolder.moc"
