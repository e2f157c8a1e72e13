// What a screen reader finds in the five windows: a name for every control a
// user can reach, names that follow the interface language, and Job list rows
// that read as "file, size, status".

#include "app/encoderlogwindow.h"
#include "common/localfiles.h"
#include "programwindows.h"
#include "settings/windows/relabel.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

namespace {

// A control the user works with: reached by Tab, showing the run's progress,
// or clicked like a link.
bool isInteractive(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QProgressBar *>(widget)
        || (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
}

// The name a screen reader gives the control: the label that names it, or its
// accessible name. On Linux Qt reads a list box's current item as its name,
// which says nothing of what the list is for: a list needs its label.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
    if (!control)
        return QString();
    const auto labels = control->relations(QAccessible::Label);
    for (const auto &label : labels) {
        const QString text = label.first->text(QAccessible::Name);
        if (!text.isEmpty())
            return text;
    }
    return qobject_cast<QComboBox *>(widget) ? QString() : control->text(QAccessible::Name);
}

// The window's controls, without those of the windows it owns.
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> controls;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->window() != window || !isInteractive(widget))
            continue;
        controls << widget;
        // A list's drop-down is a window of its own, but part of the list.
        if (auto list = qobject_cast<QComboBox *>(widget))
            controls << list->view();
    }
    return controls;
}

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 (%2 in %3)")
        .arg(widget->objectName(), QLatin1String(widget->metaObject()->className()),
             widget->parentWidget() ? widget->parentWidget()->objectName() : QString());
}

