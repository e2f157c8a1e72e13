// Each format's table holds together: its codec index, its name on the
// command line and its extension are its own, and every sampling rate and
// channel count it offers reaches the encoder with a bitrate the encoder takes.

#include "conversion/encoder/encodercommand.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"
#include "testsupport.h"

#include <algorithm>

class TestAudioFormats : public QObject
{
    Q_OBJECT

private slots:
    void everyFormat_data()
    {
        QTest::addColumn<int>("place"); // in the codec list
        for (int place = 0; place < AudioFormats().size(); ++place)
            QTest::newRow(qPrintable(AudioFormats().at(place).name)) << place;
    }
    void everyFormat()
    {
        QFETCH(int, place);
        const QList<AudioFormat> &formats = AudioFormats();
        const AudioFormat &format = formats.at(place);
        QVERIFY(format.codecIndex >= 0 && format.codecIndex < kCodecCount);
        // Another format of the same index, name or extension would stand in
        // for this one: in the stored choice, on the command line, in the
        // cover rule.
        QCOMPARE(FormatOf(format.codecIndex), &format);
        QCOMPARE(FormatNamed(format.commandLineName.toLower()), &format);
        QCOMPARE(FormatNamed(format.commandLineName.toUpper()), &format);
        const bool copies = format.codecIndex == kOriginalSoundCodec;
        QCOMPARE(format.rates == RateList::None, copies);
        if (copies)
            return;
        QVERIFY(!format.encoder.isEmpty());
        QVERIFY(!format.extension.isEmpty());
        QCOMPARE(&*std::find_if(formats.cbegin(), formats.cend(),
                                [&](const AudioFormat &other) { return other.extension == format.extension; }),
                 &format);

        EncoderSettings settings;
        settings.codecIndex = format.codecIndex;
        const OptionList *rates = RatesOf(format);
        QVERIFY(rates);
        for (int rate = 0; rate < rates->entries.size(); ++rate) {
            (format.rates == RateList::Opus ? settings.opusSamplingRateIndex : settings.samplingRateIndex) = rate;
            for (int channels = 0; channels < ChannelList().entries.size(); ++channels) {
                settings.channelIndex = channels;
                for (int bitrate = 0; bitrate < BitrateList().entries.size(); ++bitrate) {
                    settings.bitrateIndex = bitrate;
                    const QStringList args =
                        BuildEncoderArgs(QStringLiteral("/v/a.mkv"), QStringLiteral("/o/a"), settings);
                    const auto after = [&args](const char *option) {
                        return args.value(args.indexOf(QLatin1String(option)) + 1);
                    };
                    const QString what =
                        QStringLiteral("%1 Hz, %2 channel(s), %3 kbit/s")
                            .arg(ValueTextOf(*rates, rate), ChannelTextOf(channels), BitrateTextOf(bitrate));
                    // The rate chosen, or the nearest one of those its encoder takes.
                    const int given = EncoderRateOf(settings);
                    QVERIFY2(after("-ar") == QString::number(given), qPrintable(what));
                    QVERIFY2(format.takenRates.isEmpty() ? given == rates->entries.at(rate).value
                                                         : format.takenRates.contains(given),
                             qPrintable(what));
                    QVERIFY2(after("-ac") == ChannelTextOf(channels), qPrintable(what));
                    QVERIFY2(after("-acodec") == format.encoder, qPrintable(what));
                    // A range that takes nothing leaves no bitrate to give.
                    const BitrateRange range = BitratesOf(format, given, ChannelList().entries.at(channels).value);
                    QVERIFY2(!range.steps.isEmpty() || range.lowest <= range.highest, qPrintable(what));
                    QVERIFY2(EncoderBitrateOf(settings) > 0, qPrintable(what));
                }
            }
        }
    }
};

AUDIOLYTH_TEST_MAIN(TestAudioFormats)

#include "tst_audioformats.moc"
