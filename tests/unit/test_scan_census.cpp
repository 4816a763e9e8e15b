#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "db/scan_state_dao.h"
#include "engine/scan_census.h"
#include "service/db_service.h"
#include "service/service_bootstrap.h"
#include "test_env.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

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
        census.begin();
        for (int state : heard)
            census.record(QStringLiteral("10.0.0.1"), AddressState(state));
        QCOMPARE(census.states().size(), 1);
        QCOMPARE(int(census.states().first().second), kept);
        QCOMPARE(census.summary().count(AddressState(kept)), 1);
    }

    // Missing is by chip id when the machine had one (a miner that moved is not missing), else by address; a chip id
    // gone while its address answers with a board the previous scan did not know is a replaced board, not a missing
    // machine; another farm's records count for nothing. The census keeps each one's last values.
    void missingMachinesAreTheOnesThatDidNotAnswer() {
        MachineLogDao *machines = DbService::to()->machineDao.get();
        ScanStateDao *states = DbService::to()->scanStateDao.get();
        const auto record = [](const QString &farm, const QString &ip, const QString &dna, const QString &type) {
            MachineLogModel model;
            model.placeId = farm;
            model.ip = ip;
            if (!dna.isEmpty())
                model.dna = dna;
            model.type = type;
            return model;
        };
        MachineLogModel lastOfF = record("farm-1", "10.0.0.6", "DNA-F", "T3");
        lastOfF.machineType = "Tessel";
        lastOfF.worker = "acct.f";
        lastOfF.ghsspd = "13.50";
        lastOfF.tmax = "71";
        lastOfF.updateAt = 1700000000000;
        machines->cleanMachineLog();
        machines->saveBatchMachineLog(
            {record("farm-1", "10.0.0.1", "DNA-A", "T1"), record("farm-1", "10.0.0.2", "DNA-B", "T1"),
             record("farm-2", "10.9.0.1", "DNA-Z", "T9"), record("farm-1", "10.0.0.3", "", "S19"),
             record("farm-1", "10.0.0.4", "", "S19"), record("farm-1", "10.0.0.5", "DNA-E", "T2"), lastOfF,
             record("farm-1", "10.0.0.7", "DNA-G", "T1"), record("farm-1", "10.0.0.8", "DNA-H", "S19")});
        states->keepPrevious("farm-1");
        machines->cleanMachineLog();
        machines->saveBatchMachineLog({record("farm-1", "10.0.0.9", "DNA-A", "T1"), // moved
                                       record("farm-1", "10.0.0.2", "DNA-X", "T1"), // B's board swapped
                                       record("farm-1", "10.0.0.3", "", "S19"),
                                       record("farm-1", "10.0.0.5", "DNA-E", "T2"),
                                       record("farm-2", "10.0.0.4", "", "S19"),
                                       record("farm-1", "10.0.0.6", "DNA-G", "T1"), // G moved to F's address
                                       record("farm-1", "10.0.0.8", "", "S19")});   // H's address, no chip id now
        KnownMachine f{"10.0.0.6", "DNA-F", "T3"};
        f.machineType = "Tessel";
        f.worker = "acct.f";
        f.ghsspd = "13.50";
        f.tmax = "71";
        f.updateAt = 1700000000000;
        const QList<KnownMachine> missing{{"10.0.0.4", "", "S19"}, f};
        QCOMPARE(states->missingSincePrevious("farm-1"), missing);
        KnownMachine b{"10.0.0.2", "DNA-B", "T1"}, h{"10.0.0.8", "DNA-H", "S19"};
        b.newDna = "DNA-X";
        QCOMPARE(states->replacedSincePrevious("farm-1"), (QList<KnownMachine>{b, h}));
        QVERIFY(states->missingSincePrevious("farm-2").isEmpty()); // nothing kept for it

        // Kept apart: the missing list never holds a replaced board.
        states->replace("farm-1", {{"10.0.0.2", AddressState::Tessel}}, missing);
        const ScanCensusSummary kept = states->lastSummary("farm-1");
        QCOMPARE(kept.missing, missing);
        QCOMPARE(kept.replaced, (QList<KnownMachine>{b, h}));
    }

    // A file of an earlier version has the census tables without the last values: opening it adds them, and the
    // machines it listed are still the missing ones.
    void olderCensusTablesAreKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("older.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE tb_scan_missing (placeId text, ip text, dna text, type text)"));
            QVERIFY(query.exec("CREATE TABLE tb_scan_previous (placeId text, ord integer, ip text, dna text, type "
                               "text)"));
            QVERIFY(query.exec("INSERT INTO tb_scan_missing VALUES ('farm-1', '10.0.0.7', 'DNA-G', 'T1')"));
        }
        QSqlDatabase::removeDatabase("older");
        HiDBManager *manager = HiDBManager::openAt(path);
        MachineLogDao machines(manager);
        ScanStateDao dao(manager);
        const ScanCensusSummary kept = dao.lastSummary("farm-1");
        QCOMPARE(kept.missing, (QList<KnownMachine>{{"10.0.0.7", "DNA-G", "T1"}}));
        QVERIFY(kept.replaced.isEmpty());
        dao.keepPrevious("farm-1");  // the added columns take the last values
        ScanStateDao again(manager); // a second start adds nothing
        QCOMPARE(again.lastSummary("farm-1").missing.size(), 1);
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
};

RIGWELL_TEST_MAIN(TestScanCensus)
#include "test_scan_census.moc"
