/*
 * Exercises the scan-address and login-credential DAOs against a new SQLite file for each test. It
 * checks what the DAOs store by reading raw table rows and the log file they write to. Scan
 * addresses are saved in batches, then listed, counted and deleted by farm id and segment,
 * including chunked commits and waiting on another process's write lock. Credentials are sealed
 * with SecretBox on save and opened on read, and rows inserted directly show how stored values
 * come back. Filter tests also pass quoted SQL text to show that values are bound and match
 * nothing.
 */
#include "app/secret_box.h"
#include "db/db_error.h"
#include "db/hi_db_manager.h"
#include "db/login_credentials_dao.h"
#include "db/scan_ip_dao.h"
#include "test_env.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {

QList<ScanIpModel> expand(const QString &placeId, const QString &segment, int count) {
    QList<ScanIpModel> list;
    for (int i = 0; i < count; ++i) {
        ScanIpModel m;
        m.placeId = placeId;
        m.ipSegment = segment;
        m.ip = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        m.port = 4028;
        list << m;
    }
    return list;
}

QStringList segmentsOf(const QList<ScanIpModel> &rows) {
    QStringList list;
    for (const ScanIpModel &row : rows)
        list << row.ipSegment.value_or("<none>");
    return list;
}

LoginCredentialsModel credentials(const QString &machineType, const QString &username,
                                  const std::optional<QString> &password) {
    LoginCredentialsModel m;
    m.machineType = machineType;
    m.username = username;
    m.password = password;
    return m;
}

