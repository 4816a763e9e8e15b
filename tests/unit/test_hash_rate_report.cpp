/*
 * Checks HashRateReport, which sorts a farm's hash rates into four classes: stopped machines, then
 * three bands of running machines bounded by the second and third quartiles. fromPowers returns
 * the ranges (minus infinity, three quartiles, plus infinity), the count, percent text and legend
 * of each class, and writes a completion line to the log. The helpers turn legends back into
 * membership rules so counts can be checked on their own, build machine log rows, and read the log
 * file. The last test stores rows through MachineLogDao and feeds the per-farm rates it returns
 * into the report.
 */
#include "controller/hash_rate_report.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "test_env.h"

#include <QFile>
#include <cmath>
#include <memory>

namespace {

// Which class a legend admits a value to, read back from the legend texts alone: "0", "0 - b", "a - b", ">= b".
int classByLegend(const QList<HashRateReport::PowerClass> &classes, double value) {
    for (int index = 0; index < classes.size(); ++index) {
        const QString legend = classes.at(index).legend;
        // The zero class admits exactly 0.0.
        if (legend == QLatin1String("0")) {
            if (value == 0.0)
                return index;
        } else if (legend.startsWith(QLatin1String(">= "))) {
            // mid(3) skips the ">= " prefix before reading the bound.
            if (value >= legend.mid(3).toDouble())
                return index;
        } else {
            // Any other legend has the form "a - b", with a lower and an upper bound.
            const QStringList bounds = legend.split(QStringLiteral(" - "));
            const double low = bounds.at(0).toDouble();
            const double high = bounds.at(1).toDouble();
            // "0 - b" is the running machines below b: a value of exactly 0 is the zero class's.
            const bool aboveLow = low == 0.0 ? value > 0.0 : value >= low;
            if (aboveLow && value < high)
                return index;
        }
    }
    // No legend admitted the value; the caller reports this as a failure.
    return -1;
}

MachineLogModel record(const QString &placeId, int number, const std::optional<QString> &ghsspd) {
    MachineLogModel m;
    m.placeId = placeId;
    // The number makes the ip and dna of each row distinct.
    m.ip = QStringLiteral("127.220.9.%1").arg(number);
    m.dna = QStringLiteral("dna-%1").arg(number);
    m.ghsspd = ghsspd;
    return m;
}

QString readLog() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestHashRateReport : public QObject {
    Q_OBJECT

private slots:
    void classesOfPowers_data();
    void classesOfPowers();
    void emptyPowersGiveNoReport();
    void boundaryText_data();
    void boundaryText();
    void farmPowersFromTheStore();
};

void TestHashRateReport::classesOfPowers_data() {
    QTest::addColumn<QList<double>>("powers");
    QTest::addColumn<QList<double>>("quartiles");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("percents");
    QTest::addColumn<QStringList>("legends");

    // Four values give quartiles 50, 100 and 150; the legends use only the second and third.
    QTest::newRow("four machines") << QList<double>{0.0, 50.0, 100.0, 150.0} << QList<double>{50.0, 100.0, 150.0}
                                   << QList<int>{1, 1, 1, 1} << QStringList{"25.0%", "25.0%", "25.0%", "25.0%"}
                                   << QStringList{"0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"};
    // When all are stopped, every quartile is 0, the running bands are empty and every machine is
    // in the zero class.
    QTest::newRow("all stopped") << QList<double>{0.0, 0.0, 0.0} << QList<double>{0.0, 0.0, 0.0}
                                 << QList<int>{3, 0, 0, 0} << QStringList{"100.0%", "0.0%", "0.0%", "0.0%"}
                                 << QStringList{"0", "0 - 0.0", "0.0 - 0.0", ">= 0.0"};
    // With one value, all three quartiles equal it, and the value falls in ">= 95.3".
    QTest::newRow("one machine") << QList<double>{95.3} << QList<double>{95.3, 95.3, 95.3} << QList<int>{0, 0, 0, 1}
                                 << QStringList{"0.0%", "0.0%", "0.0%", "100.0%"}
                                 << QStringList{"0", "0 - 95.3", "95.3 - 95.3", ">= 95.3"};
    // Equal values on a boundary all fall on the same side of it.
    QTest::newRow("uneven farm") << QList<double>{0.0, 12.5, 80.0, 95.3, 95.3, 101.2, 110.0}
                                 << QList<double>{12.5, 95.3, 101.2} << QList<int>{1, 2, 2, 2}
                                 << QStringList{"14.3%", "28.6%", "28.6%", "28.6%"}
                                 << QStringList{"0", "0 - 95.3", "95.3 - 101.2", ">= 101.2"};
    // 0.1 opens the middle band and 0.5 joins 12.3 in the top one, which leaves the lowest running
    // band empty: counts 3, 0, 1 and 2 of 6.
    QTest::newRow("mostly stopped") << QList<double>{0.0, 0.0, 0.0, 0.1, 0.5, 12.3} << QList<double>{0.0, 0.1, 0.5}
                                    << QList<int>{3, 0, 1, 2} << QStringList{"50.0%", "0.0%", "16.7%", "33.3%"}
                                    << QStringList{"0", "0 - 0.1", "0.1 - 0.5", ">= 0.5"};
}

// Counts, shares and legends, and every value lands in the class whose legend admits it.
void TestHashRateReport::classesOfPowers() {
    QFETCH(QList<double>, powers);
    QFETCH(QList<double>, quartiles);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, percents);
    QFETCH(QStringList, legends);
    // The log is removed first so the final check sees only this row's completion line.
    QFile::remove(QStringLiteral("log_file1.txt"));

