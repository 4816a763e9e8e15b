/*
 * Tests how MachineRowCells turns a MachineLogModel into grid cells and how those cells are shown,
 * compared and sorted. cellValue derives each cell from the typed record, buildDataGridRow puts
 * the cells in column order, displayText formats them under the active language, and compare and
 * performSorting order rows by column. It also covers the HiUtils temperature and timestamp
 * conversions, whose failures are written to log_file1.txt. The log checks depend on init deleting
 * that file and resetting the language before each row.
 */
#include "app/hi_utils_conversions.h"
#include "app/translation_library.h"
#include "controller/machine_row_cells.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <limits>

using namespace MachineRowCells;

// Lets std::optional<qint64> be used as a QTest data column for the temperature unit.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Returns an empty string when no log line was written, because init deletes the file first.
QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using Unit = std::optional<qint64>;
// Stored temperature units: 1 keeps Celsius and 2 converts to Fahrenheit. An empty optional also
// counts as Celsius, and any other value gives an empty cell.
const Unit celsius = 1;
const Unit fahrenheit = 2;

// The worker in the second cell lets sortingAPage read the resulting row order as one string.
Row ipRow(const QString &ip, const QString &worker) {
    return Row{{QStringLiteral("ip"), ip}, {QStringLiteral("worker"), worker}};
}

} // namespace

