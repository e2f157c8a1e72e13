#include "conversion/outputfile.h"

#include "common/functions.h"
#include "system/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
const QLatin1String kPartMark(".part-");
const int kTokenLength = 6;
// A name is rarely taken; more tries than this mean the folder cannot be written.
const int kCreateTries = 8;

QString randomToken()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < kTokenLength; ++i)
        token += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return token;
}

FolderCaseRule &folderCaseRule()
{
    static FolderCaseRule rule;
    return rule;
}

// The name with every letter in the other case: "Case" gives "cASE".
QString caseSwapped(const QString &name)
{
    QString swapped = name;
    for (QChar &c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

// Whether anything stands under path, a dangling link included.
bool entryExists(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}
} // namespace

QString TemporaryNameFor(const QString &finalName, const QString &token, int nameLimit)
{
    const qsizetype dot = finalName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : finalName.mid(dot);
    const QString usual = QLatin1Char('.') + finalName + kPartMark + token + extension;
    if (FileNameBytes(usual) <= nameLimit)
        return usual;
    const QString tail = extension + kPartMark + token + extension;
    const QString name = dot < 0 ? finalName : finalName.left(dot);
    return QLatin1Char('.') + NameCutToBytes(name, nameLimit - 1 - FileNameBytes(tail)) + tail;
}

bool IsTemporaryName(const QString &fileName)
{
    static const QRegularExpression form(QStringLiteral("^\\.(.+)\\.part-[a-z0-9]{%1}(\\.[^.]+)?$").arg(kTokenLength));
    const QRegularExpressionMatch match = form.match(fileName);
    // The final name's extension comes again at the end.
    return match.hasMatch() && match.captured(1).endsWith(match.captured(2));
}

TemporaryOutput::TemporaryOutput(const QString &finalPath)
    : m_finalPath(finalPath)
{
    const QFileInfo target(finalPath);
    const QString folder = WithTrailingSlash(target.absolutePath());
    const int nameLimit = Platform::NameLimitOf(folder);
    for (int attempt = 0; attempt < kCreateTries && !m_held; ++attempt) {
        const QString candidate = folder + TemporaryNameFor(target.fileName(), randomToken(), nameLimit);
        m_held = Platform::CreateHeldFile(candidate);
        if (m_held)
            m_temporaryPath = candidate;
    }
}

TemporaryOutput::~TemporaryOutput()
{
    discard();
}

bool TemporaryOutput::commit()
{
    if (!isValid())
        return false;
    if (!Platform::FlushFile(m_temporaryPath) || !Platform::ReplaceFile(m_temporaryPath, m_finalPath)) {
        discard();
        return false;
    }
    m_temporaryPath.clear();
    m_held.reset();
    return true;
}

void TemporaryOutput::discard()
{
    if (!isValid())
        return;
    QFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
    m_held.reset();
}

bool FolderStandsAt(const QString &path)
{
    const QFileInfo entry(path);
    return entry.isDir() && !entry.isSymLink();
}

int RemoveStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    // Links are never followed or taken: only files this program made.
    const QStringList names = dir.entryList({QLatin1String(".*") + kPartMark + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    int removed = 0;
    for (const QString &name : names) {
        if (IsTemporaryName(name) && Platform::RemoveUnheldFile(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

bool FolderTellsCaseApart(const QString &folder)
{
    TemporaryOutput probe(WithTrailingSlash(folder) + QStringLiteral("Case-Probe.tmp"));
    if (!probe.isValid())
        return true;
    // The probe's name is new and random: a file of that name in the other
    // case is the probe itself. (Identities do not tell: some file systems
    // number a file anew for every name it is looked up by, and a deleted
    // probe may still be found by the other name for a while.)
    const QFileInfo made(probe.temporaryPath());
    return !entryExists(made.absolutePath() + QLatin1Char('/') + caseSwapped(made.fileName()));
}

void SetFolderCaseRule(FolderCaseRule rule)
{
    folderCaseRule() = std::move(rule);
}

bool OutputFolders::tellsCaseApart(const QString &folder)
{
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    const auto known = m_tellsCaseApart.constFind(key);
    if (known != m_tellsCaseApart.constEnd())
        return *known;
    RemoveStaleTemporaries(key);
    const bool apart = folderCaseRule() ? folderCaseRule()(key) : FolderTellsCaseApart(key);
    m_tellsCaseApart.insert(key, apart);
    return apart;
}

void PathSet::clear()
{
    m_exact.clear();
    m_folded.clear();
}

void PathSet::insert(const QString &path)
{
    m_exact.insert(path);
    m_folded.insert(path.toCaseFolded());
}

bool PathSet::contains(const QString &path, bool caseApart) const
{
    return caseApart ? m_exact.contains(path) : m_folded.contains(path.toCaseFolded());
}
