/*
 * Checks the machine-log store as a farm uses it: its table layout and indexes, how a page is read
 * and ordered, how an address is searched, which record survives when a machine is scanned again,
 * how older or foreign database files are treated, and how a failed batch ends. Each test gets a
 * new database file from HiDBManager::openAt through init() and a MachineLogDao over it. cleanup()
 * drops the dao and then closes every manager. Tests that open files of their own close all
 * managers themselves and then call init() again, so that cleanup() still finds a manager and a
 * dao to release.
 */
#include "app/service_registry.h"
#include "db/db_error.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <memory>
#include <thread>

namespace {

// Builds a record holding only farm, address and identity; every other field stays absent. The
// identity is optional so tests can tell an absent dna from an empty one.
MachineLogModel machine(const QString &placeId, const QString &ip, const std::optional<QString> &dna) {
    MachineLogModel m;
    m.placeId = placeId;
    m.ip = ip;
    m.dna = dna;
    return m;
}

// A record with every field filled with a value of its own, so a column mix-up shows.
MachineLogModel filledRecord() {
    MachineLogModel m;
    const QStringList &names = MachineLogModel::fieldNames();
    // Index 0 is skipped, so the id stays unset and the store assigns one. Integer fields get 1000
    // plus their index (the field at index 5 would get 1005); text fields get their own name plus
    // "-v", so the farm field becomes "placeId-v", the farm later tests read back.
    for (int i = 1; i < names.size(); ++i)
        m.setValue(i, MachineLogModel::isIntegerField(i) ? QVariant(qint64(1000 + i)) : QVariant(names[i] + "-v"));
    return m;
}

QStringList columnNames(const QSqlDatabase &db) {
    QSqlQuery query(db);
    query.exec("PRAGMA table_info(tb_machine_log)");
    QStringList names;
    while (query.next())
        names << query.value("name").toString();
    return names;
}

QStringList ips(const QList<MachineLogModel> &rows) {
    QStringList list;
    for (const MachineLogModel &row : rows)
        list << row.ip.value_or("<none>");
    return list;
}

} // namespace

// Each test works on a database file of its own inside m_dir, so rows from one test never reach
// another.
class TestMachineLogDao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Incremented before use: the first file is db1.db and every call names a new file.
    int m_fileNumber = 0;
    // Handed out by openAt and never deleted here; cleanup() closes it through
    // HiDBManager::closeAll.
    HiDBManager *m_manager = nullptr;
    std::unique_ptr<MachineLogDao> m_dao;

    // Paths are only named here; openAt creates the file.
    QString nextPath() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_fileNumber)); }