    const HashRateReport report = HashRateReport::fromPowers(powers);
    QCOMPARE(report.total, powers.size());
    QCOMPARE(report.ranges.size(), 5);
    // The outer ranges are infinities, so every value has both a lower and an upper bound.
    QVERIFY(std::isinf(report.ranges.first()) && report.ranges.first() < 0);
    QVERIFY(std::isinf(report.ranges.last()) && report.ranges.last() > 0);
    QCOMPARE(report.ranges.mid(1, 3), quartiles);
    // calculateRanges on its own must agree with the ranges that fromPowers stored.
    QCOMPARE(HashRateReport::calculateRanges(powers), report.ranges);

    QCOMPARE(report.classes.size(), int(HashRateReport::ClassCount));
    QList<int> byLegend(HashRateReport::ClassCount, 0);
    for (const double value : powers) {
        const int index = classByLegend(report.classes, value);
        QVERIFY2(index >= 0, qPrintable(QStringLiteral("no legend admits %1").arg(value)));
        ++byLegend[index];
    }
    double sum = 0.0;
    for (int index = 0; index < HashRateReport::ClassCount; ++index) {
        const HashRateReport::PowerClass &powerClass = report.classes.at(index);
        QCOMPARE(powerClass.count, counts.at(index));
        // The reported count must equal the count recovered from the legend texts, so legends and
        // classing agree at the boundaries.
        QCOMPARE(powerClass.count, byLegend.at(index));
        QCOMPARE(powerClass.percentText, percents.at(index));
        QCOMPARE(powerClass.legend, legends.at(index));
        sum += powerClass.percent;
    }
    // QCOMPARE on doubles is fuzzy, so shares such as 1/7 and 2/7 of seven machines still sum to
    // 100.
    QCOMPARE(sum, 100.0);
    QVERIFY(readLog().contains(QStringLiteral("算力计算完毕")));
}

void TestHashRateReport::emptyPowersGiveNoReport() {
    // No rates give no ranges and no classes at all, rather than four empty classes.
    const HashRateReport report = HashRateReport::fromPowers({});
    QVERIFY(report.isEmpty());
    QVERIFY(report.ranges.isEmpty());
    QVERIFY(report.classes.isEmpty());
}

void TestHashRateReport::boundaryText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("tenths") << 95.3 << "95.3";
    QTest::newRow("whole") << 50.0 << "50.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    // Whole values keep one decimal and never turn into exponent form.
    QTest::newRow("large whole, no exponent") << 100000.0 << "100000.0";
    // Small values keep the digits they need rather than being cut to one decimal.
    QTest::newRow("small") << 0.05 << "0.05";
}

void TestHashRateReport::boundaryText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(HashRateReport::boundaryText(value), text);
}

// The store gives one farm's rates in TH/s, one decimal, ascending; a record without a rate is a stopped machine.
void TestHashRateReport::farmPowersFromTheStore() {
    QTemporaryDir dir;
    HiDBManager *manager = HiDBManager::openAt(dir.filePath(QStringLiteral("machines.db")));
    auto dao = std::make_unique<MachineLogDao>(manager);
    // Rates are stored as text; record 2 has none, and record 3 belongs to another farm.
    dao->saveBatchMachineLog({record("north", 1, QStringLiteral("149.96")), record("north", 2, std::nullopt),
                              record("south", 3, QStringLiteral("30.00")), record("north", 4, QStringLiteral("50.00")),
                              record("north", 5, QStringLiteral("100.04"))});

    const QList<double> north = dao->getPowerAscByPlace(QStringLiteral("north"));
    // 149.96 and 100.04 come back as 150.0 and 100.0, the missing rate reads as 0, and the south
    // row is left out.
    QCOMPARE(north, QList<double>({0.0, 50.0, 100.0, 150.0}));
    QCOMPARE(dao->getPowerAscByPlace(QStringLiteral("south")), QList<double>({30.0}));
    // A place id made of quotes and OR selects no rows, so the id is matched as a plain value.
    QVERIFY(dao->getPowerAscByPlace(QStringLiteral("x' OR '1'='1")).isEmpty());

    const HashRateReport report = HashRateReport::fromPowers(north);
    QCOMPARE(report.classes.at(HashRateReport::Zero).count, 1);
    QCOMPARE(report.classes.at(HashRateReport::Zero).percentText, QStringLiteral("25.0%"));
    // The DAO, which was given the manager, is destroyed before closeAll() closes the databases.
    dao.reset();
    HiDBManager::closeAll();
}

RIGWELL_TEST_MAIN(TestHashRateReport)
#include "test_hash_rate_report.moc"
