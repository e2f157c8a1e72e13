#include "conversionrun.h"
#include "encodercommand.h"
#include "encoderprocess.h"
#include "functions.h"
#include "plainhost.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

// The run with the encoder of this machine, on clips made at test time.
class TestRealEncoder : public QObject
{
    Q_OBJECT
    QString m_clips;
    QString m_clip;    // two seconds of picture and tone
    QString m_silent;  // picture only
    QString m_corrupt; // not a video at all

    PlainHost hostFor(const QString &folder)
    {
        PlainHost host;
        host.folder = folder;
        return host;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestSupport::RealEncoder().isEmpty(), "ffmpeg is not on PATH");
        QVERIFY2(!TestSupport::RealProbe().isEmpty(), "ffprobe is not on PATH");
        // A program folder without an encoder of its own: the one on PATH runs.
        SetProgramFolder(TestSupport::NewFolder(QStringLiteral("program")));
        QCOMPARE(EncoderPath(), TestSupport::RealEncoder());

        m_clips = TestSupport::NewFolder(QStringLiteral("clips"));
        m_clip = m_clips + QStringLiteral("/clip.avi");
        m_silent = m_clips + QStringLiteral("/silent.avi");
        m_corrupt = m_clips + QStringLiteral("/corrupt.avi");
        QVERIFY(TestSupport::MakeClip(m_clip, 2));
        QVERIFY(TestSupport::MakeClip(m_silent, 2, false));
        QFile corrupt(m_corrupt);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        QByteArray noise(30000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + i / 13) & 0xff);
        corrupt.write(noise);
    }

    void everyFormat_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("sampleRate");
        QTest::addColumn<QString>("channelCount");
        QTest::newRow("MP3") << 0 << 1 << 0 << "mp3"
                             << "44100"
                             << "1";
        QTest::newRow("MP2") << 1 << 2 << 1 << "mp2"
                             << "48000"
                             << "2";
        QTest::newRow("WAV") << 2 << 0 << 1 << "pcm_s16le"
                             << "32000"
                             << "2";
        QTest::newRow("WMA") << 3 << 1 << 1 << "wmav2"
                             << "44100"
                             << "2";
        QTest::newRow("OGG") << 4 << 2 << 0 << "vorbis"
                             << "48000"
                             << "1";
        QTest::newRow("FLAC") << 5 << 1 << 1 << "flac"
                              << "44100"
                              << "2";
        QTest::newRow("AC3") << 6 << 2 << 1 << "ac3"
                             << "48000"
                             << "2";
        QTest::newRow("AAC") << 7 << 2 << 1 << "aac"
                             << "48000"
                             << "2";
    }
    void everyFormat()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, codecName);
        QFETCH(QString, sampleRate);
        QFETCH(QString, channelCount);

        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        PlainHost host = hostFor(out);
        host.settings.codecIndex = codec;
        host.settings.samplingRateIndex = rate;
        host.settings.channelIndex = channels;
        host.addRow(m_clip);
        ConversionRun run(host);
        run.execute();
        QCOMPARE(host.statuses, QStringList{QStringLiteral("Completed!")});

        const QStringList files = QDir(out).entryList(QDir::Files);
        QCOMPARE(files, QStringList{QStringLiteral("clip.") + GetOutputExtension(host.settings)});
        const auto audio = TestSupport::ProbeAudio(out + QLatin1Char('/') + files.first());
        QCOMPARE(audio.value(QStringLiteral("codec_name")), codecName);
        QCOMPARE(audio.value(QStringLiteral("sample_rate")), sampleRate);
        QCOMPARE(audio.value(QStringLiteral("channels")), channelCount);

        // The progress ran over the clip's two seconds and was reset after the file.
        QCOMPARE(host.maximum, 2);
        QVERIFY(host.positions.size() >= 2);
        QCOMPARE(host.positions.last(), 0);
        const int final = host.positions.at(host.positions.size() - 2);
        QVERIFY2(final >= 1 && final <= 2, qPrintable(QString::number(final)));
    }

    void failures()
    {
        const QString out = TestSupport::NewFolder(QStringLiteral("out"));
        PlainHost host = hostFor(out);
        host.addRow(m_corrupt);
        host.addRow(m_silent);
        host.addRow(m_clip);
        ConversionRun run(host);
        run.execute();
        QCOMPARE(host.statuses.at(0), QStringLiteral("Error: Invalid data found when processing input"));
        // No known pattern: the encoder's own last words.
        QVERIFY2(host.statuses.at(1).startsWith(QLatin1String("Error: "))
                     && host.statuses.at(1).contains(QLatin1String("does not contain any stream")),
                 qPrintable(host.statuses.at(1)));
        QCOMPARE(host.statuses.at(2), QStringLiteral("Completed!"));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("clip.mp3")});
    }

    void awkwardPaths()
    {
        const QStringList names{
            QStringLiteral("my  holiday clip.avi"), QStringLiteral("say \"hi\".avi"), QStringLiteral("%DEST%.avi"),
            QStringLiteral("%SOURCE% 'x'.avi"),     QStringLiteral("Grüße 東京.avi"), QStringLiteral("-dash.avi"),
        };
        const QString sources = TestSupport::NewFolder(QStringLiteral("src with blanks ü"));
        const QString out = TestSupport::NewFolder(QStringLiteral("out \"put\" ö"));
        PlainHost host = hostFor(out);
        host.settings.codecIndex = 4; // OGG
        for (const QString &name : names) {
            QVERIFY(QFile::copy(m_clip, sources + QLatin1Char('/') + name));
            host.addRow(sources + QLatin1Char('/') + name);
        }
        ConversionRun run(host);
        run.execute();
        QCOMPARE(host.statuses, QStringList(names.size(), QStringLiteral("Completed!")));
        for (const QString &name : names) {
            const QString output = out + QLatin1Char('/') + FileNameWithoutExt(name) + QStringLiteral(".ogg");
            QCOMPARE(TestSupport::ProbeAudio(output).value(QStringLiteral("codec_name")), QStringLiteral("vorbis"));
        }
    }
};

AUDIOLYTH_TEST_MAIN(TestRealEncoder)
#include "tst_realencoder.moc"