// Returns the whole text of the log file the DAOs write to, or an empty string when it cannot be
// opened. Tests search it for the exact line a delete logs, or for a password that must not
// appear.
QString logText() {
    QFile log("log_file1.txt");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace

class TestScanIpDao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the database files so each test opens a new one and ids start again at 1.
    int m_fileNumber = 0;
    HiDBManager *m_manager = nullptr;
    std::unique_ptr<ScanIpDao> m_scanIps;
    std::unique_ptr<LoginCredentialsDao> m_logins;

    // Reads the password column straight from the table, bypassing the DAO, to see the form
    // actually stored. "<no row>" marks a missing id so it can never pass for a stored value.
    QString rawPassword(qint64 id) {
        QSqlQuery query(m_manager->database());
        query.prepare("SELECT password FROM tb_login_credentials WHERE id = ?");
        query.bindValue(0, id);
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
    }

private slots:
    void init() {
        // Opens a new file per test (db1.db, db2.db, ...) inside the temporary directory, so no
        // test sees another test's rows.
        m_manager = HiDBManager::openAt(m_dir.filePath(QStringLiteral("db%1.db").arg(++m_fileNumber)));
        m_scanIps = std::make_unique<ScanIpDao>(m_manager);
        m_logins = std::make_unique<LoginCredentialsDao>(m_manager);
    }

    void cleanup() {
        // The DAOs are released before closeAll so none still holds the manager pointer after the
        // connections are closed.
        m_scanIps.reset();
        m_logins.reset();
        HiDBManager::closeAll();
    }

    // --- scan addresses ---

    void savedAddressesComeBackInOrderAcrossChunks() {
        // The 250 rows span several save chunks. With a fresh file the ids must run 1..250 in the
        // order given, which shows the chunks are committed in sequence.
        const QList<ScanIpModel> saved = expand("p1", "127.0.0-1.1-250", 250);
        m_scanIps->saveBatchScanIp(saved);
        const QList<ScanIpModel> rows = m_scanIps->getScanIpList({}, "p1");
        QCOMPARE(rows.size(), 250);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].id, qint64(i + 1));
            ScanIpModel expected = saved[i];
            // The table assigns the ids, so the expected model takes the stored id before the
            // whole record is compared.
            expected.id = rows[i].id;
            QCOMPARE(rows[i], expected);
        }
    }

    // Another process writing the table at the same moment makes a save and a delete wait for it (the connection's
    // busy time-out), not fail: segments added from two processes keep both.
    void savesAndDeletesWaitForAnotherWriter() {
        // The busy time-out must be longer than the 300 ms the other thread holds its lock, or the
        // save below would fail instead of waiting.
        QSqlQuery timeout(m_manager->database());
        QVERIFY(timeout.exec("PRAGMA busy_timeout") && timeout.next());
        QVERIFY2(timeout.value(0).toInt() >= 1000, qPrintable(timeout.value(0).toString()));
        timeout.finish();
        m_scanIps->saveBatchScanIp(expand("p1", "old", 3));
        std::atomic<bool> holding{false};
        bool otherStored = false;
        // The second writer runs on its own thread with its own named connection. BEGIN IMMEDIATE
        // takes the write lock at once and keeps it for 300 ms before committing. holding is set
        // even if opening fails, so the main loop cannot spin forever, and otherStored records
        // that failure.
        std::thread other([&, path = m_manager->path()] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other writer");
                db.setDatabaseName(path);
                QSqlQuery write(db);
                otherStored = db.open() && write.exec("BEGIN IMMEDIATE") &&
                              write.exec("INSERT INTO tb_ip_parse (placeId, ipSegment, ip, port) "
                                         "VALUES ('p9', 'theirs', '127.0.0.9', 4028)");
                holding = true;
                QThread::msleep(300);
                otherStored = write.exec("COMMIT") && otherStored;
            }
            // The inner block destroys the query and the database handle first; Qt needs that
            // before removeDatabase can drop a connection that is no longer in use.
            QSqlDatabase::removeDatabase("other writer");
        });
        // Waits until the lock is held, so the save and the delete really run into it.
        while (!holding)
            QThread::yieldCurrentThread();
        m_scanIps->saveBatchScanIp(expand("p1", "mine", 150));
        QCOMPARE(m_scanIps->delScanIp("p1", QStringLiteral("old")), 3);
        other.join();
        QVERIFY(otherStored);
        QCOMPARE(m_scanIps->selectCount("mine", "p1"), 150);
        QCOMPARE(m_scanIps->selectCount("theirs", "p9"), 1);
    }

    void listFiltersByFarmAndSegments_data() {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("placeId");
        QTest::addColumn<QStringList>("expected");
        // Rows come back in insertion order, not grouped by segment: A,A from the first save, then
        // B,B, then the second A,A. The single p2 row is left out.
        QTest::newRow("all of the farm") << QStringList{} << "p1" << QStringList{"A", "A", "B", "B", "A", "A"};
        QTest::newRow("one segment") << QStringList{"B"} << "p1" << QStringList{"B", "B"};
        // The order of the requested segments does not matter; the result keeps insertion order.
        QTest::newRow("two segments") << QStringList{"B", "A"} << "p1" << QStringList{"A", "A", "B", "B", "A", "A"};
        // Matching is exact: a trailing blank matches no stored segment.
        QTest::newRow("exact text only") << QStringList{"A "} << "p1" << QStringList{};
        QTest::newRow("other farm") << QStringList{"A"} << "p2" << QStringList{"A"};
        // Quoted SQL in a filter value is compared as plain text and matches nothing, which shows
        // it is bound rather than pasted into the query.
        QTest::newRow("quote in segment") << QStringList{"A' OR '1'='1"} << "p1" << QStringList{};
        QTest::newRow("quote in farm id") << QStringList{} << "x' OR '1'='1" << QStringList{};
    }

    void listFiltersByFarmAndSegments() {
        QFETCH(QStringList, segments);
        QFETCH(QString, placeId);
        QFETCH(QStringList, expected);
        // Saving the same segment twice stores its addresses twice.
        m_scanIps->saveBatchScanIp(expand("p1", "A", 2));
        m_scanIps->saveBatchScanIp(expand("p1", "B", 2));
        m_scanIps->saveBatchScanIp(expand("p1", "A", 2));
        m_scanIps->saveBatchScanIp(expand("p2", "A", 1));
        QCOMPARE(segmentsOf(m_scanIps->getScanIpList(segments, placeId)), expected);
    }

    void countAndDeleteBySegment() {
        m_scanIps->saveBatchScanIp(expand("p1", "A", 3));
        m_scanIps->saveBatchScanIp(expand("p1", "B", 2));
        m_scanIps->saveBatchScanIp(expand("p1", "A", 3));
        m_scanIps->saveBatchScanIp(expand("p2", "A", 4));
        // The count is 6 because p1's A was saved twice with 3 rows each. p2's 4 A rows are
        // counted only under p2.
        QCOMPARE(m_scanIps->selectCount("A", "p1"), 6);
        QCOMPARE(m_scanIps->selectCount("A", "p2"), 4);
        QCOMPARE(m_scanIps->selectCount("C", "p1"), 0);

        QCOMPARE(m_scanIps->delScanIp("p1", QString("A' OR '1'='1")), 0);
        QCOMPARE(m_scanIps->delScanIp("p1", QString("A")), 6); // both copies of the segment
        QCOMPARE(m_scanIps->selectCount("B", "p1"), 2);
        QCOMPARE(m_scanIps->selectCount("A", "p2"), 4);
        // Without a segment the delete removes every remaining row of the farm, here the 2 B rows.
        QCOMPARE(m_scanIps->delScanIp("p1"), 2); // the rest of the farm
        QCOMPARE(m_scanIps->getScanIpList({}, "p2").size(), 4);
        // The logged condition shows the placeholders followed by the bound values, not values
        // written into the SQL.
        QVERIFY(logText().contains("删除 ScanIp 成功, 数量: [6] 条件  [placeId = ? AND ipSegment = ? : p1, A]"));
    }

    void failingChunkKeepsEarlierChunks() {
        QSqlQuery query(m_manager->database());
        // The trigger aborts any insert whose ip is 'bad', so exactly one row fails in the middle
        // of the batch.
        QVERIFY(query.exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON tb_ip_parse WHEN NEW.ip = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QList<ScanIpModel> list = expand("p1", "A", 250);
        // Index 120 falls in the second group of 100. The first 100 rows stay committed, the
        // failing group is rolled back whole, and the last 50 are never saved, so the count is
        // 100.
        list[120].ip = "bad";
        QVERIFY_THROWS_EXCEPTION(DbError, m_scanIps->saveBatchScanIp(list));
        QCOMPARE(m_scanIps->selectCount("A", "p1"), 100);
    }

    // --- login credentials ---

    void passwordIsSealedAtRestAndReadPlain() {
        const qint64 id = m_logins->saveLoginCredentials(credentials("1", "root", "s3cret-pw"));
        // The stored form carries the sealed prefix and contains no trace of the plain text.
        QVERIFY(rawPassword(id).startsWith("sb1:"));
        QVERIFY(!rawPassword(id).contains("s3cret-pw"));

        const LoginCredentialsModel read = m_logins->getLoginCredentials("1");
        QCOMPARE(read.id, id);
        QCOMPARE(read.username, QString("root"));
        QCOMPARE(read.password, QString("s3cret-pw"));
        // The list entry equals the single-row read, including the opened password.
        QCOMPARE(m_logins->getLoginCredentialsList().value(0), read);
        // Neither the save nor the reads may write the plain password into the log.
        QVERIFY(!logText().contains("s3cret-pw"));
    }

    void storedValuesReadAsTheyWere_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<QString>>("password");
        // A value without the sealed prefix is returned as stored. An empty string stays empty
        // rather than becoming absent, and NULL comes back as no password.
        QTest::newRow("plain text of older versions") << QVariant("vulk") << std::optional<QString>("vulk");
        QTest::newRow("empty") << QVariant("") << std::optional<QString>("");
        QTest::newRow("null") << QVariant() << std::optional<QString>();
    }

    void storedValuesReadAsTheyWere() {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<QString>, password);
        QSqlQuery query(m_manager->database());
        QVERIFY(
            query.prepare("INSERT INTO tb_login_credentials (machineType, username, password) VALUES ('1', 'u', ?)"));
        query.bindValue(0, stored);
        QVERIFY(query.exec());
        QCOMPARE(m_logins->getLoginCredentials("1").password, password);
    }

    void missingMachineTypeGivesEmptyRecord() {
        m_logins->saveLoginCredentials(credentials("2", "admin", "x"));
        // An unknown machine type, or one padded with quoted SQL, gives a default-constructed
        // record instead of throwing.
        QCOMPARE(m_logins->getLoginCredentials("1"), LoginCredentialsModel{});
        QCOMPARE(m_logins->getLoginCredentials("1' OR '1'='1"), LoginCredentialsModel{});
    }

    void listShowsTheNewestTwenty() {
        // Saves 25 rows. The list then holds only the newest 20, user25 first down to user6, while
        // the single read for the type returns user1, the first one saved.
        for (int i = 1; i <= 25; ++i)
            m_logins->saveLoginCredentials(credentials("1", QStringLiteral("user%1").arg(i), "pw"));
        const QList<LoginCredentialsModel> list = m_logins->getLoginCredentialsList();
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.first().username, QString("user25"));
        QCOMPARE(list.last().username, QString("user6"));
        QCOMPARE(m_logins->getLoginCredentials("1").username, QString("user1"));
    }

    void deleteRemovesEveryRowOfTheType() {
        m_logins->saveLoginCredentials(credentials("1", "a", "pw"));
        m_logins->saveLoginCredentials(credentials("1", "b", "pw"));
        m_logins->saveLoginCredentials(credentials("2", "c", "pw"));
        // The quoted text deletes nothing. "1" removes both of its rows and leaves the type-2 row.
        QCOMPARE(m_logins->delLoginCredentials("1' OR '1'='1"), 0);
        QCOMPARE(m_logins->delLoginCredentials("1"), 2);
        QCOMPARE(m_logins->getLoginCredentialsList().size(), 1);
        QVERIFY(logText().contains("删除 LoginCredentials 成功, 数量: [2] 条件  [machineType = ? : 1]"));
    }

    void modelFormsMaskThePassword() {
        LoginCredentialsModel m = credentials("1", "root", "hunter2");
        m.id = 4;
        // toString shows six asterisks in place of the password. The JSON form round-trips the
        // real value, an empty JSON object gives an empty model, and an empty model writes its
        // password as JSON null.
        QCOMPARE(m.toString(),
                 QString("LoginCredentialsModel{id: 4, machineType: 1, username: root, password: ******}"));
        QCOMPARE(LoginCredentialsModel::fromJson(m.toJson()), m);
        QVERIFY(LoginCredentialsModel::fromJson(QJsonObject{}) == LoginCredentialsModel{});
        QVERIFY(LoginCredentialsModel{}.toJson().value("password").isNull());
    }
};

RIGWELL_TEST_MAIN(TestScanIpDao)
#include "test_scan_ip_dao.moc"
