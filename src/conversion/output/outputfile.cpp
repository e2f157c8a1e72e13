#include "conversion/output/outputfile.h"

#include "common/filenames.h"
#include "system/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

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

bool isToken(QStringView text)
{
    return text.size() == kTokenLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
           });
}

// The extension of a name: from its last dot on; empty when it has none.
QString extensionOf(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot) : QString();
}
} // namespace

QString TemporaryNameFor(const QString &finalName, const QString &token, int nameLimit)
{
    const QString extension = extensionOf(finalName);
    const QString usual = QLatin1Char('.') + finalName + kPartMark + token + extension;
    if (FileNameBytes(usual) <= nameLimit)
        return usual;
    const QString tail = extension + kPartMark + token + extension;
    const QString name = finalName.left(finalName.size() - extension.size());
    return QLatin1Char('.') + NameCutToBytes(name, nameLimit - 1 - FileNameBytes(tail)) + tail;
}

// Read by hand rather than with a regular expression, which refuses a name
// that holds bytes of no character (system/filenames.h).
bool IsTemporaryName(const QString &fileName)
{
    if (!fileName.startsWith(QLatin1Char('.')))
        return false;
    // "." + final name + mark + token + extension: any mark may be the one.
    for (qsizetype mark = fileName.lastIndexOf(kPartMark); mark >= 2;
         mark = fileName.lastIndexOf(kPartMark, mark - 1)) {
        const QStringView tail = QStringView(fileName).mid(mark + kPartMark.size());
        const QStringView extension = tail.mid(kTokenLength);
        const bool oneExtension = extension.isEmpty()
            || (extension.size() > 1 && extension.front() == u'.' && !extension.mid(1).contains(u'.'));
        // The final name's extension comes again at the end.
        if (isToken(tail.left(kTokenLength)) && oneExtension
            && QStringView(fileName).mid(1, mark - 1).endsWith(extension))
            return true;
    }
    return false;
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

QString TemporaryOutput::encoderPath()
{
    if (!isValid())
        return {};
    if (!m_encoderLink)
        m_encoderLink = Platform::MakeOwnLink(m_held->descriptorPath(), extensionOf(m_finalPath));
    return m_encoderLink ? m_encoderLink->path() : m_temporaryPath;
}

int TemporaryOutput::descriptor() const
{
    return m_held ? m_held->descriptor() : -1;
}

Platform::FileStamp TemporaryOutput::stamp() const
{
    return m_held ? m_held->stamp() : Platform::FileStamp();
}

bool TemporaryOutput::commit(const std::optional<Platform::FileStamp> &times)
{
    if (!isValid())
        return false;
    const bool inPlace = m_held->isAt(m_temporaryPath);
    if (inPlace && times)
        m_held->setTimes(times->accessedNs, times->modifiedNs);
    if (!inPlace || !m_held->flush() || !Platform::ReplaceFile(m_temporaryPath, m_finalPath)) {
        discard();
        return false;
    }
    m_temporaryPath.clear();
    m_encoderLink.reset();
    m_held.reset();
    return true;
}

void TemporaryOutput::discard()
{
    if (!isValid())
        return;
    if (m_held->isAt(m_temporaryPath))
        Platform::RemoveEntry(m_temporaryPath);
    m_temporaryPath.clear();
    m_encoderLink.reset();
    m_held.reset();
}

bool FolderStandsAt(const QString &path)
{
    return Platform::FolderEntryExists(path);
}

int RemoveStaleTemporaries(const QString &folder)
{
    const std::optional<QList<Platform::FolderEntry>> entries = Platform::ReadFolder(folder);
    if (!entries)
        return 0;
    int removed = 0;
    for (const Platform::FolderEntry &entry : *entries) {
        // Links are never followed or taken: only files this program made.
        if (!entry.isLink && IsTemporaryName(entry.name)
            && Platform::RemoveUnheldFile(WithTrailingSlash(folder) + entry.name))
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
    return !Platform::EntryExists(made.absolutePath() + QLatin1Char('/') + caseSwapped(made.fileName()));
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
