#include "app/translation_library.h"
#include "cli_run.h"
#include "controller/pc_home_controller.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>

// rigwell-cli's batch commands against a small simulated farm that this process scanned first: the CLI shares
// the process's home, so it sees the same farm, machines and settings.
class TestCliBatch : public QObject {
    Q_OBJECT

    using Run = CliRun;

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    QString base;
    QString refused; // an address stored as a machine where nothing listens
    QString tessel, tessel2, q905, antminer;

    // The program as started from cron: standard input is a pipe, never a terminal.
    static Run cli(const QStringList &arguments) { return runCli(arguments, 30000); }

    // Commands each simulated miner has received so far.
    QHash<QString, int> received() const {
        QHash<QString, int> counts;
        for (const SimMinerState &miner : farm->states())
            counts.insert(miner.ip, miner.commandsReceived);
        return counts;
    }

    QStringList sentTo(const QHash<QString, int> &before) const {
        QStringList addresses;
        for (const SimMinerState &miner : farm->states())
            if (miner.commandsReceived != before.value(miner.ip))
                addresses << miner.ip;
        addresses.sort();
        return addresses;
    }

    // The line the CLI printed for an address, empty when none.
    static QString lineOf(const QString &out, const QString &ip) {
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.section(QLatin1Char(' '), 0, 0) == ip)
                return line;
        return {};
    }

    // Stores a machine record for the refused address, as if it had answered an earlier scan.
    struct StoredRefusedMachine {
        explicit StoredRefusedMachine(const QString &ip) : m_ip(ip) {
            MachineLogModel record;
            record.placeId = PlaceService::to()->currentPlaceId();
            record.ip = ip;
            record.machineType = QStringLiteral("Tessel");
            DbService::to()->machineDao->saveMachineLog(record);
        }
        ~StoredRefusedMachine() {
            QSqlQuery query(DbService::to()->manager->database());
            query.prepare(QStringLiteral("DELETE FROM tb_machine_log WHERE ip = ?"));
            query.addBindValue(m_ip);
            query.exec();
        }
        QString m_ip;
    };

