// How many processors a batch may use: a CPU quota, a scheduler's count.

#include "system/processors.h"

#include <QTest>

// Makes std::optional<int> usable as a column type in the data tables; an empty optional there
// means that the text gives no usable count.
Q_DECLARE_METATYPE(std::optional<int>)

class TestProcessors : public QObject
{
    Q_OBJECT
private slots:
    // The text holds a quota and a period, and the result is their quotient rounded up: 150000 /
    // 100000 is 1.5 and counts as 2, 10000 / 100000 is 0.1 and counts as 1. A missing or zero
    // period gives no count instead of a division.
    void cpuQuota_data()
    {
        QTest::addColumn<QByteArray>("cpuMax");
        QTest::addColumn<std::optional<int>>("processors");
        QTest::newRow("no quota") << QByteArray("max 100000\n") << std::optional<int>();
        QTest::newRow("two") << QByteArray("200000 100000\n") << std::optional<int>(2);
        QTest::newRow("one and a half, counted up") << QByteArray("150000 100000") << std::optional<int>(2);
        QTest::newRow("a tenth") << QByteArray("10000 100000") << std::optional<int>(1);
        QTest::newRow("empty") << QByteArray() << std::optional<int>();
        QTest::newRow("one word") << QByteArray("100000") << std::optional<int>();
        QTest::newRow("zero period") << QByteArray("100000 0") << std::optional<int>();
    }
    void cpuQuota()
    {
        QFETCH(QByteArray, cpuMax);
        QFETCH(std::optional<int>, processors);
        QCOMPARE(Platform::ProcessorsOfCpuQuota(cpuMax), processors);
    }

    // Zero is no count, just like text that is not a number, so a caller never gets 0 from these
    // inputs.
    void taskCount_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<int>>("processors");
        QTest::newRow("four") << QByteArray("4") << std::optional<int>(4);
        QTest::newRow("zero") << QByteArray("0") << std::optional<int>();
        QTest::newRow("text") << QByteArray("all") << std::optional<int>();
        QTest::newRow("empty") << QByteArray() << std::optional<int>();
    }
    void taskCount()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<int>, processors);
        QCOMPARE(Platform::ProcessorsOfTaskCount(value), processors);
    }

    // A scheduler's count lowers what the machine gives; it never raises it.
    void schedulerCount()
    {
        // Read before the variable is set, so that both comparisons hold whatever the machine has.
        const int free = Platform::UsableProcessors();
        QVERIFY(free >= 1);
        qputenv("SLURM_CPUS_PER_TASK", "1");
        QCOMPARE(Platform::UsableProcessors(), 1);
        // With 4 usable processors the variable says 12, and 4 must still come out.
        qputenv("SLURM_CPUS_PER_TASK", QByteArray::number(free + 8));
        QCOMPARE(Platform::UsableProcessors(), free);
        qunsetenv("SLURM_CPUS_PER_TASK");
    }
};

QTEST_GUILESS_MAIN(TestProcessors)
#include "tst_processors.moc"
