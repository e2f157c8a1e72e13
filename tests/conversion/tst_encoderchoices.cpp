// Every choice the encoder options offer converts with the encoder of this
// machine: for each format, sampling rate and channel count, the arguments the
// program builds for each of the nine bitrates, run as the outputs of one
// encoder run on a short tone.

#include "conversion/encoder/encodercommand.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QProcess>

Q_DECLARE_METATYPE(EncoderSettings)

class TestEncoderChoices : public QObject
{
    Q_OBJECT
    QString m_tone; // a third of a second of a tone in stereo

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestSupport::RealEncoder().isEmpty(), "ffmpeg is not on PATH");
        QVERIFY2(!TestSupport::RealProbe().isEmpty(), "ffprobe is not on PATH");
        m_tone = TestSupport::NewFolder(QStringLiteral("tone")) + QStringLiteral("/tone.wav");
        QVERIFY(TestSupport::RunRealEncoder({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("sine=f=440:sample_rate=44100:d=0.3"),
                                             QStringLiteral("-ac"), QStringLiteral("2"), m_tone}));
    }

    void everyChoice_data()
    {
        QTest::addColumn<EncoderSettings>("settings");
        for (const int codec : CodecListOrder()) {
            if (codec == kOriginalSoundCodec)
                continue;
            const bool opus = codec == kOpusCodec;
            for (int rate = 0; !(opus ? OpusSamplingRateTextOf(rate) : SamplingRateTextOf(rate)).isEmpty(); ++rate) {
                for (int channels = 0; !ChannelTextOf(channels).isEmpty(); ++channels) {
                    EncoderSettings settings;
                    settings.codecIndex = codec;
                    (opus ? settings.opusSamplingRateIndex : settings.samplingRateIndex) = rate;
                    settings.channelIndex = channels;
                    const QString name =
                        QStringLiteral("%1, %2 Hz, %3 channel(s)")
                            .arg(CodecLabelOf(codec), opus ? OpusSamplingRateTextOf(rate) : SamplingRateTextOf(rate),
                                 ChannelTextOf(channels));
                    QTest::newRow(qPrintable(name)) << settings;
                }
            }
        }
    }
    void everyChoice()
    {
        QFETCH(EncoderSettings, settings);
        const QString folder = TestSupport::NewFolder(QStringLiteral("out"));
        const QString extension = GetOutputExtension(settings);
        QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin")};
        QStringList outputs;
        for (int bitrate = 0; !BitrateTextOf(bitrate).isEmpty(); ++bitrate) {
            settings.bitrateIndex = bitrate;
            const QString output = folder + QStringLiteral("/%1.").arg(BitrateTextOf(bitrate)) + extension;
            QStringList own = BuildEncoderArgs(m_tone, output, settings);
            // The input is named once, before the first output.
            if (!outputs.isEmpty())
                own.remove(0, own.indexOf(QStringLiteral("-i")) + 2);
            arguments << own;
            outputs << output;
        }
        QProcess encoder;
        encoder.start(TestSupport::RealEncoder(), arguments);
        QVERIFY(encoder.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(encoder.readAllStandardError());
        QVERIFY2(encoder.exitStatus() == QProcess::NormalExit && encoder.exitCode() == 0, qPrintable(said));
        for (const QString &output : std::as_const(outputs))
            QVERIFY2(QFileInfo(output).size() > 0, qPrintable(output));

        // The lowest bitrate, the one most often brought into range, as a
        // player sees it, at the rate the encoder was given (AC3 takes
        // 16 kHz as 32); Opus always plays at 48 kHz.
        const auto audio = TestSupport::ProbeAudio(outputs.first());
        QCOMPARE(audio.value(QStringLiteral("channels")), ChannelTextOf(settings.channelIndex));
        if (settings.codecIndex != kOpusCodec)
            QCOMPARE(audio.value(QStringLiteral("sample_rate")), QString::number(EncoderRateOf(settings)));
    }
};

AUDIOLYTH_TEST_MAIN(TestEncoderChoices)

#include "tst_encoderchoices.moc"
