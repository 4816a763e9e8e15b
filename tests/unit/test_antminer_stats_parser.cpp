/*
 * Tests the parser that turns an Antminer's JSON stats and pools replies into a machine record.
 * fillStats writes the record's fields in Scan or DetailRefresh mode, and throws
 * std::invalid_argument for any reply it will not accept. fillPools writes what it reads and
 * returns the pool users with an optional error, keeping the fields it filled before the error.
 * isAntminerStats tells such a reply apart from other miner output. Replies come from fixture
 * files or are built inline around the smallest accepted shape. Fields are read back by name, so
 * an unset field can be told from an empty one.
 */
#include "miner/antminer_stats_parser.h"
#include "test_env.h"

#include <QFile>

using Mode = AntminerStatsParser::Mode;

namespace {

// Reads a reply saved under the miner fixtures directory. A missing file aborts the run with
// qFatal instead of passing an empty reply to the parser.
QString fixture(const char *name) {
    QFile file(QStringLiteral(RIGWELL_FIXTURES_DIR "/miner/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// An invalid QVariant means the field was never set. It is shown as "<absent>" so that it differs
// from an empty string and from the text "null".
QString field(const MachineLogModel &record, const QString &name) {
    const QVariant value = record.value(name);
    return value.isValid() ? value.toString() : QStringLiteral("<absent>");
}

// Parses into a fresh record, in Scan mode unless the caller says otherwise.
MachineLogModel statsRecord(const QString &reply, Mode mode = Mode::Scan) {
    MachineLogModel record;
    AntminerStatsParser::fillStats(record, reply, mode);
    return record;
}

// The smallest reply of the right shape; `stats` replaces the first STATS element's members.
QString statsReply(const QString &stats) {
    return QStringLiteral(
               R"({"STATUS":{"STATUS":"S","WHEN":"1"},"INFO":{"miner_version":"v","type":"t"},"STATS":[{%1}]})")
        .arg(stats);
}

// The three rate members an accepted STATS element needs as numbers. Dropping one, sending it as
// text, or sending it out of range makes fillStats refuse the reply.
const QString rates = QStringLiteral(R"("rate_ideal":1000,"rate_5s":1000,"rate_avg":1000)");

} // namespace

class TestAntminerStatsParser : public QObject {
    Q_OBJECT
private slots:
    void statsFillTheRecord_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Expected text for each field from the full fixture. The third column explains derived
        // values: 836 / 12 is 69.67, which truncates to 69. Across this file, fanr fits the
        // average fan speed as a share of 6000, rounded with halves going up and capped at 100%:
        // 4807.5 gives 80.125%, which prints as 80%.
        const QList<std::tuple<const char *, const char *, const char *>> full = {
            {"status", "S", ""},
            {"when", "1700000123", ""},
            {"ver", "49.0.1.3", ""},
            {"type", "Antminer S19 Pro", ""},
            {"dna", "HKYBD8BBCJJBA0123", ""},
            {"elapsed", "86400", ""},
            {"temp", "26.5", ""},
            {"tmax", "73", ""},
            {"tavg", "69", "836 / 12 cut towards zero"},
            {"mtmax", "71 73 70", ""},
            {"fan1", "4800", ""},
            {"fan4", "4810", ""},
            {"fanr", "80%", "average 4807.5 is 80.125 %"},
            {"fanstatus", "NORMAL NORMAL NORMAL NORMAL", ""},
            {"ghsspd", "95.00", ""},
            {"ghsmm", "96312.08", "kept as sent"},
            {"ghsavg", "94.53", ""},
            {"code", "<absent>", ""},
            {"cpu", "<absent>", ""},
            {"workmode", "<absent>", ""},
        };
        // Each tuple becomes a row named after the field and the reason, all read in Scan mode.
        // Fields such as code, cpu and workmode are never set by this parser and stay absent.
        for (const auto &[name, expected, why] : full)
            QTest::newRow(qPrintable(QStringLiteral("full %1 %2").arg(name, why)))
                << "antminer_stats.json" << int(Mode::Scan) << name << expected;

        // The fixture without a serial. Scan writes the text "null" for the missing serial and
        // ambient temperature, while DetailRefresh leaves the serial unset. A chain with no chips
        // empties mtmax, and the max and average cover only the remaining chips: 375 / 6 is 62.5,
        // which truncates to 62.
        const QList<std::tuple<const char *, int, const char *, const char *>> odd = {
            {"dna", int(Mode::Scan), "null", "scan writes the text form of a missing serial"},
            {"dna", int(Mode::DetailRefresh), "<absent>", "refresh leaves a missing serial absent"},
            {"temp", int(Mode::Scan), "null", "no ambient_temp"},
            {"mtmax", int(Mode::Scan), "", "one chain has no chips"},
            {"tmax", int(Mode::Scan), "65", "over the remaining chips"},
            {"tavg", int(Mode::Scan), "62", "375 / 6"},
            {"fan1", int(Mode::Scan), "0", ""},
            {"fanstatus", int(Mode::Scan), "FAILED NORMAL NORMAL NORMAL", ""},
            {"fanr", int(Mode::Scan), "60%", "average 3600"},
            {"ghsmm", int(Mode::Scan), "88001", "an integer stays an integer"},
            {"ghsavg", int(Mode::Scan), "87.65", ""},
        };
        for (const auto &[name, mode, expected, why] : odd)
            QTest::newRow(qPrintable(QStringLiteral("odd %1 %2").arg(name, why)))
                << "antminer_stats_no_sn.json" << mode << name << expected;
    }

    // Every accepted reply also stamps updateAt, whichever field the row checks.
    void statsFillTheRecord() {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const MachineLogModel record = statsRecord(fixture(qPrintable(file)), Mode(mode));
        QCOMPARE(field(record, name), expected);
        QVERIFY(record.updateAt.has_value());
    }

    // Only four fan fields exist, but fanr and fanstatus summarise every fan sent. Six fans
    // averaging 3200 give 53.3%, so "53%", and each fan at 0 reads FAILED.
    void fanListLengths_data() {
        QTest::addColumn<QString>("fans");
        QTest::addColumn<QStringList>("fanFields");
        QTest::addColumn<QString>("fanr");
        QTest::addColumn<QString>("fanstatus");
        QTest::newRow("six fans: fields hold four, summaries cover six")
            << "4800,4800,4800,4800,0,0" << QStringList{"4800", "4800", "4800", "4800"} << "53%"
            << "NORMAL NORMAL NORMAL NORMAL FAILED FAILED";
        QTest::newRow("two fans") << "3000,3000" << QStringList{"3000", "3000", "", ""} << "50%"
                                  << "NORMAL NORMAL";
        // 6600 is above 6000, so the share is capped at 100%.
        QTest::newRow("faster than full speed") << "6600" << QStringList{"6600", "", "", ""} << "100%"
                                                << "NORMAL";
        // 3750 is exactly 62.5%, and the half rounds up to 63%.
        QTest::newRow("tie rounds up") << "3750" << QStringList{"3750", "", "", ""} << "63%"
                                       << "NORMAL";
        // With no fans, all four fields are empty text rather than unset, and both summaries are
        // empty.
        QTest::newRow("no fans") << "" << QStringList{"", "", "", ""} << ""
                                 << "";
    }

    void fanListLengths() {
        QFETCH(QString, fans);
        QFETCH(QStringList, fanFields);
        QFETCH(QString, fanr);
        QFETCH(QString, fanstatus);
        // One chain with a single chip temperature keeps the reply in the accepted shape, so only
        // the fan list varies between rows.
        const MachineLogModel record = statsRecord(
            statsReply(rates + QStringLiteral(R"(,"fan":[%1],"chain":[{"sn":"a","temp_chip":[50]}])").arg(fans)));
        // The fan fields are dereferenced directly, so the parser must set all four even when
        // fewer fans are sent.
        QCOMPARE((QStringList{*record.fan1, *record.fan2, *record.fan3, *record.fan4}), fanFields);
        QCOMPARE(record.fanr, std::optional<QString>(fanr));
        QCOMPARE(record.fanstatus, std::optional<QString>(fanstatus));
    }

    void otherShapesAreRefused_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("mode");
        // A valid fan and chip list, so that each row breaks only the part its name gives.
        const QString chain = QStringLiteral(R"("fan":[6000],"chain":[{"sn":"a","temp_chip":[50]}])");
        QTest::newRow("not JSON") << "STATUS=S,When=1" << int(Mode::Scan);
        QTest::newRow("STATUS is a list")
            << QStringLiteral(R"({"STATUS":[],"INFO":{},"STATS":[{%1,%2}]})").arg(rates, chain) << int(Mode::Scan);
        QTest::newRow("STATS empty") << R"({"STATUS":{},"INFO":{},"STATS":[]})" << int(Mode::Scan);
        QTest::newRow("no chain") << statsReply(rates + R"(,"fan":[6000],"chain":[])") << int(Mode::Scan);
        QTest::newRow("missing rate") << statsReply(R"("rate_ideal":1000,"rate_avg":1000,)" + chain) << int(Mode::Scan);
        QTest::newRow("rate as text") << statsReply(R"("rate_ideal":"1000","rate_5s":1,"rate_avg":1,)" + chain)
                                      << int(Mode::Scan);
        QTest::newRow("fractional fan") << statsReply(rates + R"(,"fan":[4800.5],"chain":[{"temp_chip":[50]}])")
                                        << int(Mode::Scan);
        QTest::newRow("chip temperature as text")
            << statsReply(rates + R"(,"fan":[1],"chain":[{"temp_chip":["50"]}])") << int(Mode::Scan);
        QTest::newRow("status value not text")
            << QStringLiteral(R"({"STATUS":{"STATUS":1},"INFO":{},"STATS":[{%1,%2}]})").arg(rates, chain)
            << int(Mode::Scan);
        QTest::newRow("type not text")
            << QStringLiteral(R"({"STATUS":{},"INFO":{"type":5},"STATS":[{%1,%2}]})").arg(rates, chain)
            << int(Mode::Scan);
        // Numbers out of range: no record rather than "inf", a negative rate or a sum that overflows.
        QTest::newRow("infinite rate") << statsReply(R"("rate_ideal":1e400,"rate_5s":1,"rate_avg":1,)" + chain)
                                       << int(Mode::Scan);
        QTest::newRow("negative rate") << statsReply(R"("rate_ideal":1000,"rate_5s":1,"rate_avg":-5,)" + chain)
                                       << int(Mode::Scan);
        // A rate of three hundred nines is refused, as are the infinite and negative ones.
        QTest::newRow("300-digit rate")
            << statsReply(QStringLiteral(R"("rate_ideal":1000,"rate_5s":%1,"rate_avg":1,)").arg(QString(300, '9')) +
                          chain)
            << int(Mode::Scan);
        // Each chip temperature of 9e18 fits in a signed 64-bit integer, but their sum for the
        // average does not.
        QTest::newRow("absurd chip temperature")
            << statsReply(rates + R"(,"fan":[1],"chain":[{"temp_chip":[9000000000000000000,9000000000000000000]}])")
            << int(Mode::Scan);
        // A fan of one above the signed 64-bit minimum is refused.
        QTest::newRow("absurd fan") << statsReply(rates +
                                                  R"(,"fan":[-9223372036854775807],"chain":[{"temp_chip":[50]}])")
                                    << int(Mode::Scan);
        // DetailRefresh refuses a reply that has no INFO member.
        QTest::newRow("refresh without INFO")
            << QStringLiteral(R"({"STATUS":{},"STATS":[{%1,%2}]})").arg(rates, chain) << int(Mode::DetailRefresh);
    }

    void otherShapesAreRefused() {
        QFETCH(QString, reply);
        QFETCH(int, mode);
        MachineLogModel record;
        // Each row must throw std::invalid_argument specifically; any other exception type, or no
        // throw at all, fails the row.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AntminerStatsParser::fillStats(record, reply, Mode(mode)));
    }

    // By these rows, only a reply with an INFO member holding a value is an Antminer. A missing or
    // null INFO, or a Tessel text reply, is not.
    void recognisesAnAntminerByItsInfo_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("antminer");
        QTest::newRow("full reply") << fixture("antminer_stats.json") << true;
        QTest::newRow("no INFO") << R"({"STATUS":{"STATUS":"S"},"STATS":[]})" << false;
        QTest::newRow("INFO null") << R"({"INFO":null})" << false;
        QTest::newRow("a Tessel text") << fixture("tessel_estats.txt") << false;
    }

