#include "controller/batch_command_runner.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/upgrade_controller.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "port/view_regions.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

// The firmware upgrade against simulated miners of the three kinds, through the controller the window and the
// command line use. Each test asks minersim afterwards which image a machine holds and how often it rebooted.
class TestUpgrade : public QObject {
    Q_OBJECT

    static constexpr quint16 kHttpPort = 18080;
    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    QTemporaryDir files;
    QString ordinary, ordinary2, q905, antminer;             // machines that behave
    QString rejecting, goesSilent, q905Locked, antminerDown; // machines with an upgrade fault
    // Web servers that misbehave: an endless answer, redirects elsewhere, a trickle, silence, a near-miss success.
    QString endless, redirect307, redirect302, trickle, silent, looseOk;

    UpgradeController &upgrades() { return controller->operations().upgrades(); }

    static QByteArray image(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }
    static QString sha256(const QByteArray &bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    void select(const QStringList &ips) {
        controller->table().clearSelection();
        QList<MachineLogModel> rows;
        for (const QString &ip : ips)
            rows << DbService::to()
                        ->machineDao->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 10, ip + ",")
                        .value(0);
        controller->table().select(rows);
    }
    // Presses Upgrade (the confirmation answers yes) and waits for the run to end.
    MachineOperationOutcome upgradeAndWait() {
        QSignalSpy finished(&controller->operations().batches(), &BatchCommandRunner::batchFinished);
        upgrades().doUpgrade();
        if (finished.isEmpty() && !finished.wait(60000))
            return {{}, {}, -1, true};
        return finished.first().at(1).value<MachineOperationOutcome>();
    }
    QString response(const QString &ip) {
        for (const auto &[address, text] : upgrades().upgradeResponseMap())
            if (address == ip)
                return text;
        return QString();
    }
    static QString logText() {
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<MachineOperationOutcome>();
        QVERIFY(files.isValid());
        QVERIFY(rigwell::test::startServices(8));
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.181.1.1-40")};
        options.tesselPercent = 40;
        options.q905Percent = 30;
        options.antminerPercent = 30;
        options.seed = 5;
        options.httpPort = kHttpPort;
        QString error;
        // The kinds are drawn from the seed: pick the machines first, then give some of them their faults.
        QHash<SimMinerKind, QStringList> byKind;
        for (const SimMinerState &miner : SimFarm(options).plannedStates(&error))
            byKind[miner.kind] << miner.ip;
        QVERIFY2(byKind[SimMinerKind::Tessel].size() >= 4 && byKind[SimMinerKind::TesselQ905].size() >= 6 &&
                     byKind[SimMinerKind::Antminer].size() >= 4,
                 qPrintable(error));
        ordinary = byKind[SimMinerKind::Tessel][0];
        ordinary2 = byKind[SimMinerKind::Tessel][1];
        rejecting = byKind[SimMinerKind::Tessel][2];
        goesSilent = byKind[SimMinerKind::Tessel][3];
        q905 = byKind[SimMinerKind::TesselQ905][0];
        q905Locked = byKind[SimMinerKind::TesselQ905][1];
        antminer = byKind[SimMinerKind::Antminer][0];
        antminerDown = byKind[SimMinerKind::Antminer][1];
        endless = byKind[SimMinerKind::TesselQ905][2];
        redirect307 = byKind[SimMinerKind::TesselQ905][3];
        trickle = byKind[SimMinerKind::TesselQ905][4];
        looseOk = byKind[SimMinerKind::TesselQ905][5];
        redirect302 = byKind[SimMinerKind::Antminer][2];
        silent = byKind[SimMinerKind::Antminer][3];
        const QString to = QStringLiteral(":%1").arg(kHttpPort);
        options.httpFaults = {
            {endless, {SimHttpFault::Kind::Endless, 200, {}, {}}},
            {redirect307, {SimHttpFault::Kind::Redirect, 307, q905 + to, {}}},
            {redirect302, {SimHttpFault::Kind::Redirect, 302, antminer + to, {}}},
            {trickle, {SimHttpFault::Kind::Trickle, 200, {}, {}}},
            {silent, {SimHttpFault::Kind::Silent, 200, {}, {}}},
            {looseOk, {SimHttpFault::Kind::Answer, 200, {}, "Upgrade failed(0), not Upgrade ok(1)\n"}}};
        options.trickleIntervalMs = 20; // the trickle's head arrives well within the receive time-out
        options.upgradeFaults = {{rejecting, {-1, true, 0}},
                                 {goesSilent, {1, false, 0}},
                                 {q905Locked, {-1, false, 401}},
                                 {antminerDown, {-1, false, 500}}};
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));

        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        controller->scanner().setTimeoutMs(400);
        upgrades().setHttpPort(kHttpPort);
        upgrades().setTimeouts({400, 3000, 400});
        upgrades().setWebOptions({3000, 10000, 10000, 0, 0});
        QSignalSpy scanned(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QVERIFY(scanned.wait(60000));
        QCOMPARE(scanned.first().at(0).toInt(), 40);
    }

    void init() {
        ui.calls.clear();
        ui.confirmations.clear();
        ui.confirmAnswer = true;
        controller->closeDialog();
    }

    // An ordinary board gets the pieces and one reboot, a Q905 board and an Antminer one upload each; all three
    // first show "Upgrading now...", and each ends holding the image. A second run again ends in one reboot.
    void mixedSelectionTakesEachPath() {
        const QByteArray firmware = image(2601);
        const QString path = writeFile(QStringLiteral("fw.AUP"), firmware);
        upgrades().dragUploadFile(path, QStringLiteral("fw.AUP")); // the extension test ignores case
        QCOMPARE(upgrades().upgradeCommandList().size(), 3);
        QCOMPARE(upgrades().upgradeFileName(), QStringLiteral("fw.AUP"));
        QVERIFY(upgrades().canUpgrade());

        select({ordinary, q905, antminer});
        QSignalSpy began(&upgrades(), &UpgradeController::machineBegan);
        const MachineOperationOutcome outcome = upgradeAndWait();
        QCOMPARE(ui.confirmations.value(0),
                 qMakePair(QStringLiteral("确认升级吗"), QStringLiteral("成功升级后机器会自动进行重启")));
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(began.count(), 3);
        QVERIFY(logText().contains(QStringLiteral("需要拆分为 3 个分片")));

        const SimMinerState board = farm->state(ordinary);
        QCOMPARE(board.imageSha256, sha256(firmware));
        QCOMPARE(board.commandCounts.value("ascset|0,upgrade"), 3);
        QCOMPARE(board.reboots, 1);
        QVERIFY2(response(ordinary).contains("upgrade complete"), qPrintable(response(ordinary)));
        for (const QString &ip : {q905, antminer}) {
            const SimMinerState state = farm->state(ip);
            QCOMPARE(state.imageSha256, sha256(firmware));
            QCOMPARE(state.httpUploads, 1);
            QCOMPARE(state.commandCounts.value("ascset|0,upgrade"), 0);
            QCOMPARE(state.reboots, 0);
            QCOMPARE(response(ip), QStringLiteral("Success"));
        }

        upgradeAndWait();
        QCOMPARE(farm->state(ordinary).commandCounts.value("ascset|0,upgrade"), 6);
        QCOMPARE(farm->state(ordinary).reboots, 2);
        QCOMPARE(upgrades().upgradeCommandList().size(), 3); // the reboot is not stored with the pieces
    }

    // Every way a machine can fail ends as a failure with the text of its path, and no board that failed is
    // rebooted.
    void failuresAreReportedAndNotRebooted() {
        const QByteArray firmware = image(5000);
        upgrades().dragUploadFile(writeFile(QStringLiteral("fw.bmu"), firmware), QStringLiteral("fw.bmu"));
        select({rejecting, goesSilent, q905Locked, antminerDown, ordinary2});
        const MachineOperationOutcome outcome = upgradeAndWait();

        const QList<QPair<QString, QString>> expected{{rejecting, QStringLiteral("failed")},
                                                      {goesSilent, QStringLiteral("未响应")},
                                                      {q905Locked, QStringLiteral("HTTP upgrade failed: 401")},
                                                      {antminerDown, QStringLiteral("HTTP upgrade failed: 500")}};
        for (const auto &[ip, text] : expected) {
            QVERIFY2(response(ip).contains(text), qPrintable(ip + ": " + response(ip)));
            QVERIFY2(outcome.failList.contains(ip), qPrintable(ip));
            QCOMPARE(farm->state(ip).reboots, 0);
            QVERIFY(farm->state(ip).imageSha256.isEmpty());
        }
        QCOMPARE(farm->state(goesSilent).upgradePieces, 1); // nothing after the machine fell silent
        QVERIFY(logText().contains(QStringLiteral("[升级指令] 升级失败, 跳过重启指令 - 返回值: ")));
        // A failing neighbour does not stop the others.
        QCOMPARE(outcome.successList, QStringList{ordinary2});
        QCOMPARE(farm->state(ordinary2).imageSha256, sha256(firmware));
    }

    // Hostile web servers: each ends as a failure with its reason, within the deadline, and the image goes to no
    // other address. A redirect names where it points; an upload that went out whole is not sent again.
    void hostileWebServersFail() {
        WebClientOptions web{3000, 10000, 500, 3, 0};
        web.deadlineMs = 2000;
        upgrades().setWebOptions(web);
        upgrades().dragUploadFile(writeFile(QStringLiteral("fw.bmu"), image(3000)), QStringLiteral("fw.bmu"));
        select({endless, redirect307, redirect302, trickle, silent, looseOk});
        const int q905Uploads = farm->state(q905).httpUploads;
        const int antminerUploads = farm->state(antminer).httpUploads;
        const MachineOperationOutcome outcome = upgradeAndWait();
        upgrades().setWebOptions({3000, 10000, 10000, 0, 0});

        const QList<QPair<QString, QString>> expected{
            {endless, QStringLiteral("HTTP upgrade error: reply larger than 262144 bytes")},
            {redirect307, QStringLiteral("HTTP upgrade failed: 307, redirected to http://%1:%2/upload (not followed)")
                              .arg(q905)
                              .arg(kHttpPort)},
            {redirect302, QStringLiteral("HTTP upgrade failed: 302, redirected to http://%1:%2/cgi-bin/upgrade.cgi "
                                         "(not followed)")
                              .arg(antminer)
                              .arg(kHttpPort)},
            {trickle, QStringLiteral("HTTP upgrade error: no complete answer within 2 s")},
            {silent, QStringLiteral("HTTP upgrade error: receive time-out")},
            {looseOk, QStringLiteral("HTTP upgrade response invalid: Upgrade failed(0), not Upgrade ok(1)\n")}};
        for (const auto &[ip, text] : expected) {
            QCOMPARE(response(ip), text);
            QVERIFY2(outcome.failList.contains(ip), qPrintable(ip));
        }
        QCOMPARE(outcome.successList, QStringList());
        QCOMPARE(farm->state(q905).httpUploads, q905Uploads);
        QCOMPARE(farm->state(antminer).httpUploads, antminerUploads);
        QCOMPARE(farm->state(silent).httpUploads, 1); // taken once, never sent again
        QCOMPARE(farm->state(trickle).httpUploads, 1);
    }

    // An upload's limits: the deadline when none is given, at most two re-sends, none after the image went out.
    void uploadLimits() {
        const WebClientOptions given = UpgradeWorker::uploadOptions(WebClientOptions{});
        QCOMPARE(given.deadlineMs, UpgradeWorker::kUploadDeadlineMs);
        QCOMPARE(UpgradeWorker::kUploadDeadlineMs, 600000);
        QCOMPARE(given.maxRetries, 2);
        QVERIFY(!given.resendAfterSent);
        WebClientOptions shorter;
        shorter.deadlineMs = 1000;
        QCOMPARE(UpgradeWorker::uploadOptions(shorter).deadlineMs, 1000);
    }

    // While a run goes on its button is off and a second press starts nothing; once it ends a new run may start.
    void oneRunAtATime() {
        upgrades().dragUploadFile(writeFile(QStringLiteral("run.aup"), image(40000)), QStringLiteral("run.aup"));
        select({ordinary});
        QSignalSpy regions(controller.get(), &PcHomeController::regionChanged);
        QSignalSpy finished(&controller->operations().batches(), &BatchCommandRunner::batchFinished);
        upgrades().doUpgrade();
        QVERIFY(upgrades().isUpgrading());
        QVERIFY(!upgrades().canUpgrade());
        QVERIFY(regions.contains(QVariantList{QString(ViewRegion::upgradeUploadButton)}));
        upgrades().doUpgrade();
        QCOMPARE(ui.confirmations.size(), 1);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(upgrades().canUpgrade());
    }

    void badFilesAreRefusedAndNothingIsSent_data() {
        QTest::addColumn<QString>("file"); // "<dir>" a folder, "<missing>" no such file, "" an empty path
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong extension") << "fw.bin" << QByteArray("image") << "升级文件类型有误";
        QTest::newRow("no extension") << "aup" << QByteArray("image") << "升级文件类型有误";
        QTest::newRow("empty file") << "empty.aup" << QByteArray() << "升级文件为空";
        QTest::newRow("folder") << "<dir>" << QByteArray() << "请选择文件, 而不是文件夹";
        QTest::newRow("missing file") << "<missing>" << QByteArray() << "升级文件无法读取";
        QTest::newRow("empty path") << "" << QByteArray() << "升级文件无法读取";
    }
    void badFilesAreRefusedAndNothingIsSent() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString path, name;
        if (file == QLatin1String("<dir>")) {
            path = files.filePath(QStringLiteral("folder.aup"));
            QVERIFY(QDir().mkpath(path));
            name = QStringLiteral("folder.aup");
        } else if (file == QLatin1String("<missing>")) {
            path = files.filePath(QStringLiteral("gone.aup"));
            name = QStringLiteral("gone.aup");
        } else if (!file.isEmpty()) {
            path = writeFile(file, bytes);
            name = file;
        } else {
            name = QStringLiteral("x.aup");
        }
        // A good file first: a refused one must not leave its pieces behind (except a wrong type, refused unread).
        upgrades().dragUploadFile(writeFile(QStringLiteral("good.aup"), image(100)), QStringLiteral("good.aup"));
        QCOMPARE(upgrades().upgradeCommandList().size(), 1);
        ui.calls.clear();
        upgrades().dragUploadFile(path, name);
        QVERIFY2(ui.calls.contains(QStringLiteral("alert:错误|") + message), qPrintable(ui.calls.join(", ")));
        const bool wrongType = message == QStringLiteral("升级文件类型有误");
        QCOMPARE(upgrades().upgradeCommandList().size(), wrongType ? 1 : 0);
        QCOMPARE(upgrades().canUpgrade(), wrongType);
        if (!wrongType) // the overlay went away again
            QCOMPARE(ui.calls.count(QStringLiteral("loading")), ui.calls.count(QStringLiteral("dismiss")));

        select({ordinary2});
        const int before = farm->state(ordinary2).commandsReceived;
        if (!wrongType) {
            upgrades().doUpgrade();
            QVERIFY(!upgrades().isUpgrading());
            QCOMPARE(farm->state(ordinary2).commandsReceived, before);
        }
    }

    // Closing the sheet forgets the file, its pieces and the responses.
    void closingTheSheetForgetsEverything() {
        upgrades().dragUploadFile(writeFile(QStringLiteral("fw.aup"), image(1300)), QStringLiteral("fw.aup"));
        select({antminer});
        upgradeAndWait();
        QVERIFY(!upgrades().upgradeResponseMap().isEmpty());
        controller->closeDialog();
        QVERIFY(upgrades().upgradeFileName().isEmpty());
        QVERIFY(upgrades().upgradeCommandList().isEmpty());
        QVERIFY(upgrades().upgradeResponseMap().isEmpty());
        QVERIFY(!upgrades().canUpgrade());
    }
};

RIGWELL_TEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
