// The settings screen's frame, General page, farms, IP segments and login credentials, driven through the
// controller with a scripted person.
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "controller/pc_home_controller.h"
#include "controller/unattended_work.h"
#include "engine/auto_scan_timer.h"
#include "port/view_regions.h"
#include "setting_fixture.h"
#include "test_env.h"

using rigwell::test::SettingFixture;

// QTest calls `init` before and `cleanup` after each test function, so every test starts from a
// new `SettingFixture` with its own controller, services, recorded UI calls and log.
class TestPcSettingController : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingFixture> f;

private slots:
    void init() { f = std::make_unique<SettingFixture>(); }
    void cleanup() { f.reset(); }

    // `onInit` rereads the language and temperature unit from the cache. It also registers the
    // controller so `to()` returns it, and `onClose` clears that registration. Unit 2 is shown as
    // °F.
    void initReadsTheStoredChoicesAndRegisters() {
        QCOMPARE(f->controller->general().languageCode(), QStringLiteral("en"));
        HiCache::getInstance()->setString(QLatin1String(CacheKey::i18nKey), QStringLiteral("zh"));
        HiCache::getInstance()->setInt(QLatin1String(CacheKey::tempUnitKey), 2);
        f->controller->onInit();
        QCOMPARE(f->controller->general().languageCode(), QStringLiteral("zh"));
        QCOMPARE(f->controller->general().tempUnit(), 2);
        QCOMPARE(f->controller->general().getTempUnit(), QStringLiteral("°F"));
        QCOMPARE(PcSettingController::to(), f->controller.get());
        f->controller->onClose();
        QCOMPARE(PcSettingController::to(), nullptr);
    }

    // A fresh fixture has already stored unit 1, so the unit reads as °C before anything is
    // chosen.
    void aFirstStartStoresCelsius() {
        QCOMPARE(HiCache::getInstance()->getInt(QLatin1String(CacheKey::tempUnitKey)), std::optional<qint64>(1));
        QCOMPARE(f->controller->general().getTempUnit(), QStringLiteral("°C"));
    }

    // `switchTmpPlace` picks a farm for this page, overriding the current farm. Switching pages
    // through `onPageChanged` keeps that choice. Tapping a category through `onCategoryTap` clears
    // it, so the page falls back to the current farm, which has no segments.
    void theFarmChoiceIsKeptByThePageSwitcherAndResetByTheList() {
        const Place north = f->addFarm(QStringLiteral("north"), QStringLiteral("North"));
        QCOMPARE(f->place->addSegmentWithAddresses(north, QStringLiteral("127.0.3.1-4"), QString()), std::nullopt);
        f->controller->onCategoryTap(2);
        f->controller->switchTmpPlace(north.id);
        QCOMPARE(f->controller->farms().visibleSegments().size(), 1);
        QCOMPARE(f->controller->targetPlace()->id, north.id);

        f->controller->onPageChanged(4);
        QCOMPARE(f->controller->selectedCategoryIndex(), 4);
        QCOMPARE(f->controller->tempPlaceId(), north.id);
        QCOMPARE(f->controller->farms().visibleSegments().size(), 1);

        f->controller->onCategoryTap(5);
        QCOMPARE(f->controller->selectedCategoryIndex(), 5);
        QVERIFY(f->controller->tempPlaceId().isEmpty());
        QVERIFY(f->controller->farms().visibleSegments().isEmpty()); // the current farm has none
        QCOMPARE(f->controller->targetPlace()->id, f->currentFarm().id);
        QVERIFY(f->regions.contains(QString(ViewRegion::scheduleSetting)));
    }

    void languageChoice_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored"); // empty: removed
        QTest::newRow("zh") << "zh"
                            << "zh";
        QTest::newRow("en") << "en"
                            << "en";
        // Choosing "system" removes the stored key, which reads back as empty through `value_or`.
        QTest::newRow("system forgets the choice") << "system"
                                                   << "";
    }
    void languageChoice() {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        HiCache::getInstance()->setString(QLatin1String(CacheKey::i18nKey), QStringLiteral("zh"));
        f->controller->general().changeLanguage(code);
        QCOMPARE(f->controller->general().languageCode(), code);
        QCOMPARE(HiCache::getInstance()->getString(QLatin1String(CacheKey::i18nKey)).value_or(QString()), stored);
        QVERIFY(f->regions.contains(QString(ViewRegion::pcSetting)));
        // Either no loading indicator was shown, or the last UI call dismissed it.
        QVERIFY(!f->ui.calls.contains(QStringLiteral("loading")) || f->ui.calls.last() == QStringLiteral("dismiss"));
    }

    void generalPageStoresThroughTheServices() {
        f->controller->general().changeTempUnit(2);
        QCOMPARE(f->controller->general().tempUnit(), 2);
        QCOMPARE(HiCache::getInstance()->getInt(QLatin1String(CacheKey::tempUnitKey)), std::optional<qint64>(2));
        // 7 is not an offered unit, so the unit stays at 2.
        f->controller->general().changeTempUnit(7); // not an option
        QCOMPARE(f->controller->general().tempUnit(), 2);

        f->controller->general().changeAutoScan(20);
        f->controller->general().changeThreadCount(16);
        f->controller->general().switchAutoScanLoop(true);
        QCOMPARE(f->place->scan().autoScanSelectedValue(), 20);
        QCOMPARE(f->place->scan().threadCountSelectedValue(), 16);
        QVERIFY(f->controller->general().enableScanLoop());
        // The scan choices go to the place service's scan settings, and the loop switch is logged
        // with its flag.
        QVERIFY(f->log().contains(QStringLiteral("自动扫描配置: flag: true")));

        // No machine table on this side: monitoring is off and the folder opens below the working directory.
        QVERIFY(!f->controller->general().isMonitoring());
        f->controller->general().openLogFolder();
        // The log folder is opened under the current working directory.
        QCOMPARE(f->ui.openedFiles, QStringList{QDir::currentPath() + QStringLiteral("/Documents/machine_logs")});
    }

    // With the machine table beside it (the desktop), the loop switch drives the table's timer and a new unit
    // reaches the table's temperature columns.
    void theMachineTableFollowsTheGeneralPage() {
        // The table shares the fixture's home, and the controller is handed a pointer to it. The
        // loop switch then starts and stops the table's auto-scan timer, and unit 2 reaches the
        // table label as " °F ".
        PcHomeController table(f->home);
        PcSettingController controller({f->home, &table, nullptr, f->config.get()});
        controller.onInit();
        controller.general().switchAutoScanLoop(true);
        QVERIFY(table.unattended().autoScan().isActive());
        controller.general().switchAutoScanLoop(false);
        QVERIFY(!table.unattended().autoScan().isActive());

        controller.general().changeTempUnit(2);
        QCOMPARE(table.table().tempUnitLabel(), QStringLiteral(" °F "));
        QVERIFY(!controller.general().isMonitoring());
        QCOMPARE(controller.general().monitorProgress(), 0.0);
    }

    void farmAddAndDelete_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("ok deletes") << true;
        QTest::newRow("cancel keeps") << false;
    }
    // A blank-only name is refused and nothing is stored.
    void farmAddAndDelete() {
        QFETCH(bool, confirmed);
        QVERIFY(!f->controller->farms().addPlace(QStringLiteral("  "), QString()));
        QCOMPARE(f->place->placeList().size(), 1);

        // The sheet is marked open so the test can see that a successful add closes it.
        f->ui.open << QString(SheetId::placeSettings);
        QVERIFY(f->controller->farms().addPlace(QStringLiteral("North "), QStringLiteral("rack A")));
        QCOMPARE(f->place->placeList().size(), 2);
        const Place north = f->place->placeList().last();
        QCOMPARE(north.placeName, QStringLiteral("North ")); // as typed
        QCOMPARE(north.id.size(), 32);                       // a dashless UUID
        QVERIFY(north.id != f->currentFarm().id);            // a new farm does not become current
        QVERIFY(!f->ui.isSheetOpen(SheetId::placeSettings));
        QVERIFY(f->log().contains(QStringLiteral("addPlace 添加场地参数  ")));

        f->controller->switchTmpPlace(north.id);
        f->ui.calls.clear();
        f->ui.confirmAnswer = confirmed;
        // Deleting asks for confirmation first. If confirmed, loading, success and dismiss follow,
        // and the chosen farm is cleared along with the deleted farm. If cancelled, the only UI
        // call is the confirmation and the choice stays.
        f->controller->farms().delPlace(north);
        QCOMPARE(f->ui.confirmations.last(),
                 qMakePair(QStringLiteral("确认删除"), QStringLiteral("删除场地后,对应的扫描网段也将会被删除")));
        QCOMPARE(f->place->placeList().size(), confirmed ? 1 : 2);
        if (confirmed) {
            QCOMPARE(f->ui.calls, (QStringList{"confirm:确认删除", "loading", "success:", "dismiss"}));
            QVERIFY(f->controller->tempPlaceId().isEmpty()); // the chosen farm went with it
        } else {
            QCOMPARE(f->ui.calls, QStringList{"confirm:确认删除"});
            QCOMPARE(f->controller->tempPlaceId(), north.id);
        }
    }

    void segmentAdd_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("withFarm");
        QTest::addColumn<QString>("alert"); // empty: stored
        QTest::addColumn<int>("addresses"); // the farm's stored addresses afterwards
        QTest::newRow("valid") << " 127.0.2.1-10 " << true << "" << 15;
        QTest::newRow("invalid") << "127.0.2" << true << "注意|网段不合法请检查格式" << 5;
        QTest::newRow("empty") << " " << true << "注意|该字段为必填项" << 5;
        QTest::newRow("duplicate") << "127.0.1.1-5" << true << "注意|网段已存在" << 5;
        // With no farm, the seeded farm is deleted first together with its addresses, so none
        // remain.
        QTest::newRow("no farm") << "127.0.2.1-10" << false << "注意|请先选择一个场地" << 0;
    }
    void segmentAdd() {
        QFETCH(QString, segment);
        QFETCH(bool, withFarm);
        QFETCH(QString, alert);
        QFETCH(int, addresses);
        const Place farm = f->currentFarm();
        QCOMPARE(f->place->addSegmentWithAddresses(farm, QStringLiteral("127.0.1.1-5"), QString()), std::nullopt);
        if (!withFarm) {
            f->ui.confirmAnswer = true;
            // Once the current farm is deleted, there is no current farm and the sheet title drops
            // the farm name.
            f->controller->farms().delPlace(farm);
            QVERIFY(!f->place->currentPlace());
            QCOMPARE(f->controller->farms().segmentSheetTitleFarm(), QStringLiteral("Please enter IP segment"));
        } else {
            QCOMPARE(f->controller->farms().segmentSheetTitleFarm(),
                     QStringLiteral("Please enter IP segment (Farm: My Farm)"));
        }
        const int segmentsBefore = f->place->getSegmentListByPlaceId(farm.id).size();
        f->ui.calls.clear();
        // The sheet is marked open. It must close on success and stay open after an alert.
        f->ui.open << QString(SheetId::scanIpSettings);

        const bool stored = f->controller->farms().doAddSegment(segment, QStringLiteral(" east "));

        QCOMPARE(stored, alert.isEmpty());
        QCOMPARE(f->ui.isSheetOpen(SheetId::scanIpSettings), !stored);
        const QList<Segment> segments = f->place->getSegmentListByPlaceId(farm.id);
        QCOMPARE(segments.size(), segmentsBefore + (stored ? 1 : 0));
        QCOMPARE(f->addresses->getScanIpList({}, farm.id).size(), addresses);
        if (stored) {
            QCOMPARE(segments.last().segment, QStringLiteral("127.0.2.1-10"));
            // The description " east " is stored trimmed.
            QCOMPARE(segments.last().desc, std::optional<QString>(QStringLiteral("east")));
            QVERIFY(f->ui.calls.contains(QStringLiteral("success:")));
        } else {
            QVERIFY2(f->ui.calls.contains(QStringLiteral("alert:") + alert), qPrintable(f->ui.calls.join(", ")));
            QVERIFY(!f->ui.calls.contains(QStringLiteral("success:")));
        }
        // Every loading indicator shown is dismissed again, on both the stored and the refused
        // paths.
        QCOMPARE(f->ui.calls.count(QStringLiteral("loading")), f->ui.calls.count(QStringLiteral("dismiss")));
    }

    // A segment added while another farm is chosen belongs to that farm, so the current farm's
    // list stays empty. Toggling it off is logged. A cancelled delete keeps it, and a confirmed
    // one removes it along with its scanned addresses.
    void segmentsOfTheChosenFarmAreSwitchedAndDeletedThere() {
        const Place north = f->addFarm(QStringLiteral("north"), QStringLiteral("North"));
        f->controller->switchTmpPlace(north.id);
        QVERIFY(f->controller->farms().doAddSegment(QStringLiteral("127.0.4.1-3"), QString()));
        QCOMPARE(f->controller->farms().visibleSegments().size(), 1);
        QVERIFY(f->place->segmentList().isEmpty()); // not the current farm's

        f->controller->farms().enableSegment(QStringLiteral("127.0.4.1-3"), false);
        QCOMPARE(f->controller->farms().visibleSegments().first().enable, std::optional<bool>(false));
        QVERIFY(f->log().contains(QStringLiteral("点击了IP是否启用的开关: 127.0.4.1-3 value : [false]")));

        f->ui.confirmAnswer = false;
        f->controller->farms().doDelSegment(QStringLiteral("127.0.4.1-3"));
        QCOMPARE(f->controller->farms().visibleSegments().size(), 1);
        f->ui.confirmAnswer = true;
        f->controller->farms().doDelSegment(QStringLiteral("127.0.4.1-3"));
        QCOMPARE(f->ui.confirmations.last().second, QStringLiteral("确认删除网段吗"));
        QVERIFY(f->controller->farms().visibleSegments().isEmpty());
        QCOMPARE(f->addresses->getScanIpList({}, north.id).size(), 0);
    }

    void credentials() {
        f->controller->credentials().setCredentialMachineType(QStringLiteral("2"));
        // An empty password is refused before the sheet is even marked open.
        QVERIFY(!f->controller->credentials().doAddLoginCredentials(QStringLiteral("root"), QString())); // required
        f->ui.open << QString(SheetId::loginCredentialsSettings);
        QVERIFY(
            f->controller->credentials().doAddLoginCredentials(QStringLiteral("root"), QStringLiteral("s3cret-pass")));
        QVERIFY(!f->ui.isSheetOpen(SheetId::loginCredentialsSettings));
        // After a successful add, the sheet's machine type is back at "1".
        QCOMPARE(f->controller->credentials().credentialMachineType(), QStringLiteral("1")); // the sheet was reset
        QCOMPARE(f->controller->credentials().loginCredentialsList().size(), 1);
        QCOMPARE(f->controller->credentials().loginCredentialsList().first().password,
                 std::optional<QString>(QStringLiteral("s3cret-pass")));
        const QString log = f->log();
        QVERIFY(log.contains(QStringLiteral("添加登陆设定: ")));
        // The password is stored in the list but never written to the log.
        QVERIFY(!log.contains(QStringLiteral("s3cret-pass")));

        f->ui.calls.clear();
        f->controller->credentials().setCredentialMachineType(QStringLiteral("2"));
        QVERIFY(!f->controller->credentials().doAddLoginCredentials(QStringLiteral("admin"), QStringLiteral("other")));
        // A second credential for machine type 2 only raises the alert and is not stored, as the
        // service's own list confirms.
        QCOMPARE(f->ui.calls, QStringList{QStringLiteral("alert:注意|该机器类型已存在")});
        QCOMPARE(f->logins->getLoginCredentialsList().size(), 1);

        f->controller->credentials().setCredentialMachineType(QStringLiteral("1"));
        QVERIFY(f->controller->credentials().doAddLoginCredentials(QStringLiteral("admin"), QStringLiteral("other")));
        // Deleting by machine type "2" after confirmation leaves only the type "1" credential.
        f->controller->credentials().doDelLoginCredentials(QStringLiteral("2"));
        QCOMPARE(f->ui.confirmations.last().second, QStringLiteral("确认删除登陆设定吗"));
        QCOMPARE(f->controller->credentials().loginCredentialsList().size(), 1);
        QCOMPARE(f->controller->credentials().loginCredentialsList().first().machineType, std::optional<QString>("1"));
    }
};

RIGWELL_TEST_MAIN(TestPcSettingController)
#include "test_pc_setting_controller.moc"
