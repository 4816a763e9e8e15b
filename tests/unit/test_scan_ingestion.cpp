#include "engine/alert_evaluator.h"
#include "engine/scan_ingestion.h"
#include "test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString fixture(const char *name) {
    QFile file(QStringLiteral(RIGWELL_FIXTURES_DIR "/miner/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

QString entry(const QString &ip, const QStringList &values) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"key", ip}, {"value", QJsonArray::fromStringList(values)}}).toJson());
}

} // namespace

class TestScanIngestion : public QObject {
    Q_OBJECT
private slots:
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

        const MachineLogModel &bare = records[1];
        QCOMPARE(bare.ip, QStringLiteral("127.0.0.6"));
        QVERIFY(!bare.pool1Url.has_value());
        QVERIFY(!bare.worker.has_value());
    }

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
};

RIGWELL_TEST_MAIN(TestScanIngestion)
#include "test_scan_ingestion.moc"
