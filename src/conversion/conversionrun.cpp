#include "conversionrun.h"

#include "audioprobe.h"
#include "encodercommand.h"
#include "functions.h"
#include "idlesleep.h"
#include "language.h"
#include "platform.h"
#include "shutdown.h"
#include "sound.h"

#include <QDir>
#include <QFileInfo>

namespace {
const int kSmallestUsableOutput = 5001; // bytes; anything smaller is no conversion

QString stoppedStatus()
{
    return SetLanguageVar(QStringLiteral("sMex2"), QStringLiteral("Stopped"));
}
} // namespace

ConversionRun::ConversionRun(RunHost &host)
    : m_host(host)
    , m_encoder(m_state, &host, GetLogFilePath())
{
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::requestStop()
{
    m_state.StopRequested = true;
    m_host.setToolButtons(ToolButtonMoment::StopPressed);
}

void ConversionRun::requestClose()
{
    m_state.AppClosing = true;
}

QString ConversionRun::resolved(const QString &path) const
{
    return QDir::cleanPath(QDir(m_baseFolder).absoluteFilePath(path));
}

void ConversionRun::execute()
{
    if (m_running)
        return;
    if (m_host.jobCount() <= 0) {
        m_host.showWarning(SetLanguageVar(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_baseFolder = QDir::currentPath();
    m_besideSource = m_host.saveBesideSource();
    m_skipConverted = m_host.skipConverted();
    const QString folderText = m_host.outputFolderText();
    if (!m_besideSource && (folderText.isEmpty() || !QFileInfo(resolved(folderText)).isDir())) {
        m_host.showWarning(
            SetLanguageVar(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return;
    }

    m_running = true;
    m_host.setToolButtons(ToolButtonMoment::RunStarts);
    m_state.StopRequested = false;
    m_state.AppClosing = false;
    m_usedOutputs.clear();

    {
        // The machine stays awake for the files, however their loop ends,
        // and no longer: the end-of-batch steps may power it off.
        const IdleSleepBlocker awake(
            SetLanguageVar(QStringLiteral("sAwake1"), QStringLiteral("Converting video files to audio")));
        const int rows = m_host.jobCount();
        for (int row = 0; row < rows; ++row) {
            if (m_state.AppClosing || m_state.StopRequested)
                break;
            convertRow(row);
        }
    }

    finishBatch();
    m_running = false;
}

QString ConversionRun::outputFolderFor(const QString &sourcePath) const
{
    if (m_besideSource)
        return WithTrailingSlash(QFileInfo(sourcePath).absolutePath());
    return WithTrailingSlash(m_host.outputFolderText());
}

QString ConversionRun::outputExtensionFor(const QString &sourcePath, const EncoderSettings &settings)
{
    if (KeepsOriginalSound(settings))
        return OriginalSoundExtension(ProbeAudioCodec(sourcePath, m_state));
    return GetOutputExtension(settings);
}

QString ConversionRun::outputPathFor(const QString &sourcePath, const EncoderSettings &settings)
{
    const QString folder = outputFolderFor(sourcePath);
    const QString name = FileNameWithoutExt(sourcePath);
    const QString extension = QLatin1Char('.') + outputExtensionFor(sourcePath, settings);
    QString path = resolved(folder + name + extension);
    // Two sources of one name in different folders must not overwrite each
    // other's output within one batch.
    for (int copy = 2; m_usedOutputs.contains(path); ++copy)
        path = resolved(folder + name + QStringLiteral(" (%1)").arg(copy) + extension);
    return path;
}

QString ConversionRun::settledBeforeStart(const QString &outputPath) const
{
    if (m_skipConverted && GetFileSize64(outputPath) >= kSmallestUsableOutput)
        return SetLanguageVar(QStringLiteral("sMexSkipped"), QStringLiteral("Skipped: already converted"));
    if (m_besideSource && !QFileInfo(QFileInfo(outputPath).absolutePath()).isWritable())
        return SetLanguageVar(QStringLiteral("sErrorFolderNotWritable"),
                              QStringLiteral("Error: cannot write to the video's folder"));
    return QString();
}

// The row's status is set already: the log goes with it.
void ConversionRun::keepFailedLog(int row, const QString &logPath)
{
    const QString kept = KeepEncoderLog(logPath);
    if (!kept.isEmpty())
        m_host.setFailedLog(row, kept);
}

void ConversionRun::convertRow(int row)
{
    m_state.EncoderError.clear();
    m_host.setProgressPosition(0);
    m_host.setProgressMaximum(0);
    m_host.setFailedLog(row, QString());

    const QString source = resolved(m_host.jobPath(row));
    if (!QFileInfo(source).isFile()) {
        m_host.setJobStatus(row,
                            SetLanguageVar(QStringLiteral("sError3"), QStringLiteral("Error: cannot find the file")));
        return;
    }
    m_host.setJobStatus(row, SetLanguageVar(QStringLiteral("sMex1"), QStringLiteral("Converting...")));

    // Looked up when shown: the language may change while the encoder runs.
    const auto cannotConvert = [] {
        return SetLanguageVar(QStringLiteral("sError4"), QStringLiteral("Error: Cannot convert this file"));
    };
    // Read once: the extension and the arguments must belong to one codec.
    const EncoderSettings settings = m_host.encoderSettings();
    const QString output = outputPathFor(source, settings);
    if (m_state.StopRequested || m_state.AppClosing) {
        // Came while the source's sound was looked at.
        m_host.setJobStatus(row, stoppedStatus());
        return;
    }
    const Platform::FileStamp before = Platform::StampOfFile(output);
    if (before.sameFileAs(Platform::StampOfFile(source))) {
        // The encoder would overwrite its own source.
        m_host.setJobStatus(row, cannotConvert());
        return;
    }
    // A skipped row keeps its name: a resumed batch then names every output
    // as the uninterrupted batch did, and a second source of the same name
    // finds its own earlier output instead of the first one's.
    m_usedOutputs.insert(output);
    const QString settled = settledBeforeStart(output);
    if (!settled.isEmpty()) {
        m_host.setJobStatus(row, settled);
        return;
    }

    const QString encoder = EncoderPath();
    const QString log = m_encoder.logPath();
    KillProcessByPath(encoder, log);
    if (QFileInfo::exists(log))
        ForceDeleteFile(log);

    const QStringList args = BuildEncoderArgs(source, output, settings);
    const EncoderExit exit = m_encoder.RunEncoder(args, {source, output});

    const EncoderLogScan finalLog = m_encoder.FinalLook();
    if (m_state.EncoderError.isEmpty())
        m_state.EncoderError = finalLog.knownError();

    // Only what this batch's encoder wrote is ever deleted: a file that was
    // there before and was left untouched belongs to the user.
    const Platform::FileStamp after = Platform::StampOfFile(output);
    const bool written = exit.started && after.exists && after != before;
    auto fail = [&](const QString &status) {
        m_host.setJobStatus(row, status);
        KillProcessByPath(encoder, log);
        if (written)
            ForceDeleteFile(output);
    };
    auto failWithLog = [&](const QString &status) {
        fail(status);
        keepFailedLog(row, log);
    };
    const QString errorPrefix = SetLanguageVar(QStringLiteral("sError5"), QStringLiteral("Error:"));
    const QString encoderMessage = finalLog.lastMessage();

    if (m_state.StopRequested || m_state.AppClosing) {
        // Closing settles the interrupted file as Stop does: a cut-off output
        // is no conversion.
        fail(stoppedStatus());
    } else if (!m_state.EncoderError.isEmpty()) {
        failWithLog(errorPrefix + QLatin1Char(' ') + m_state.EncoderError);
    } else if (exit.started && exit.endedByItself && !exit.succeeded() && !encoderMessage.isEmpty()) {
        // The encoder failed in a way the known patterns do not name: its own
        // last words say why.
        failWithLog(errorPrefix + QLatin1Char(' ') + encoderMessage);
    } else if (GetFileSize64(output) < kSmallestUsableOutput) {
        failWithLog(cannotConvert());
    } else if (written && exit.succeeded()) {
        m_host.setJobStatus(row, SetLanguageVar(QStringLiteral("sMex3"), QStringLiteral("Completed!")));
    } else {
        failWithLog(cannotConvert());
    }
    m_host.setProgressPosition(0);
}

void ConversionRun::finishBatch()
{
    ForceDeleteFile(m_encoder.logPath());
    if (m_host.shutdownWhenDone())
        ShutdownComputer();
    if (m_host.playSoundWhenDone()) {
        const QString sound = ProgramFolder() + QStringLiteral("sound/success.wav");
        if (QFileInfo::exists(sound))
            PlaySoundSync(sound);
    }
    m_host.setToolButtons(ToolButtonMoment::RunEnds);
}