    void recognisesAnAntminerByItsInfo() {
        QFETCH(QString, reply);
        QFETCH(bool, antminer);
        QCOMPARE(AntminerStatsParser::isAntminerStats(reply), antminer);
    }

    // Pool users come back in the result rather than in the record, and the record's worker is
    // left for the caller to set. An unused third pool reads as an empty URL.
    void poolsFillThreePools() {
        MachineLogModel scan;
        const auto result = AntminerStatsParser::fillPools(scan, fixture("antminer_pools.json"), Mode::Scan);
        QCOMPARE(result.error, std::nullopt);
        QCOMPARE(scan.pool1Url, std::optional<QString>("stratum+tcp://pool.example.com:3333"));
        QCOMPARE(scan.pool1Accepted, std::optional<QString>("1481"));
        QCOMPARE(scan.pool1LastShareTime, std::optional<QString>("0:00:23"));
        QCOMPARE(scan.pool3Url, std::optional<QString>(""));
        QCOMPARE(result.users[0], std::optional<QString>("acct.s19a"));
        QCOMPARE(result.users[1], std::optional<QString>("acct.s19b"));
        QCOMPARE((std::array{*scan.pool1StratumActive, *scan.pool2StratumActive, *scan.pool3StratumActive}),
                 (std::array<qint64, 3>{1, 1, 1}));
        QCOMPARE(scan.worker, std::nullopt); // the caller sets it

        // DetailRefresh marks only the first pool's stratum as active, where Scan marks all three.
        MachineLogModel refresh;
        AntminerStatsParser::fillPools(refresh, fixture("antminer_pools.json"), Mode::DetailRefresh);
        QCOMPARE((std::array{*refresh.pool1StratumActive, *refresh.pool2StratumActive, *refresh.pool3StratumActive}),
                 (std::array<qint64, 3>{1, 0, 0}));
    }

