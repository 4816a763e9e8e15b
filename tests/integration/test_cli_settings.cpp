// rigwell-cli's settings commands as an operator runs them, each test in a home of its own: what they print, what
// they keep and their exit status.
#include "cli_run.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

// init gives each test function and each data row its own temporary home, with HOME and the XDG
// folders inside it, so no store carries over from one to the next.
class TestCliSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    // Runs the CLI in the home folder with a 60 s timeout. input is written to its standard input,
    // which is how passwords reach pool add and credentials set.
    CliRun cli(const QStringList &arguments, const QByteArray &input = {}) {
        return runCli(arguments, 60000, m_home->path(), input);
    }
    // The log file the CLI writes in its working folder, which cli sets to the home; empty when
    // the file does not exist.
    QString log() const {
        QFile file(m_home->filePath(QStringLiteral("log_file1.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Takes the text between the first and second space of farm list's output as the current
    // farm's id, so it depends on that output's layout.
    QString currentFarmId() {
        const CliRun farms = cli({"farm", "list"});
        return farms.out.section(QLatin1Char(' '), 1, 1);
    }
    // A machine of the current farm as a scan a minute ago stored it.
    void storeFreshMachine() {
        // Writes straight into the CLI's database, with updateAt one minute back, so schedule add
        // finds a recently scanned machine and stops asking for a rescan.
        const QString farm = currentFarmId();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "settings");
            db.setDatabaseName(m_home->path() + "/data/Rigwell/rigwell\\machine_log_table.db");
            QVERIFY(db.open());
            QSqlQuery insert(db);
            QVERIFY(insert.prepare("INSERT INTO tb_machine_log (placeId, ip, dna, updateAt) VALUES (?, ?, ?, ?)"));
            insert.addBindValue(farm);
            insert.addBindValue("127.0.6.1");
            insert.addBindValue("D1");
            insert.addBindValue(QDateTime::currentMSecsSinceEpoch() - 60000);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QSqlDatabase::removeDatabase("settings");
    }
    // The first space-separated word of the output, which the list commands print as the id at the
    // start of their first line.
    static QString firstWord(const QString &out) { return out.section(QLatin1Char(' '), 0, 0); }

private slots:
    // Runs before each test and each data row; replacing m_home deletes the previous temporary
    // home. The variables are set in this process, so the CLI children inherit them.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", (m_home->path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home->path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_home->path() + "/data").toUtf8());
    }

    void pools() {
        const QStringList add{
            "pool",    "add",     "main",    "--worker", "acct.1", "--pool1", "stratum+tcp://127.0.0.1:1",
            "--pool2", "stratum", "--pool3", "stratum"};
        // Dropping the last two arguments leaves --pool3 out, so even with a password the missing
        // field is what is refused.
        const CliRun missing = cli(add.mid(0, add.size() - 2), "s3cret-pw\n");
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains("--pool3: This field is required"), qPrintable(missing.err));
        QCOMPARE(cli(add).exitCode, 1); // no password on standard input
        QVERIFY(cli({"pool", "list"}).out.isEmpty());
        // A profile no "pool ID" could send is refused with the message that send would give.
        QStringList unsendable = add;
        // A comma in pool1 gets the whole profile refused, and pool list stays empty afterwards.
        unsendable.replaceInStrings("stratum+tcp://127.0.0.1:1", "stratum+tcp://127.0.0.1:1,2");
        const CliRun refused = cli(unsendable, "s3cret-pw\n");
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("the pool address must not contain a comma"), qPrintable(refused.err));
        QVERIFY(cli({"pool", "list"}).out.isEmpty());

        // Only with all three pools and a password on standard input does the add succeed.
        QCOMPARE(cli(add, "s3cret-pw\n").exitCode, 0);
        const CliRun listed = cli({"pool", "list"});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("main  worker=acct.1  pool1=stratum+tcp://127.0.0.1:1"), qPrintable(listed.out));
        // The password appears neither in the listing nor in the log file.
        QVERIFY(!listed.out.contains("s3cret-pw"));
        QVERIFY(!log().contains("s3cret-pw"));

        // Deleting an unknown id exits 1; the real id is the listing's first word.
        QCOMPARE(cli({"pool", "delete", "no-such-id"}).exitCode, 1);
        QCOMPARE(cli({"pool", "delete", firstWord(listed.out)}).exitCode, 0);
        QVERIFY(cli({"pool", "list"}).out.isEmpty());
    }

    // With umask 000 the folder of the key, the key, the settings file and the database (with its journal) are still
    // the user's alone; a settings file an older start left readable to others is narrowed too.
    void filesArePrivateWhateverTheUmask() {
        // A settings file readable and writable by everyone exists before the CLI's first run, and
        // must be narrowed to 0600.
        QVERIFY(QDir().mkpath(m_home->path() + "/config/Rigwell"));
        QFile older(m_home->path() + "/config/Rigwell/rigwell.ini");
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("[General]\n");
        older.close();
        QVERIFY(older.setPermissions(QFileDevice::Permissions(0x6666))); // rw for everyone
        // The child inherits umask 0 from this process; the old mask is restored right after, so
        // later runs use the usual one.
        const mode_t before = ::umask(0);
        const CliRun added =
            cli({"pool", "add", "main", "--worker", "w", "--pool1", "a", "--pool2", "b", "--pool3", "c"}, "pw\n");
        ::umask(before);
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // Mode bits of a path under the home, masked with 07777, or -1 when stat fails.
        const auto mode = [&](const QString &relative) {
            struct stat info {};
            return ::stat(QFile::encodeName(m_home->path() + relative).constData(), &info) == 0
                       ? int(info.st_mode & 07777)
                       : -1;
        };
        QCOMPARE(mode("/data/Rigwell/rigwell"), 0700);
        QCOMPARE(mode("/data/Rigwell/rigwell/secret.key"), 0600);
        QCOMPARE(mode("/data/Rigwell"), 0700);
        QCOMPARE(mode("/config/Rigwell/rigwell.ini"), 0600);
        QCOMPARE(mode("/data/Rigwell/rigwell\\machine_log_table.db"), 0600);
        // The WAL and shared-memory files may be gone once the database is closed, so their mode
        // is checked only when they exist.
        for (const char *journal : {"-wal", "-shm"}) {
            const int journalMode = mode(QStringLiteral("/data/Rigwell/rigwell\\machine_log_table.db") + journal);
            QVERIFY2(journalMode == -1 || journalMode == 0600, journal);
        }
    }

    // Each row adds one trigger after the unit is set to F and a pool named main is added. A
    // refused row's message is looked for on standard error, and an accepted row's text in trigger
    // list.
    void triggers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown"); // in the list after it, or on standard error
        // With the unit set to F, 104 is listed as 104.00 °F.
        QTest::newRow("temperature in °F")
            << QStringList{"trigger", "add", "temp", "--condition", "gt", "--value", "104"} << 0
            << "Ambient Temperature Greater than 104.00 °F  enabled";
        QTest::newRow("pool by name") << QStringList{"trigger", "add", "pool", "--condition", "ne", "--pool", "main"}
                                      << 0 << "Pool Not equal main  enabled";
        // "4O" has a letter O where a zero would be, so it is not a number.
        QTest::newRow("not a number") << QStringList{"trigger", "add", "temp", "--condition", "gt", "--value", "4O"}
                                      << 1 << "--value: Please enter number";
        QTest::newRow("unknown pool") << QStringList{"trigger", "add", "pool", "--condition", "gt", "--pool", "other"}
                                      << 1 << "No pool profile named \"other\"";
        QTest::newRow("unknown farm") << QStringList{"trigger", "add",    "temp", "--condition", "gt", "--value",
                                                     "1",       "--farm", "x"}
                                      << 1 << "No farm with id \"x\"";
        // An unknown condition is a usage error: exit 2, with the usage text (which contains
        // "config set KEY VALUE") on standard error.
        QTest::newRow("unknown condition") << QStringList{"trigger", "add", "temp", "--condition", "ge", "--value", "1"}
                                           << 2 << "config set KEY VALUE";
    }
    void triggers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        QCOMPARE(cli({"config", "set", "temperature-unit", "F"}).exitCode, 0);
        QCOMPARE(cli({"pool", "add", "main", "--worker", "w", "--pool1", "a", "--pool2", "b", "--pool3", "c"}, "pw\n")
                     .exitCode,
                 0);
        const CliRun added = cli(arguments);
        QCOMPARE(added.exitCode, exitCode);
        const CliRun listed = cli({"trigger", "list"});
        // A refused add must leave the trigger list empty.
        if (exitCode != 0) {
            QVERIFY2(added.err.contains(shown), qPrintable(added.err));
            QVERIFY(listed.out.isEmpty());
            return;
        }
        QVERIFY2(listed.out.contains(shown), qPrintable(listed.out));
        // The new trigger's id is the listing's first word; after delete, a second delete of that
        // id exits 1.
        const QString id = firstWord(listed.out);
        QCOMPARE(cli({"trigger", "disable", id}).exitCode, 0);
        QVERIFY(cli({"trigger", "list"}).out.contains("disabled"));
        QCOMPARE(cli({"trigger", "delete", id}).exitCode, 0);
        QVERIFY(cli({"trigger", "list"}).out.isEmpty());
        QCOMPARE(cli({"trigger", "delete", id}).exitCode, 1);
    }

    void schedules() {
        const QStringList add{"schedule", "add",    "--action", "sleep",   "--time",
                              "08:30",    "--days", "5,1",      "--count", "2.9"};
        // Refusals come in order: first auto-scan off, then no recently scanned machine, then the
        // count check.
        CliRun run = cli(add);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Please make sure that the auto scanning function is turned on"),
                 qPrintable(run.err));
        QCOMPARE(cli({"config", "set", "auto-scan", "on"}).exitCode, 0);
        run = cli(add);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Please rescan"), qPrintable(run.err));

        storeFreshMachine();
        // A count of 0.5 is refused as not greater than 1, while 2.9 is accepted and listed as
        // count=2.
        run = cli(QStringList(add).replaceInStrings("2.9", "0.5"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("--count: Please be greater than 1"), qPrintable(run.err));
        // Day 8 is refused.
        QCOMPARE(cli(QStringList(add).replaceInStrings("5,1", "8")).exitCode, 1);
        QCOMPARE(cli(add).exitCode, 0);
        // Days "all" are listed as Every day, with * in the cron day field.
        QCOMPARE(cli(QStringList(add).replaceInStrings("5,1", "all")).exitCode, 0);

        const QStringList lines = cli({"schedule", "list"}).out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The cron form is minute hour * * days: 08:30 on days 5,1 gives 30 8 * * 1,5, listed as
        // Mon, Fri.
        QVERIFY2(lines[0].contains("My Farm  Sleep  08:30  Mon, Fri  count=2  enabled  30 8 * * 1,5"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("Every day  count=2  enabled  30 8 * * *"), qPrintable(lines[1]));
        QCOMPARE(cli({"schedule", "disable", firstWord(lines[0])}).exitCode, 0);
        QCOMPARE(cli({"schedule", "delete", firstWord(lines[1])}).exitCode, 0);
        const QString left = cli({"schedule", "list"}).out;
        // Only the disabled schedule remains, on a single line.
        QVERIFY(left.contains("disabled") && left.count('\n') == 1);
    }

    void credentials() {
        QCOMPARE(cli({"credentials", "set", "antminer", "--user", "root"}, "top-s3cret\n").exitCode, 0);
        // Type 2 is refused as an existing machine type once antminer has been set.
        const CliRun again = cli({"credentials", "set", "2", "--user", "admin"}, "other\n");
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains("The machine type already exists"), qPrintable(again.err));
        // tessel with no password on standard input exits 1, and bitmain exits 1 even with one.
        QCOMPARE(cli({"credentials", "set", "tessel", "--user", "root"}).exitCode, 1); // no password
        QCOMPARE(cli({"credentials", "set", "bitmain", "--user", "root"}, "pw\n").exitCode, 1);

        const CliRun listed = cli({"credentials", "list"});
        // Only the first entry is listed, on one line, without its password.
        QCOMPARE(listed.out.count('\n'), 1);
        QVERIFY2(listed.out.contains("root  password="), qPrintable(listed.out));
        QVERIFY(!listed.out.contains("top-s3cret") && !log().contains("top-s3cret"));
        QCOMPARE(cli({"credentials", "delete", "antminer"}).exitCode, 0);
        QVERIFY(cli({"credentials", "list"}).out.isEmpty());
    }

    void config_data() {
        // set holds key/value pairs run in order. A refused change leaves the default in place, so
        // config get prints e.g. 30 for thread-count and 5 for auto-scan-interval.
        QTest::addColumn<QStringList>("set"); // run one after the other
        QTest::addColumn<int>("exitCode");    // of the last
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // what `config get KEY` prints afterwards
        QTest::newRow("thread count") << QStringList{"thread-count", "16"} << 0 << "thread-count"
                                      << "16";
        QTest::newRow("thread count not a number") << QStringList{"thread-count", "many"} << 1 << "thread-count"
                                                   << "30";
        QTest::newRow("interval") << QStringList{"auto-scan-interval", "20"} << 0 << "auto-scan-interval"
                                  << "20";
        QTest::newRow("interval not offered") << QStringList{"auto-scan-interval", "7"} << 1 << "auto-scan-interval"
                                              << "5";
        // Turning auto-scan on first gets the interval change refused, leaving 5.
        QTest::newRow("interval while the loop runs")
            << QStringList{"auto-scan", "on", "auto-scan-interval", "20"} << 1 << "auto-scan-interval"
            << "5";
        QTest::newRow("fahrenheit") << QStringList{"temperature-unit", "F"} << 0 << "temperature-unit"
                                    << "F";
        QTest::newRow("chinese") << QStringList{"language", "zh"} << 0 << "language"
                                 << "zh";
        // Setting language to system drops the chosen value, and config get then prints en.
        QTest::newRow("system forgets the choice")
            << QStringList{"language", "zh", "language", "system"} << 0 << "language"
            << "en";
        QTest::newRow("unknown language") << QStringList{"language", "fr"} << 2 << "language"
                                          << "en";
        // An unknown key is a usage error (exit 2); auto-scan stays at off.
        QTest::newRow("unknown key") << QStringList{"colour", "red"} << 2 << "auto-scan"
                                     << "off";
    }
    void config() {
        QFETCH(QStringList, set);
        QFETCH(int, exitCode);
        QFETCH(QString, key);
        QFETCH(QString, value);
        int last = -1;
        // Steps two at a time; last keeps the exit code of the final set only.
        for (qsizetype i = 0; i + 1 < set.size(); i += 2)
            last = cli({"config", "set", set[i], set[i + 1]}).exitCode;
        QCOMPARE(last, exitCode);
        // config get KEY prints the value alone on one line; with no key it prints five lines.
        QCOMPARE(cli({"config", "get", key}).out, value + '\n');
        QCOMPARE(cli({"config", "get"}).out.count('\n'), 5);
    }

    // Twenty of one change started at once on one store, each by a process of its own: every one is kept, and
    // each address of the segments is stored once.
    void parallelChangesAreAllKept_data() {
        QTest::addColumn<QStringList>("add"); // %1 is the number of the process
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("listed"); // what the list shows of each
        QTest::newRow("segment add") << QStringList{"segment", "add", "127.0.%1.1-3"} << QStringList{"segment", "list"}
                                     << "127.0.%1.1-3";
        QTest::newRow("pool add") << QStringList{"pool",    "add",     "pool-%1", "--worker", "w", "--pool1",
                                                 "stratum", "--pool2", "s",       "--pool3",  "s"}
                                  << QStringList{"pool", "list"} << "  pool-%1  ";
        QTest::newRow("farm add") << QStringList{"farm", "add", "farm-%1"} << QStringList{"farm", "list"}
                                  << "  farm-%1  ";
        // Each trigger's value is its process number, listed as e.g. 7.00.
        QTest::newRow("trigger add") << QStringList{"trigger", "add", "temp", "--condition", "gt", "--value", "%1"}
                                     << QStringList{"trigger", "list"} << " %1.00 ";
    }
    void parallelChangesAreAllKept() {
        QFETCH(QStringList, add);
        QFETCH(QStringList, list);
        QFETCH(QString, listed);
        constexpr int count = 20;
        QCOMPARE(cli({"farm", "list"}).exitCode, 0); // the store and the database exist
        std::vector<std::unique_ptr<QProcess>> processes;
        // All twenty are started before any is waited on, so their changes to the one store
        // overlap.
        for (int i = 1; i <= count; ++i) {
            QStringList arguments;
            for (const QString &argument : std::as_const(add))
                arguments << QString(argument).replace(QStringLiteral("%1"), QString::number(i));
            auto &process = processes.emplace_back(std::make_unique<QProcess>());
            process->setWorkingDirectory(m_home->path());
            process->start(RIGWELL_CLI_BIN, arguments);
        }
        // The password line goes to every process, including those whose command reads none.
        for (auto &process : processes) {
            QVERIFY(process->waitForStarted(10000));
            process->write("pw\n"); // the password of a pool
            process->closeWriteChannel();
        }
        for (auto &process : processes) {
            // Each must exit normally with code 0; its standard error is shown on failure.
            QVERIFY(process->waitForFinished(60000));
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->readAllStandardError().constData());
        }
        const QString shown = cli(list).out;
        // Every process's item must appear in the one list: none of the concurrent changes
        // replaced another's.
        for (int i = 1; i <= count; ++i)
            QVERIFY2(shown.contains(QString(listed).arg(i)), qPrintable(QString(listed).arg(i) + " in\n" + shown));
        // For segments, tb_ip_parse must hold 3 addresses per process, 60 rows in all, all
        // different.
        if (add.first() == QLatin1String("segment")) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "addresses");
            db.setDatabaseName(m_home->path() + "/data/Rigwell/rigwell\\machine_log_table.db");
            QVERIFY(db.open());
            QSqlQuery rows(db);
            QVERIFY(rows.exec("SELECT COUNT(*), COUNT(DISTINCT ip) FROM tb_ip_parse") && rows.next());
            QCOMPARE(rows.value(0).toInt(), 3 * count);
            QCOMPARE(rows.value(1).toInt(), 3 * count);
            rows.finish();
            db.close();
        }
        // Runs after db and rows have gone out of scope in the block above.
        QSqlDatabase::removeDatabase("addresses");
    }

    // Programs started at once on a new store make its database together: none fails on the schema another one is
    // making (a table being created, a column being added).
    void manyProgramsStartOnANewStore() {
        // A fresh home given only through each child's environment, so all twenty programs find no
        // database and start on an empty store together.
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 1; i <= 20; ++i) {
            auto &process = processes.emplace_back(std::make_unique<QProcess>());
            process->setProcessEnvironment(environment);
            process->setWorkingDirectory(home.path());
            // Each adds a two-address segment of its own, 127.0.i.1-2.
            process->start(RIGWELL_CLI_BIN, {"segment", "add", QStringLiteral("127.0.%1.1-2").arg(i)});
        }
        for (auto &process : processes) {
            // Every start must succeed: none may fail on a table or column that another one is
            // creating.
            QVERIFY(process->waitForFinished(60000));
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->readAllStandardError().constData());
        }
    }

    // Unknown or missing sub-commands exit 2 and print the usage, recognised by a line it
    // contains.
    void unknownSubCommandShowsTheUsage() {
        for (const QStringList &arguments : {QStringList{"trigger", "frob"}, QStringList{"schedule"},
                                             QStringList{"credentials", "rename"}, QStringList{"config", "put"}}) {
            const CliRun run = cli(arguments);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains("config set KEY VALUE"), qPrintable(arguments.join(' ')));
        }
    }
};

RIGWELL_TEST_MAIN(TestCliSettings)
#include "test_cli_settings.moc"
