// The Job list of the real main window: Add through its dialog, the duplicate
// rule, the row's texts and icon, Remove, Clear, and the desktop's ways in:
// dropped files and folders, files named on the command line.

#include "app/filetypeicon.h"
#include "app/joblistmodel.h"
#include "app/videofiles.h"
#include "common/filenames.h"
#include "programwindows.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace {

// Whether the file system tells paths apart by letter case.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
constexpr bool CaseCounts = false;
#else
// Chooses the expected rows in the duplicate tests: where this is true, a path and its upper-case
// form are two files and get two rows; where it is false, the second one is skipped.
constexpr bool CaseCounts = true;
#endif

// Searches the whole widget tree of Form1 by object name and gives null when nothing matches. The
// callers use the result unchecked, so renaming a button in the window breaks them here.
QToolButton *button(const char *name)
{
    return Form1->findChild<QToolButton *>(QLatin1String(name));
}

// Reads the text shown in column 0 from the top row down, so a comparison with it checks the order
// as well as the content. Names that are shown escaped differ from the real path; dropNamesOfBytes
// compares those through jobPath instead.
QStringList rowPaths()
{
    QStringList paths;
    for (int i = 0; i < JobRows(); ++i)
        paths << JobText(i, 0);
    return paths;
}

// Makes a file of exactly size bytes; 0 leaves it empty. A failed QVERIFY in here marks the test
// as failed but returns from this helper alone, so the calling test still runs on.
void writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (size > 0) {
        // Writing one byte at the last offset sets the length: for 1536 the position is 1535 and
        // the file ends up 1536 bytes long. Without the size check, 0 would seek to -1.
        file.seek(size - 1);
        file.write("x", 1);
    }
}

// Drops urls on the main window as a file manager does.
bool drop(const QList<QUrl> &urls)
{
    // The events keep just a pointer to this data. It may live on the stack because sendEvent
    // delivers synchronously and both events are finished before the function returns.
    QMimeData data;
    data.setUrls(urls);
    const QPoint where(300, 200);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &enter);
    // A target that refuses the drag gets no drop event, which is also how a real drag goes on.
    // The result is therefore false both for a refused enter and for a drop that was not accepted.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &dropped);
    return dropped.isAccepted();
}

} // namespace

// All tests share one main window, which initTestCase makes and init empties. The open-file dialog
// is replaced by a function that records how it was called and returns m_dialogAnswer, so a test
// adds files by storing an answer and clicking the real Add button.
class TestJobList : public QObject
{
    Q_OBJECT

    QString m_folder;
    // What the replaced dialog returns. It keeps its value between clicks, so each use of Add sets
    // it anew through addThroughDialog.
    QStringList m_dialogAnswer;
    QString m_dialogFilter;
    QWidget *m_dialogOwner = nullptr;
    int m_dialogShown = 0;

    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // The answer has to be stored before the click, because the dialog function reads it while the
    // click is being handled. An empty answer stands for a cancelled dialog.
    void addThroughDialog(const QStringList &answer)
    {
        m_dialogAnswer = answer;
        QTest::mouseClick(button("btnAddFiles"), Qt::LeftButton);
    }

    // Returns the paths in the order they were added. Starting from the empty list that init
    // leaves, row n is six.at(n), which the Remove tests rely on.
    QStringList addSix()
    {
        QStringList six;
        for (const char *name : {"a.mp4", "b.avi", "c.mkv", "d.mov", "e.webm", "f.flv"})
            six << file(QLatin1String(name));
        addThroughDialog(six);
        return six;
    }

