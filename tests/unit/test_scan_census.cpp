#include "db/machine_log_dao.h"
#include "db/scan_state_dao.h"
#include "engine/scan_census.h"
#include "service/db_service.h"
#include "service/service_bootstrap.h"
#include "test_env.h"

// What each address answered and which machines went dark, and how the last census is kept per farm.
class TestScanCensus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ServiceBootstrap bootstrap;
        bootstrap.start(false);
        QVERIFY(DbService::to());
    }

    // Each address is heard once per miner family; the most telling answer stays.
    void anAddressKeepsItsMostTellingAnswer_data() {
        QTest::addColumn<QList<int>>("heard");
        QTest::addColumn<int>("kept");
        using S = AddressState;
        QTest::newRow("silent twice") << QList<int>{int(S::Silent), int(S::Silent)} << int(S::Silent);
        QTest::newRow("tessel after silence") << QList<int>{int(S::Silent), int(S::Tessel)} << int(S::Tessel);
        QTest::newRow("antminer before unknown") << QList<int>{int(S::Antminer), int(S::Unknown)} << int(S::Antminer);
        QTest::newRow("unknown over refused") << QList<int>{int(S::Refused), int(S::Unknown)} << int(S::Unknown);
        QTest::newRow("refused over silent") << QList<int>{int(S::Refused), int(S::Silent)} << int(S::Refused);
    }
    void anAddressKeepsItsMostTellingAnswer() {
        QFETCH(QList<int>, heard);
        QFETCH(int, kept);
        ScanCensus census;
        census.begin({});
        for (int state : heard)
            census.record(QStringLiteral("10.0.0.1"), AddressState(state));
        QCOMPARE(census.states().size(), 1);
        QCOMPARE(int(census.states().first().second), kept);
        QCOMPARE(census.summary().count(AddressState(kept)), 1);
    }

    // Missing is by chip id when the machine had one (a miner that moved is not missing), else by address.
    void missingMachinesAreTheOnesThatDidNotAnswer() {
        ScanCensus census;
        census.begin({{"10.0.0.1", "DNA-A", "T1"},
                      {"10.0.0.2", "DNA-B", "T1"},
                      {"10.0.0.3", "", "S19"},
                      {"10.0.0.4", "", "S19"},
                      {"10.0.0.5", "DNA-E", "T2"}});
        census.seen("10.0.0.9", "DNA-A"); // moved
        census.seen("10.0.0.2", "DNA-X"); // another machine took B's address
        census.seen("10.0.0.3", "");
        census.seen("10.0.0.5", "DNA-E");
        const QList<KnownMachine> missing = census.summary().missing;
        QCOMPARE(missing, (QList<KnownMachine>{{"10.0.0.2", "DNA-B", "T1"}, {"10.0.0.4", "", "S19"}}));
    }

    void theLastCensusIsKeptPerFarm() {
        ScanStateDao *dao = DbService::to()->scanStateDao.get();
        dao->replace("farm-1", {{"10.0.0.1", AddressState::Tessel}, {"10.0.0.2", AddressState::Silent}},
                     {{"10.0.0.7", "DNA-G", "T1"}});
        dao->replace("farm-2", {{"10.1.0.1", AddressState::Refused}}, {});
        dao->replace("farm-1",
                     {{"10.0.0.1", AddressState::Antminer},
                      {"10.0.0.2", AddressState::Silent},
                      {"10.0.0.3", AddressState::Silent}},
                     {});
        const ScanCensusSummary first = dao->lastSummary("farm-1");
        QCOMPARE(first.count(AddressState::Antminer), 1);
        QCOMPARE(first.count(AddressState::Tessel), 0);
        QCOMPARE(first.count(AddressState::Silent), 2);
        QVERIFY(first.missing.isEmpty());
        QCOMPARE(dao->states("farm-1").last(), (QPair<QString, AddressState>{"10.0.0.3", AddressState::Silent}));
        QCOMPARE(dao->lastSummary("farm-2").count(AddressState::Refused), 1);
    }

    void knownMachinesAreTheFarmsStoredRecords() {
        MachineLogModel a, b;
        a.ip = "10.0.0.1";
        a.dna = "DNA-1";
        a.type = "T1";
        a.placeId = "farm-1";
        b.ip = "10.0.0.2";
        b.placeId = "farm-2";
        DbService::to()->machineDao->saveBatchMachineLog({a, b});
        QCOMPARE(DbService::to()->machineDao->knownMachines("farm-1"),
                 (QList<KnownMachine>{{"10.0.0.1", "DNA-1", "T1"}}));
    }
};

RIGWELL_TEST_MAIN(TestScanCensus)
#include "test_scan_census.moc"
