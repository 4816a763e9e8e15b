/*
 * Fills one shared database once and queries it through getRandomMachineLogList for each action
 * code. The set of chosen ip values is compared with the expected machines. Other tests limit how
 * many are returned, confirm the random order by repeated draws, check that the log holds only the
 * query with placeholders, and expect an unknown action to throw.
 */
#include "db/db_error.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "test_env.h"

#include <QFile>
#include <QSet>
#include <memory>

// Which machines a sleep/wake schedule picks: the farm's own, by sleep state, CPU and status, at most `count` of
// them in random order.
class TestScheduleSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<MachineLogDao> m_dao;

    // Builds a row for farm f1 unless another farm is given. dna is set to the ip as well, and any
    // field passed as nullopt stays null.
    static MachineLogModel record(const QString &ip, std::optional<QString> softoff, std::optional<QString> cpu,
                                  std::optional<QString> status, const QString &placeId = QStringLiteral("f1")) {
        MachineLogModel m;
        m.placeId = placeId;
        m.ip = ip;
        m.dna = ip;
        m.softoff = softoff;
        m.cpu = cpu;
        m.systemstatu = status;
        return m;
    }

    // Runs a selection and keeps only the ip of each chosen machine, as a set, since the order is
    // random.
    QSet<QString> chosen(const QString &action, int count, const QString &placeId = QStringLiteral("f1")) {
        QSet<QString> ips;
        for (const MachineLogModel &m : m_dao->getRandomMachineLogList(placeId, action, count))
            ips << m.ip.value_or(QString());
        return ips;
    }

private slots:
    void initTestCase() {
        // Filled once for all tests (initTestCase, not init), so every test sees the same twelve
        // rows.
        m_dao = std::make_unique<MachineLogDao>(HiDBManager::openAt(QStringLiteral("selection.db")));
        m_dao->saveBatchMachineLog({
            record("wake-ordinary", "5", "K210", "In Work"),
            record("q905-in-state-5", "5", "Q905", std::nullopt),
            record("no-cpu", "5", std::nullopt, std::nullopt),
            record("empty-cpu", "5", "", std::nullopt),
            record("wake-q905", "4", "Q905", "In_Idle"),
            record("wake-q905-blank", "4", "Q905", "State In Idle now"),
            record("q905-working", "4", "Q905", "In Work"),
            record("ordinary-in-state-4", "4", "K210", "In_Idle"),
            record("sleep-ordinary", "0", "K210", "In Work"),
            record("sleep-q905", std::nullopt, "Q905", "Mode: In Work."),
            record("idle", "0", "K210", "In_Idle"),
            record("other-farm", "5", "K210", "In Work", QStringLiteral("f2")),
        });
    }

    void selectionRules_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // The "_" of "%In_Idle%" stands for any character, a blank too.
        QTest::newRow("wake") << "2" << QStringList{"wake-ordinary", "wake-q905", "wake-q905-blank"};
        // In this data, sleep takes exactly the f1 rows whose status contains In Work, whatever
        // their state, even one with no state. Idle rows and rows without a status are left out.
        QTest::newRow("sleep") << "1" << QStringList{"wake-ordinary", "q905-working", "sleep-ordinary", "sleep-q905"};
    }
    void selectionRules() {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        // 100 is more than any candidate set, so every matching row is returned.
        QCOMPARE(chosen(action, 100), QSet<QString>(expected.begin(), expected.end()));
    }

    void atMostCountInRandomOrder() {
        // Sleep has four candidates; asking for 2 returns exactly 2.
        QCOMPARE(chosen("1", 2).size(), 2);
        QVERIFY(chosen("1", 0).isEmpty());
        QVERIFY(chosen("1", -1).isEmpty()); // never "every machine"
        QSet<QString> seen;
        // Draws one machine at a time until all four sleep candidates have been seen, stopping
        // early once they have. With a random order, 60 draws make missing one of them very
        // unlikely.
        for (int i = 0; i < 60 && seen.size() < 4; ++i)
            seen += chosen("1", 1);
        QCOMPARE(seen.size(), 4);
    }

    // The farm and the patterns are bound, never written into the logged query.
    void onlyTheGivenFarm() {
        QCOMPARE(chosen("2", 100, "f2"), QSet<QString>{"other-farm"});
        // A farm id padded with quoted SQL matches no row.
        QVERIFY(chosen("2", 100, "x' OR '1'='1").isEmpty());
        QFile file(QStringLiteral("log_file1.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        QVERIFY(log.contains(QStringLiteral("要查询的随机SQL: SELECT")));
        // Neither the quoted farm text nor the idle pattern may appear in the log, only the query
        // itself.
        QVERIFY(!log.contains(QStringLiteral("'1'='1")) && !log.contains(QStringLiteral("In_Idle")));
    }

    // Action codes other than 1 and 2 throw DbError rather than returning an empty list.
    void otherActionsAreRefused() { QVERIFY_THROWS_EXCEPTION(DbError, m_dao->getRandomMachineLogList("f1", "3", 5)); }
};

RIGWELL_TEST_MAIN(TestScheduleSelection)
#include "test_schedule_selection.moc"
