/*
 * Tests how raw scan replies become machine records and census states. Each block line is a JSON
 * object whose key is an address and whose value lists the command replies in the order they were
 * sent. The block readers tesselRecords and antminerRecords return a record only for entries whose
 * replies parse. ScanBlocks::add reads one address into a ScanBlock, filling its answers, its
 * records and a byte count. An AlertEvaluator built from farm triggers supplies each record's
 * execType.
 */
#include "engine/alert_evaluator.h"
#include "engine/scan_block.h"
#include "engine/scan_ingestion.h"
#include "test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Loads a reply captured from a miner; qFatal ends the whole run when the file is absent, so a
// missing fixture cannot pass as a reply that failed to parse.
QString fixture(const char *name) {
    QFile file(QStringLiteral(RIGWELL_FIXTURES_DIR "/miner/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// Builds one block line exactly as the readers expect it: the address under "key" and the replies
// under "value", kept in command order.
QString entry(const QString &ip, const QStringList &values) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"key", ip}, {"value", QJsonArray::fromStringList(values)}}).toJson());
}

} // namespace

class TestScanIngestion : public QObject {
    Q_OBJECT
private slots:
    // Of the six entries only the first and the last yield records, so a bad entry is dropped
    // without stopping the rest of the block.
    void tesselBlockKeepsGoodEntriesAroundBadOnes() {
        const QString stats = fixture("tessel_estats.txt");
        const QString version = fixture("tessel_version.json");
        const QString pools = fixture("tessel_pools.json");
        const QString ip = fixture("tessel_ip_reply.txt");
        const QStringList block{
            entry("127.0.0.1", {stats, version, pools, ip}),
            entry("127.0.0.2", {"未响应"}),
            entry("127.0.0.3", {"STATUS=S,Msg=no rates here", version, pools, ip}), // no hash rates
            entry("127.0.0.4", {stats, "not json", pools, ip}),                     // version of another shape
            entry("127.0.0.5", {stats, version, pools, "IP[static 10.0.0.5]"}),     // too few IP parts
            entry("127.0.0.6", {stats, "", "", ""}),                                // later commands silent
        };
        // No triggers are given, so no alert can fire and execType stays empty.
        const AlertEvaluator alerts({}, {});
        const auto records = ScanIngestion::tesselRecords(block, {"farm-1", &alerts});
        QCOMPARE(records.size(), 2);

        const MachineLogModel &full = records[0];
        QCOMPARE(full.ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(full.placeId, QStringLiteral("farm-1"));
        QCOMPARE(full.machineType, QStringLiteral("Tessel"));
        QVERIFY(full.cgminer.has_value());
        QVERIFY(full.pool1Url.has_value());
        QCOMPARE(full.mask, QStringLiteral("255.255.255.0"));
        QCOMPARE(full.gateway, QStringLiteral("10.0.3.1"));
        QCOMPARE(full.execType, QString());

        // Silent later commands still leave a record, but its pool and worker fields stay unset.
        const MachineLogModel &bare = records[1];
        QCOMPARE(bare.ip, QStringLiteral("127.0.0.6"));
        QVERIFY(!bare.pool1Url.has_value());
        QVERIFY(!bare.worker.has_value());
    }

    // Entry 2 has no INFO and is skipped as another family, entry 3 has INFO but the wrong shape,
    // and entry 4 is kept even though its pools reply is empty.
    void antminerPassSkipsOtherFamiliesAndBadShapes() {
        const QString stats = fixture("antminer_stats.json");
        const QString pools = fixture("antminer_pools.json");
        const QStringList block{
            entry("127.0.1.1", {stats, pools}),
            entry("127.0.1.2", {"{\"STATUS\":[{\"STATUS\":\"S\"}],\"STATS\":[]}", ""}), // a Tessel: no INFO
            entry("127.0.1.3", {"{\"INFO\":{},\"STATS\":[]}", ""}),                     // Antminer of another shape
            entry("127.0.1.4", {stats, ""}),
        };
        const AlertEvaluator alerts({}, {});
        const auto records = ScanIngestion::antminerRecords(block, {"farm-1", &alerts});
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].machineType, QStringLiteral("蚂蚁矿机"));
        QCOMPARE(records[0].pool1StratumActive, 1);
        QVERIFY(records[0].worker.has_value());
        QVERIFY(!records[1].pool1Url.has_value());
    }

    // One enabled trigger is built from plain string fields; with the estats fixture it must set
    // execType to the trigger's attribute "2".
    void alertCodeComesFromTheFarmTriggers() {
        TriggerModel hot;
        hot.attribute = "2";
        hot.triggerValue = "0";
        hot.triggerCondition = "1";
        hot.enable = true;
        const AlertEvaluator alerts({hot}, {});
        const auto records = ScanIngestion::tesselRecords(
            {entry("127.0.0.1", {fixture("tessel_estats.txt"), "", "", ""})}, {"farm-1", &alerts});
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].execType, QStringLiteral("2"));
    }

    // A scan worker reads each address into its block: the census state it answered in that family, and its record
    // when it is a miner of the family, the same record the block readers make.
    void workerReadsEachAddressForTheCensus_data() {
        // Enums travel as ints through the data table and are cast back in the test.
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("overflowed");
        QTest::addColumn<int>("state");
        const int tessel = int(MinerFamily::Tessel);
        const int antminer = int(MinerFamily::Antminer);
        const QStringList none{"未响应"};
        const QStringList tesselReplies{fixture("tessel_estats.txt"), fixture("tessel_version.json"),
                                        fixture("tessel_pools.json"), fixture("tessel_ip_reply.txt")};
        const QStringList antminerReplies{fixture("antminer_stats.json"), fixture("antminer_pools.json")};
        QTest::newRow("silent") << tessel << none << false << false << int(AddressState::Silent);
        QTest::newRow("refused") << antminer << none << true << false << int(AddressState::Refused);
        // The replies are the same as in the silent row, but the overflow flag turns the state
        // into Unknown.
        QTest::newRow("past the reply cap") << tessel << none << false << true << int(AddressState::Unknown);
        QTest::newRow("tessel miner") << tessel << tesselReplies << false << false << int(AddressState::Tessel);
        QTest::newRow("antminer unit") << antminer << antminerReplies << false << false << int(AddressState::Antminer);
        // A Tessel reply heard in the Antminer pass counts as Unknown and yields no record.
        QTest::newRow("tessel in the antminer pass")
            << antminer << QStringList{"{\"STATUS\":[{\"STATUS\":\"S\"}],\"STATS\":[]}", ""} << false << false
            << int(AddressState::Unknown);
        QTest::newRow("unreadable status") << tessel << QStringList{"STATUS=S,Msg=no rates here", "", "", ""} << false
                                           << false << int(AddressState::Unknown);
    }
    void workerReadsEachAddressForTheCensus() {
        QFETCH(int, family);
        QFETCH(QStringList, values);
        QFETCH(bool, refused);
        QFETCH(bool, overflowed);
        QFETCH(int, state);
        const AlertEvaluator alerts({}, {});
        const ScanIngestion::Context context{"farm-1", &alerts};
        ScanBlock block{MinerFamily(family)};
        // The aggregate fields are the address, its replies, the refused flag and the overflowed
        // flag, in that order.
        ScanBlocks::add(block, {"127.0.2.1", values, refused, overflowed}, context);

        QCOMPARE(block.answers.size(), 1);
        QCOMPARE(block.answers[0].ip, QStringLiteral("127.0.2.1"));
        QCOMPARE(int(block.answers[0].state), state);
        const QStringList asText{entry("127.0.2.1", values)};
        // The expected records come from running the block readers on the same replies as JSON
        // text, so both paths must produce identical records.
        QList<MachineLogModel> expected = MinerFamily(family) == MinerFamily::Tessel
                                              ? ScanIngestion::tesselRecords(asText, context)
                                              : ScanIngestion::antminerRecords(asText, context);
        QCOMPARE(block.records.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            expected[i].updateAt = block.records[i].updateAt; // the time each was read
        QCOMPARE(block.records, expected);
        // The block counts at least the text it was read from, so padded replies still go a few at a time.
        qint64 textUnits = 9; // the address
        for (const QString &value : values)
            textUnits += value.size();
        QVERIFY(block.bytes >= textUnits * 2);
    }
};

RIGWELL_TEST_MAIN(TestScanIngestion)
#include "test_scan_ingestion.moc"
