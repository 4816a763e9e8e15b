/*
 * Integration tests that start services with four workers, launch a simulated farm on 120 loopback
 * addresses (half ordinary Tessel boards, a quarter Q905 boards, a quarter Antminer units, the
 * last address refusing connections) and scan it once before any test runs. Each test chooses
 * machines with ofKind and puts their stored rows in the table selection through select(). It then
 * starts an operation by a segment press or a sub-controller call, inside waitForBatch, which
 * returns the outcome carried by batchFinished. Afterwards it checks the success, fail and skip
 * lists, the simulated miners' state, the fake UI port's recorded calls, sheets and messages, and
 * new text in the log file. The farm and database persist across tests, so most tests take
 * machines at different positions of ofKind, and init restores the UI records and the worker count
 * of four.
 */
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/change_pool_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/send_command_controller.h"
#include "controller/switch_mode_controller.h"
#include "db/login_credentials_dao.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "port/view_regions.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// Batch operations against a simulated farm of ordinary and Q905 Tessel boards and Antminer units, driven
// through the same controller the window and the command line use. Each test looks at the miners afterwards.
class TestBatch : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    // Simulated miners started in initTestCase; state(ip) gives each miner's LED, reboots, pools,
    // modes and per-command counts.
    std::unique_ptr<SimFarm> farm;
    // Built over the services registered with the fake UI port, so every alert, confirmation and
    // sheet lands in `ui`.
    std::unique_ptr<PcHomeController> controller;
    // Loopback prefix; every address in the tests is this prefix plus ".n".
    QString base;
    QString refused; // an address with a stored record where nothing listens
    // Per-request time-out given to both the scanner and the batch runner in initTestCase.
    static constexpr int kTimeoutMs = 400;
    // The farm spans .1 to .120; the last address refuses, so the scan finds 119 machines.
    static constexpr int kMachines = 120;

    MachineLogDao *machines() { return DbService::to()->machineDao.get(); }
    // The batch runner behind every operation; waitForBatch and several checks spy on or query it.
    BatchCommandRunner &runner() { return controller->operations().batches(); }

    // Reads the first page of up to ten stored rows of the current place, searched by the address
    // followed by a comma; value(0) yields a default-constructed model when nothing matches.
    MachineLogModel row(const QString &ip) {
        const auto rows = machines()->getMachineLogList(PlaceService::to()->currentPlaceId(), 1, 10, ip + ",");
        return rows.value(0);
    }
    // The first stored machines of a kind, by address order.
    QStringList ofKind(SimMinerKind kind, int count) {
        // Walks the farm's miners in their stored order and keeps only healthy ones of the kind;
        // it can return fewer than `count`, and callers that take last() or mid() rely on the farm
        // being large enough.
        QStringList found;
        for (const SimMinerState &miner : farm->states())
            if (miner.kind == kind && miner.fault == SimFault::None && found.size() < count)
                found << miner.ip;
        return found;
    }
    void select(const QStringList &ips) {
        // Clears first, so a selection left by an earlier test does not join this one.
        controller->table().clearSelection();
        QList<MachineLogModel> rows;
        // Each address is looked up in the database, so the table selection holds the stored rows,
        // not freshly built ones.
        for (const QString &ip : ips)
            rows << row(ip);
        controller->table().select(rows);
    }
    // Runs `trigger` and waits for the batch it starts.
    MachineOperationOutcome waitForBatch(const std::function<void()> &trigger, int timeoutMs = 30000) {
        // The spy exists before the trigger runs, so a batch that finishes synchronously inside
        // `trigger` is still recorded.
        QSignalSpy finished(&runner(), &BatchCommandRunner::batchFinished);
        trigger();
        // Waits only when nothing has arrived yet; on time-out it returns an outcome of empty
        // lists, -1 and true, whose empty lists make the following comparisons fail.
        if (finished.isEmpty() && !finished.wait(timeoutMs))
            return {{}, {}, -1, true};
        // The outcome is the second argument of the first batchFinished emission.
        return finished.first().at(1).value<MachineOperationOutcome>();
    }
    static QString logText() {
        // The log written by the application in the working directory; tests note its size before
        // a batch and read only the text after that offset.
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        // QSignalSpy can store a MachineOperationOutcome argument only once the type is
        // registered, so this runs before any spy is created.
        qRegisterMetaType<MachineOperationOutcome>();
        QVERIFY(rigwell::test::startServices(4));
        base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        // One segment from .1 to .120; the mix below adds up to 100 percent and the fixed seed
        // keeps the kinds at the same addresses on every run.
        options.segments = {base + QStringLiteral(".1-%1").arg(kMachines)};
        options.tesselPercent = 50;
        options.q905Percent = 25;
        options.antminerPercent = 25;
        options.seed = 11;
        options.latencyMaxMs = 2;
        // The refused address is the last one of the segment, .120.
        refused = base + QStringLiteral(".%1").arg(kMachines);
        options.faults = {{SimFault::Refuse, refused, 0}};
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));

        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        // Short time-outs keep the refused machine's attempts brief; the switch-mode pause is cut
        // to 20 ms for the same reason.
        controller->scanner().setTimeoutMs(kTimeoutMs);
        runner().setTimeoutMs(kTimeoutMs);
        runner().setSwitchModePauseMs(20);
        // The spy is set up before reScan so a finish during the call is not missed.
        QSignalSpy scanned(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QVERIFY(scanned.wait(60000));
        // 119 found: the refused address never answers the scan.
        QCOMPARE(scanned.first().at(0).toInt(), kMachines - 1);
        // The refused address keeps a record from an earlier scan, as an operator's table would.
        MachineLogModel gone;
        // Stored as a Tessel so select() can find the refused address and batches send it commands
        // like any other board.
        gone.ip = refused;
        gone.placeId = PlaceService::to()->currentPlaceId();
        gone.machineType = QStringLiteral("Tessel");
        machines()->saveBatchMachineLog({gone});
    }

    void init() {
        // Each test starts with empty call and message records and a UI that answers yes to
        // confirmations.
        ui.calls.clear();
        ui.messages.clear();
        ui.confirmAnswer = true;
        // Some tests lower the worker count to one or raise it to twenty; this puts it back to
        // four.
        PlaceService::to()->scan().changeAutoScanThreadCount(4);
    }

    void ledOnLightsEverySelectedMachineAndSummarises() {
        // Two ordinary and two Q905 boards, both of which have the LED command.
        const QStringList ips = ofKind(SimMinerKind::Tessel, 2) + ofKind(SimMinerKind::TesselQ905, 2);
        select(ips);
        // Segment "1" is the LED action; the batch runs through the same path as a button press.
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("1"); });
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(QSet<QString>(outcome.successList.begin(), outcome.successList.end()),
                 QSet<QString>(ips.begin(), ips.end()));
        for (const QString &ip : ips)
            QVERIFY2(farm->state(ip).ledOn, qPrintable(ip));
        // The in-progress sheet opened first and the summary closed it.
        QVERIFY(ui.calls.indexOf(QStringLiteral("open:") + SheetId::inProgress) >= 0);
        QVERIFY(!ui.isSheetOpen(SheetId::inProgress));
        QCOMPARE(ui.messages.last().key, QStringLiteral("操作成功"));
        // The success summary carries the number of machines as its first parameter, here 4.
        QCOMPARE(ui.messages.last().params.value(0).second, QString::number(ips.size()));
        // With no failure or skip the summary has no further lines.
        QVERIFY(ui.messages.last().nextLines.empty());
    }

    // One failed 127.x.y.120 shows alone after "Check", although 127.x.y.12 is stored too.
    void checkShowsExactlyTheFailedMachines() {
        // The .12 address is a prefix of .120, the refused one, so a match by prefix would show
        // both.
        const QString near = base + QStringLiteral(".12");
        // Confirms .12 is a live miner and has a stored row.
        QVERIFY(farm->state(near).isValid() && row(near).ip);
        select({refused, near});
        // Segment "2" runs the check action on both machines.
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("2"); });
        QCOMPARE(outcome.failList, QStringList{refused});
        // Only one extra line, the failure count, because nothing was skipped.
        QCOMPARE(ui.messages.last().nextLines.size(), size_t(1));
        QCOMPARE(ui.messages.last().nextLines.front().key, QStringLiteral("操作失败"));
        QCOMPARE(ui.lastActionLabel, QStringLiteral("查看失败列表"));
        QSignalSpy regions(controller.get(), &PcHomeController::regionChanged);
        // "Check" lists each failed machine with why; from there the table shows them alone.
        ui.lastAction();
        QVERIFY(ui.isSheetOpen(SheetId::batchFailures));
        QCOMPARE(runner().shownFailures().size(), 1);
        QCOMPARE(runner().shownFailures().first().ip, refused);
        QCOMPARE(runner().shownFailures().first().reason.key, QStringLiteral("未响应"));
        // Closes the failure sheet and filters the table to the failed addresses.
        runner().showFailuresInTable();
        QVERIFY(!ui.isSheetOpen(SheetId::batchFailures));
        const auto &rows = controller->table().rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(*rows.first().ip, refused);
        // The table goes back to page 1 with nothing selected, so the filtered view cannot carry a
        // stale selection.
        QCOMPARE(controller->table().pageIndex(), 1);
        QCOMPARE(controller->table().selectedCount(), 0);
        QStringList redrawn;
        // Collects the region name each regionChanged emission carried.
        for (const auto &call : regions)
            redrawn << call.first().toString();
        for (const QLatin1String region :
             {ViewRegion::dataTable, ViewRegion::dataPager, ViewRegion::homeSearch, ViewRegion::segmentButton})
            QVERIFY2(redrawn.contains(region), qPrintable(region));
        controller->onSubmitted(QString());
    }

    // DHCP: an ordinary board restarts after the change, a Q905 board restarts by itself, an Antminer has no
    // address command on its API and is skipped whole: no restart for a change it would refuse.
    void dhcpRebootsOnlyTheBoardsThatNeedIt() {
        // The third healthy machine of each kind, so earlier tests' choices are not reused.
        const QString ordinary = ofKind(SimMinerKind::Tessel, 3).last();
        const QString q905 = ofKind(SimMinerKind::TesselQ905, 3).last();
        const QString antminer = ofKind(SimMinerKind::Antminer, 1).last();
        const int ordinaryReboots = farm->state(ordinary).reboots;
        const int q905Reboots = farm->state(q905).reboots;
        const int antminerReboots = farm->state(antminer).reboots;
        select({ordinary, q905, antminer});
        // Segment "8" is DHCP; it asks for confirmation first and the UI answers yes.
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("8"); });
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("修改后机器会自动进行重启"));
        // Two successes from the Tessel boards; the Antminer is skipped with a reason instead of
        // failing.
        QCOMPARE(outcome.successList.size(), 2);
        QCOMPARE(outcome.skipList, QStringList{antminer});
        QCOMPARE(outcome.reasons.value(antminer).key, QStringLiteral("蚂蚁矿机没有IP设置指令, 未发送"));
        QCOMPARE(farm->state(ordinary).reboots, ordinaryReboots + 1);
        // The Q905 board received the DHCP command exactly once yet no reboot from the batch.
        QCOMPARE(farm->state(q905).reboots, q905Reboots);
        QCOMPARE(farm->state(q905).commandCounts.value("ascset|0,ip,d"), 1);
        QCOMPARE(farm->state(antminer).reboots, antminerReboots);
        // No restart went to the Antminer either, since the whole machine was skipped.
        QCOMPARE(farm->state(antminer).commandCounts.value("restart"), 0);
    }

    // LED on a mixed farm: Antminer units have no LED command, so they get nothing and are counted as skipped, with
    // why, in the summary; the Tessel boards light up.
    void ledSkipsTheKindsWithoutAnLed() {
        // The fourteenth Tessel and the eighth and ninth Antminer units.
        const QString tessel = ofKind(SimMinerKind::Tessel, 14).last();
        const QStringList antminers = ofKind(SimMinerKind::Antminer, 9).mid(7);
        // The Antminer's command total before the batch; it must not grow.
        const int before = farm->state(antminers.first()).commandsReceived;
        select(QStringList{tessel} + antminers);
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("1"); });
        QCOMPARE(outcome.successList, QStringList{tessel});
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(QSet<QString>(outcome.skipList.begin(), outcome.skipList.end()),
                 QSet<QString>(antminers.begin(), antminers.end()));
        QVERIFY(farm->state(tessel).ledOn);
        // Skipped means nothing was sent at all, not a command that failed.
        QCOMPARE(farm->state(antminers.first()).commandsReceived, before);
        const UiText summary = ui.messages.last();
        QCOMPARE(summary.nextLines.size(), size_t(2)); // the count, then the one reason
        QCOMPARE(summary.nextLines[0].key, QStringLiteral("已跳过"));
        // The skip count line carries 2, the number of Antminer units.
        QCOMPARE(summary.nextLines[0].params.value(0).second, QStringLiteral("2"));
        QCOMPARE(summary.nextLines[1].key, QStringLiteral("蚂蚁矿机没有LED指令, 未发送"));
        QCOMPARE(ui.lastActionLabel, QStringLiteral("查看失败列表"));
        // Runs a further check batch on the same selection before the test ends; its outcome is
        // not examined.
        waitForBatch([&] { controller->onSegmentPressed("2"); });
    }

    // A reply with an error status is a failure with the miner's words, never a success: a free command the miners
    // do not know, and a change pool with a login the miners refuse, which must not reboot them afterwards. The list
    // of failed machines exports to CSV with the reasons.
    void refusalsAreFailuresWithTheMinersWords() {
        // Two Tessel boards, the sixteenth and seventeenth, plus the tenth Antminer.
        const QStringList tessels = ofKind(SimMinerKind::Tessel, 17).mid(15);
        const QString antminer = ofKind(SimMinerKind::Antminer, 10).last();
        select(tessels + QStringList{antminer});
        SendCommandController &send = controller->operations().sendCommands();
        // A command the simulated miners do not know, so each reply is an error status.
        send.setCommandText(QStringLiteral("bogus|0,x"));
        const MachineOperationOutcome free = waitForBatch([&] { send.sendCommand(); });
        QCOMPARE(free.successList, QStringList());
        QCOMPARE(free.failList.size(), 3);
        // Every failed machine carries the refusal reason with the miner's own text, and its raw
        // reply is kept in the response list.
        for (const QString &ip : free.failList) {
            QCOMPARE(free.reasons.value(ip).key, QStringLiteral("矿机拒绝: @reason"));
            QCOMPARE(free.reasons.value(ip).params.value(0).second, QStringLiteral("Invalid command"));
            const auto &replies = send.commandResponseMap();
            QVERIFY(std::any_of(replies.begin(), replies.end(), [&](const auto &entry) {
                return entry.first == ip && entry.second.contains(QStringLiteral("Invalid command"));
            }));
        }
        // Closing the dialog before the next operation, which forgets the free command's replies.
        controller->closeDialog();

        LoginCredentialsModel wrong;
        // Credentials stored for machine type "1" with a wrong password, which the boards refuse
        // when the pool is set.
        wrong.machineType = QStringLiteral("1");
        wrong.username = QStringLiteral("root");
        wrong.password = QStringLiteral("not-the-password");
        DbService::to()->loginCredentialsDao->saveLoginCredentials(wrong);
        PoolModel profile;
        profile.id = QStringLiteral("p9");
        profile.worker = QStringLiteral("acct");
        profile.pool1 = QStringLiteral("stratum+tcp://pool.example:3333");
        profile.password = QStringLiteral("x");
        PlaceService::to()->pools().addPool(profile);
        // Only the two Tessel boards this time, so both failures come from the refused login.
        select(tessels);
        const int rebootsBefore = farm->state(tessels.first()).reboots;
        controller->operations().changePools().selectPool(profile);
        const MachineOperationOutcome pools =
            waitForBatch([&] { controller->operations().changePools().changePool(); });
        // Cleanup runs before any comparison, since a failing QCOMPARE returns from the test and
        // would leave the credentials and profile stored.
        DbService::to()->loginCredentialsDao->delLoginCredentials(QStringLiteral("1"));
        PlaceService::to()->pools().delPool(profile);
        QCOMPARE(pools.successList, QStringList());
        QCOMPARE(pools.failList.size(), 2);
        // The failure reason's parameter is the miner's reply text, word for word.
        QCOMPARE(pools.reasons.value(tessels.first()).params.value(0).second,
                 QStringLiteral("ASC 0 set failed: invalid user or password"));
        // The pool command was sent once and refused, and no reboot followed it.
        QCOMPARE(farm->state(tessels.first()).reboots, rebootsBefore);
        QCOMPARE(farm->state(tessels.first()).commandCounts.value("ascset|0,setpool"), 1);

        QTemporaryDir folder;
        // The fake UI hands this folder back when the export asks for a path.
        ui.pickedPath = folder.path();
        // Reopens the failure sheet from the summary action before exporting.
        ui.lastAction();
        runner().exportFailures();
        ui.pickedPath.clear();
        ui.closeSheet(SheetId::batchFailures);
        // Exactly one file matching the failed-machines name pattern is written.
        const QStringList written = QDir(folder.path()).entryList({QStringLiteral("failed_machines_*.csv")});
        QCOMPARE(written.size(), 1);
        QFile csv(QDir(folder.path()).filePath(written.first()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        // Each CSV row holds the address, the word "failed" and the reason.
        QVERIFY2(text.contains(tessels.first() + QStringLiteral(",failed,")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("invalid user or password")), qPrintable(text));
    }

    // One click must not restart a farm: a reboot of more than one machine asks first, one machine does not.
    void rebootOfSeveralMachinesAsksFirst() {
        // The eighteenth and nineteenth Tessel boards.
        const QStringList ips = ofKind(SimMinerKind::Tessel, 19).mid(17);
        select(ips);
        ui.confirmAnswer = false;
        ui.confirmations.clear();
        // Segment "3" is reboot; with two machines it asks and the answer is no.
        controller->onSegmentPressed("3");
        QCOMPARE(ui.confirmations.size(), 1);
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("确认要重启多台机器吗"));
        // Declining leaves nothing running.
        QCOMPARE(runner().runningCount(), 0);
        select({ips.first()});
        ui.confirmAnswer = true;
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("3"); });
        // The count stays at one: a single-machine reboot starts without asking.
        QCOMPARE(ui.confirmations.size(), 1);
        QCOMPARE(outcome.successList, QStringList{ips.first()});
    }

    void cancelledConfirmationSendsNothing() {
        // The fourth Tessel board, used only to prove it got no command.
        const QString ordinary = ofKind(SimMinerKind::Tessel, 4).last();
        const int before = farm->state(ordinary).commandsReceived;
        select({ordinary});
        ui.confirmAnswer = false;
        QSignalSpy started(&runner(), &BatchCommandRunner::batchFinished);
        // Segment "11" asks to continue and the UI declines.
        controller->onSegmentPressed("11");
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("确认要继续执行吗?"));
        // Gives any batch that might have started asynchronously time to finish before counting.
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
        QCOMPARE(farm->state(ordinary).commandsReceived, before);
        // The in-progress sheet never opened, so declining happens before any UI of the batch.
        QVERIFY(!ui.calls.contains(QStringLiteral("open:") + SheetId::inProgress));
    }

    void nothingSelectedIsRefusedBeforeAnythingOpens() {
        controller->table().clearSelection();
        // Pressing reboot with an empty selection raises the "select machines" alert.
        controller->onSegmentPressed("3");
        QVERIFY(ui.calls.contains(QStringLiteral("alert:错误|请选择机器")));
        // No sheet of any kind is open and no batch runs.
        QVERIFY(ui.open.isEmpty());
        QCOMPARE(runner().runningCount(), 0);
    }

    // Static address with the manual settings off: a machine without mask or gateway gets none of its commands and
    // fails; the others keep their address with their own mask and gateway.
    void staticAddressNeedsTheMachinesOwnMaskAndGateway() {
        // The fifth and sixth Tessel boards; the sixth is given a copy of its row without mask or
        // gateway.
        const QStringList ordinary = ofKind(SimMinerKind::Tessel, 6);
        const QString withSettings = ordinary[4];
        const QString without = ordinary[5];
        // Only the selected copy is stripped; the stored row still has its settings.
        MachineLogModel stripped = row(without);
        stripped.mask = QString();
        stripped.gateway = QString();
        select({withSettings});
        controller->table().select({stripped});
        const int rebootsBefore = farm->state(without).reboots;
        // Segment "10" sets the static address from each machine's own settings.
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("10"); });
        QCOMPARE(outcome.failList, QStringList{without});
        QCOMPARE(outcome.successList, QStringList{withSettings});
        // The machine without settings got no address command and no reboot, so it keeps its
        // current address.
        QCOMPARE(farm->state(without).commandCounts.value("ascset|0,ip,s"), 0);
        QCOMPARE(farm->state(without).reboots, rebootsBefore);
        const SimMinerState kept = farm->state(withSettings);
        // "S" marks a static address on the simulated miner; its address and mask are unchanged.
        QCOMPARE(kept.ipMode, QStringLiteral("S"));
        QCOMPARE(kept.ip, withSettings);
        QCOMPARE(kept.mask, row(withSettings).mask.value());
    }

    // Wake on Tessel miners pauses for the thread delay after each machine; Antminer units restart without one.
    void wakePausesOnlyAfterTesselMiners() {
        // One worker, so the pauses are written one after another by the same thread.
        PlaceService::to()->scan().changeAutoScanThreadCount(1);
        // The seventh and eighth Tessel boards and the second and third Antminer units.
        const QStringList tessel = ofKind(SimMinerKind::Tessel, 8).mid(6);
        const QStringList antminer = ofKind(SimMinerKind::Antminer, 3).mid(1);
        select(tessel + antminer);
        const qsizetype logBefore = logText().size();
        // Segment "13" is wake; all four machines succeed.
        const MachineOperationOutcome outcome = waitForBatch([&] { controller->onSegmentPressed("13"); });
        QCOMPARE(outcome.successList.size(), 4);
        const QString written = logText().mid(logBefore);
        // The delay setting is in seconds, so 0.5 would give 500 in the log line.
        const int delay = int(PlaceService::to()->scan().threadDelay() * 1000);
        // Two pause lines, one for each Tessel board and none for the Antminer units.
        QCOMPARE(written.count(QStringLiteral("[指令] - 该线程执行重启或者唤醒操作, 延时%1毫秒").arg(delay)), 2);
        for (const QString &ip : antminer)
            QCOMPARE(farm->state(ip).commandCounts.value("restart") >= 1, true);
    }

    // One worker, 119 machines: results arrive in blocks of at most 100; seven machines with twenty workers
    // run in seven shards of one.
    void resultsTravelInBlocksAndShardsFollowTheSelection() {
        // One worker gets every healthy machine, all 119 of them.
        PlaceService::to()->scan().changeAutoScanThreadCount(1);
        QStringList all;
        for (const SimMinerState &miner : farm->states())
            if (miner.fault == SimFault::None)
                all << miner.ip;
        select(all);
        QList<int> blocks;
        int workers = 0;
        // Records each result block's size and the worker count of the batch that sent it.
        auto connection = connect(&runner(), &BatchCommandRunner::resultsArrived, this,
                                  [&](MachineOperation *batch, const QList<MachineResult> &results) {
                                      blocks << int(results.size());
                                      workers = batch->workerCount();
                                  });
        waitForBatch([&] { controller->onSegmentPressed("2"); });
        // 119 results arrive as a block of 100 and then 19.
        QCOMPARE(blocks, (QList<int>{100, int(all.size()) - 100}));
        QCOMPARE(workers, 1);

        PlaceService::to()->scan().changeAutoScanThreadCount(20);
        // Twenty workers but seven machines: the batch uses seven workers, one machine each.
        select(all.mid(0, 7));
        blocks.clear();
        waitForBatch([&] { controller->onSegmentPressed("2"); });
        // Disconnected before the lambda's captured locals leave scope.
        disconnect(connection);
        QCOMPARE(workers, 7);
        QCOMPARE(blocks, QList<int>(7, 1));
    }

    void emptyCommandListAndEmptyBatchEndTheSheet() {
        // Opens the in-progress sheet as a batch would before starting.
        runner().showDelayDialog();
        QVERIFY(ui.isSheetOpen(SheetId::inProgress));
        // One empty shard and no commands returns null, raises the "empty command" alert and
        // closes the sheet.
        QCOMPARE(runner().multiCommonAction({{}}, {}), nullptr);
        QVERIFY(ui.calls.contains(QStringLiteral("alert:错误|指令为空")));
        QVERIFY(!ui.isSheetOpen(SheetId::inProgress));

        runner().showDelayDialog();
        const MachineOperationOutcome outcome =
            waitForBatch([&] { runner().multiCommonAction({}, {QStringLiteral("ascset|0,led,0-1")}); }, 2000);
        QVERIFY(!outcome.cancelled);
        QCOMPARE(outcome.successList.size() + outcome.failList.size(), 0);
        QVERIFY(!ui.isSheetOpen(SheetId::inProgress));
    }

    // A later reply replaces an earlier one; closing the sheet forgets them.
    void freeCommandKeepsEachMachinesLatestReply() {
        // The ninth and tenth Tessel boards.
        const QStringList ips = ofKind(SimMinerKind::Tessel, 10).mid(8);
        select(ips);
        SendCommandController &send = controller->operations().sendCommands();
        // Segment "6" opens the free-command sheet, whose target text joins the addresses with " ,
        // ".
        controller->onSegmentPressed("6");
        QVERIFY(ui.isSheetOpen(SheetId::sendCommand));
        QCOMPARE(send.sendToText(), ips.join(" , "));
        // A command of only spaces is refused and sendCommand returns null.
        send.setCommandText(QStringLiteral("  "));
        QCOMPARE(send.sendCommand(), nullptr);

        send.setCommandText(QStringLiteral("ascset|0,led,0-1"));
        // The first send turns the LEDs on; the second, below, turns them off.
        waitForBatch([&] { QVERIFY(send.sendCommand()); });
        send.setCommandText(QStringLiteral("ascset|0,led,0-0"));
        waitForBatch([&] { send.sendCommand(); });
        QVERIFY(!send.isSending());
        // Two entries after two sends: the later reply replaced the earlier one for each machine.
        QCOMPARE(send.commandResponseMap().size(), 2);
        for (const auto &[ip, reply] : send.commandResponseMap()) {
            QVERIFY(ips.contains(ip));
            QVERIFY2(reply.contains("led off"), qPrintable(reply));
            QVERIFY(!farm->state(ip).ledOn);
        }
        // No summary for free commands.
        QVERIFY(ui.messages.isEmpty());
        controller->closeDialog();
        QVERIFY(!ui.isSheetOpen(SheetId::sendCommand));
        // Closing the sheet clears both the replies and the command text.
        QVERIFY(send.commandResponseMap().isEmpty());
        QVERIFY(send.commandText().isEmpty());
    }

    // Change pool on every kind: the three slots and the reboot, the worker in its chosen form, an empty pool 3
    // sent empty, and no password in the log.
    void changePoolWritesEverySlotAndMasksThePasswords() {
        PoolModel profile;
        profile.id = QStringLiteral("p1");
        profile.name = QStringLiteral("Main");
        profile.worker = QStringLiteral("acct");
        profile.pool1 = QStringLiteral("stratum+tcp://pool.example:3333");
        profile.pool2 = QStringLiteral("stratum+tcp://backup.example:3333");
        profile.pool3 = QString();
        // The password holds a double quote, and pool 3 is empty.
        profile.password = QStringLiteral("s3cr\"et");
        PlaceService::to()->pools().addPool(profile);
        // The eleventh Tessel, fifth Q905 and fifth Antminer.
        const QString ordinary = ofKind(SimMinerKind::Tessel, 11).last();
        const QString q905 = ofKind(SimMinerKind::TesselQ905, 5).last();
        const QString antminer = ofKind(SimMinerKind::Antminer, 5).last();
        select({ordinary, q905, antminer});
        ChangePoolController &pools = controller->operations().changePools();
        controller->onSegmentPressed("7");
        QVERIFY(ui.isSheetOpen(SheetId::changePool));
        // Calling changePool before any profile is chosen raises the "select pool" alert.
        pools.changePool();
        QVERIFY(ui.calls.contains(QStringLiteral("alert:错误|请选择矿池")));
        pools.selectPool(profile);
        pools.setWorkType(1);
        const qsizetype logBefore = logText().size();
        const MachineOperationOutcome outcome = waitForBatch([&] { pools.changePool(); });
        // Changing the pool asks first and warns that the machines restart.
        QCOMPARE(ui.confirmations.last().second, QStringLiteral("修改矿池后机器会自动进行重启"));
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(outcome.successList.size(), 3);
        QVERIFY(!ui.isSheetOpen(SheetId::changePool));
        for (const QString &ip : {ordinary, q905}) {
            const SimMinerState miner = farm->state(ip);
            QCOMPARE(miner.pools.size(), 3);
            QCOMPARE(miner.pools[0].url, profile.pool1.value());
            // Both Tessel kinds have all three slots set, the third sent empty.
            QCOMPARE(miner.pools[0].user, QStringLiteral("acct.") + QString(ip).replace('.', 'x'));
            QCOMPARE(miner.pools[0].password, profile.password.value());
            QCOMPARE(miner.pools[1].url, profile.pool2.value());
            QCOMPARE(miner.pools[2].url, QString());
        }
        // An Antminer adds the pools it is given (not the empty third one) and keeps its own worker form.
        const SimMinerState unit = farm->state(antminer);
        const auto added = std::find_if(unit.pools.begin(), unit.pools.end(),
                                        [&](const SimPoolSlot &pool) { return pool.url == profile.pool1.value(); });
        QVERIFY(added != unit.pools.end());
        QCOMPARE(added->user, QStringLiteral("acct.") + QString(antminer).replace('.', 'x'));
        QCOMPARE(added->password, profile.password.value());
        // Only two pools are added to the Antminer; the empty third one is not sent.
        QCOMPARE(unit.commandCounts.value("addpool"), 2); // no empty pool to add

        // The log after the batch shows no part of the password.
        QVERIFY(!logText().mid(logBefore).contains(QStringLiteral("s3cr")));
        QVERIFY(!logText().mid(logBefore).contains(QStringLiteral(",vulk,")));

        // Work type 2 leaves the worker name as stored, "acct".
        pools.setWorkType(2);
        select({ordinary});
        pools.selectPool(profile);
        waitForBatch([&] { pools.changePool(); });
        QCOMPARE(farm->state(ordinary).pools[0].user, QStringLiteral("acct"));
    }

    // A value that would shift the command's fields is refused before any machine gets a command.
    void changePoolRefusesACommaInAValue() {
        PoolModel profile;
        profile.id = QStringLiteral("p2");
        // A comma in the worker name is refused up front.
        profile.worker = QStringLiteral("acct,evil");
        profile.pool1 = QStringLiteral("stratum+tcp://pool.example:3333");
        PlaceService::to()->pools().addPool(profile);
        const QString ordinary = ofKind(SimMinerKind::Tessel, 13).last();
        const int before = farm->state(ordinary).commandsReceived;
        select({ordinary});
        controller->operations().changePools().selectPool(profile);
        QSignalSpy finished(&runner(), &BatchCommandRunner::batchFinished);
        controller->operations().changePools().changePool();
        // The latest UI call is an alert that starts with "the worker name".
        QVERIFY(ui.calls.last().startsWith(QStringLiteral("alert:错误|the worker name")));
        QTest::qWait(100);
        // No batch finished, the board got no command and the in-progress sheet stayed closed.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(farm->state(ordinary).commandsReceived, before);
        QVERIFY(!ui.isSheetOpen(SheetId::inProgress));
    }

    void changePoolWithoutProfilesLeadsToThePoolSettings() {
        const QList<PoolModel> profiles = PlaceService::to()->pools().poolList();
        // Removes every stored profile so the pool list is empty.
        for (const PoolModel &profile : profiles)
            PlaceService::to()->pools().delPool(profile);
        QVERIFY(controller->operations().changePools().pools().isEmpty());
        QSignalSpy settings(controller.get(), &PcHomeController::poolSettingsRequested);
        controller->onSegmentPressed("7");
        // With no profile, changePool requests the pool settings once instead of opening the
        // change-pool sheet.
        controller->operations().changePools().changePool();
        QCOMPARE(settings.count(), 1);
        QVERIFY(!ui.isSheetOpen(SheetId::changePool));
    }

    // Power mode 12 with restart: each kind gets its forms; a refusal stops that machine.
    void switchModeSendsEachKindItsFormsAndJudgesReplies() {
        // The twelfth Tessel, sixth Q905 and sixth Antminer.
        const QString ordinary = ofKind(SimMinerKind::Tessel, 12).last();
        const QString q905 = ofKind(SimMinerKind::TesselQ905, 6).last();
        const QString antminer = ofKind(SimMinerKind::Antminer, 6).last();
        select({ordinary, q905, antminer});
        const int antminerRestarts = farm->state(antminer).commandCounts.value("restart");
        SwitchModeController &modes = controller->operations().switchModes();
        controller->onSegmentPressed("5");
        // The first save, with mode 3 and level 7, must not raise the 注意 confirmation.
        modes.changeSwitchMode("3");
        modes.setPowerLevel("7");
        modes.saveSwitchMode();
        QVERIFY(!ui.calls.contains(QStringLiteral("confirm:注意")));
        // Level 12 with restart type 1 is the batch that runs.
        modes.setPowerLevel("12");
        modes.setRestartType(1);
        const MachineOperationOutcome outcome = waitForBatch([&] { modes.saveSwitchMode(); });
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(outcome.successList.size(), 3);
        QVERIFY(!ui.isSheetOpen(SheetId::switchMode));
        // Each kind receives its own values: the ordinary board mode 2 level 12, the Q905 mode 0
        // level 2, the Antminer mode 2 and one more restart.
        QCOMPARE(farm->state(ordinary).workMode, QStringLiteral("2"));
        QCOMPARE(farm->state(ordinary).workLevel, QStringLiteral("12"));
        QCOMPARE(farm->state(q905).workMode, QStringLiteral("0"));
        QCOMPARE(farm->state(q905).workLevel, QStringLiteral("2"));
        QCOMPARE(farm->state(antminer).workMode, QStringLiteral("2"));
        QCOMPARE(farm->state(antminer).commandCounts.value("restart"), antminerRestarts + 1);

        // High performance without restart: nothing goes to a Q905 board, which is skipped; a board that does not
        // answer fails.
        controller->onSegmentPressed("5");
        modes.changeSwitchMode("2");
        modes.setRestartType(2);
        // The Q905 board, an ordinary board and the refused address, with high performance and
        // restart type 2.
        select({q905, ordinary, refused});
        const MachineOperationOutcome second = waitForBatch([&] { modes.saveSwitchMode(); });
        QCOMPARE(second.successList, QStringList{ordinary});
        QCOMPARE(second.failList, QStringList{refused});
        QCOMPARE(second.skipList, QStringList{q905});
        // The Q905 board got no workmode command; it is listed as skipped, not failed.
        QCOMPARE(farm->state(q905).commandCounts.value("ascset|0,workmode,1"), 0);
    }
};

RIGWELL_TEST_MAIN(TestBatch)
#include "test_batch.moc"