private slots:
    void init() {
        // Opens a fresh file each time, so each test starts with an empty table built by the dao's
        // constructor.
        m_manager = HiDBManager::openAt(nextPath());
        m_dao = std::make_unique<MachineLogDao>(m_manager);
    }

    void cleanup() {
        // The dao goes first, so no dao is left over a manager that closeAll has closed.
        m_dao.reset();
        HiDBManager::closeAll();
    }

    // A fresh table has 118 columns. The first five, the mode and scan time at 78 and 79, and the
    // last eleven are pinned, because those positions are the stored order.
    void tableHasColumnsInStoredOrderAndIndexes() {
        const QStringList columns = columnNames(m_manager->database());
        QCOMPARE(columns.size(), 118);
        QCOMPARE(columns.mid(0, 5), QStringList({"id", "placeId", "ip", "status", "when"}));
        QCOMPARE(columns.indexOf("workmode"), 78);
        QCOMPARE(columns.indexOf("updateAt"), 79);
        QCOMPARE(columns.mid(107),
                 QStringList({"pool1StratumActive", "pool2StratumActive", "pool3StratumActive", "ipProtocol", "mask",
                              "gateway", "execType", "worker", "cpu", "worklevel", "machineType"}));
        QSqlQuery query(m_manager->database());
        // Sorting by name fixes the positions: the dna index, then the ip index, then the page
        // index.
        QVERIFY(query.exec("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"));
        QStringList indexes;
        while (query.next())
            indexes << query.value(0).toString() + ": " + query.value(1).toString();
        // Exactly three indexes; any extra one fails the test.
        QCOMPARE(indexes.size(), 3);
        QVERIFY(indexes[0].startsWith("tb_machine_log_dna_idx: CREATE UNIQUE INDEX"));
        QVERIFY(indexes[1].startsWith("tb_machine_log_ip_idx: CREATE INDEX"));
        QVERIFY(indexes[2].startsWith("tb_machine_log_page_idx: CREATE INDEX"));
    }

    // A page is read by walking the page index in page order: no sort of the farm's rows, whatever the page and
    // whether an address part is searched.
    void pageQueryWalksTheIndexWithoutSorting_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("searchIp");
        QTest::newRow("first page") << 1 << "";
        QTest::newRow("far page") << 40 << "";
        QTest::newRow("address part") << 3 << "10.0.1";
    }
    void pageQueryWalksTheIndexWithoutSorting() {
        QFETCH(int, page);
        QFETCH(QString, searchIp);
        QList<MachineLogModel> records;
        for (int i = 0; i < 200; ++i)
            records << machine(i % 2 ? "p1" : "p2", QStringLiteral("10.0.%1.%2").arg(i / 100).arg(i % 100),
                               QStringLiteral("d%1").arg(i));
        m_dao->saveBatchMachineLog(records);
        QSqlQuery analyze(m_manager->database());
        QVERIFY(analyze.exec("ANALYZE")); // the planner's choice with statistics of a filled farm
        // explainPageQuery returns the planner's lines. SQLite prints "TEMP B-TREE" when it sorts
        // for ORDER BY, so its absence shows the index order is used as it stands.
        const QStringList plan = m_dao->explainPageQuery("p1", page, 20, searchIp);
        QVERIFY2(plan.join('\n').contains("tb_machine_log_page_idx"), qPrintable(plan.join('\n')));
        QVERIFY2(!plan.join('\n').contains("TEMP B-TREE"), qPrintable(plan.join('\n')));
    }

    // The table reads only the fields it shows: those come back as stored, every other field stays absent, and
    // the rows are the same rows in the same order as a full read.
    void pageReadsOnlyTheNamedColumns() {
        QList<MachineLogModel> records;
        for (int i = 0; i < 6; ++i) {
            MachineLogModel m = filledRecord();
            // The id is cleared so each of the six copies gets a row of its own. Rows 0 and 3
            // carry an alert, which brings the alert-first ordering into the comparison.
            m.id.reset();
            m.ip = QStringLiteral("10.0.0.%1").arg(i);
            m.dna = QStringLiteral("d%1").arg(i);
            m.execType = i % 3 == 0 ? std::optional<QString>("1") : std::nullopt;
            records << m;
        }
        m_dao->saveBatchMachineLog(records);
        // The full read is the reference: the same farm, page and size with no column list.
        const QList<MachineLogModel> full = m_dao->getMachineLogList("placeId-v", 1, 20);
        const QStringList columns{"id", "ip", "mask", "updateAt"};
        const QList<MachineLogModel> some = m_dao->getMachineLogList("placeId-v", 1, 20, QString(), columns);
        QCOMPARE(ips(some), ips(full));
        for (int row = 0; row < full.size(); ++row) {
            MachineLogModel expected;
            // The expected record holds only the named columns, copied from the full read; any
            // other field that comes back set makes the comparison fail.
            for (const QString &column : columns)
                expected.setValue(MachineLogModel::fieldIndex(column), full[row].value(column));
            QCOMPARE(some[row], expected);
        }
        // A name that is no field, here one carrying a quote and a comment marker, throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, m_dao->getMachineLogList("placeId-v", 1, 20, QString(), {"ip", "x\"; --"}));
    }

    // An older file whose table has only six columns and one row is opened twice by a new store.
    void olderFileGetsMissingColumnsOnce() {
        const QString path = nextPath();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // "when" is an SQL keyword, so it is quoted wherever it is named.
            QVERIFY(query.exec("CREATE TABLE tb_machine_log (id integer primary key autoincrement, placeId text, "
                               "ip text, \"when\" text, dna text, updateAt integer)"));
            QVERIFY(query.exec("INSERT INTO tb_machine_log (placeId, ip, \"when\", dna, updateAt) "
                               "VALUES ('p1', '127.0.0.9', '5', 'OLD', 7)"));
            db.close();
        }
        // Qt lets a connection be removed only after every QSqlDatabase handle to it is gone,
        // which is why the handle lived in the block above.
        QSqlDatabase::removeDatabase("old");

        // The second opening must find exactly the list the first one left: the five columns are
        // appended once and never again.
        for (int start = 1; start <= 2; ++start) {
            HiDBManager *manager = HiDBManager::openAt(path);
            MachineLogDao dao(manager);
            const QStringList columns = columnNames(manager->database());
            // Only these five columns are appended; the other fields a fresh table has stay
            // missing from this file.
            QCOMPARE(columns, QStringList({"id", "placeId", "ip", "when", "dna", "updateAt", "worker", "execType",
                                           "cpu", "worklevel", "machineType"}));
            const QList<MachineLogModel> rows = dao.getMachineLogList("p1", 1);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].dna, QString("OLD"));
            QCOMPARE(rows[0].updateAt, 7);
            // The old row reads back with its stored values, and the fields it never had come back
            // absent.
            QVERIFY(!rows[0].worker && !rows[0].execType && !rows[0].machineType);
            // The page index is created on the upgraded file as well.
            QVERIFY(dao.explainPageQuery("p1", 1, 20).join(' ').contains("tb_machine_log_page_idx"));
            HiDBManager::closeAll();
        }
        init(); // cleanup() expects a manager of its own
    }

    // A record with every field set must come back equal field by field, through both the page
    // read and the read by id.
    void everyFieldSurvivesStorage() {
        MachineLogModel record = filledRecord();
        record.placeId = "p1";
        m_dao->saveBatchMachineLog({record});
        const QList<MachineLogModel> rows = m_dao->getMachineLogList("p1", 1);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].id.has_value());
        // Only the id is taken from storage, because the store assigns it.
        record.id = rows[0].id;
        QCOMPARE(rows[0], record);
        QCOMPARE(m_dao->selectById(*record.id), record);
    }

    // Machines without an identity are all kept; a real identity keeps one row, the latest.
    void identityDecidesReplacement_data() {
        // Empty text, an absent value and the text "null" all count as no identity: every such row
        // is kept. A real dna keeps one row, the latest.
        QTest::addColumn<QList<std::optional<QString>>>("dnas");
        QTest::addColumn<bool>("oneByOne");
        QTest::addColumn<QStringList>("storedIps");
        using Dnas = QList<std::optional<QString>>;
        QTest::newRow("same real dna in one batch") << Dnas{"A1", "A1"} << false << QStringList{"ip1"};
        QTest::newRow("same real dna saved apart") << Dnas{"A1", "A1"} << true << QStringList{"ip1"};
        QTest::newRow("empty dna") << Dnas{"", ""} << false << QStringList{"ip0", "ip1"};
        QTest::newRow("empty dna saved apart") << Dnas{"", ""} << true << QStringList{"ip0", "ip1"};
        QTest::newRow("absent dna") << Dnas{std::nullopt, std::nullopt} << false << QStringList{"ip0", "ip1"};
        QTest::newRow("text null") << Dnas{"null", "null"} << false << QStringList{"ip0", "ip1"};
        // In the mixed row, ip1 (A1) is replaced by ip4 (A1), and ip0 (empty), ip2 (absent), ip3
        // ("null") and ip5 (B2) all stay, leaving ip0, ip2, ip3, ip4 and ip5.
        QTest::newRow("mixed") << Dnas{"", "A1", std::nullopt, "null", "A1", "B2"} << false
                               << QStringList{"ip0", "ip2", "ip3", "ip4", "ip5"};
    }

    void identityDecidesReplacement() {
        QFETCH(QList<std::optional<QString>>, dnas);
        QFETCH(bool, oneByOne);
        QFETCH(QStringList, storedIps);
        QList<MachineLogModel> records;
        for (int i = 0; i < dnas.size(); ++i)
            records << machine("p1", QStringLiteral("ip%1").arg(i), dnas[i]);
        if (oneByOne) {
            for (const MachineLogModel &record : records)
                m_dao->saveMachineLog(record);
        } else {
            m_dao->saveBatchMachineLog(records);
        }
        // The page order depends on the ordering rules, so the addresses are sorted before they
        // are compared.
        const QList<MachineLogModel> rows = m_dao->getMachineLogList("p1", 1, 100);
        QStringList found = ips(rows);
        found.sort();
        QCOMPARE(found, storedIps);
        // selectCount with no arguments counts every farm's rows.
        QCOMPARE(m_dao->selectCount(), int(storedIps.size()));
    }

    void recordWithIdIsReplacedInPlace() {
        // saveMachineLog returns the row id. Saving a record that carries that id updates the row
        // and returns the same id.
        const qint64 first = m_dao->saveMachineLog(machine("p1", "127.0.0.1", "A1"));
        MachineLogModel refreshed = m_dao->selectById(first);
        refreshed.temp = "41";
        QCOMPARE(m_dao->saveMachineLog(refreshed), first);
        QCOMPARE(m_dao->selectById(first).temp, QString("41"));

        // A new scan record of the same machine gets a new row id.
        const qint64 second = m_dao->saveMachineLog(machine("p1", "127.0.0.1", "A1"));
        // The same dna without an id gets a larger id. The old row is gone: the count stays 1 and
        // reading the old id throws DbError.
        QVERIFY(second > first);
        QCOMPARE(m_dao->selectCount(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, m_dao->selectById(first));
    }

    void searchByAddress_data() {
        QTest::addColumn<QString>("searchIp");
        QTest::addColumn<QStringList>("expected");
        // The rules under test: one term is a substring match, so "10.0.1" also finds 110.0.1.9. A
        // comma list matches addresses exactly, with repeats collapsed, blanks trimmed and empty
        // parts dropped. A list of only commas finds nothing. % and _ are plain characters, and
        // quotes stay part of the text.
        const QStringList all{"10.0.1.5", "110.0.1.9", "10.0.0.1", "10.0.0.2", "10.0.0.3"};
        QTest::newRow("no search") << "" << all;
        QTest::newRow("substring") << "10.0.1" << QStringList{"10.0.1.5", "110.0.1.9"};
        QTest::newRow("exact list with repeat") << "10.0.0.1,10.0.0.2,10.0.0.1" << QStringList{"10.0.0.1", "10.0.0.2"};
        QTest::newRow("blanks around commas")
            << " 10.0.0.1, 10.0.0.2 ,10.0.0.3 " << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
        QTest::newRow("blanks around a part") << " 10.0.1 " << QStringList{"10.0.1.5", "110.0.1.9"};
        QTest::newRow("trailing comma") << "10.0.0.3," << QStringList{"10.0.0.3"};
        QTest::newRow("trailing comma and blank") << "10.0.0.3 , " << QStringList{"10.0.0.3"};
        QTest::newRow("only commas") << ", ," << QStringList{};
        QTest::newRow("wildcards are plain text") << "10_0%1" << QStringList{};
        QTest::newRow("quote in text") << "' OR '1'='1" << QStringList{};
        QTest::newRow("quote in list") << "x') OR ('1'='1,y" << QStringList{};
    }

    // The pager counts what the search selects, so the count and the page agree.
    void searchByAddress() {
        QFETCH(QString, searchIp);
        QFETCH(QStringList, expected);
        QList<MachineLogModel> records;
        for (const char *ip : {"10.0.1.5", "110.0.1.9", "10.0.0.1", "10.0.0.2", "10.0.0.3"})
            records << machine("p1", ip, "dna-" + QString(ip));
        // The same address on another farm must never show in p1's page or in p1's count.
        records << machine("p2", "10.0.0.1", "other-farm");
        m_dao->saveBatchMachineLog(records);
        QCOMPARE(ips(m_dao->getMachineLogList("p1", 1, 20, searchIp)), expected);
        QCOMPARE(m_dao->selectCount("p1", searchIp), expected.size());
        // Six rows in all, five on p1 and one on p2, whatever the search.
        QCOMPARE(m_dao->selectCount(), 6);
    }

    void alertingRowsComeFirstThenPages() {
        QList<MachineLogModel> records;
        // Only "1" and "2" count as alerts; an empty string sorts like no alert.
        const QList<std::optional<QString>> alerts{std::nullopt, "1", "", "2", std::nullopt};
        for (int i = 0; i < alerts.size(); ++i) {
            MachineLogModel m = machine("p1", QStringLiteral("a%1").arg(i), QStringLiteral("d%1").arg(i));
            m.execType = alerts[i];
            records << m;
        }
        records << machine("p2", "other", "d-other");
        m_dao->saveBatchMachineLog(records);

        // Alerting rows a1 and a3 come first, then the rest in the order they were saved. With a
        // page size of 2, page 2 starts at the third row (a0, a2), page 3 holds only a4, and page
        // 4 is empty. An empty farm name selects nothing.
        QCOMPARE(ips(m_dao->getMachineLogList("p1", 1, 20)), QStringList({"a1", "a3", "a0", "a2", "a4"}));
        QCOMPARE(ips(m_dao->getMachineLogList("p1", 2, 2)), QStringList({"a0", "a2"}));
        QCOMPARE(ips(m_dao->getMachineLogList("p1", 3, 2)), QStringList({"a4"}));
        QVERIFY(m_dao->getMachineLogList("p1", 4, 2).isEmpty());
        QVERIFY(m_dao->getMachineLogList("", 1).isEmpty());
        QCOMPARE(m_dao->selectCount(), 6);
    }

    void powersAreRoundedAndAscending() {
        // Absent, empty and "n/a" each become 0.0, so three zeros lead the list; 98.76 rounds to
        // 98.8.
        const QList<std::optional<QString>> rates{"12345", std::nullopt, "", "500", "98.76", "n/a"};
        QList<MachineLogModel> records;
        for (int i = 0; i < rates.size(); ++i) {
            MachineLogModel m = machine(QStringLiteral("p%1").arg(i), "ip", QStringLiteral("d%1").arg(i));
            m.ghsspd = rates[i];
            records << m;
        }
        // The six records sit on six farms, and the result still covers all of them in ascending
        // order.
        m_dao->saveBatchMachineLog(records);
        // Records hold TH/s: the report's classes take them as they are, rounded to one decimal.
        QCOMPARE(m_dao->getAllPowerAsc(), QList<double>({0.0, 0.0, 0.0, 98.8, 500.0, 12345.0}));
    }

    void oldestRecordOfTheFarm() {
        // A farm with no rows gives no record rather than throwing.
        QVERIFY(!m_dao->selectOneByTime("p1").has_value());
        QList<MachineLogModel> records;
        // p1's scan times are 300, 100 and 200, so the oldest is ip2 at 100. p2's 50 is older but
        // on another farm.
        const QList<std::pair<QString, qint64>> stamps{{"p1", 300}, {"p2", 50}, {"p1", 100}, {"p1", 200}};
        for (int i = 0; i < stamps.size(); ++i) {
            MachineLogModel m = machine(stamps[i].first, QStringLiteral("ip%1").arg(i), QStringLiteral("d%1").arg(i));
            m.updateAt = stamps[i].second;
            records << m;
        }
        m_dao->saveBatchMachineLog(records);
        const std::optional<MachineLogModel> oldest = m_dao->selectOneByTime("p1");
        QVERIFY(oldest.has_value());
        QCOMPARE(oldest->ip, QString("ip2"));
    }

    // A file whose tb_machine_log is someone else's table is reported and left byte for byte as it was: no column
    // added, no index created.
    void foreignMachineTableIsLeftAlone_data() {
        QTest::addColumn<QString>("createSql");
        // Three shapes that are no machine table: wholly different columns, some of ours plus a
        // column of its own, and no id column at all.
        QTest::newRow("other columns") << "CREATE TABLE tb_machine_log (id integer primary key, name text, value text)";
        QTest::newRow("ours plus one of its own")
            << "CREATE TABLE tb_machine_log (id integer primary key, placeId text, ip text, dna text, owner text)";
        QTest::newRow("no identity") << "CREATE TABLE tb_machine_log (ip text, status text)";
    }
    void foreignMachineTableIsLeftAlone() {
        QFETCH(QString, createSql);
        const QString path = nextPath();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(createSql));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes before the store touches it, compared at the end.
        const QByteArray before = file.readAll();
        file.close();

        HiDBManager *manager = HiDBManager::openAt(path);
        QStringList columnsBefore = columnNames(manager->database());
        try {
            // Building the dao on this file must throw, with the file's path in the message.
            MachineLogDao dao(manager);
            QFAIL("a foreign table was taken for the machine table");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        // Neither a column nor an index may be added by the refused attempt.
        QCOMPARE(columnNames(manager->database()), columnsBefore);
        QSqlQuery indexes(manager->database());
        QVERIFY(indexes.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"));
        QVERIFY(indexes.next());
        QCOMPARE(indexes.value(0).toInt(), 0);
        // finish() releases the statement so that closeAll can close the connection before the
        // file is read again.
        indexes.finish();
        HiDBManager::closeAll();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // closeAll above left no manager, so one is opened again for cleanup().
        init(); // cleanup() expects a manager of its own
    }

    // The one connection belongs to the main thread: a worker that reaches for it is refused, not let race.
    void databaseIsRefusedOffTheMainThread() {
        // Set only in the catch, and read only after join(), so the flag is not read while the
        // thread may still write it.
        bool refused = false;
        std::thread worker([&] {
            try {
                m_dao->selectCount();
            } catch (const std::logic_error &) {
                refused = true;
            }
        });
        worker.join();
        QVERIFY(refused);
        // The refusal leaves the connection usable on the main thread; the table is still empty
        // here.
        QCOMPARE(m_dao->selectCount(), 0); // still fine where it belongs
    }

    void cleanEmptiesEveryFarm() {
        m_dao->saveBatchMachineLog({machine("p1", "a", "1"), machine("p2", "b", "2")});
        // Clearing takes every farm's rows, not just one.
        m_dao->cleanMachineLog();
        QCOMPARE(m_dao->selectCount(), 0);
    }

    void failingChunkRollsBackAndStopsTheBatch() {
        QSqlQuery query(m_manager->database());
        QVERIFY(query.exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON tb_machine_log WHEN NEW.ip = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QList<MachineLogModel> records;
        // Record 150 is the only bad one. With 100 records to a chunk, as the count of 100 below
        // shows, it falls in the second chunk.
        for (int i = 0; i < 250; ++i)
            records << machine("p1", i == 150 ? QStringLiteral("bad") : QStringLiteral("ip%1").arg(i),
                               QStringLiteral("d%1").arg(i));
        try {
            m_dao->saveBatchMachineLog(records);
            QFAIL("the failing chunk was reported as stored");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains("refused"), qPrintable(error.message()));
        }
        QCOMPARE(m_dao->selectCount(), 100); // chunk 1 stays, chunk 2 rolled back, chunk 3 never tried
        // No transaction is left open: the next save commits on its own.
        m_dao->saveBatchMachineLog({machine("p1", "after", "d-after")});
        // 100 from the first chunk plus the one record saved after.
        QCOMPARE(m_dao->selectCount(), 101);
    }

    void unusableFilesAreReportedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("relativePath");
        // The second file starts with the SQLite header text, so only its damaged rest makes it
        // unusable.
        QTest::newRow("not a database") << QByteArray("this is a spreadsheet, not a database\n") << "notes.db";
        QTest::newRow("damaged header") << QByteArray("SQLite format 3\0garbage", 24) + QByteArray(4096, 'x')
                                        << "broken.db";
        // plain.txt is a regular file, so no folder can be made beneath it.
        QTest::newRow("parent is a file") << QByteArray() << "plain.txt/sub/x.db";
        // The path ends in a slash and names the folder made below.
        QTest::newRow("path is a folder") << QByteArray() << "folder.db/";
    }

    void unusableFilesAreReportedAndLeftAlone() {
        QFETCH(QByteArray, content);
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QDir(dir.path()).mkpath("folder.db");
        const QString path = dir.filePath(relativePath);
        // The two path cases write nothing; the folder and the plain file made above are enough.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            HiDBManager::openAt(path);
            QFAIL("an unusable file was opened");
        } catch (const DbError &error) {
            // A path ending in a slash has an empty fileName(), so for that case the message must
            // name the folder instead.
            QVERIFY2(error.message().contains(QFileInfo(path).fileName().isEmpty() ? "folder.db"
                                                                                   : QFileInfo(path).fileName()),
                     qPrintable(error.message()));
        }
        // A file the store refused must keep its bytes exactly.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    void instanceOpensTheNamedFileOnceBesideTheDataFolder() {
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // On Linux a backslash is no path separator, so this name puts the file in the data
        // folder's parent, beside the data folder and not inside it.
        const QString expected = dataFolder + "\\machine_log_table.db";
        QCOMPARE(HiDBManager::defaultPath("machine_log_table"), expected);
        // The name with or without ".db" gives the same path.
        QCOMPARE(HiDBManager::defaultPath("machine_log_table.db"), expected);

        HiDBManager *manager = HiDBManager::instance("machine_log_table");
        // Both spellings return the same manager, so the file is opened once.
        QCOMPARE(HiDBManager::instance("machine_log_table.db"), manager);
        QCOMPARE(manager->fileName(), QString("machine_log_table.db"));
        QCOMPARE(manager->path(), expected);
        QVERIFY(QFileInfo::exists(expected));
        QCOMPARE(QFileInfo(expected).dir().absolutePath(), QFileInfo(dataFolder).dir().absolutePath());

        // The start-up log must hold the entry that names the database path.
        QFile log("log_file1.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains("] 当前操作系统: [linux] 数据库初始化完毕: db var 0 path = " + expected));
    }

    void serviceBuildsItsTables() {
        DbService service;
        // init() creates four daos over the shared manager, and their tables with them.
        service.init();
        QVERIFY(service.machineDao && service.scanIpDao && service.loginCredentialsDao && service.scanStateDao);
        QCOMPARE(service.manager, HiDBManager::instance("machine_log_table"));
        QSqlQuery query(service.manager->database());
        QVERIFY(query.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'tb_%' ORDER BY name"));
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString();
        // All six tb_ tables must exist after init(), listed by name.
        QCOMPARE(tables, QStringList({"tb_ip_parse", "tb_login_credentials", "tb_machine_log", "tb_scan_address_state",
                                      "tb_scan_missing", "tb_scan_previous"}));

        QCOMPARE(DbService::to(), nullptr); // start-up registers it, not init()
        // Registering makes DbService::to() return the service; removing it again leaves the
        // registry as later tests expect.
        ServiceRegistry::put(&service);
        QCOMPARE(DbService::to(), &service);
        ServiceRegistry::remove<DbService>();
        // The daos are released here, while the service still exists and before cleanup() closes
        // the managers.
        service.machineDao.reset();
        service.scanIpDao.reset();
        service.loginCredentialsDao.reset();
        service.scanStateDao.reset();
    }
};

RIGWELL_TEST_MAIN(TestMachineLogDao)
#include "test_machine_log_dao.moc"
