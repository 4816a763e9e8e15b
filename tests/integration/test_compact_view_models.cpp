/*
 * Tests the compact layout's view models by wrapping one shared PcHomeController and
 * PcReportController, built in initTestCase, in a HomeViewModel and a SettingViewModel. Scan and
 * detail-refresh timeouts are cut to 300 ms so that silent simulated miners fail quickly. Tests
 * either seed the machine store directly or start a short-lived SimFarm, then drive the view
 * models. They check the store, the persisted settings document and the calls recorded by
 * FakeUiPort. init clears those calls before each test. Most tests start by making a new farm
 * current, so segments and records from earlier tests do not sit in the current farm.
 */
#include "app/hi_constant.h"
#include "controller/compact/home_view_model.h"
#include "controller/compact/machine_detail_view_model.h"
#include "controller/compact/setting_view_model.h"
#include "controller/pc_home_controller.h"
#include "controller/pc_report_controller.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "model/miner_family.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QSignalSpy>

// The narrow layout's view models against the real store and settings, and its scan and detail refresh against
// simulated miners on 127.225.x.x and 127.226.x.x.
class TestCompactViewModels : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    // Members are destroyed in reverse order, so the view models, which hold references to the
    // controller and report, go before them.
    std::unique_ptr<PcHomeController> controller; // the wide layout's controllers the view models adapt
    std::unique_ptr<PcReportController> report;
    std::unique_ptr<HomeViewModel> home;
    std::unique_ptr<SettingViewModel> settings;
    static constexpr int kTimeoutMs = 300;

    PlaceService *places() { return PlaceService::to(); }
    MachineLogDao *machines() { return DbService::to()->machineDao.get(); }

    static MachineLogModel machine(const QString &placeId, int n, const QString &type = QStringLiteral("Tessel")) {
        MachineLogModel record;
        record.placeId = placeId;
        record.ip = QStringLiteral("127.225.200.%1").arg(n);
        record.dna = QStringLiteral("dna-%1").arg(n);
        record.ghsspd = QString::number(n * 1000);
        record.machineType = type;
        return record;
    }

    // Clears the whole store, every farm included, and then saves count records under the current
    // farm.
    void storeMachines(int count) {
        machines()->cleanMachineLog();
        QList<MachineLogModel> list;
        for (int n = 1; n <= count; ++n)
            list << machine(places()->currentPlaceId(), n);
        machines()->saveBatchMachineLog(list);
    }

    // The document as the settings store holds it now.
    static AppSettingModel storedDocument() { return HiConstant::readSettingConfig(); }

    // A farm of its own, made current, with no segment yet.
    Place freshCurrentFarm(const QString &name) {
        // The new place is both added and made current, so later segment calls act on it.
        const Place farm = SettingViewModel::newPlace(name);
        settings->addPlace(farm);
        settings->changeCurrentPlace(farm.id);
        return farm;
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices(4));
        const HomeServices services = HomeServices::registered(&ui);
        controller = std::make_unique<PcHomeController>(services);
        report = std::make_unique<PcReportController>(
            PcReportController::Services{services.place, services.machineDao, &controller->scanner()});
        home = std::make_unique<HomeViewModel>(services, *controller, *report);
        settings = std::make_unique<SettingViewModel>(services, *controller);
        controller->scanner().setTimeoutMs(kTimeoutMs);
        controller->detailRefresh().setTimeoutMs(kTimeoutMs);
    }

    // Clearing before each test lets comparisons of ui.calls see only that test's calls.
    void init() { ui.calls.clear(); }

    void loadMorePagesByTwentyAndStopsAtTheLast() {
        // 45 records in pages of twenty give 20, 40 and then 45 listed rows across page indexes 1,
        // 2 and 3.
        storeMachines(45);
        home->doInit();
        QCOMPARE(home->machineList().size(), 20);
        QCOMPARE(home->pageIndex(), 1);
        // powers covers all 45 stored records, not just the loaded page.
        QCOMPARE(home->powers().size(), 45);
        QCOMPARE(home->ranges().size(), 5);
        home->loadNextPage();
        QCOMPARE(home->machineList().size(), 40);
        QCOMPARE(home->pageIndex(), 2);
        home->loadNextPage();
        QCOMPARE(home->machineList().size(), 45);
        QCOMPARE(home->pageIndex(), 3);
        // Asking for more past the last page returns nothing and leaves the list and page index
        // unchanged.
        QVERIFY(home->loadData(true, home->searchText()).isEmpty());
        QCOMPARE(home->machineList().size(), 45);
        QCOMPARE(home->pageIndex(), 3);
        // Pulling down starts again from page 1.
        home->reloadFirstPage();
        QCOMPARE(home->machineList().size(), 20);
        QCOMPARE(home->pageIndex(), 1);
        // A search narrows page 1 to the matching addresses.
        home->submitSearch(QStringLiteral("  127.225.200.7  "));
        QCOMPARE(home->searchText(), QStringLiteral("127.225.200.7"));
        QCOMPARE(home->machineList().size(), 1);
        home->setShowSearchBar(false); // hiding the bar forgets the search text
        QVERIFY(home->searchText().isEmpty());
    }

    void selectionIsClearedWhenTheViewChanges_data() {
        QTest::addColumn<bool>("turnMultiSelectOff");
        QTest::newRow("multi-select turned off") << true;
        QTest::newRow("cards and table list swapped") << false;
    }

    void selectionIsClearedWhenTheViewChanges() {
        QFETCH(bool, turnMultiSelectOff);
        storeMachines(3);
        home->doInit();
        QCOMPARE(home->machineList().size(), 3);
        home->setMultiSelect(true);
        home->selectedMachineCard(*home->machineList()[0].id, true);
        home->selectedMachineCard(*home->machineList()[2].id, true);
        // Selecting the same card again with true does not add it twice, so two ids remain.
        home->selectedMachineCard(*home->machineList()[2].id, true);
        QCOMPARE(home->selectedIds().size(), 2);
        // With a selection, the action makes exactly one UI call, and selectedIdsText lists the
        // two ids as "[a, b]".
        home->actionPressed(QStringLiteral("1"));
        QCOMPARE(ui.calls.size(), 1);
        QVERIFY(ui.calls.first().endsWith(QStringLiteral("|当前已经选择的Card : @ids")));
        QCOMPARE(home->selectedIdsText(),
                 QStringLiteral("[%1, %2]").arg(*home->machineList()[0].id).arg(*home->machineList()[2].id));
        if (turnMultiSelectOff) {
            home->setMultiSelect(false);
        } else {
            // The filter bar is shown first so the swap can also be seen to hide it.
            home->setShowFilterBar(true);
            home->setListView(!home->isListView());
            QVERIFY(!home->showFilterBar());
        }
        QVERIFY(home->selectedIds().isEmpty());
        // Restores multi-select and card view for later tests.
        home->setMultiSelect(false);
        home->setListView(false);
    }

    void columnFlagsFollowTheFilterChips() {
        QCOMPARE(HomeViewModel::optionalColumns().size(), 15);
        QVERIFY(home->isColumnVisible(QStringLiteral("PS_FIELD")));
        QSignalSpy regions(home.get(), &HomeViewModel::regionChanged);
        // Hiding a column emits regionChanged naming the MachineList region; the column is shown
        // again afterwards.
        home->showOrHideColumn(QStringLiteral("PS_FIELD"), false);
        QVERIFY(!home->isColumnVisible(QStringLiteral("PS_FIELD")));
        QCOMPARE(regions.takeFirst().at(0).toString(), QStringLiteral("MachineList"));
        home->showOrHideColumn(QStringLiteral("PS_FIELD"), true);
    }

    void scanStoresTheFarmsRecordsAndGoesPastBadReplies() {
        const Place farm = freshCurrentFarm(QStringLiteral("scan farm"));
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.228.0.1-6")};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        options.seed = 4;
        // Worker cap 4 over 6 addresses: slices (.1 .2) (.3 .4) (.5 .6). The garbage reply at .5 must not cost .6.
        options.faults = {{SimFault::Silent, QStringLiteral("127.228.0.3"), 0},
                          {SimFault::Garbage, QStringLiteral("127.228.0.5"), 0}};
        SimFarm sim(options);
        QString error;
        QVERIFY2(sim.start(&error), qPrintable(error));
        // nullopt means the segment was accepted; it expands to six addresses.
        QCOMPARE(settings->addNetworkSegment(QStringLiteral("127.228.0.1-6")), std::nullopt);
        QCOMPARE(settings->addressCount(QStringLiteral("127.228.0.1-6")), 6);
        // This record sits in another farm, to show that a scan replaces only the current farm's
        // records.
        machines()->saveMachineLog(machine(QStringLiteral("another farm"), 99)); // a scan keeps the other farms

        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        settings->startScan();
        QVERIFY(settings->isScanning());
        // Six addresses split into slices of two give three workers.
        QCOMPARE(controller->scanner().workerCount(), 3);
        QVERIFY(finished.wait(15000));
        QVERIFY(!settings->isScanning());

        // Four stored records: the silent .3 and the garbage-replying .5 are left out, while .6,
        // which shares a slice with .5, is kept.
        QCOMPARE(machines()->selectCount(farm.id), 4);
        QCOMPARE(machines()->selectCount(QStringLiteral("another farm")), 1);
        QStringList ips;
        for (const MachineLogModel &record : home->machineList()) {
            ips << record.ip.value_or(QString());
            QCOMPARE(record.placeId, farm.id);
            QCOMPARE(record.machineType, MinerFamilies::machineTypeText(MinerFamily::Tessel));
        }
        ips.sort();
        QCOMPARE(ips, QStringList({"127.228.0.1", "127.228.0.2", "127.228.0.4", "127.228.0.6"}));
    }

    void scanWithoutAddressesKeepsTheStore_data() {
        QTest::addColumn<bool>("enabledSegmentWithoutAddresses");
        QTest::newRow("no enabled segment") << false;
        QTest::newRow("enabled segment without stored addresses") << true;
    }

    void scanWithoutAddressesKeepsTheStore() {
        QFETCH(bool, enabledSegmentWithoutAddresses);
        const Place farm = freshCurrentFarm(QStringLiteral("empty farm"));
        // The segment is enabled, but the empty address list means it contributes nothing to scan.
        if (enabledSegmentWithoutAddresses)
            places()->addNetworkSegment(farm, QStringLiteral("127.225.9.1-3"), QString()); // the addresses never stored
        // The two records go to the new farm. The refused scan must leave both in place, emit no
        // scanFinished, and produce only the message call.
        storeMachines(2);
        ui.calls.clear();
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        settings->startScan();
        QCOMPARE(ui.calls, QStringList{QStringLiteral("message:无IP数据")});
        QVERIFY(!settings->isScanning());
        QCOMPARE(machines()->selectCount(), 2);
        QCOMPARE(finished.count(), 0);
    }

    void segmentAndFarmRefusals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        // Blank-only text counts as empty. A value of 300 in one part and a range running
        // downward, such as 50-40, are both refused as bad format.
        QTest::newRow("empty") << ""
                               << "请输入网段";
        QTest::newRow("blank") << "   "
                               << "请输入网段";
        QTest::newRow("already there") << "127.225.50.1-4"
                                       << "网段已存在";
        QTest::newRow("already there, typed with blanks") << " 127.225.50.1-4 "
                                                          << "网段已存在";
        QTest::newRow("bad syntax") << "127.225.50.300"
                                    << "网段不合法请检查格式";
        QTest::newRow("bad range") << "127.225.50-40.1"
                                   << "网段不合法请检查格式";
    }

    void segmentAndFarmRefusals() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        freshCurrentFarm(QStringLiteral("refusals"));
        // Each row gets its own fresh farm, so this first add always succeeds before the refused
        // one is tried.
        QCOMPARE(settings->addNetworkSegment(QStringLiteral("127.225.50.1-4")), std::nullopt);
        ui.calls.clear();
        QCOMPARE(settings->addNetworkSegment(text), std::optional<QString>(refusal));
        QCOMPARE(ui.calls, QStringList{QStringLiteral("message:") + refusal});
        // After a refusal, the one existing segment and its four addresses are left as they were.
        QCOMPARE(settings->getCurrentSegment()->segmentList->size(), 1);
        QCOMPARE(settings->addressCount(QStringLiteral("127.225.50.1-4")), 4);
    }

    void deletingFarmsAndSegmentsAsksFirst() {
        const Place farm = freshCurrentFarm(QStringLiteral("to delete"));
        QCOMPARE(settings->addNetworkSegment(QStringLiteral("127.225.60.1-3")), std::nullopt);
        const int before = int(settings->placeList().size());
        // A blank name adds no farm.
        settings->addPlace(SettingViewModel::newPlace(QStringLiteral("  ")));
        QCOMPARE(settings->placeList().size(), before);

        // With confirmations declined, neither the segment nor the farm is deleted.
        ui.confirmAnswer = false;
        settings->requestDelNetworkSegment(QStringLiteral("127.225.60.1-3"));
        settings->requestDelPlace(farm);
        QCOMPARE(settings->placeList().size(), before);
        QCOMPARE(settings->addressCount(QStringLiteral("127.225.60.1-3")), 3);

        ui.confirmAnswer = true;
        settings->requestDelNetworkSegment(QStringLiteral("127.225.60.1-3"));
        QVERIFY(settings->getCurrentSegment()->segmentList->isEmpty());
        QCOMPARE(settings->addressCount(QStringLiteral("127.225.60.1-3")), 0);
        // Deleting the current farm leaves no current place. The confirmation dialog's title and
        // text, plus a loading call, are recorded by the fake UI.
        settings->requestDelPlace(farm);
        QCOMPARE(settings->placeList().size(), before - 1);
        QVERIFY(!settings->currentPlace());
        QVERIFY(ui.confirmations.contains(
            qMakePair(QStringLiteral("确认删除"), QStringLiteral("删除场地后,对应的扫描网段也将会被删除"))));
        QVERIFY(ui.calls.contains(QStringLiteral("loading")));
        ui.confirmations.clear();
    }

    void bothLayoutsShareOneSettingsDocument() {
        const Place farm = freshCurrentFarm(QStringLiteral("shared"));
        QSignalSpy regions(settings.get(), &SettingViewModel::regionChanged);
        // The usage mode reaches PlaceService and the stored settings document at once.
        settings->changeUsageMode(1);
        QCOMPARE(places()->usageModel(), 1);
        QCOMPARE(storedDocument().usageModel, std::optional<int>(1));

        // The desktop side changes farms and segments: the compact side sees them, and the usage mode survives.
        const Place desktopFarm{QStringLiteral("desktopfarm"), QStringLiteral("desktop"), std::nullopt};
        regions.clear();
        places()->doAddPlace(desktopFarm);
        QVERIFY(settings->placeList().contains(desktopFarm));
        // A farm added through PlaceService makes the compact side emit regionChanged for the farm
        // selector.
        QVERIFY(regions.contains(QVariantList{QStringLiteral("selectPlaceRadio")}));
        places()->addNetworkSegment(farm, QStringLiteral("127.225.70.1"), QString());
        QCOMPARE(settings->getCurrentEnableSegment(), QStringList{QStringLiteral("127.225.70.1")});
        QCOMPARE(storedDocument().usageModel, std::optional<int>(1));

        // And the compact side's changes are the desktop's.
        settings->enableSegment(QStringLiteral("127.225.70.1"), false);
        QVERIFY(places()->currentEnableSegment().isEmpty());
        settings->changeCurrentPlace(desktopFarm.id);
        QCOMPARE(places()->currentPlaceId(), desktopFarm.id);
        const AppSettingModel stored = storedDocument();
        QCOMPARE(stored.currentPlace->id, desktopFarm.id);
        QCOMPARE(stored.usageModel, std::optional<int>(1));
        // Restores usage mode 0 for later tests.
        settings->changeUsageMode(0);
    }

    void detailRefreshKeepsTheRecordsIdentity() {
        const Place farm = freshCurrentFarm(QStringLiteral("detail"));
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.226.0.1-4")};
        options.tesselPercent = 50;
        options.q905Percent = 0;
        options.antminerPercent = 50;
        options.seed = 4;
        // Addresses .3 and .4 fail in different ways; each must leave its record untouched and
        // raise one alert.
        options.faults = {{SimFault::Garbage, QStringLiteral("127.226.0.3"), 0},
                          {SimFault::Refuse, QStringLiteral("127.226.0.4"), 0}};
        SimFarm sim(options);
        QString error;
        QVERIFY2(sim.start(&error), qPrintable(error));
        machines()->cleanMachineLog();

        QSet<SimMinerKind> refreshedKinds;
        for (const SimMinerState &miner : sim.states()) {
            const bool antminer = miner.kind == SimMinerKind::Antminer;
            // The record takes its number from the last octet of the address and its type from the
            // miner's kind; temp is set to "old" so an overwrite can be seen.
            MachineLogModel old =
                machine(farm.id, miner.ip.section('.', 3).toInt(),
                        MinerFamilies::machineTypeText(antminer ? MinerFamily::Antminer : MinerFamily::Tessel));
            old.ip = miner.ip;
            old.temp = QStringLiteral("old");
            // The stored id is kept so the refreshed row can be reloaded and shown to be the same
            // row.
            old.id = machines()->saveMachineLog(old);
            ui.calls.clear();
            MachineDetailViewModel detail(old, *controller, &ui);
            detail.refresh();
            // The refresh runs asynchronously: it reports refreshing at once, and the test waits
            // up to ten seconds for it to finish.
            QVERIFY(detail.isRefreshing());
            QTRY_VERIFY_WITH_TIMEOUT(!detail.isRefreshing(), 10000);
            const MachineLogModel stored = machines()->selectById(*old.id);
            const bool answers = miner.fault == SimFault::None;
            // Miners that answer produce no UI call. Failing miners produce a single alert and
            // leave both the store and the view model's record unchanged.
            QCOMPARE(ui.calls.isEmpty(), answers);
            if (!answers) {
                QCOMPARE(ui.calls, QStringList{QStringLiteral("alert:提示|未连接到机器请稍后再试")});
                QCOMPARE(stored, old);
                QCOMPARE(detail.record(), old);
                continue;
            }
            QVERIFY(!detail.rawText().isEmpty());
            QCOMPARE(detail.record(), stored);
            // Identity fields (id, ip, place and type) are kept, while temp and ghsspd come from
            // the miner's reply.
            QCOMPARE(stored.id, old.id);
            QCOMPARE(stored.ip, miner.ip);
            QCOMPARE(stored.placeId, farm.id);
            QCOMPARE(stored.machineType, old.machineType);
            QVERIFY(stored.ghsspd.has_value());
            QVERIFY(stored.temp != old.temp);
            refreshedKinds.insert(miner.kind);
        }
        QCOMPARE(refreshedKinds.size(), 2); // an answering Tessel miner and an answering Antminer unit
    }
};

RIGWELL_TEST_MAIN(TestCompactViewModels)
#include "test_compact_view_models.moc"
