#include "controller/batch_command_runner.h"
#include "controller/home_operations.h"
#include "controller/machine_row_cells.h"
#include "controller/pc_home_controller.h"
#include "controller/scan_progress_text.h"
#include "controller/unattended_work.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "db/scan_state_dao.h"
#include "engine/auto_scan_timer.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_block.h"
#include "engine/scan_coordinator.h"
#include "engine/scan_workers.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "miner/tcp_utils.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>

// A small farm on loopback: ordinary and Q905 Tessel boards, Antminer units, and addresses that
// stay silent, refuse, send garbage or answer past the reply cap (padded or endless). Every test scans it through the
// same controller the desktop and the command line use.
class TestScan : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<PcHomeController> controller;
    QString base;
    static constexpr int kTimeoutMs = 400;

    PlaceService *places() { return PlaceService::to(); }
    MachineLogDao *machines() { return DbService::to()->machineDao.get(); }

    QList<MachineLogModel> stored() { return machines()->getMachineLogList(places()->currentPlaceId(), 1, 1000); }

    bool runScan(int *finishedCount = nullptr) {
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        if (!controller->isScanning())
            return false;
        const bool ok = finished.wait(20000);
        if (finishedCount)
            *finishedCount = int(finished.count());
        return ok;
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        options.segments = {base + ".1-14"};
        options.tesselPercent = 50;
        options.q905Percent = 25;
        options.antminerPercent = 25;
        options.seed = 7;
        options.latencyMinMs = 1;
        options.latencyMaxMs = 10;
        options.faults = {{SimFault::Silent, base + ".10", 0},
                          {SimFault::Refuse, base + ".11", 0},
                          {SimFault::Garbage, base + ".12", 0},
                          {SimFault::HugeReply, base + ".13", 0},
                          {SimFault::EndlessReply, base + ".14", 0}};
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));
        // A second, overlapping segment: the shared addresses must be asked once per pass.
        QCOMPARE(places()->addSegmentWithAddresses(*places()->currentPlace(), base + ".5-8", "again"), std::nullopt);

        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
        controller->scanner().setTimeoutMs(kTimeoutMs);
        controller->detailRefresh().setTimeoutMs(kTimeoutMs);
    }

    void scanStoresEveryAnsweringMachineOnce() {
        QElapsedTimer clock;
        clock.start();
        int finishedCount = 0;
        QVERIFY(runScan(&finishedCount));
        QCOMPARE(finishedCount, 1);
        QVERIFY(!controller->isScanning());

        const auto records = stored();
        QSet<QString> ips;
        for (const MachineLogModel &record : records) {
            QVERIFY2(!ips.contains(*record.ip), qPrintable(*record.ip));
            ips.insert(*record.ip);
            const SimMinerState miner = farm->state(*record.ip);
            const bool antminer = miner.kind == SimMinerKind::Antminer;
            QCOMPARE(*record.machineType, antminer ? QStringLiteral("蚂蚁矿机") : QStringLiteral("Tessel"));
            QCOMPARE(*record.dna, miner.dna);
            QCOMPARE(record.placeId, places()->currentPlaceId());
            QVERIFY(record.type && !record.type->isEmpty());
            QVERIFY(record.pool1Url.has_value());
            QVERIFY(record.worker.has_value());
            QCOMPARE(record.execType, QString());
            if (!antminer) {
                QCOMPARE(record.mask, miner.mask);
                QCOMPARE(record.gateway, miner.gateway);
                QVERIFY(record.cgminer.has_value());
                if (miner.kind == SimMinerKind::TesselQ905)
                    QVERIFY(record.cpu->contains("Q905"));
            }
        }
        QCOMPARE(records.size(), 9); // .1 to .9 answer; the faulty ones are not machines
        for (int i = 1; i <= 9; ++i)
            QVERIFY(ips.contains(base + "." + QString::number(i)));

        // Overlapping segments: every address is asked once per pass.
        QCOMPARE(farm->state(base + ".6").commandCounts.value("estats"), 1);
        // The silent address costs its time-outs, not a whole second per exchange more.
        QVERIFY2(clock.elapsed() < 6 * kTimeoutMs + 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A scan replaces its own farm's records only: another farm's machines stay, and the count the scan ends with
    // is its own farm's.
    void aScanKeepsOtherFarmsRecords() {
        MachineLogModel other;
        other.placeId = QStringLiteral("another-farm");
        other.ip = base + ".200";
        other.dna = QStringLiteral("OTHERFARMDNA");
        machines()->saveBatchMachineLog({other});

        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        QVERIFY(runScan());
        QCOMPARE(finished.first().at(0).toInt(), 9);
        QCOMPARE(machines()->selectCount(QStringLiteral("another-farm")), 1);
        QCOMPARE(stored().size(), 9);
        machines()->cleanMachineLog(QStringLiteral("another-farm"));
    }

    // The DHCP column reads the one-letter code of the network-settings reply: "D" shows "Yes", "S" "No";
    // an Antminer sends no such reply and shows nothing.
    // Each address ends in one state; a machine of the previous scan that did not answer is missing, by its chip id
    // (the one that answers from another address is not); the person reads the counts when the scan ends.
    void scanCountsWhatEachAddressAnsweredAndWhatWentMissing() {
        MachineLogModel gone;
        gone.ip = base + ".200";
        gone.dna = "DNA-GONE";
        gone.type = "TS1266";
        gone.placeId = places()->currentPlaceId();
        machines()->saveBatchMachineLog({gone});
        ui.messages.clear();
        QVERIFY(runScan());
        const ScanCensusSummary census = controller->scanner().lastCensus();
        QCOMPARE(census.miners(), 9);
        // Garbage, and a reply past the cap (padded to megabytes, or endless): something answered, not a miner.
        QCOMPARE(census.count(AddressState::Unknown), 3);
        for (const auto &[ip, state] : DbService::to()->scanStateDao->states(places()->currentPlaceId()))
            if (ip == base + ".13" || ip == base + ".14")
                QVERIFY2(state == AddressState::Unknown, qPrintable(ip + " " + AddressStates::name(state)));
        QCOMPARE(census.count(AddressState::Silent), 1);
        QCOMPARE(census.count(AddressState::Refused), 1);
        QCOMPARE(census.missing, (QList<KnownMachine>{{base + ".200", "DNA-GONE", "TS1266"}}));
        const ScanCensusSummary kept = DbService::to()->scanStateDao->lastSummary(places()->currentPlaceId());
        QCOMPARE(kept.counts, census.counts);
        QCOMPARE(kept.missing, census.missing);
        QCOMPARE(ui.messages.last().key, QStringLiteral("扫描结果"));
        QCOMPARE(ui.messages.last().nextLines.front().key, QStringLiteral("失联矿机"));

        QVERIFY(runScan()); // the same farm again: nothing is missing any more
        QVERIFY(controller->scanner().lastCensus().missing.isEmpty());
        QVERIFY(ui.messages.last().nextLines.empty());
    }

    void dhcpColumnShowsEachMinersAddressMode() {
        QString fixed;
        for (const SimMinerState &miner : farm->states())
            if (miner.kind == SimMinerKind::Tessel && miner.fault == SimFault::None && fixed.isEmpty())
                fixed = miner.ip;
        QVERIFY(!fixed.isEmpty());
        const QString command = QStringLiteral("ascset|0,ip,s,%1,255.255.255.0,%2.254").arg(fixed, base);
        QVERIFY(TcpUtils::sendTcpRequest(fixed, 4028, command, 2000, 2000).value_or(QString()).contains("STATUS=S"));

        QVERIFY(runScan());
        const auto &rows = controller->table().rows();
        QCOMPARE(rows.size(), 9);
        QStringList seen;
        for (const MachineLogModel &record : rows) {
            const SimMinerState miner = farm->state(*record.ip);
            const QString expected = miner.kind == SimMinerKind::Antminer ? QString()
                                     : *record.ip == fixed                ? QStringLiteral("No")
                                                                          : QStringLiteral("Yes");
            QCOMPARE(MachineRowCells::cellValue(record, "protocol", 1, std::nullopt).toString(), expected);
            seen << expected;
        }
        QVERIFY(seen.contains("Yes") && seen.contains("No") && seen.contains(QString()));
    }

    void alertCodesFollowTheFarmTriggers() {
        TriggerModel hot;
        hot.id = "t1";
        hot.placeId = places()->currentPlaceId();
        hot.attribute = "2";
        hot.triggerValue = "-50";
        hot.triggerCondition = "1";
        hot.enable = true;
        places()->triggers().addTrigger(hot);
        QVERIFY(runScan());
        const auto records = stored();
        QCOMPARE(records.size(), 9);
        for (const MachineLogModel &record : records)
            QCOMPARE(record.execType, QStringLiteral("2"));
        places()->triggers().delTrigger(hot);
    }

    void scanIsBusyUntilBothPassesEnd() {
        QList<bool> scanningWhenBlockStored;
        const int asked = farm->state(base + ".1").commandCounts.value("estats");
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        auto probe = connect(&controller->scanner(), &ScanCoordinator::recordsStored, this, [&] {
            if (finished.isEmpty())
                scanningWhenBlockStored << controller->isScanning();
        });
        controller->reScan();
        controller->reScan(); // a second request while busy is ignored
        QVERIFY(finished.wait(20000));
        disconnect(probe);
        QVERIFY(!scanningWhenBlockStored.contains(false));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(farm->state(base + ".1").commandCounts.value("estats"), asked + 1); // once, for the one scan
    }

    void farmWithoutEnabledSegmentsKeepsTheTable() {
        const int before = int(stored().size());
        for (const Segment &segment : places()->segmentList())
            places()->enableSegment(QString(), segment.segment, false);
        ui.calls.clear();
        QVERIFY(!runScan());
        QCOMPARE(ui.calls, QStringList{"alert:注意|无IP Segment数据"});
        QCOMPARE(int(stored().size()), before);
        for (const Segment &segment : places()->segmentList())
            places()->enableSegment(QString(), segment.segment, true);
    }

    // A database that cannot store ends the scan as failed: the person is told, and the count is what the table
    // holds. Refusing to empty the table keeps the previous scan's rows.
    void storageFailureEndsTheScanAsFailed_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("keepsOldRows");
        QTest::newRow("block refused") << "BEFORE INSERT ON tb_machine_log WHEN NEW.ip LIKE '%.3'" << false;
        QTest::newRow("emptying refused") << "BEFORE DELETE ON tb_machine_log" << true;
    }
    void storageFailureEndsTheScanAsFailed() {
        QFETCH(QString, trigger);
        QFETCH(bool, keepsOldRows);
        QVERIFY(runScan());
        const int before = machines()->selectCount();
        QSqlQuery query(DbService::to()->manager->database());
        QVERIFY(query.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        ui.calls.clear();

        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        controller->reScan();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 20000);
        QVERIFY(!controller->isScanning());
        const QString error = finished.first().at(1).toString();
        QVERIFY2(error.contains("disk full"), qPrintable(error));
        QCOMPARE(ui.calls, QStringList{"alert:注意|机器数据保存失败"});
        const int stored = machines()->selectCount();
        QCOMPARE(finished.first().at(0).toInt(), stored);
        QCOMPARE(controller->table().totalCount(), stored);
        if (keepsOldRows)
            QCOMPARE(stored, before);
        else
            QVERIFY(stored < 9);

        QVERIFY(query.exec("DROP TRIGGER refuse"));
        QVERIFY(runScan());
        QCOMPARE(machines()->selectCount(), 9);
    }

    // A hand-edited worker count of 0 or less is taken as 1: the scan runs and ends.
    void scanRunsWithAtLeastOneWorker() {
        const int workers = PlaceService::to()->scan().scanSettings().threadCount;
        PlaceService::to()->scan().changeAutoScanThreadCount(0);
        QCOMPARE(PlaceService::to()->scan().scanSettings().threadCount, 1);
        PlaceService::to()->scan().changeAutoScanThreadCount(-3);
        QVERIFY(runScan());
        QCOMPARE(machines()->selectCount(), 9);
        PlaceService::to()->scan().changeAutoScanThreadCount(workers);
    }

    // Miners that pad their replies up to the cap fill a block early: a worker sends what it holds once the block
    // passes its byte budget, instead of holding a hundred such replies.
    void blocksAreSentByBytesToo() {
        SimFarmOptions options;
        options.segments = {base + ".30-34"};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        options.faults = {{SimFault::HugeReply, "", 100}};
        options.hugeReplyBytes = 250000;
        QString error;
        SimFarm padded(options);
        QVERIFY2(padded.start(&error), qPrintable(error));
        QList<ScanIpModel> addresses;
        for (const QString &ip : padded.addresses()) {
            ScanIpModel address;
            address.ip = ip;
            address.port = 4028;
            addresses << address;
        }
        WorkerPass pass;
        QList<int> blockSizes;
        connect(&pass, &WorkerPass::block, this, [&](const QVariant &payload) {
            const ScanBlock block = payload.value<ScanBlock>();
            if (block.family == MinerFamily::Tessel)
                blockSizes << int(block.answers.size());
        });
        QSignalSpy finished(&pass, &WorkerPass::finished);
        QVERIFY(pass.start({[addresses](const WorkerContext &context) {
            ScanWorkers::isolatePing(ScanWorkers::targetsOf(addresses), context, {kTimeoutMs * 4, 64});
        }}));
        QVERIFY(finished.wait(20000));
        QCOMPARE(blockSizes, QList<int>(5, 1)); // each padded address is past the budget on its own
    }

    void autoScanTickSkipsWhileScanning() {
        places()->scan().updateScanLoop(true);
        AutoScanTimer timer(
            places(), [] { return true; }, [] { QFAIL("a tick must not start a second scan"); });
        timer.setUnitMs(20);
        timer.startScanTimer();
        QCOMPARE(timer.intervalMs(), places()->scan().autoScanSelectedValue() * 20);
        QTest::qWait(timer.intervalMs() * 2 + 50);
        QVERIFY(timer.isActive());
        places()->scan().updateScanLoop(false);
        QTest::qWait(timer.intervalMs() + 50);
        QVERIFY(!timer.isActive()); // a tick with the switch off ends the timer
    }

    void autoScanTimeIsTwelveHour() {
        QCOMPARE(AutoScanTimer::tickTime(QDateTime(QDate(2026, 1, 2), QTime(14, 5, 9))),
                 QStringLiteral("2026-01-02 02:05:09"));
        QCOMPARE(AutoScanTimer::tickTime(QDateTime(QDate(2026, 1, 2), QTime(0, 5, 9))),
                 QStringLiteral("2026-01-02 12:05:09"));
    }

    // The counts beside the bar follow the addresses that have both families' answers, and end at the farm's
    // own numbers; the machines found never outrun the addresses done.
    void progressCountsAddressesAndMachines() {
        QList<ScanProgress> seen;
        auto probe = connect(controller.get(), &PcHomeController::regionChanged, this, [&](const QString &id) {
            if (id == "scan_progress_indicator" && controller->isScanning())
                seen << controller->scanner().progressNow();
        });
        QVERIFY(runScan());
        disconnect(probe);
        QVERIFY(!seen.isEmpty());
        int done = 0;
        int found = 0;
        for (const ScanProgress &progress : seen) {
            QCOMPARE(progress.addressesTotal, 14); // the overlapping segment's addresses count once
            QVERIFY(progress.addressesDone >= done && progress.machinesFound >= found);
            QVERIFY(progress.machinesFound <= progress.addressesDone);
            done = progress.addressesDone;
            found = progress.machinesFound;
        }
        QCOMPARE(done, 14);
        QCOMPARE(found, 9);
        QCOMPARE(controller->scanner().progressNow().addressesTotal, 0); // nothing runs now
    }

    // The time left is said only once the rate means something: a time-out has passed (the silent addresses weigh
    // in) and a hundredth of the addresses is done.
    void timeLeftIsSaidOnlyOnceTheRateMeansSomething_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line"); // the key of the line, then the time left when there is one
        QTest::newRow("nothing done") << 0 << 1000 << qint64(60000) << "扫描进度";
        QTest::newRow("before one time-out") << 500 << 1000 << qint64(4999) << "扫描进度";
        QTest::newRow("under a hundredth") << 9 << 1000 << qint64(60000) << "扫描进度";
        QTest::newRow("a hundredth") << 10 << 1000 << qint64(6000) << "扫描进度及剩余时间 9:54";
        QTest::newRow("half") << 32768 << 65536 << qint64(3723000) << "扫描进度及剩余时间 1:02:03";
        QTest::newRow("all done") << 1000 << 1000 << qint64(60000) << "扫描进度";
    }
    void timeLeftIsSaidOnlyOnceTheRateMeansSomething() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, line);
        const UiText text = ScanProgressText::line({done, total, 7, elapsedMs, 5000});
        QString shown = text.key;
        for (const auto &[name, value] : text.params)
            if (name == "left")
                shown += " " + value;
        QCOMPARE(shown, line);
        QCOMPARE(text.params.first(), qMakePair(QStringLiteral("done"), QLocale(QLocale::English).toString(done)));
    }

    // Stop ends the scan at once with what was stored: the records stay, the message says how many, and the census
    // knows nothing of the addresses that had not answered, so their machines are not missing.
    void stopKeepsWhatWasStored() {
        const QString silent = base + ".10";
        MachineLogModel before;
        before.ip = silent;
        before.dna = "DNA-BEHIND-SILENT";
        before.placeId = places()->currentPlaceId();
        machines()->saveBatchMachineLog({before});
        controller->scanner().setTimeoutMs(5000); // the silent address stays unanswered until the stop
        ui.messages.clear();
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        QSignalSpy stored(&controller->scanner(), &ScanCoordinator::recordsStored);
        controller->reScan();
        QVERIFY(stored.wait(10000));
        controller->stopScan();
        controller->scanner().setTimeoutMs(kTimeoutMs);
        QVERIFY(!controller->isScanning());
        QCOMPARE(finished.count(), 1);
        QVERIFY(controller->scanner().lastScanStopped());
        const int kept = machines()->selectCount();
        QVERIFY(kept > 0);
        QCOMPARE(finished.first().at(0).toInt(), kept);
        QCOMPARE(controller->table().totalCount(), kept);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.last().key, QStringLiteral("扫描已停止"));
        QCOMPARE(ui.messages.last().params, (QList<QPair<QString, QString>>{{"count", QString::number(kept)}}));

        const ScanCensusSummary census = controller->scanner().lastCensus();
        QCOMPARE(census.count(AddressState::Silent), 0);
        QVERIFY(census.missing.isEmpty());
        for (const auto &[ip, state] : DbService::to()->scanStateDao->states(places()->currentPlaceId()))
            QVERIFY2(ip != silent, qPrintable(ip));

        QVERIFY(runScan()); // the next scan runs as ever
        QCOMPARE(machines()->selectCount(), 9);
    }

    // A due auto-scan waits while the operator works on the selection (a sheet on it open, a batch running): it
    // says so in the log and runs as soon as that work ends.
    void autoScanWaitsForTheOperatorsWork_data() {
        QTest::addColumn<QString>("work"); // a sheet id, or "batch"
        QTest::newRow("change IP sheet") << "change_ip";
        QTest::newRow("in-progress sheet") << "in_progress";
        QTest::newRow("batch") << "batch";
    }
    void autoScanWaitsForTheOperatorsWork() {
        QFETCH(QString, work);
        QFile log(QStringLiteral("log_file1.txt"));
        const qint64 logSize = log.size();
        places()->scan().updateScanLoop(true);
        AutoScanTimer &timer = controller->unattended().autoScan();
        timer.setUnitMs(20);
        timer.setRecheckMs(20);
        if (work == "batch") {
            ScanIpModel item;
            item.ip = base + ".10"; // silent: the batch lasts its time-out
            item.port = 4028;
            controller->operations().batches().setTimeoutMs(1500);
            QVERIFY(controller->operations().batches().multiCommonAction({{item}}, {QStringLiteral("ascset|0,led,0-1")},
                                                                         false, QString()));
        } else {
            ui.openSheet(work);
        }
        QSignalSpy scanning(&controller->scanner(), &ScanCoordinator::scanningChanged);
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        timer.startScanTimer();
        QTRY_VERIFY_WITH_TIMEOUT(timer.isWaiting(), 5000);
        QCOMPARE(scanning.count(), 0);
        if (work != "batch") {
            QTest::qWait(timer.intervalMs() * 2); // further ticks keep waiting
            QCOMPARE(scanning.count(), 0);
            ui.closeSheet(work);
        }
        QVERIFY(finished.wait(20000)); // the due scan ran once the work ended
        places()->scan().updateScanLoop(false);
        timer.stopScanTimer();
        // A tick that fell due while the scan ended may have started the next one: the next row starts without it.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->scanner().isScanning(), 20000);
        controller->operations().batches().setTimeoutMs(5000);
        QVERIFY(!scanning.isEmpty() && scanning.first().first().toBool());
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(logSize);
        const QString written = QString::fromUtf8(log.readAll());
        QCOMPARE(written.count(QStringLiteral("自动扫描等待: 操作进行中")), 1);
        QVERIFY(written.indexOf(QStringLiteral("自动扫描等待")) <
                written.indexOf(QStringLiteral("开始重复调用扫描函数")));
    }

    void detailRefreshStoresTheNewRecord_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("tessel") << int(SimMinerKind::Tessel);
        QTest::newRow("antminer") << int(SimMinerKind::Antminer);
    }
    void detailRefreshStoresTheNewRecord() {
        QFETCH(int, kind);
        QVERIFY(runScan());
        std::optional<MachineLogModel> old;
        for (const MachineLogModel &record : stored())
            if (int(farm->state(*record.ip).kind) == kind)
                old = record;
        QVERIFY(old.has_value());
        QTest::qWait(5); // a later updateAt
        QFuture<QString> raw = controller->detailRefresh().refresh(*old);
        QTRY_VERIFY_WITH_TIMEOUT(raw.isFinished(), 5000);
        QVERIFY(!raw.result().isEmpty());
        const MachineLogModel fresh = machines()->selectById(*old->id);
        QCOMPARE(fresh.dna, old->dna);
        QVERIFY(*fresh.updateAt > *old->updateAt);
        if (kind == int(SimMinerKind::Antminer))
            QCOMPARE(fresh.pool2StratumActive, 0);
    }

    void detailRefreshOfASilentMinerChangesNothing() {
        MachineLogModel ghost;
        ghost.id = 999999;
        ghost.ip = base + ".10";
        ghost.machineType = "Tessel";
        QFuture<QString> raw = controller->detailRefresh().refresh(ghost);
        QTRY_VERIFY_WITH_TIMEOUT(raw.isFinished(), 5000);
        QCOMPARE(raw.result(), QString());
        QVERIFY_THROWS_EXCEPTION(std::exception, machines()->selectById(999999));
    }
};

RIGWELL_TEST_MAIN(TestScan)
#include "test_scan.moc"