    // Selects the rows as a click with Ctrl does, then presses Remove.
    void removeRows(const QList<int> &rows)
    {
        // Select without a Clear flag adds each row to those already selected, and Rows widens the
        // selection from the cell in column 0 to the whole row.
        for (int row : rows)
            Form1->jobList()->selectionModel()->select(Form1->jobList()->model()->index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(button("btnRemove"), Qt::LeftButton);
    }

private slots:
    // The default locale is set first so that size texts such as "1.5 KB" have the same decimal
    // point on every machine. These seven files are also what commandLine expects to find in the
    // folder, so a test that writes another video there has to remove it again.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_folder = TestSupport::NewFolder(QStringLiteral("videos"));
        for (const char *name : {"a.mp4", "a.mp4.avi", "b.avi", "c.mkv", "d.mov", "e.webm", "f.flv"})
            writeFile(file(QLatin1String(name)), 2048);
        // The function captures this object, so cleanupTestCase has to replace it before the
        // object goes away.
        SetOpenFilesDialog([this](QWidget *owner, const QString &filter) {
            ++m_dialogShown;
            m_dialogOwner = owner;
            m_dialogFilter = filter;
            return m_dialogAnswer;
        });
        CreateTestWindows();
        Form1->show();
    }

    // The windows go first, so nothing is left that could ask for the dialog once its function has
    // been emptied.
    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetOpenFilesDialog({});
    }

    // Qt Test runs this before every test function and again before each of its data rows, so each
    // case starts with an empty list.
    void init() { ClearJobList(); }

    void addAsksTheDialogForVideoFiles()
    {
        // The counter runs on across tests, so it starts from 0 here to prove that one click asks
        // exactly once.
        m_dialogShown = 0;
        addThroughDialog({});
        QCOMPARE(m_dialogShown, 1);
        QCOMPARE(m_dialogOwner, Form1);
        QCOMPARE(m_dialogFilter,
                 QStringLiteral("Video Files (*.mov *.avi *.mpeg *.mpg *.mp4 *.mkv *.asf *.3gp *.flv "
                                "*.rm *.rmvb *.webm *.vob *.wmv *.divx *.3gp2 *.amv *.ogv)"));
        QCOMPARE(JobRows(), 0);
    }

    // Each case gives the rows already listed, the paths chosen next and the rows expected
    // afterwards. Skipped paths leave no gap, and new ones follow the listed ones.
    void duplicateRule_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("expected");
        const QString a = file(QStringLiteral("a.mp4"));
        const QString aavi = file(QStringLiteral("a.mp4.avi"));
        const QString b = file(QStringLiteral("b.avi"));
        const QString c = file(QStringLiteral("c.mkv"));
        QTest::newRow("same file twice") << QStringList{a} << QStringList{a} << QStringList{a};
        // Upper-cases the whole path, folder included, not just the file name.
        const QString upperA = a.toUpper();
        QTest::newRow("other letter case")
            << QStringList{a} << QStringList{upperA} << (CaseCounts ? QStringList{a, upperA} : QStringList{a});
        // Neither spelling of this name is written to disk: the case expects Add to list what the
        // dialog returned without the file having to exist.
        const QString clip = file(QStringLiteral("Clip.avi"));
        const QString lowerClip = file(QStringLiteral("clip.avi"));
        QTest::newRow("Clip.avi and clip.avi in one pass")
            << QStringList{} << QStringList{clip, lowerClip}
            << (CaseCounts ? QStringList{clip, lowerClip} : QStringList{clip});
        // The path of a.mp4 is the beginning of that of a.mp4.avi. This case and the next fail if
        // paths are matched by a common beginning or by containment instead of as a whole.
        QTest::newRow("listed path is longer") << QStringList{aavi} << QStringList{a} << QStringList{aavi, a};
        QTest::newRow("chosen path is longer") << QStringList{a} << QStringList{aavi} << QStringList{a, aavi};
        QTest::newRow("several, dialog order, listed skipped")
            << QStringList{b} << QStringList{c, b, a} << QStringList{b, c, a};
        QTest::newRow("twice in one pass") << QStringList{} << QStringList{c, c} << QStringList{c};
        QTest::newRow("cancelled") << QStringList{a} << QStringList{} << QStringList{a};
    }

    void duplicateRule()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        addThroughDialog(listed);
        addThroughDialog(chosen);
        QCOMPARE(rowPaths(), expected);
    }

    // Across a large batch, against the listed rows and within the batch
    // itself: exact repeats are skipped, paths that differ only in letter case
    // as the file system compares them.
    void duplicateRuleAcrossALargeBatch()
    {
        // The number is padded to five digits and only the file name changes case: path(7, true)
        // ends in CLIP00007.AVI while the folder keeps its spelling.
        const auto path = [this](int i, bool upper) {
            const QString name = QStringLiteral("clip%1.avi").arg(i, 5, 10, QLatin1Char('0'));
            return file(upper ? name.toUpper() : name);
        };
        QStringList listed;
        for (int i = 0; i < 1000; ++i)
            listed << path(i, false);
        QStringList chosen;
        QStringList expected = listed;
        // The lower-case names 0 to 999 are listed already, so they are expected no second time.
        // Where case counts, this makes 1000 + 4000 + 5000 = 10000 rows, each upper-case name
        // right after its lower-case one if that is new; elsewhere 1000 + 4000 = 5000.
        for (int i = 0; i < 5000; ++i) {
            chosen << path(i, false) << path(i, true);
            if (i >= 1000)
                expected << path(i, false);
            if (CaseCounts)
                expected << path(i, true);
        }
        QCOMPARE(chosen.size(), 10000);
        addThroughDialog(listed);
        addThroughDialog(chosen);
        QCOMPARE(rowPaths(), expected);
        // By now each chosen path is listed, in its own spelling or in one that counts as equal,
        // so the same batch must add nothing.
        addThroughDialog(chosen);
        QCOMPARE(rowPaths(), expected);
    }

    // The patterns the open-file dialog gets match any letter case, compared
    // letter by letter as GTK's dialog does; what either dialog shows of the
    // filter stays the filter's own text.
    void addFilterAcceptsAnyLetterCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("CLIP.MOV") << QStringLiteral("CLIP.MOV") << true;
        QTest::newRow("Clip.Mp4") << QStringLiteral("Clip.Mp4") << true;
        QTest::newRow("Movie.MkV") << QStringLiteral("Movie.MkV") << true;
        QTest::newRow("clip.mp4") << QStringLiteral("clip.mp4") << true;
        QTest::newRow("DSC_0042.3GP2") << QStringLiteral("DSC_0042.3GP2") << true;
        // The extension must stand at the very end of the name; the next two cases want it
        // complete and with its dot.
        QTest::newRow("clip.MOV.txt") << QStringLiteral("clip.MOV.txt") << false;
        QTest::newRow("CLIP.MO") << QStringLiteral("CLIP.MO") << false;
        QTest::newRow("MOV") << QStringLiteral("MOV") << false;
    }

    void addFilterAcceptsAnyLetterCase()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString filter = AnyCaseFilter(VideoFileFilter());
        // The filter's own text already has a pair of parentheses, so the patterns are taken from
        // the last pair. What stands before it must equal the plain filter, apart from white space
        // at the ends and runs of it.
        const qsizetype last = filter.lastIndexOf(QLatin1Char('('));
        QCOMPARE(filter.left(last).simplified(), VideoFileFilter());
        QCOMPARE(filter.left(filter.indexOf(QLatin1Char('('))), QStringLiteral("Video Files "));
        QVERIFY(filter.endsWith(QLatin1Char(')')));
        // Skips the opening parenthesis, chops the closing one and splits at the spaces. The count
        // must equal the number of extensions, so none is lost or split in two.
        const QStringList patterns = filter.mid(last + 1).chopped(1).split(QLatin1Char(' '));
        QCOMPARE(patterns.size(), VideoFileExtensions().size());
        bool matched = false;
        for (const QString &pattern : patterns) {
            // QRegularExpression is case-sensitive by default, so a match proves that the pattern
            // itself spells out both cases. The converted wildcard is anchored at both ends, which
            // is why clip.MOV.txt does not pass.
            const QRegularExpression letterByLetter(QRegularExpression::wildcardToRegularExpression(pattern));
            matched = matched || letterByLetter.match(name).hasMatch();
        }
        QCOMPARE(matched, accepted);
    }

    // Sizes are counted in steps of 1024: 1536 / 1024 = 1.5, and 5368709120 is 5 x 1024 x 1024 x
    // 1024. The last one does not fit into 32 bits and would come out wrong if cut to them.
    void rowTexts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("empty file") << qint64(0) << QStringLiteral("0 bytes");
        QTest::newRow("1536 bytes") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("above 4 GiB") << qint64(5368709120LL) << QStringLiteral("5 GB");
    }

    void rowTexts()
    {
        QFETCH(qint64, size);
        QFETCH(QString, sizeText);
        const QString path = file(QStringLiteral("sized-%1.avi").arg(size));
        writeFile(path, size); // sparse: no disk space for the large one
        addThroughDialog({path});
        // Removed before the first comparison, since a failing one leaves the function at once. A
        // leftover .avi in this folder would turn up as an extra row in commandLine.
        QFile::remove(path);
        QCOMPARE(JobRows(), 1);
        const QModelIndex row = Form1->jobList()->model()->index(0, 0);
        QCOMPARE(JobText(0, 0), path);
        QCOMPARE(JobText(0, 1), sizeText);
        QCOMPARE(JobText(0, 2), QStringLiteral("Ready..."));
        QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
        for (int column = 0; column < 3; ++column)
            QVERIFY(!(row.siblingAtColumn(column).flags() & Qt::ItemIsEditable));
    }

    void iconComesFromTheNameAlone()
    {
        // An icon theme of two icons tells the name's type from the content's.
        const QString themes = TestSupport::NewFolder(QStringLiteral("icons"));
        const QString theme = themes + QStringLiteral("/names");
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/mimetypes")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=names\nDirectories=16x16/mimetypes\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        index.close();
        // The icon names follow the MIME types: .ogv is video/ogg, while the PNG content is
        // image/png. Blue therefore means that the name decided, and red that the content did.
        for (const auto &[name, colour] : {std::pair{"video-ogg", Qt::blue}, std::pair{"image-png", Qt::red}}) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(colour);
            QVERIFY(picture.save(theme + QStringLiteral("/16x16/mimetypes/%1.png").arg(QLatin1String(name))));
        }
        const QStringList oldPaths = QIcon::themeSearchPaths();
        const QString oldTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes});
        QIcon::setThemeName(QStringLiteral("names"));

        // A video by its name whose content is a picture: the file is not read.
        const QString path = TestSupport::NewFolder(QStringLiteral("disguised")) + QStringLiteral("/clip.ogv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QImage(8, 8, QImage::Format_RGB32).save(&file, "PNG");
        file.close();
        const QColor shown = FileTypeIcon(path).pixmap(16).toImage().pixelColor(8, 8);
        // The theme is global to the application, so it is put back before the comparison, which
        // returns at once when it fails.
        QIcon::setThemeName(oldTheme);
        QIcon::setThemeSearchPaths(oldPaths);
        QCOMPARE(shown, QColor(Qt::blue));
    }

    // Row numbers refer to the list addSix makes. In each case the two lists together name the
    // rows 0 to 5 once, in rising order; the status test below uses the same cases.
    void remove_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("remaining");
        QTest::newRow("rows 1, 3 and 4") << QList<int>{1, 3, 4} << QList<int>{0, 2, 5};
        QTest::newRow("nothing selected") << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("first and last") << QList<int>{0, 5} << QList<int>{1, 2, 3, 4};
        QTest::newRow("rows 2 and 3") << QList<int>{2, 3} << QList<int>{0, 1, 4, 5};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{};
    }

    void remove()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, remaining);
        const QStringList six = addSix();
        removeRows(selected);
        QStringList expected;
        for (int row : remaining)
            expected << six.at(row);
        QCOMPARE(rowPaths(), expected);
        // Removed paths may be added again; the kept ones are still listed.
        addThroughDialog(six);
        // Of the six paths added again, the kept ones are duplicates, so just the removed ones
        // return, at the end and in their old order. With rows 1, 3 and 4 removed the list reads
        // a, c, f, b, d, e.
        for (int row : selected)
            expected << six.at(row);
        QCOMPARE(rowPaths(), expected);
    }

    // Each row left shows the status it showed before, however the rows
    // taken out lay.
    void removeKeepsTheStatusesOfTheRowsLeft_data() { remove_data(); }

    void removeKeepsTheStatusesOfTheRowsLeft()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, remaining);
        addSix();
        // The text carries the row's number from before the removal, so a status that slipped to
        // another row shows: without rows 1, 3 and 4 the list must read "Error: 0", "Error: 2",
        // "Error: 5".
        const auto shown = [](int row) { return QStringLiteral("Error: %1").arg(row); };
        for (int row = 0; row < 6; ++row)
            Form1->setJobStatus(row, shown(row));
        removeRows(selected);
        QStringList expected;
        for (int row : remaining)
            expected << shown(row);
        QStringList statuses;
        for (int row = 0; row < JobRows(); ++row)
            statuses << JobText(row, 2);
        QCOMPARE(statuses, expected);
    }

    // The first click covers clearing a list that is already empty. The check of updatesEnabled
    // matters because a view left with updates off would no longer repaint.
    void clear()
    {
        QTest::mouseClick(button("btnClearAll"), Qt::LeftButton);
        QCOMPARE(JobRows(), 0);
        addThroughDialog({file(QStringLiteral("a.mp4")), file(QStringLiteral("b.avi"))});
        QTest::mouseClick(button("btnClearAll"), Qt::LeftButton);
        QCOMPARE(JobRows(), 0);
        QVERIFY(Form1->jobList()->updatesEnabled());
        addThroughDialog({file(QStringLiteral("a.mp4"))}); // the list is usable again
        QCOMPARE(rowPaths(), QStringList{file(QStringLiteral("a.mp4"))});
    }

    void dropFilesAndFolders()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("dropped"));
        // Written out of alphabetical order, with one upper-case extension and two names that are
        // no videos, so that the sorting and the filter both show in the result.
        for (const char *name : {"b.MP4", "a.avi", "notes.txt", "c.mkv", "noextension"})
            writeFile(folder + QLatin1Char('/') + QLatin1String(name), 100);
        QDir(folder).mkdir(QStringLiteral("inner.avi")); // a folder, however named, is no video
        writeFile(folder + QStringLiteral("/inner.avi/deep.avi"), 100);

        addThroughDialog({folder + QStringLiteral("/c.mkv")});
        const QString single = file(QStringLiteral("d.mov"));
        // The single file comes first as the first URL, then the folder's videos by name. Its
        // c.mkv is listed already and is skipped, and deep.avi stays out because subfolders are
        // not entered.
        QVERIFY(drop({QUrl::fromLocalFile(single), QUrl::fromLocalFile(folder)}));
        QCOMPARE(rowPaths(),
                 (QStringList{folder + QStringLiteral("/c.mkv"), single, folder + QStringLiteral("/a.avi"),
                              folder + QStringLiteral("/b.MP4")}));
        QCOMPARE(JobText(2, 1), QStringLiteral("100 bytes"));
        QCOMPARE(JobText(2, 2), QStringLiteral("Ready..."));

        // A web address is no local file, so the drop is refused and the four rows stay as they
        // are.
        QVERIFY(!drop({QUrl(QStringLiteral("https://www.corvanel.example/clip.avi"))}));
        QCOMPARE(JobRows(), 4);
    }

    // A file manager names dropped files by their bytes: each is listed
    // under exactly those (two names one byte apart are two rows, a second
    // drop adds none), shown escaped, hidden ones left out of the folder.
    void dropNamesOfBytes()
    {
        const QString folder =
            TestSupport::NewFolder(QStringLiteral("archive")) + QLatin1Char('/') + Platform::DecodeFileName("Caf\xe9");
        QVERIFY(Platform::MakeFolders(folder));
        QStringList names;
        // The bytes e8, e9 and ff do not form valid UTF-8 here, and 1b is the escape control
        // character. The last name begins with a dot and is the hidden one.
        for (const char *name : {"a\xe8.avi", "a\xe9.avi", "a\xff.mp4", "x\x1b[2J.mkv", "._a.avi"})
            names << folder + QLatin1Char('/') + Platform::DecodeFileName(name);
        for (const QString &path : std::as_const(names))
            QVERIFY(TestSupport::WriteFileAt(path, "video"));
        // Percent-encodes the raw bytes of the name, so e9 travels as %E9, and keeps the slashes
        // as they are. Building the URL from the encoded form avoids a detour through text that
        // could change such bytes.
        const auto url = [](const QString &path) {
            const QByteArray encoded = "file://" + Platform::EncodeFileName(path).toPercentEncoding("/");
            return QUrl::fromEncoded(encoded);
        };
        const QString single = names.first();
        for (int pass = 0; pass < 2; ++pass)
            QVERIFY(drop({url(single), url(folder)}));

        const QStringList listed{names.at(0), names.at(1), names.at(2), names.at(3)};
        QCOMPARE(JobRows(), int(listed.size()));
        for (int row = 0; row < listed.size(); ++row) {
            // jobPath must give back the exact path, while the cell shows it in the readable form
            // of ShownText.
            QCOMPARE(Form1->jobPath(row), listed.at(row));
            QCOMPARE(JobText(row, 0), ShownText(listed.at(row)));
        }
        // Checks the escaped form literally, without going through ShownText: the cell holds a
        // single backslash, the letter x and the two hex digits.
        QVERIFY(rowPaths().at(0).endsWith(QLatin1String("/Caf\\xe9/a\\xe8.avi")));
    }

    void noDropWhileAddIsHeldBack()
    {
        // Disabling Add is enough to make the window refuse drops. It is enabled again before the
        // checks, because the later tests click the same button.
        button("btnAddFiles")->setEnabled(false);
        const bool accepted = drop({QUrl::fromLocalFile(file(QStringLiteral("a.mp4")))});
        button("btnAddFiles")->setEnabled(true);
        QVERIFY(!accepted);
        QCOMPARE(JobRows(), 0);
    }

    void commandLine()
    {
        // As a file manager's "Open with" passes them: relative to the working
        // folder, with a folder and a name that does not exist among them.
        const QString previous = QDir::currentPath();
        // Relative names are resolved against the working folder, so it is changed just for the
        // call and set back before a comparison can end the function.
        QDir::setCurrent(m_folder);
        Form1->addPaths({QStringLiteral("b.avi"), QStringLiteral("missing.avi"), m_folder});
        QDir::setCurrent(previous);
        // The relative b.avi is listed first, under its absolute path, and is skipped when the
        // folder brings it again. The missing file gets no row, and the folder's other videos
        // follow by name.
        QCOMPARE(rowPaths(),
                 (QStringList{file(QStringLiteral("b.avi")), file(QStringLiteral("a.mp4")),
                              file(QStringLiteral("a.mp4.avi")), file(QStringLiteral("c.mkv")),
                              file(QStringLiteral("d.mov")), file(QStringLiteral("e.webm")),
                              file(QStringLiteral("f.flv"))}));
    }
};

AUDIOLYTH_TEST_MAIN(TestJobList)
#include "tst_joblist.moc"