private slots:
    void initTestCase() {
        // The names the program gives itself, so that both find the same settings and database.
        QCoreApplication::setOrganizationName(QStringLiteral("Rigwell"));
        QCoreApplication::setApplicationName(QStringLiteral("rigwell"));
        QVERIFY(rigwell::test::startServices());
        base = rigwell::test::loopbackBase();
        refused = base + ".6";
        SimFarmOptions options;
        options.segments = {base + ".1-6"};
        options.tesselPercent = 40;
        options.q905Percent = 30;
        options.antminerPercent = 30;
        options.seed = 3;
        options.latencyMinMs = 1;
        options.latencyMaxMs = 5;
        options.faults = {{SimFault::Refuse, refused, 0}};
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        for (const SimMinerState &miner : farm->states()) {
            if (miner.fault != SimFault::None)
                continue;
            QString &slot = miner.kind == SimMinerKind::TesselQ905 ? q905
                            : miner.kind == SimMinerKind::Antminer ? antminer
                            : tessel.isEmpty()                     ? tessel
                                                                   : tessel2;
            if (slot.isEmpty())
                slot = miner.ip;
        }
        QVERIFY2(!tessel.isEmpty() && !tessel2.isEmpty() && !q905.isEmpty() && !antminer.isEmpty(),
                 "the farm needs two ordinary Tessel boards, a Q905 and an Antminer");

        PcHomeController controller(HomeServices::registered(&ui));
        controller.scanner().setTimeoutMs(400);
        QSignalSpy finished(&controller.scanner(), &ScanCoordinator::scanFinished);
        controller.reScan();
        QVERIFY(finished.wait(20000));
        QCOMPARE(DbService::to()->machineDao->selectCount(), 5);
    }

    // "{tessel}", "{tessel2}", "{q905}" and "{antminer}" in a text replaced by the miners' addresses.
    QString filled(QString text) const {
        return text.replace("{tessel}", tessel)
            .replace("{tessel2}", tessel2)
            .replace("{q905}", q905)
            .replace("{antminer}", antminer);
    }

    // Each selection option reaches exactly the machines it names, and no other.
    void selectionReachesTheNamedMachines_data() {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one address") << QStringList{"--ip", "{tessel}"} << QStringList{"{tessel}"};
        QTest::newRow("addresses, blanks and a repeat")
            << QStringList{"--ip", "{tessel}, {q905},{tessel}"} << QStringList{"{tessel}", "{q905}"};
        QTest::newRow("search, exact addresses")
            << QStringList{"--search", "{q905},{antminer}"} << QStringList{"{q905}", "{antminer}"};
        QTest::newRow("search, part of an address") << QStringList{"--search", "{q905}"} << QStringList{"{q905}"};
        QTest::newRow("all") << QStringList{"--all"}
                             << QStringList{"{tessel}", "{tessel2}", "{q905}", "{antminer}", "*"};
    }
    void selectionReachesTheNamedMachines() {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, expected);
        for (QString &arg : selection)
            arg = filled(arg);
        QStringList addresses;
        for (const QString &name : expected)
            addresses << (name == "*" ? farm->addresses() : QStringList{filled(name)});
        addresses.removeAll(refused); // stored only by the test that needs it
        addresses.removeDuplicates();
        addresses.sort();

        // Antminer units have no LED command: they are named, skipped and sent nothing.
        const bool withAntminer = addresses.removeAll(antminer) > 0;
        const QHash<QString, int> before = received();
        const Run run = cli(QStringList{"led", "on"} + selection);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sentTo(before), addresses);
        for (const QString &ip : addresses)
            QVERIFY2(lineOf(run.out, ip).contains(" ok "), qPrintable(run.out));
        if (withAntminer)
            QVERIFY2(lineOf(run.out, antminer).contains(" skipped " + Translate::text("蚂蚁矿机没有LED指令, 未发送")),
                     qPrintable(run.out));
        QCOMPARE(farm->state(tessel).ledOn, addresses.contains(tessel));
        QCOMPARE(cli({"led", "off", "--all"}).exitCode, 0);
        QVERIFY(!farm->state(tessel).ledOn);
    }

    // A machine that refuses the connection fails, the others still succeed, and the run ends with status 1; the
    // JSON form carries one entry per machine and nothing else on standard output.
    void refusedMachineFailsTheRun_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("lines") << false;
        QTest::newRow("json") << true;
    }
    void refusedMachineFailsTheRun() {
        QFETCH(bool, json);
        StoredRefusedMachine stored(refused);
        QStringList args{"led", "on", "--ip", tessel + "," + refused};
        if (json)
            args << "--json";
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(farm->state(tessel).ledOn);
        if (!json) {
            QVERIFY2(lineOf(run.out, tessel).contains(" ok "), qPrintable(run.out));
            QVERIFY2(lineOf(run.out, refused).contains(" failed "), qPrintable(run.out));
            const QString summary = Translate::text("操作成功", {{"count", "1"}});
            QVERIFY2(run.out.trimmed().section('\n', -2, -2) == summary, qPrintable(run.out));
        } else {
            QJsonParseError error;
            const QJsonArray entries = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
            QCOMPARE(entries.size(), 2);
            QHash<QString, QJsonObject> byIp;
            for (const QJsonValue &entry : entries)
                byIp.insert(entry["ip"].toString(), entry.toObject());
            QCOMPARE(byIp[tessel]["ok"].toBool(), true);
            QVERIFY(byIp[tessel]["reply"].toString().contains("STATUS=S"));
            QCOMPARE(byIp[refused]["ok"].toBool(), false);
            QVERIFY2(run.err.contains(Translate::text("操作失败", {{"count", "1"}})), qPrintable(run.err));
        }
        cli({"led", "off", "--ip", tessel});
    }

    // Without a usable selection nothing is sent to anyone.
    void noSelectionSendsNothing_data() {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("status");
        QTest::newRow("no option") << QStringList{} << 2;
        QTest::newRow("two options") << QStringList{"--all", "--ip", "{tessel}"} << 2;
        QTest::newRow("empty search") << QStringList{"--search", " "} << 2;
        QTest::newRow("empty address list") << QStringList{"--ip", ","} << 2;
        QTest::newRow("unknown address") << QStringList{"--ip", "127.254.254.254"} << 1;
        QTest::newRow("one address unknown") << QStringList{"--ip", "{tessel},127.254.254.254"} << 1;
        QTest::newRow("search without match") << QStringList{"--search", "127.254."} << 1;
    }
    void noSelectionSendsNothing() {
        QFETCH(QStringList, selection);
        QFETCH(int, status);
        for (QString &arg : selection)
            arg = filled(arg);
        const QHash<QString, int> before = received();
        const Run run = cli(QStringList{"led", "on"} + selection);
        QCOMPARE(run.exitCode, status);
        QVERIFY(!run.err.trimmed().isEmpty());
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QCOMPARE(sentTo(before), QStringList());
    }

    // The free command prints each machine's reply on one line of its own, then the summary.
    void freeCommandPrintsEachReply() {
        const Run run = cli({"cmd", "estats", "--ip", tessel + "," + q905});
        QCOMPARE(run.exitCode, 0);
        for (const QString &ip : {tessel, q905}) {
            const QString line = lineOf(run.out, ip);
            QVERIFY2(line.contains(" ok ") && line.contains("STATUS=S") && line.contains(farm->state(ip).dna),
                     qPrintable(line.left(300)));
        }
        QCOMPARE(run.out.count('\n'), 3);
        QCOMPARE(run.out.section('\n', 2, 2), Translate::text("操作成功", {{"count", "2"}}));
        QCOMPARE(farm->state(tessel).lastCommand, QStringLiteral("estats"));
    }

    // A command the miners refuse fails on every machine, each line and JSON entry with the miner's own words, and
    // the run exits 1.
    void refusedCommandFailsWithTheMinersWords_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("lines") << false;
        QTest::newRow("json") << true;
    }
    void refusedCommandFailsWithTheMinersWords() {
        QFETCH(bool, json);
        QStringList args{"cmd", "bogus|0,x", "--all"};
        if (json)
            args << "--json";
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 1);
        const qsizetype machines = farm->addresses().size() - 1; // every answering miner; the refused one is not stored
        const QString reason = Translate::text("矿机拒绝: @reason", {{"reason", "Invalid command"}});
        if (!json) {
            for (const QString &ip : {tessel, tessel2, q905, antminer})
                QVERIFY2(lineOf(run.out, ip).contains(" failed  " + reason), qPrintable(run.out));
            QVERIFY2(run.out.contains(Translate::text("操作失败", {{"count", QString::number(machines)}})),
                     qPrintable(run.out));
            return;
        }
        const QJsonArray entries = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(entries.size(), machines);
        for (const QJsonValue &entry : entries) {
            QCOMPARE(entry["ok"].toBool(), false);
            QCOMPARE(entry["status"].toString(), QStringLiteral("failed"));
            QCOMPARE(entry["reason"].toString(), reason);
            QVERIFY(entry["reply"].toString().contains("STATUS=E"));
        }
    }

    // Reboot of more than one machine asks first; from cron, without --yes, nothing is sent.
    void rebootOfSeveralMachinesNeedsYes() {
        const QHash<QString, int> before = received();
        const Run run = cli({"reboot", "--ip", tessel + "," + tessel2});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("--yes"), qPrintable(run.err));
        QCOMPARE(sentTo(before), QStringList());
    }

    // Bad input is refused before anything is sent, with the field's message in the active language.
    void badModeInputIsAUsageError_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("power without level") << QStringList{"3"} << Translate::text("该字段为必填项");
        QTest::newRow("level not a number") << QStringList{"3", "--level", "x"} << Translate::text("该字段必须为数字");
        QTest::newRow("level out of range") << QStringList{"3", "--level", "7"} << Translate::text("该数字必须介于");
        QTest::newRow("unknown mode") << QStringList{"4"} << QString("mode");
        QTest::newRow("unknown option") << QStringList{"2", "--force"} << QString("--force");
    }
    void badModeInputIsAUsageError() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QHash<QString, int> before = received();
        const Run run = cli(QStringList{"mode"} + args + QStringList{"--yes", "--ip", tessel});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(sentTo(before), QStringList());
    }

    // High performance reaches the ordinary boards; a Q905 board gets no such command and is skipped, which does
    // not fail the run.
    void modeReachesTheMiners() {
        const Run run = cli({"mode", "2", "--yes", "--ip", tessel + "," + q905});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(farm->state(tessel).workMode, QStringLiteral("1"));
        QVERIFY2(lineOf(run.out, tessel).contains(" ok "), qPrintable(run.out));
        QVERIFY2(lineOf(run.out, q905).contains(" skipped"), qPrintable(run.out));
    }

    // A pool profile goes into the three pool slots with the worker name in the chosen form, then the miner reboots.
    void poolProfileReachesTheMiner_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("suffix"); // after the worker name; "@x" stands for the address in x form
        QTest::newRow("default: with the address") << QString() << QString(".@x");
        QTest::newRow("plain") << QString("plain") << QString();
    }
    void poolProfileReachesTheMiner() {
        QFETCH(QString, format);
        QFETCH(QString, suffix);
        if (PlaceService::to()->pools().poolList().isEmpty()) {
            PoolModel profile;
            profile.id = "p1";
            profile.name = "main";
            profile.worker = "acct";
            profile.pool1 = "stratum+tcp://pool.example:3333";
            profile.pool2 = "stratum+tcp://pool.example:4444";
            profile.pool3 = "stratum+tcp://pool.example:5555";
            profile.password = "x";
            PlaceService::to()->pools().addPool(profile);
        }
        QStringList args{"pool", "p1", "--yes", "--ip", tessel};
        if (!format.isEmpty())
            args << "--worker-format" << format;
        const int reboots = farm->state(tessel).reboots;
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 0);
        const SimMinerState miner = farm->state(tessel);
        QCOMPARE(miner.reboots, reboots + 1);
        QCOMPARE(miner.pools.size(), 3);
        QCOMPARE(miner.pools[2].url, QStringLiteral("stratum+tcp://pool.example:5555"));
        QCOMPARE(miner.pools[0].user, "acct" + QString(suffix).replace("@x", QString(tessel).replace('.', 'x')));
    }

    // A confirmation nobody can answer is a no: nothing is sent. --yes answers it.
    void confirmationNeedsYesWithoutATerminal() {
        const QHash<QString, int> before = received();
        const Run declined = cli({"dhcp", "--ip", tessel2});
        QCOMPARE(declined.exitCode, 1);
        QVERIFY2(declined.err.contains("--yes"), qPrintable(declined.err));
        QCOMPARE(sentTo(before), QStringList());

        const Run confirmed = cli({"sleep", "--yes", "--ip", tessel2});
        QCOMPARE(confirmed.exitCode, 0);
        QVERIFY(farm->state(tessel2).sleeping);
    }

    // The scan says what every address answered, and `missing` lists what the last scan no longer heard.
    void scanReportsItsCensus() {
        const Run run = cli({"scan", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QJsonObject states = report.value("states").toObject();
        QCOMPARE(states.value("tessel").toInt() + states.value("antminer").toInt(), 5);
        QCOMPARE(states.value("refused").toInt(), 1);
        QCOMPARE(states.value("silent").toInt(), 0);
        QCOMPARE(report.value("stored").toInt(), 5);
        const Run missing = cli({"missing", "--json"});
        QCOMPARE(missing.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(missing.out.toUtf8()).array(), report.value("missing").toArray());
        QVERIFY(cli({"missing"})
                    .out.endsWith(QStringLiteral("%1 missing\n").arg(report.value("missing").toArray().size())));
    }
};

RIGWELL_TEST_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
