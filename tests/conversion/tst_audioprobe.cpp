#include "conversion/audioprobe.h"
#include "testsupport.h"

Q_DECLARE_METATYPE(SourceSound)

// Reading ffprobe's answers: what the source's sound is, and how long a
// file's sound lasts.
class TestAudioProbe : public QObject
{
    Q_OBJECT
private slots:
    void soundProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("sampleFormat");
        QTest::addColumn<int>("rawBits");
        QTest::newRow("AAC") << QByteArray("codec_name=aac\nsample_fmt=fltp\nbits_per_raw_sample=N/A\n") << "aac"
                             << "fltp" << 0;
        QTest::newRow("DVD, 24 bits") << QByteArray("codec_name=pcm_dvd\nsample_fmt=s32\nbits_per_raw_sample=24\n")
                                      << "pcm_dvd"
                                      << "s32" << 24;
        // A transport stream lists its streams under their program too.
        QTest::newRow("listed twice: the first counts")
            << QByteArray("codec_name=pcm_bluray\nsample_fmt=s16\ncodec_name=pcm_bluray\nsample_fmt=s32\n")
            << "pcm_bluray"
            << "s16" << 0;
        QTest::newRow("no sound") << QByteArray() << ""
                                  << "" << 0;
        QTest::newRow("carriage returns, blanks") << QByteArray(" codec_name = ac3 \r\n") << "ac3"
                                                  << "" << 0;
        QTest::newRow("not key=value") << QByteArray("ac3\n=x\n") << ""
                                       << "" << 0;
    }
    void soundProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, codec);
        QFETCH(QString, sampleFormat);
        QFETCH(int, rawBits);
        const SourceSound sound = ParseSoundProbe(answer);
        QCOMPARE(sound.codec, codec);
        QCOMPARE(sound.sampleFormat, sampleFormat);
        QCOMPARE(sound.rawBits, rawBits);
    }

    void durationProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("seconds");
        QTest::newRow("the stream's") << QByteArray(R"({"streams":[{"duration":"61.5"}],"format":{"duration":"62.0"}})")
                                      << 61.5;
        QTest::newRow("the stream's unknown: the file's")
            << QByteArray(R"({"programs":[],"streams":[{"duration":"N/A"}],"format":{"duration":"12.25"}})") << 12.25;
        QTest::newRow("no sound stream: the file's")
            << QByteArray(R"({"streams":[],"format":{"duration":"3"}})") << 3.0;
        QTest::newRow("nothing known") << QByteArray(R"({"streams":[],"format":{}})") << -1.0;
        QTest::newRow("no answer") << QByteArray() << -1.0;
        QTest::newRow("not JSON") << QByteArray("duration=3\n") << -1.0;
    }
    void durationProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, seconds);
        QCOMPARE(ParseDurationProbe(answer), seconds);
    }

    void estimatedDuration()
    {
        QVERIFY(DurationIsEstimated("[aac @ 0x5640] Estimating duration from bitrate, this may be inaccurate\n"));
        QVERIFY(!DurationIsEstimated(""));
        QVERIFY(!DurationIsEstimated("[mp3 @ 0x1] Skipping 0 bytes of junk at 417.\n"));
    }

    void packetProbe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("seconds");
        QTest::newRow("from the first start to the last end")
            << QByteArray("0.000000,0.021333\n0.021333,0.021333\n600.000000,0.021333\n") << 600.021333;
        QTest::newRow("a late first packet") << QByteArray("1.500000,0.500000\n2.000000,0.500000\n") << 1.0;
        QTest::newRow("unknown durations") << QByteArray("0.000000,N/A\n4.000000,N/A\n") << 4.0;
        QTest::newRow("packets without a time are passed over") << QByteArray("N/A,0.02\n0.000000,0.5\n\n") << 0.5;
        QTest::newRow("no packets") << QByteArray() << -1.0;
    }
    void packetProbe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, seconds);
        QCOMPARE(ParsePacketProbe(answer), seconds);
    }

    void sameDuration_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << 1800.0 << 1800.0 << true;
        QTest::newRow("one second apart") << 1800.0 << 1799.0 << true;
        QTest::newRow("more than a second") << 1800.0 << 1798.9 << false;
        QTest::newRow("a cut file") << 1800.0 << 660.0 << false;
        QTest::newRow("one unknown") << -1.0 << 0.5 << false;
        QTest::newRow("both unknown") << -1.0 << -1.0 << false;
    }
    void sameDuration()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(SameDuration(a, b), same);
        QCOMPARE(SameDuration(b, a), same);
    }
};

AUDIOLYTH_TEST_MAIN(TestAudioProbe)
#include "tst_audioprobe.moc"