class TestMachineRowCells : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, so each row's log check sees only its own lines and starts in
    // English.
    void init() {
        QFile::remove(QStringLiteral("log_file1.txt"));
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
    }

    void cellValues_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<QVariant>("expected");
        const QJsonObject ip{{"ip", "10.0.0.7"}};
        // Copies base and adds the extra keys over it, so one address can be combined with
        // different execType codes.
        auto with = [](QJsonObject base, const QJsonObject &extra) {
            for (auto it = extra.begin(); it != extra.end(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // execType "12" gives the -pool suffix and "2" gives -temp. Code "0" or a missing execType
        // leaves the bare address.
        QTest::newRow("pool alert wins") << with(ip, {{"execType", "12"}}) << "ip" << celsius
                                         << QVariant("10.0.0.7-pool");
        QTest::newRow("temperature alert")
            << with(ip, {{"execType", "2"}}) << "ip" << celsius << QVariant("10.0.0.7-temp");
        QTest::newRow("no alert code") << with(ip, {{"execType", "0"}}) << "ip" << celsius << QVariant("10.0.0.7");
        QTest::newRow("no execType") << ip << "ip" << celsius << QVariant("10.0.0.7");

        const QJsonObject pools{{"pool1Url", "stratum+tcp://a:3333"},
                                {"pool2Url", "stratum+tcp://b:3333"},
                                {"pool3Url", "stratum+tcp://c:3333"}};
        // The pool cell is the url of the first pool whose StratumActive is 1. Here pool1 is 0 and
        // pool2 is 1, so pool2's url is shown.
        QTest::newRow("first active pool")
            << with(pools, {{"pool1StratumActive", 0}, {"pool2StratumActive", 1}, {"pool3StratumActive", 1}}) << "pool"
            << celsius << QVariant("stratum+tcp://b:3333");
        QTest::newRow("no active pool") << with(pools, {{"pool1StratumActive", 0}}) << "pool" << celsius
                                        << QVariant(QString());
        // Pool1 is active but has no url, so the cell is empty even though pool2 is active and has
        // one: there is no fallback to a later pool.
        QTest::newRow("active pool without url")
            << QJsonObject{{"pool1StratumActive", 1}, {"pool2StratumActive", 1}, {"pool2Url", "b"}} << "pool" << celsius
            << QVariant(QString());

        // Only an exact "D" or "S" is recognised; lowercase "d" gives an empty cell.
        QTest::newRow("dhcp") << QJsonObject{{"ipProtocol", "D"}} << "protocol" << celsius << QVariant("Yes");
        QTest::newRow("static") << QJsonObject{{"ipProtocol", "S"}} << "protocol" << celsius << QVariant("No");
        QTest::newRow("protocol unknown")
            << QJsonObject{{"ipProtocol", "d"}} << "protocol" << celsius << QVariant(QString());

        // With cpu Q905-A, mode 0 is shown like mode 2, as PowerMode with the worklevel. On other
        // cpus mode 0 is NormalMode.
        QTest::newRow("normal mode on Q905") << QJsonObject{{"workmode", "0"}, {"cpu", "Q905-A"}, {"worklevel", "3"}}
                                             << "workmode" << celsius << QVariant("PowerMode(3)");
        QTest::newRow("normal mode") << QJsonObject{{"workmode", "0"}, {"cpu", "H6"}, {"worklevel", "3"}} << "workmode"
                                     << celsius << QVariant("NormalMode");
        QTest::newRow("high performance")
            << QJsonObject{{"workmode", "1"}} << "workmode" << celsius << QVariant("HighPerformanceMode");
        QTest::newRow("power mode") << QJsonObject{{"workmode", "2"}, {"worklevel", "12"}} << "workmode" << celsius
                                    << QVariant("PowerMode(12)");
        // Unknown mode codes pass through as their raw text.
        QTest::newRow("other mode as is") << QJsonObject{{"workmode", "7"}} << "workmode" << celsius << QVariant("7");

        // Each space-separated reading is converted and given two decimals: 35 × 9/5 + 32 = 95.00
        // and 40 gives 104.00.
        QTest::newRow("two readings in Fahrenheit")
            << QJsonObject{{"temp", "35 40"}} << "temp" << fahrenheit << QVariant("95.00 104.00");
        QTest::newRow("chip maximum in Fahrenheit")
            << QJsonObject{{"mtmax", "-40"}} << "mtmax" << fahrenheit << QVariant("-40.00");
        // In Celsius the text is passed through unformatted, so "35 40" keeps no decimals.
        QTest::newRow("Celsius unchanged") << QJsonObject{{"tmax", "35 40"}} << "tmax" << celsius << QVariant("35 40");
        QTest::newRow("no unit stored is Celsius")
            << QJsonObject{{"tavg", "61.5"}} << "tavg" << Unit() << QVariant("61.5");
        // An unknown unit gives an empty cell rather than the raw reading.
        QTest::newRow("unknown unit") << QJsonObject{{"temp", "35"}} << "temp" << Unit(3) << QVariant(QString());
        QTest::newRow("empty in Fahrenheit")
            << QJsonObject{{"temp", ""}} << "temp" << fahrenheit << QVariant(QString());
        QTest::newRow("absent in Celsius") << QJsonObject{} << "temp" << celsius << QVariant(QString());

        // machineType goes through the translation library, here in English.
        QTest::newRow("machine type translated")
            << QJsonObject{{"machineType", "蚂蚁矿机"}} << "machineType" << celsius << QVariant("Antminer");
        // updateAt stays a qint64. When it is absent the cell is an invalid QVariant, not the
        // empty QString used for absent text fields.
        QTest::newRow("scan time integer")
            << QJsonObject{{"updateAt", 1700000000123LL}} << "updateAt" << celsius << QVariant(qint64(1700000000123LL));
        QTest::newRow("no scan time") << QJsonObject{} << "updateAt" << celsius << QVariant();
        QTest::newRow("id") << QJsonObject{{"id", 42}} << "id" << celsius << QVariant(qint64(42));
        // sequence comes from rowNumber(2, 500, 0), which is 501, and ignores the record's id of
        // 42.
        QTest::newRow("sequence is the row number")
            << QJsonObject{{"id", 42}} << "sequence" << celsius << QVariant(qint64(501));
        QTest::newRow("plain field") << QJsonObject{{"dna", "0123abcd"}} << "dna" << celsius << QVariant("0123abcd");
        QTest::newRow("absent plain field") << QJsonObject{} << "bootby" << celsius << QVariant(QString());
        // A key the cells don't know gives an empty string even when the record has a value for
        // it.
        QTest::newRow("unknown key") << QJsonObject{{"mac", "aa:bb"}} << "mac" << celsius << QVariant(QString());
    }
    void cellValues() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, key);
        QFETCH(Unit, unit);
        QFETCH(QVariant, expected);
        // The JSON goes through fromJson first, so cells are always built from the typed model.
        const QVariant value = cellValue(MachineLogModel::fromJson(record), key, rowNumber(2, 500, 0), unit);
        QCOMPARE(value, expected);
    }

    void rowFollowsTheColumnOrder() {
        const auto record = MachineLogModel::fromJson({{"id", 5}, {"ip", "10.0.0.1"}, {"worker", "w1"}});
        // Cells come out in the order of the column list. The sequence cell takes the row number
        // passed in, here 3.
        const Row row = buildDataGridRow(record, {"worker", "id", "ip", "sequence"}, 3, celsius);
        QCOMPARE(row, (Row{{"worker", "w1"}, {"id", qint64(5)}, {"ip", "10.0.0.1"}, {"sequence", qint64(3)}}));
    }

    void displayTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");
        // Under an hour the uptime is shown as mm:ss, so 754 = 12 × 60 + 34 gives 12:34.
        QTest::newRow("minutes") << "en"
                                 << "elapsed" << QVariant("754") << "12:34" << false;
        // From an hour up to the last second of a day it is hh:mm:ss, so 3723 gives 01:02:03.
        QTest::newRow("hours") << "en"
                               << "elapsed" << QVariant("3723") << "01:02:03" << false;
        QTest::newRow("last second of a day") << "en"
                                              << "elapsed" << QVariant("86399") << "23:59:59" << false;
        // From 86400 seconds on, seconds are dropped and days, hours and minutes are spelled out.
        // For example, 90061 = 86400 + 3600 + 60 + 1 gives 1, 1 and 1.
        QTest::newRow("one day") << "en"
                                 << "elapsed" << QVariant("86400") << "1 days 0 hours 0 mins" << false;
        QTest::newRow("day form") << "en"
                                  << "elapsed" << QVariant("90061") << "1 days 1 hours 1 mins" << false;
        // The words follow the active language: 187440 = 2 × 86400 + 4 × 3600 + 4 × 60.
        QTest::newRow("day form zh") << "zh"
                                     << "elapsed" << QVariant("187440") << "2 天 4 小时 4 分钟" << false;
        QTest::newRow("zero") << "en"
                              << "elapsed" << QVariant("0") << "00:00" << false;
        // Empty, absent, fractional or negative uptimes give empty text and also write a
        // [formatDuration] log line; zero is valid and is not logged.
        QTest::newRow("empty uptime") << "en"
                                      << "elapsed" << QVariant("") << "" << true;
        QTest::newRow("absent uptime") << "en"
                                       << "elapsed" << QVariant() << "" << true;
        QTest::newRow("fractional uptime") << "en"
                                           << "elapsed" << QVariant("12.5") << "" << true;
        QTest::newRow("negative uptime") << "en"
                                         << "elapsed" << QVariant("-5") << "" << true;
        // Built in local time so that the formatted yyyy-MM-dd HH:mm:ss matches in any time zone.
        const qint64 scanned = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)).toMSecsSinceEpoch();
        QTest::newRow("scan time") << "en"
                                   << "updateAt" << QVariant(scanned) << "2024-03-05 07:08:09" << false;
        // A missing scan time gives empty text without a log line.
        QTest::newRow("no scan time") << "en"
                                      << "updateAt" << QVariant() << "" << false;
        // Any other key just converts its value to text.
        QTest::newRow("number as text") << "en"
                                        << "sequence" << QVariant(qint64(7)) << "7" << false;
    }
    void displayTexts() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        TranslationLibrary::instance()->setActiveLanguage(language);
        QCOMPARE(displayText(key, value), expected);
        QCOMPARE(logText().contains(QStringLiteral("[formatDuration]")), logged);
    }

    void temperatureConversions_data() {
        QTest::addColumn<bool>("toFahrenheit");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Results always have two decimals: 30 °C becomes 30 × 1.8 + 32 = 86.00 and 36.6 °C
        // becomes 97.88.
        QTest::newRow("30 C") << true << "30"
                              << "86.00";
        QTest::newRow("decimal C") << true << "36.6"
                                   << "97.88";
        // Empty or unparsable input gives an empty result instead of a number.
        QTest::newRow("empty C") << true << ""
                                 << "";
        QTest::newRow("unparsable C") << true << "hot"
                                      << "";
        QTest::newRow("86 F") << false << "86"
                              << "30.00";
        QTest::newRow("freezing F") << false << "32"
                                    << "0.00";
        // (100 − 32) × 5/9 = 37.777…, rounded to 37.78.
        QTest::newRow("100 F") << false << "100"
                               << "37.78";
        QTest::newRow("unparsable F") << false << "1e"
                                      << "";
    }
    void temperatureConversions() {
        QFETCH(bool, toFahrenheit);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(toFahrenheit ? HiUtils::celsiusToFahrenheit(input) : HiUtils::fahrenheitToCelsius(input), expected);
        // Only a text that is present but not a number is worth a log line.
        QCOMPARE(!logText().isEmpty(), !input.isEmpty() && expected.isEmpty());
    }

    void timestampOutOfRangeIsEmptyAndLogged() {
        // The largest qint64 millisecond value cannot be formatted, so the result is empty and the
        // failure is logged with the [formatTimestamp] tag.
        QCOMPARE(HiUtils::formatTimestamp(std::numeric_limits<qint64>::max()), QString());
        QVERIFY(logText().contains(QStringLiteral("[formatTimestamp]出现异常 - ")));
    }

    void alertSuffix_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("alert");
        // addressOf strips a -pool or -temp suffix and alertKindOf reports which one was there. A
        // plain or empty cell has no alert.
        QTest::newRow("pool") << "10.0.0.9-pool"
                              << "10.0.0.9" << int(AlertKind::Pool);
        QTest::newRow("temperature") << "10.0.0.9-temp"
                                     << "10.0.0.9" << int(AlertKind::Temperature);
        QTest::newRow("plain") << "10.0.0.9"
                               << "10.0.0.9" << int(AlertKind::None);
        QTest::newRow("empty") << ""
                               << "" << int(AlertKind::None);
    }
    void alertSuffix() {
        QFETCH(QString, cell);
        QFETCH(QString, address);
        QFETCH(int, alert);
        QCOMPARE(addressOf(cell), address);
        QCOMPARE(int(alertKindOf(cell)), alert);
    }

    void comparison_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("ip numeric, not text") << "ip" << QVariant("10.0.0.9") << QVariant("10.0.0.10") << -1;
        // The alert suffix is removed before comparing, so a flagged address ties with the same
        // bare address.
        QTest::newRow("ip suffix ignored") << "ip" << QVariant("10.0.0.9-pool") << QVariant("10.0.0.10") << -1;
        QTest::newRow("ip same address") << "ip" << QVariant("10.0.0.9-pool") << QVariant("10.0.0.9") << 0;
        QTest::newRow("ip first octet weighs most") << "ip" << QVariant("9.255.255.255") << QVariant("10.0.0.0") << -1;
        // Anything that is not four octets from 0 to 255 sorts after every valid address. Invalid
        // addresses are ordered by text among themselves.
        QTest::newRow("ip invalid after valid") << "ip" << QVariant("abc") << QVariant("255.255.255.255") << 1;
        QTest::newRow("ip three octets invalid") << "ip" << QVariant("10.0.1") << QVariant("200.0.0.1") << 1;
        QTest::newRow("ip octet out of range") << "ip" << QVariant("10.0.0.256") << QVariant("10.0.0.1") << 1;
        QTest::newRow("ip invalid among themselves") << "ip" << QVariant("abc") << QVariant("abd") << -1;
        // Text columns compare character by character, so "2.1" sorts after "10.0".
        QTest::newRow("worker by text") << "worker" << QVariant("worker10") << QVariant("worker9") << -1;
        QTest::newRow("version by text") << "ver" << QVariant("2.1") << QVariant("10.0") << 1;
        // Numeric columns parse the text, and unparsable or empty text counts as 0, so -1 comes
        // before "".
        QTest::newRow("hash rate by number") << "ghsspd" << QVariant("10.5") << QVariant("9.75") << 1;
        QTest::newRow("unparsable counts as 0") << "ghsavg" << QVariant("n/a") << QVariant("0") << 0;
        QTest::newRow("negative before unparsable") << "temp" << QVariant("-1") << QVariant("") << -1;
        QTest::newRow("integers") << "sequence" << QVariant(qint64(2)) << QVariant(qint64(10)) << -1;
        // A missing scan time counts as 0.
        QTest::newRow("absent scan time is 0") << "updateAt" << QVariant() << QVariant(qint64(1)) << -1;
    }
    void comparison() {
        QFETCH(QString, key);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, expected);
        QCOMPARE(compare(key, a, b), expected);
        // Swapping the arguments must negate the result; otherwise sorting would be inconsistent.
        QCOMPARE(compare(key, b, a), -expected);
    }

    // Ascending by ip: e (.2), then c and d (both .9), then a (.10), then the invalid "bad" last.
    void sortingAPage() {
        QList<Row> rows{ipRow("10.0.0.10", "a"), ipRow("bad", "b"), ipRow("10.0.0.9-temp", "c"), ipRow("10.0.0.9", "d"),
                        ipRow("10.0.0.2-pool", "e")};
        auto workers = [&rows] {
            QString order;
            for (const Row &row : rows)
                order += row[1].second.toString();
            return order;
        };
        performSorting(rows, QStringLiteral("ip"), Qt::AscendingOrder);
        // Equal addresses keep their previous order, so c stays ahead of d.
        QCOMPARE(workers(), QStringLiteral("ecdab")); // equal addresses keep their order
        performSorting(rows, QStringLiteral("ip"), Qt::DescendingOrder);
        // Descending puts the invalid address first and still keeps c ahead of d.
        QCOMPARE(workers(), QStringLiteral("bacde"));
        performSorting(rows, QStringLiteral("worker"), Qt::AscendingOrder);
        QCOMPARE(workers(), QStringLiteral("abcde"));
    }
};

RIGWELL_TEST_MAIN(TestMachineRowCells)
#include "test_machine_row_cells.moc"
