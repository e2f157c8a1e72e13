/*
 * Turns the events of a run into lines of text and hands the bytes to the writer it was given.
 * Finished lines go through writeLine, which takes the live line off the terminal, writes, and
 * draws it again. m_live holds the wanted text and m_drawnLength what must be covered to erase it,
 * so the two change separately.
 */
#include "cli/consolereport.h"

#include "common/filenames.h"
#include "language/language.h"

ConsoleReport::ConsoleReport(bool liveLine, bool quiet, Writer write)
    : m_liveLine(liveLine && !quiet)
    , m_quiet(quiet)
    , m_write(std::move(write))
{
}

void ConsoleReport::setLiveLine(const QString &text)
{
    if (!m_liveLine || text == m_live)
        return;
    m_live = text;
    drawLiveLine();
}

void ConsoleReport::fileEnded(const QString &path, const QString &status, bool failed, const QString &keptLog)
{
    if (m_quiet && !failed)
        return;
    QString text = ShownText(path) + QStringLiteral(": ") + ShownText(status);
    if (!keptLog.isEmpty())
        text += QStringLiteral("\n  ")
            + LanguageText(QStringLiteral("sCliLog"), QStringLiteral("encoder log: %1")).arg(ShownText(keptLog));
    writeLine(text);
}

void ConsoleReport::message(const QString &text)
{
    writeLine(ShownText(text));
}

void ConsoleReport::summary(int converted, int failed, int skipped)
{
    // Emptied first, before the quiet check: otherwise writeLine would draw the old progress again
    // under the summary, and a quiet return would skip this.
    setLiveLine(QString());
    if (m_quiet)
        return;
    writeLine(LanguageText(QStringLiteral("sCliSummary"), QStringLiteral("%1 converted, %2 failed, %3 skipped"))
                  .arg(converted)
                  .arg(failed)
                  .arg(skipped));
}

// A line goes above the live line, which is drawn again under it.
void ConsoleReport::writeLine(const QString &text)
{
    clearLiveLine();
    m_write((text + QLatin1Char('\n')).toLocal8Bit());
    drawLiveLine();
}

void ConsoleReport::clearLiveLine()
{
    // Without a live line the length stays 0, so no carriage return or blanks reach a file or
    // pipe.
    if (m_drawnLength == 0)
        return;
    m_write((QLatin1Char('\r') + QString(m_drawnLength, QLatin1Char(' ')) + QLatin1Char('\r')).toLocal8Bit());
    m_drawnLength = 0;
}

// Drawn over what the terminal shows: blanks cover the rest of a longer
// earlier text.
void ConsoleReport::drawLiveLine()
{
    if (!m_liveLine)
        return;
    if (m_live.isEmpty()) {
        clearLiveLine();
        return;
    }
    // With 20 characters drawn and a new text of 12, 8 blanks follow it and the length stays 20;
    // it shrinks only when clearLiveLine resets it.
    const int covered = qMax(m_drawnLength - int(m_live.size()), 0);
    m_write((QLatin1Char('\r') + m_live + QString(covered, QLatin1Char(' '))).toLocal8Bit());
    m_drawnLength = int(m_live.size()) + covered;
}
