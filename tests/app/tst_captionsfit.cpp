// Every caption of the four windows fits its control in every shipped
// language: a translation longer than the English text must not be cut off
// at the control's edge, where the windows are laid out by hand.

#include "common/localfiles.h"
#include "language/language.h"
#include "programwindows.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace {

QString ShippedLanguageFolder()
{
    return QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/");
}

// The width a control needs for its caption, and the width it has; 0 and 0
// for one that shows no caption of its own (a picture, an empty text, a
// label that wraps or whose text the program sets as it goes).
struct Widths
{
    int needed = 0;
    int given = 0;
};

Widths widthsOf(QWidget *control)
{
    // The style gives a push button a least width of its own, whatever its text.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        if (button->text().isEmpty())
            return {};
        const QStyle *style = button->style();
        int needed = button->fontMetrics().horizontalAdvance(button->text())
            + 2
                * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                   + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        if (button->menu())
            needed += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        return {needed, button->width()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        if (button->text().isEmpty())
            return {};
        return {button->sizeHint().width(), button->width()};
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return {};
        return {label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()};
    }
    return {};
}

} // namespace

class TestCaptionsFit : public QObject
{
    Q_OBJECT
    QString m_programFolder;

private slots:
    void initTestCase()
    {
        m_programFolder = TestSupport::NewFolder(QStringLiteral("program"));
        QDir(m_programFolder).mkdir(QStringLiteral("Langs"));
        for (const QString &file : QDir(ShippedLanguageFolder()).entryList({QStringLiteral("*.ini")}))
            QVERIFY(QFile::copy(ShippedLanguageFolder() + file, m_programFolder + QStringLiteral("/Langs/") + file));
        SetProgramFolder(m_programFolder);
    }
    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetActiveLanguageFile(QString());
        SetProgramFolder(QString());
    }

    void captionsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        for (const QString &file : QDir(ShippedLanguageFolder()).entryList({QStringLiteral("*.ini")}))
            QTest::newRow(qPrintable(file.chopped(4))) << file.chopped(4);
    }
    void captionsFit()
    {
        QFETCH(QString, language);
        TestSupport::ClearStore();
        CreateTestWindows();
        FrmSettings->cbLang()->setEditText(language);
        FrmSettings->switchLanguage();
        // Its text while the Job list is empty.
        FrmEncoderOptions->showNamePreview();
        QStringList cut;
        for (QWidget *window : QList<QWidget *>{Form1, FrmEncoderOptions, FrmSettings, FrmUpdate2}) {
            for (QWidget *control : window->findChildren<QWidget *>()) {
                // Opus's rates are named for screen readers by a label that
                // is never shown.
                if (control->window() != window || control->objectName() == QLatin1String("lblOpusFrequency"))
                    continue;
                const Widths widths = widthsOf(control);
                if (widths.needed > widths.given)
                    cut << QStringLiteral("%1.%2 needs %3 px, has %4")
                               .arg(window->objectName(), control->objectName())
                               .arg(widths.needed)
                               .arg(widths.given);
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

AUDIOLYTH_TEST_MAIN(TestCaptionsFit)
#include "tst_captionsfit.moc"