    // A reply with only two pools sets error but keeps what it read. The second pool's missing
    // accepted count is written as the text "null", and nothing is written for the third pool.
    void poolsFailuresKeepWhatWasRead() {
        MachineLogModel twoPools;
        const auto short_ = AntminerStatsParser::fillPools(
            twoPools, R"({"POOLS":[{"url":"a","user":"u1","accepted":1},{"url":"b","user":"u2"}]})", Mode::Scan);
        QVERIFY(short_.error.has_value());
        QCOMPARE(twoPools.pool2Url, std::optional<QString>("b"));
        QCOMPARE(twoPools.pool2Accepted, std::optional<QString>("null"));
        QCOMPARE(twoPools.pool2StratumActive, std::optional<qint64>(1));
        QCOMPARE(twoPools.pool3Url, std::nullopt);
        QCOMPARE(twoPools.pool3StratumActive, std::nullopt);
        QCOMPARE(short_.users[1], std::optional<QString>("u2"));
        QCOMPARE(short_.users[2], std::nullopt);

        MachineLogModel wrongKind;
        const auto bad = AntminerStatsParser::fillPools(
            wrongKind, R"({"POOLS":[{"url":"a","user":"u1","accepted":1,"lstime":7}]})", Mode::Scan);
        QVERIFY(bad.error.has_value());
        QCOMPARE(wrongKind.pool1Accepted, std::optional<QString>("1"));
        QCOMPARE(wrongKind.pool1LastShareTime, std::nullopt);

        MachineLogModel empty;
        // An empty reply is not an error and leaves the record equal to a default one.
        QCOMPARE(AntminerStatsParser::fillPools(empty, "", Mode::Scan).error, std::nullopt);
        QCOMPARE(empty, MachineLogModel());
    }

    // Empty lists give empty text from all three summaries. The average truncates toward zero: 184
    // / 3 gives 61, and -7 / 2 gives -3.
    void summariesOfEmptyLists() {
        QCOMPARE(AntminerStatsParser::calculateTempMaxAntminer({}), QStringLiteral(""));
        QCOMPARE(AntminerStatsParser::calculateTempAvgAntminer({}), QStringLiteral(""));
        QCOMPARE(AntminerStatsParser::parseMaxTempAntminer({}), QStringLiteral(""));
        QCOMPARE(AntminerStatsParser::calculateTempAvgAntminer({60, 61, 63}), QStringLiteral("61"));
        QCOMPARE(AntminerStatsParser::calculateTempAvgAntminer({-3, -4}), QStringLiteral("-3"));
    }
};

RIGWELL_TEST_MAIN(TestAntminerStatsParser)
#include "test_antminer_stats_parser.moc"