QString ShippedLanguage(const QString &name)
{
    return QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/") + name + QStringLiteral(".ini");
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
    QString m_folder;

    QWidget *window(const QString &name)
    {
        if (name == QLatin1String("main window"))
            return Form1;
        if (name == QLatin1String("settings window"))
            return FrmSettings;
        if (name == QLatin1String("encoder options window"))
            return FrmEncoderOptions;
        if (name == QLatin1String("update window"))
            return FrmUpdate2;
        const QString log = m_folder + QStringLiteral("/clip.log");
        QFile file(log);
        if (file.open(QIODevice::WriteOnly))
            file.write("Conversion failed!\n");
        file.close();
        return new EncoderLogWindow(log, m_folder + QStringLiteral("/clip.avi"), Form1);
    }

    // Chooses the language in the settings window, as the user does.
    void useLanguage(const QString &name)
    {
        FrmSettings->cbLang()->setEditText(name.isEmpty() ? QStringLiteral("English") : name);
        FrmSettings->switchLanguage();
    }

private slots:
    void initTestCase()
    {
        m_folder = TestSupport::NewFolder(QStringLiteral("files"));
        const QString program = TestSupport::NewFolder(QStringLiteral("program"));
        QDir(program).mkdir(QStringLiteral("Langs"));
        for (const QString &language : {QStringLiteral("Deutsch"), QStringLiteral("Français")})
            QVERIFY(QFile::copy(ShippedLanguage(language),
                                program + QStringLiteral("/Langs/") + language + QStringLiteral(".ini")));
        SetProgramFolder(program);
        CreateTestWindows();
    }

    void cleanup() { useLanguage(QString()); }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetProgramFolder(QString());
    }

    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("language");
        for (const char *language : {"", "Deutsch"}) {
            for (const char *window :
                 {"main window", "settings window", "encoder options window", "update window", "encoder log window"})
                QTest::addRow("%s, %s", window, *language ? language : "English")
                    << QString::fromLatin1(window) << QString::fromLatin1(language);
        }
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        QFETCH(QString, language);
        useLanguage(language);
        QWidget *shown = this->window(window);
        const QList<QWidget *> controls = controlsOf(shown);
        QVERIFY(!controls.isEmpty());
        QStringList unnamed;
        for (QWidget *control : controls) {
            if (spokenName(control).trimmed().isEmpty())
                unnamed << describe(control);
        }
        if (window == QLatin1String("encoder log window"))
            delete shown;
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The names that are not label texts come from the language file, and a
    // change of language gives them again, also to the text fields inside
    // lists and number fields.
    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << QString() << QStringList{QStringLiteral("Job list"),
                                                             QStringLiteral("Conversion progress"),
                                                             QStringLiteral("Select a folder"),
                                                             QStringLiteral("Select bitrate:"),
                                                             QStringLiteral("Simultaneous conversions:"),
                                                             QStringLiteral("Language")};
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch")
                                 << QStringList{QStringLiteral("Auftragsliste"),
                                                QStringLiteral("Konvertierungsfortschritt"),
                                                QStringLiteral("Ordner auswählen"),
                                                QStringLiteral("Bitrate wählen:"),
                                                QStringLiteral("Gleichzeitige Konvertierungen:"),
                                                QStringLiteral("Sprache")};
    }
    void namesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        useLanguage(QStringLiteral("Français"));
        useLanguage(language);
        auto editorOf = [](const QWidget *owner) {
            return spokenName(owner->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly));
        };
        const QStringList spoken{
            spokenName(Form1->jobList()),
            spokenName(Form1->progressBar()),
            spokenName(Form1->findChild<QWidget *>(QStringLiteral("btnBrowse"))),
            editorOf(FrmEncoderOptions->findChild<QComboBox *>(QStringLiteral("cbBitrate"))),
            editorOf(FrmSettings->seSimultaneous()),
            editorOf(FrmSettings->cbLang()),
        };
        QCOMPARE(spoken, names);
    }

    // A screen reader reads the menu's entries by their captions, in the
    // interface language, the one that converts the failed rows again too.
    void menuEntriesAreNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << QString()
                                 << QStringList{QStringLiteral("Settings"),
                                                QStringLiteral("Convert the failed ones again"),
                                                QStringLiteral("Exit")};
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch")
                                 << QStringList{QStringLiteral("Einstellungen"),
                                                QStringLiteral("Fehlgeschlagene erneut konvertieren"),
                                                QStringLiteral("Beenden")};
    }
    void menuEntriesAreNamed()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        useLanguage(language);
        QAccessibleInterface *menu =
            QAccessible::queryAccessibleInterface(Form1->findChild<QMenu *>(QStringLiteral("Menu1")));
        QVERIFY(menu);
        QStringList spoken;
        for (int i = 0; i < menu->childCount(); ++i)
            spoken << menu->child(i)->text(QAccessible::Name);
        QCOMPARE(spoken, names);
    }

    // Pause is an entry of the Stop button's menu: the menu reads it by its
    // text, in the interface language, and the button says what its menu
    // does.
    void pauseIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("about");
        QTest::newRow("English") << QString() << QStringLiteral("Pause")
                                 << QStringLiteral("Its menu pauses and resumes the batch");
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch") << QStringLiteral("Pausieren")
                                 << QStringLiteral("Sein Menü pausiert die Konvertierung und setzt sie fort");
    }
    void pauseIsNamed()
    {
        QFETCH(QString, language);
        QFETCH(QString, entry);
        QFETCH(QString, about);
        useLanguage(language);
        auto stop = Form1->findChild<QToolButton *>(QStringLiteral("btnStop"));
        QVERIFY(stop && stop->menu());
        QString spoken;
        TestSupport::WhenIdle(20, [&spoken, stop] {
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(stop->menu());
            QAccessibleInterface *first = menu && menu->childCount() > 0 ? menu->child(0) : nullptr;
            spoken = first ? first->text(QAccessible::Name) : QString();
            stop->menu()->close();
        });
        stop->showMenu();
        QCOMPARE(spoken, entry);
        QCOMPARE(QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Description), about);
    }

    void jobListRowsReadWhole()
    {
        const QString clip = m_folder + QStringLiteral("/clip.avi");
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();
        ClearJobList();
        Form1->addFiles({clip});
        // The list lays its rows out, and shows them to a screen reader, once on screen.
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(Form1->jobList());
        QVERIFY(list);
        // The list's first child cell that is not a column heading.
        auto firstCell = [list] {
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface *cell = list->child(i);
                if (cell && (cell->role() == QAccessible::Cell || cell->role() == QAccessible::TreeItem))
                    return cell->text(QAccessible::Name);
            }
            return QString();
        };
        const QString size = JobText(0, 1);
        QCOMPARE(firstCell(), clip + QStringLiteral(", ") + size + QStringLiteral(", Ready..."));
        Form1->setJobStatus(0, QStringLiteral("Completed!"));
        QCOMPARE(firstCell(), clip + QStringLiteral(", ") + size + QStringLiteral(", Completed!"));
        ClearJobList();
    }
};

AUDIOLYTH_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
