#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "sim_farm.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// rigwell-cli as an operator runs it, each run in a home of its own: what it prints and its exit status.
class TestCli : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the program with HOME and the XDG folders inside `home`.
    static Run cli(const QString &home, const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home + "/home");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home);
        process.start(RIGWELL_CLI_BIN, arguments);
        process.waitForFinished(30000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    struct TerminalRun {
        int exitCode = -1;
        QString terminal; // what reached the terminal
        QString out;      // standard output when it is not the terminal
        QString err;      // standard error when it is not the terminal
    };

    // Runs the program in `home` with standard output and/or standard error on a pseudo-terminal (raw: written bytes
    // arrive as they are), the others on pipes. Once the terminal shows `interruptWhen`, the program gets SIGINT.
    static TerminalRun cliOnTerminal(const QString &home, const QStringList &arguments, bool outTerminal,
                                     bool errTerminal, const QRegularExpression &interruptWhen = {}) {
        TerminalRun run;
        int master = -1;
        int slave = -1;
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
            return run;
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home + "/home");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home);
        process.setChildProcessModifier([slave, outTerminal, errTerminal] {
            if (outTerminal)
                ::dup2(slave, STDOUT_FILENO);
            if (errTerminal)
                ::dup2(slave, STDERR_FILENO);
        });
        process.start(RIGWELL_CLI_BIN, arguments);
        ::close(slave);
        QByteArray terminal;
        const auto drain = [&] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(master, buffer, sizeof buffer)) > 0)
                terminal.append(buffer, got);
        };
        bool interrupted = false;
        QElapsedTimer clock;
        clock.start();
        while (!process.waitForFinished(50) && clock.elapsed() < 30000) {
            drain();
            if (!interrupted && interruptWhen.isValid() && !interruptWhen.pattern().isEmpty() &&
                interruptWhen.match(QString::fromUtf8(terminal)).hasMatch()) {
                ::kill(pid_t(process.processId()), SIGINT);
                interrupted = true;
            }
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        drain();
        ::close(master);
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.terminal = QString::fromUtf8(terminal);
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

private slots:
    // A settings file that is not INI text stops the program with a message naming it; the file stays as it was.
    void settingsFileOfAnotherKindIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("content"); // empty: a directory in the file's place
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0\xff\xfe garbage",
                                              20);
        QTest::newRow("not utf-8") << QByteArray("[General]\nsetting_key_=\xc3\x28\n");
        QTest::newRow("prose") << QByteArray("These are my farm notes.\nDo not delete.\n");
        QTest::newRow("directory") << QByteArray();
    }
    void settingsFileOfAnotherKindIsLeftAlone() {
        QFETCH(QByteArray, content);
        QTemporaryDir home;
        const QString file = home.path() + "/config/Rigwell/rigwell.ini";
        QVERIFY(QDir().mkpath(home.path() + "/config/Rigwell"));
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const Run run = cli(home.path(), {"farm", "list"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(file), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        if (content.isEmpty()) {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    // Text a miner sent reaches the terminal with its control characters escaped, one machine per line; the JSON
    // form carries it exactly as stored.
    void listEscapesMinerText() {
        QTemporaryDir home;
        const Run farms = cli(home.path(), {"farm", "list"});
        QCOMPARE(farms.exitCode, 0);
        const QString placeId = farms.out.section(QLatin1Char(' '), 1, 1);
        QVERIFY(!placeId.isEmpty());
        const QString worker = QStringLiteral("acct.w1\x1b[2J\x1b]0;pwned\x07\nFAKE 1.1.1.1");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli");
            db.setDatabaseName(home.path() + "/data/Rigwell/rigwell\\machine_log_table.db");
            QVERIFY(db.open());
            QSqlQuery insert(db);
            QVERIFY(
                insert.prepare("INSERT INTO tb_machine_log (placeId, ip, dna, worker, type) VALUES (?, ?, ?, ?, ?)"));
            insert.addBindValue(placeId);
            insert.addBindValue("127.0.0.9");
            insert.addBindValue("D1");
            insert.addBindValue(worker);
            insert.addBindValue("TS1\r\n");
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QSqlDatabase::removeDatabase("cli");

        const Run listed = cli(home.path(), {"list"});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY(!listed.out.contains(QChar(0x1b)) && !listed.out.contains(QLatin1Char('\r')));
        QCOMPARE(listed.out.count(QLatin1Char('\n')), 3); // title, the machine, the count
        QVERIFY2(listed.out.contains("TS1\\r\\n"), qPrintable(listed.out));
        const Run json = cli(home.path(), {"list", "--json"});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray machines = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(machines.size(), 1);
        QCOMPARE(machines[0].toObject().value("worker").toString(), worker);
    }

    // The farm is printed page by page as it is read, and the JSON is the very document the whole list makes:
    // the same bytes, the same order (alerting machines first), across pages, with texts JSON has to escape.
    void listOfManyPagesIsTheWholeDocument() {
        QTemporaryDir home;
        const Run farms = cli(home.path(), {"farm", "list"});
        QCOMPARE(farms.exitCode, 0);
        const QString placeId = farms.out.section(QLatin1Char(' '), 1, 1);
        const Run empty = cli(home.path(), {"list", "--json"});
        QCOMPARE(empty.exitCode, 0);
        QCOMPARE(empty.out, QStringLiteral("[\n]\n"));

        const QString path = home.path() + "/data/Rigwell/rigwell\\machine_log_table.db";
        const int count = 4100; // three pages of the listing
        const QStringList texts{QStringLiteral("plain"), QStringLiteral("quote \" back\\ tab\t nl\n bell\x07"),
                                QStringLiteral("矿机 é \U0001F600"), QString(QChar(0xD800)) + "lone", QString()};
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "many");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            QSqlQuery insert(db);
            QVERIFY(insert.prepare("INSERT INTO tb_machine_log (placeId, ip, dna, worker, execType, updateAt, "
                                   "pool1StratumActive) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < count; ++i) {
                insert.bindValue(0, placeId);
                insert.bindValue(1, QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250));
                insert.bindValue(2, QStringLiteral("D%1").arg(i));
                insert.bindValue(3, texts[i % texts.size()]);
                insert.bindValue(4, i % 7 == 0 ? QVariant("2") : (i % 7 == 1 ? QVariant("") : QVariant()));
                insert.bindValue(5, i % 3 ? QVariant(qint64(1760000000000) + i) : QVariant());
                insert.bindValue(6, qint64(i % 2));
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
            QVERIFY(db.commit());
        }
        QSqlDatabase::removeDatabase("many");
        QByteArray expected;
        {
            MachineLogDao dao(HiDBManager::openAt(path));
            QJsonArray array;
            for (const MachineLogModel &machine : dao.getMachineLogList(placeId, 1, count + 1))
                array.append(machine.toJson());
            QCOMPARE(array.size(), count);
            expected = QJsonDocument(array).toJson(QJsonDocument::Indented).trimmed() + "\n";
        }
        HiDBManager::closeAll();

        QProcess process; // the bytes as written, not decoded
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path() + "/home");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(RIGWELL_CLI_BIN, {"list", "--json"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray json = process.readAllStandardOutput();
        QCOMPARE(json.size(), expected.size());
        QVERIFY(json == expected);

        const Run text = cli(home.path(), {"list"});
        QCOMPARE(text.exitCode, 0);
        const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), count + 2);
        QVERIFY(lines[1].startsWith("127.0.0.0 ")); // the first alerting machine
        QCOMPARE(lines.last(), QStringLiteral("%1 machines").arg(count));
    }

    // The scan's progress line is for a person at a terminal: when standard output or standard error goes
    // elsewhere, no carriage return is written at all. On a terminal the line is cleared before the result, and
    // Ctrl+C stops the scan with what was stored, says so and ends with 128 + SIGINT.
    void scanProgressOnlyOnATerminal_data() {
        QTest::addColumn<bool>("outTerminal");
        QTest::addColumn<bool>("errTerminal");
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("both on the terminal, Ctrl+C") << true << true << true;
        QTest::newRow("output to a file") << false << true << false;
        QTest::newRow("errors to a pipe") << true << false << false;
        QTest::newRow("no terminal") << false << false << false;
    }
    void scanProgressOnlyOnATerminal() {
        QFETCH(bool, outTerminal);
        QFETCH(bool, errTerminal);
        QFETCH(bool, interrupt);
        const QString base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        options.segments = {base + ".1-5"};
        options.faults = {{SimFault::Silent, base + ".5", 0}}; // keeps a scan that reaches it running for 5 s
        SimFarm farm(options);
        QString error;
        QVERIFY2(farm.start(&error), qPrintable(error));
        QTemporaryDir home;
        QCOMPARE(cli(home.path(), {"farm", "list"}).exitCode, 0);
        QCOMPARE(cli(home.path(), {"segment", "add", base + (interrupt ? ".1-5" : ".1-4")}).exitCode, 0);

        const QRegularExpression found(QStringLiteral("([1-9]\\d*) machines found|发现 ([1-9]\\d*) 台"));
        const TerminalRun run =
            cliOnTerminal(home.path(), {"scan"}, outTerminal, errTerminal, interrupt ? found : QRegularExpression());
        const QString everything = run.terminal + run.out + run.err;
        if (!interrupt) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(!everything.contains(QLatin1Char('\r')), qPrintable(everything));
            QVERIFY2((outTerminal ? run.terminal : run.out).contains("\n4 machines stored\n"), qPrintable(everything));
            return;
        }
        QCOMPARE(run.exitCode, 128 + SIGINT);
        const QRegularExpressionMatch stopped =
            QRegularExpression(QStringLiteral("\r(scan stopped: |扫描已停止: 已保存 )(\\d+)")).match(run.terminal);
        QVERIFY2(stopped.hasMatch(), qPrintable(run.terminal)); // at the start of the cleared line
        const int stored = stopped.captured(2).toInt();
        QVERIFY(stored >= 1 && stored <= 4);
        QCOMPARE(cli(home.path(), {"list"}).out.count(base + "."), stored); // the stored machines stay
        QVERIFY(!run.terminal.contains(QRegularExpression(QStringLiteral("(^|[\\r\\n])\\d+ machines stored"))));
    }

    // The settings file the program writes itself is read back on the next run.
    void ownSettingsFileIsReadBack() {
        QTemporaryDir home;
        const Run added = cli(home.path(), {"farm", "add", "North [hall]=2", "--desc", "a; b"});
        QCOMPARE(added.exitCode, 0);
        const Run listed = cli(home.path(), {"farm", "list"});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("North [hall]=2") && listed.out.contains("a; b"), qPrintable(listed.out));
    }

    // The search as the window's: exact addresses joined by "," with blanks around them; and the last scan's missing
    // machines without the boards replaced at their address.
    void listSearchAndMissingAsTheWindowHasThem() {
        QTemporaryDir home;
        const Run farms = cli(home.path(), {"farm", "list"});
        QCOMPARE(farms.exitCode, 0);
        const QString placeId = farms.out.section(QLatin1Char(' '), 1, 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "search");
            db.setDatabaseName(home.path() + "/data/Rigwell/rigwell\\machine_log_table.db");
            QVERIFY(db.open());
            QSqlQuery insert(db);
            for (const char *ip : {"127.0.0.5", "127.0.0.57", "127.0.0.77"}) {
                QVERIFY(insert.prepare("INSERT INTO tb_machine_log (placeId, ip, dna) VALUES (?, ?, ?)"));
                insert.addBindValue(placeId);
                insert.addBindValue(ip);
                insert.addBindValue(QStringLiteral("D-") + ip);
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
            QVERIFY(insert.prepare("INSERT INTO tb_scan_missing (placeId, ip, dna, type, state, newDna) VALUES "
                                   "(?, '127.0.0.9', 'GONE', 'T1', 'missing', NULL), "
                                   "(?, '127.0.0.5', 'OLD-BOARD', 'T1', 'replaced', 'D-127.0.0.5')"));
            insert.addBindValue(placeId);
            insert.addBindValue(placeId);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QSqlDatabase::removeDatabase("search");

        const Run found = cli(home.path(), {"list", "--search", "127.0.0.5, 127.0.0.77", "--json"});
        QCOMPARE(found.exitCode, 0);
        QStringList ips;
        for (const QJsonValue &machine : QJsonDocument::fromJson(found.out.toUtf8()).array())
            ips << machine.toObject().value("ip").toString();
        QCOMPARE(ips, (QStringList{"127.0.0.5", "127.0.0.77"}));

        const Run missing = cli(home.path(), {"missing"});
        QCOMPARE(missing.exitCode, 0);
        QVERIFY2(missing.out.contains("127.0.0.9") && missing.out.contains("1 missing"), qPrintable(missing.out));
        QVERIFY2(!missing.out.contains("OLD-BOARD") && missing.out.contains("1 replaced"), qPrintable(missing.out));
        const Run json = cli(home.path(), {"missing", "--json"});
        const QJsonArray listed = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].toObject().value("dna").toString(), QStringLiteral("GONE"));
    }

    // Options are read wherever they stand, as --name VALUE or --name=VALUE; a value is taken whatever it looks
    // like, a negative number is a word, and what does not fit is named. Nothing here reaches a miner.
    void argumentsAreReadAsTyped_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("value after =") << QStringList{"export", "x.xlsx", "--ip=10.9.9.9"} << 1
                                       << "Not a machine of the current farm: 10.9.9.9";
        QTest::newRow("value like an option") << QStringList{"export", "x.xlsx", "--search", "--all"} << 1
                                              << "No machine of the current farm matches \"--all\"";
        QTest::newRow("negative number") << QStringList{"config", "set", "thread-count", "-1"} << 1
                                         << "thread-count 1-";
        QTest::newRow("missing value") << QStringList{"export", "x.xlsx", "--all", "--ip"} << 2
                                       << "rigwell-cli export: --ip needs a value";
        QTest::newRow("given twice") << QStringList{"reboot", "--ip", "10.9.9.9", "--ip=10.9.9.8"} << 2
                                     << "rigwell-cli reboot: --ip is given twice";
        QTest::newRow("unknown to a batch command")
            << QStringList{"led", "on", "--all", "--bogus"} << 2 << "rigwell-cli led: unknown option --bogus";
        QTest::newRow("unknown to a listing") << QStringList{"farm", "list", "--jsn"} << 0 << "";
    }
    void argumentsAreReadAsTyped() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir home;
        const Run run = cli(home.path(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(home.filePath("x.xlsx")));
    }
};

RIGWELL_TEST_MAIN(TestCli)
#include "test_cli.moc"
