#include "controller/batch_command_runner.h"
#include "controller/change_ip_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "miner/tcp_utils.h"
#include "port/view_regions.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QSignalSpy>

// Change IP against a simulated farm of ordinary and Q905 boards: the operator lights LEDs from the test as at the
// rack, the listeners number the machines, and Save readdresses them. The miners say afterwards what they received
// and where they answer.
class TestChangeIp : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    QStringList ordinary; // unused machines of each kind; each test takes its own
    QStringList q905;
    // This program's own /24s: the farm on the first, targets on the others.
    const QString farmNet = QStringLiteral("127.193.1");
    static constexpr int kTimeoutMs = 400;

    ChangeIpController &changeIp() { return controller->operations().changeIps(); }
    MachineLogDao *machines() { return DbService::to()->machineDao.get(); }
    MachineLogModel row(const QString &ip) {
        return machines()->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 10, ip + ",").value(0);
    }
    void select(const QStringList &ips) {
        controller->table().clearSelection();
        QList<MachineLogModel> rows;
        for (const QString &ip : ips)
            rows << row(ip);
        controller->table().select(rows);
    }
    // Opens the sheet for these machines with the computer's settings read from files that have none.
    void open(const QStringList &ips, const QString &segment) {
        select(ips);
        changeIp().setResolvConfPath(QStringLiteral("/nonexistent/resolv.conf"));
        changeIp().setRouteTablePath(QStringLiteral("/nonexistent/route"));
        controller->onSegmentPressed(QStringLiteral("4"));
        changeIp().form().segment = segment;
    }
    std::optional<ChangeIpModel> gridRow(const QString &ip) {
        for (const ChangeIpModel &r : changeIp().changeIpList())
            if (r.ip == ip)
                return r;
        return std::nullopt;
    }
    // Lights a machine's LED as the operator would and waits for the grid to number it.
    bool light(const QString &ip, int order) {
        if (!farm->setLed(ip, true))
            return false;
        return QTest::qWaitFor([&] { return gridRow(ip) && gridRow(ip)->order == order; }, 5000);
    }
    MachineOperationOutcome save() {
        QSignalSpy finished(&controller->operations().batches(), &BatchCommandRunner::batchFinished);
        changeIp().changeIpSave();
        if (finished.isEmpty() && !finished.wait(30000))
            return {{}, {}, -1, true};
        return finished.first().at(1).value<MachineOperationOutcome>();
    }
    bool answersAt(const QString &address, const QString &dna) {
        return TcpUtils::sendTcpRequest(address, 4028, QStringLiteral("estats"), kTimeoutMs, kTimeoutMs)
            .value_or(QString())
            .contains(dna);
    }
    QStringList take(QStringList &from, int count) {
        QStringList taken = from.mid(0, count);
        from.remove(0, qMin(count, int(from.size())));
        return taken;
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<MachineOperationOutcome>();
        QVERIFY(rigwell::test::startServices(4));
        SimFarmOptions options;
        options.segments = {farmNet + QStringLiteral(".1-24")};
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.antminerPercent = 0;
        options.seed = 5;
        options.rebootDownMs = 200;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        for (const SimMinerState &miner : farm->states())
            (miner.kind == SimMinerKind::TesselQ905 ? q905 : ordinary) << miner.ip;
        QVERIFY(ordinary.size() >= 8 && q905.size() >= 5);

        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        controller->scanner().setTimeoutMs(kTimeoutMs);
        controller->operations().batches().setTimeoutMs(kTimeoutMs);
        changeIp().setListenStart({kTimeoutMs, 50});
        QSignalSpy scanned(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QVERIFY(scanned.wait(60000));
    }

    void init() {
        ui.calls.clear();
        ui.confirmations.clear();
        ui.confirmAnswers.clear();
        ui.confirmAnswer = true;
    }

    void cleanup() { controller->closeDialog(); }

    // Four machines, two of them lit in turn: they are numbered in that order and readdressed from the range's
    // start; the other two are left alone, and nobody gets the DNS command (manual settings off).
    void listenNumbersTheLitMachinesAndSaveReaddressesThem() {
        const QStringList boards = take(ordinary, 2) + take(q905, 2);
        open(boards, QStringLiteral("127.193.2.1-10"));
        QVERIFY(ui.isSheetOpen(SheetId::changeIp));
        QCOMPARE(changeIp().changeIpList().size(), 4);
        QVERIFY(changeIp().showsListenButton());

        changeIp().changeIpListenStart();
        QVERIFY(changeIp().isListening());
        QVERIFY(changeIp().listenerCount() > 0);
        const QString first = boards[2]; // a Q905 board, lit first
        const QString second = boards[0];
        QVERIFY(light(first, 1));
        QVERIFY(light(second, 2));
        QCOMPARE(gridRow(first)->targetIp, QStringLiteral("127.193.2.1"));
        QCOMPARE(gridRow(second)->targetIp, QStringLiteral("127.193.2.2"));
        QCOMPARE(gridRow(second)->led, QStringLiteral("on"));
        QVERIFY(!gridRow(boards[1])->order && !gridRow(boards[1])->targetIp);
        // Numbered rows first, in order; the listener switched the LEDs off again.
        QCOMPARE(changeIp().changeIpList()[0].ip, first);
        QCOMPARE(changeIp().changeIpList()[1].ip, second);
        QVERIFY(!farm->state(first).ledOn && !farm->state(second).ledOn);
        QVERIFY(changeIp().isListening()); // two machines are still unlit

        const QString firstDna = farm->state(first).dna;
        const QString secondDna = farm->state(second).dna;
        const MachineOperationOutcome outcome = save();
        QCOMPARE(ui.confirmations.first(),
                 qMakePair(QStringLiteral("提示"), QStringLiteral("修改后机器会自动进行重启")));
        QCOMPARE(QSet<QString>(outcome.successList.begin(), outcome.successList.end()), QSet<QString>({first, second}));
        QVERIFY(outcome.failList.isEmpty());
        QVERIFY(!changeIp().isListening());
        QCOMPARE(changeIp().listenerCount(), 0);
        QCOMPARE(gridRow(first)->order, 1);          // the numbering stays
        QVERIFY(!ui.isSheetOpen(SheetId::changeIp)); // the summary closed the sheet
        QVERIFY(changeIp().form().segment.isEmpty());

        // The Q905 board moved at once without a reboot, the ordinary one after its reboot; with the manual settings
        // off each kept its own mask and gateway and got no DNS command.
        const SimMinerState q = farm->state(QStringLiteral("127.193.2.1"));
        QCOMPARE(q.dna, firstDna);
        QCOMPARE(q.reboots, 0);
        QCOMPARE(q.commandCounts.value(QStringLiteral("ascset|0,dns")), 0);
        QCOMPARE(q.gateway, row(first).gateway.value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(answersAt(QStringLiteral("127.193.2.2"), secondDna), 5000);
        const SimMinerState o = farm->state(QStringLiteral("127.193.2.2"));
        QCOMPARE(o.reboots, 1);
        QCOMPARE(o.mask, row(second).mask.value_or(QString()));
        QVERIFY(answersAt(QStringLiteral("127.193.2.1"), firstDna));
        QVERIFY(!answersAt(first, firstDna) && !answersAt(second, secondDna));
        for (const QString &unlit : {boards[1], boards[3]}) {
            const SimMinerState left = farm->state(unlit);
            QCOMPARE(left.commandCounts.value(QStringLiteral("ascset|0,ip,s")), 0);
            QCOMPARE(left.reboots, 0);
        }
    }

    // Three machines lit with a range of two addresses: the third has no target and is not part of the save. Once all
    // are found the listeners end by themselves; the numbering stays and Listen has nothing left to poll.
    void rangeShorterThanTheLitMachines() {
        const QStringList boards = take(ordinary, 3);
        open(boards, QStringLiteral("127.193.3.1-2"));
        changeIp().changeIpListenStart();
        for (int i = 0; i < 3; ++i)
            QVERIFY(light(boards[i], i + 1));
        QTRY_VERIFY_WITH_TIMEOUT(!changeIp().isListening(), 5000);
        QCOMPARE(changeIp().listenerCount(), 0);
        QCOMPARE(gridRow(boards[2])->targetIp, QString());
        QCOMPARE(gridRow(boards[2])->order, 3);

        // Nothing left unnumbered: Listen does not lock the form with no listener running.
        changeIp().changeIpListenStart();
        QVERIFY(!changeIp().isListening());
        QCOMPARE(changeIp().listenerCount(), 0);

        const MachineOperationOutcome outcome = save();
        QCOMPARE(outcome.successList.size() + outcome.failList.size(), 2);
        QCOMPARE(farm->state(boards[2]).commandCounts.value(QStringLiteral("ascset|0,ip,s")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(farm->state(QStringLiteral("127.193.3.2")).isValid(), 5000);
        QVERIFY(!farm->state(QStringLiteral("127.193.3.3")).isValid());
    }

    // Stop forgets every number; listening again polls every machine from the start. Closing the sheet stops too.
    void stopDiscardsTheNumbering() {
        const QStringList boards = take(ordinary, 1) + take(q905, 1);
        open(boards, QStringLiteral("127.193.4.1-10"));
        changeIp().changeIpListenStart();
        QVERIFY(light(boards[1], 1));
        changeIp().changeIpListenStop();
        QVERIFY(!changeIp().isListening());
        QCOMPARE(changeIp().listenerCount(), 0);
        for (const ChangeIpModel &r : changeIp().changeIpList())
            QVERIFY(!r.order && !r.targetIp && r.led == QStringLiteral("off"));
        QCOMPARE(changeIp().changeIpList()[0].ip, boards[0]); // selection order again

        changeIp().changeIpListenStart();
        QVERIFY(light(boards[1], 1));
        controller->closeDialog();
        QVERIFY(!changeIp().isListening());
        QCOMPARE(changeIp().listenerCount(), 0);
        QVERIFY(changeIp().changeIpList().isEmpty());
        QVERIFY(!ui.isSheetOpen(SheetId::changeIp));
    }

    // One machine and one address: no Listen button; Save asks whether only this machine is meant. With the manual
    // settings on, the machine gets the typed DNS servers, mask and gateway; the flag went to the batch before the
    // form was reset.
    void singleMachineWithManualSettings() {
        const QString board = take(ordinary, 1).first();
        const QString dna = farm->state(board).dna;
        open({board}, QStringLiteral("127.193.5.7"));
        QVERIFY(!changeIp().showsListenButton());
        changeIp().setUseDefaultMachineGateway(true);
        changeIp().form().mask = QStringLiteral("255.255.0.0");
        changeIp().form().gateway = QStringLiteral("127.193.0.254");
        changeIp().form().dns1 = QStringLiteral("127.193.0.53");
        changeIp().form().dns2 = QStringLiteral("127.193.0.54");

        // Cancelled at the question: nothing is sent.
        const int before = farm->state(board).commandsReceived;
        ui.confirmAnswers = {true, false};
        changeIp().changeIpSave();
        QCOMPARE(ui.confirmations.value(1), qMakePair(QStringLiteral("注意"), QStringLiteral("仅仅改这一条数据吗?")));
        QCOMPARE(gridRow(board)->targetIp, QStringLiteral("127.193.5.7"));
        QTest::qWait(300);
        QCOMPARE(farm->state(board).commandsReceived, before);

        const MachineOperationOutcome outcome = save();
        QCOMPARE(outcome.successList, QStringList{board});
        QVERIFY(!changeIp().useDefaultMachineGateway());
        QVERIFY(!controller->operations()
                     .batches()
                     .useDefaultMachineGateway()); // the next batch of any kind starts without it
        QTRY_VERIFY_WITH_TIMEOUT(answersAt(QStringLiteral("127.193.5.7"), dna), 5000);
        const SimMinerState moved = farm->state(QStringLiteral("127.193.5.7"));
        QCOMPARE(moved.dns1, QStringLiteral("127.193.0.53"));
        QCOMPARE(moved.dns2, QStringLiteral("127.193.0.54"));
        QCOMPARE(moved.mask, QStringLiteral("255.255.0.0"));
        QCOMPARE(moved.gateway, QStringLiteral("127.193.0.254"));
        QCOMPARE(moved.reboots, 1);
    }

    // A machine whose row has no mask, with the manual settings off: it gets none of its commands (no reboot) and
    // fails, never counted as a success.
    void machineWithoutMaskFailsAndReceivesNothing() {
        const QString board = take(ordinary, 1).first();
        MachineLogModel stored = row(board);
        stored.mask.reset();
        machines()->saveBatchMachineLog({stored});
        const int before = farm->state(board).commandsReceived;
        open({board}, QStringLiteral("127.193.6.1"));
        const MachineOperationOutcome outcome = save();
        QCOMPARE(outcome.failList, QStringList{board});
        QVERIFY(outcome.successList.isEmpty());
        QCOMPARE(farm->state(board).commandsReceived, before);
        QCOMPARE(farm->state(board).reboots, 0);
    }

    // One machine and a range: no target, nothing is sent. Several unnumbered machines: "无IP数据".
    void saveWithoutTargetsSendsNothing() {
        const QStringList boards = take(q905, 2);
        const int before = farm->state(boards[0]).commandsReceived;
        open({boards[0]}, QStringLiteral("127.193.7.1-5"));
        save();
        open(boards, QStringLiteral("127.193.7.1-5"));
        changeIp().changeIpSave();
        QVERIFY(ui.calls.contains(QStringLiteral("alert:提示|无IP数据")));
        QTest::qWait(300);
        QCOMPARE(farm->state(boards[0]).commandsReceived, before);
        QVERIFY(!farm->state(QStringLiteral("127.193.7.1")).isValid());
    }

    // An invalid form starts nothing: no listening, no question.
    void invalidFormStartsNothing() {
        const QStringList boards = take(q905, 2);
        open(boards, QStringLiteral("127.193.8.1-300"));
        changeIp().changeIpListenStart();
        QVERIFY(!changeIp().isListening());
        changeIp().form().segment = QStringLiteral("127.193.8.1");
        changeIp().setUseDefaultMachineGateway(true);
        changeIp().form().mask = QStringLiteral("255.255.255.0,x");
        changeIp().changeIpSave();
        QVERIFY(ui.confirmations.isEmpty());
    }
};

RIGWELL_TEST_MAIN(TestChangeIp)
#include "test_change_ip.moc"
