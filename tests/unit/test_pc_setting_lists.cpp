// The settings screen's Mining Pools, Alert Threshold and Schedule pages, driven through the controller with a
// scripted person.
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "miner/command_vocabulary.h"
#include "port/view_regions.h"
#include "setting_fixture.h"
#include "test_env.h"

#include <QDateTime>

using rigwell::test::SettingFixture;

namespace {

// Drives the pool, trigger and schedule controllers through a SettingFixture that init builds
// fresh for every slot and cleanup drops. Each test calls controller methods, then checks two
// things: the lists stored on f->place, and what the fixture recorded of the screen (ui.calls,
// open sheets, confirmations, the log). poolFields and draft build the text a person would type
// into the pool and schedule sheets. storeMachine saves one scanned machine so that opening the
// schedule sheet can be judged on how old the scan is. Each data-driven test pairs a _data table
// with the slot of the same name, and QFETCH reads every row by column name.
PoolFields poolFields(const QString &name, const QString &password = QStringLiteral("p4ss-word")) {
    return {name,
            QStringLiteral("acct.1"),
            QStringLiteral("stratum+tcp://127.0.0.1:3333"),
            QStringLiteral("stratum+tcp://127.0.0.1:3334"),
            QStringLiteral("stratum+tcp://127.0.0.1:3335"),
            password};
}

// Fixes the action to "2", which scheduleSave expects back as the stored action. Hour and minute
// go in as numbers, but the count stays text so that the controller's own parsing of it is what
// gets tested, e.g. "2.9", "0.5" or "two".
ScheduleDraft draft(int hour, int minute, const QStringList &days, const QString &count) {
    ScheduleDraft d;
    d.action = QStringLiteral("2");
    d.hour = hour;
    d.minute = minute;
    d.weekdays = days;
    d.countText = count;
    return d;
}

} // namespace

// QtTest calls init before and cleanup after every private slot, so no stored pool, trigger,
// schedule or recorded UI call carries over from one test to the next.
class TestPcSettingLists : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingFixture> f;

    // A machine of the current farm scanned `minutesAgo` minutes ago (absent: no scan time).
    void storeMachine(std::optional<qint64> minutesAgo) {
        MachineLogModel machine;
        machine.placeId = f->currentFarm().id;
        machine.ip = QStringLiteral("127.0.5.1");
        machine.dna = QStringLiteral("dna-1");
        // A negative value puts the scan time in the future: -60 sets updateAt one hour ahead of
        // now, since 60 minutes times 60000 ms is added instead of subtracted.
        if (minutesAgo)
            machine.updateAt = QDateTime::currentMSecsSinceEpoch() - *minutesAgo * 60000;
        f->machines->saveMachineLog(machine);
    }

private slots:
    // Each slot gets a new fixture, so UI calls, confirmations and stored lists start fresh.
    void init() { f = std::make_unique<SettingFixture>(); }
    void cleanup() { f.reset(); }

    void poolsAddEditCopyDelete() {
        // This add runs before any sheet is opened and is refused for the empty password, so
        // nothing reaches the farm's pool list.
        QVERIFY(
            !f->controller->pools().addPool(poolFields(QStringLiteral("main"), QString()))); // every field is required
        QVERIFY(f->place->pools().poolList().isEmpty());

        // The sheet is opened first so the test can see that a successful add closes it.
        f->controller->pools().openPoolSheet();
        QVERIFY(f->ui.isSheetOpen(SheetId::poolSettings));
        QVERIFY(f->controller->pools().addPool(poolFields(QStringLiteral("main"))));
        QVERIFY(!f->ui.isSheetOpen(SheetId::poolSettings));
        QCOMPARE(f->place->pools().poolList().size(), 1);
        const PoolModel first = f->place->pools().poolList().first();
        // The model keeps the password as typed; it is the log, checked at the end, that must not
        // show it.
        QCOMPARE(first.password, std::optional<QString>(QStringLiteral("p4ss-word")));

        // Opening the sheet with a stored profile puts it in editing mode, and editingPool then
        // returns exactly that profile.
        f->controller->pools().openPoolSheet(first);
        QCOMPARE(f->controller->pools().editingPool(), std::optional<PoolModel>(first));
        // The edit tries to change the name, worker and password at once; only worker and password
        // are expected to change.
        PoolFields changed = poolFields(QStringLiteral("renamed"), QStringLiteral("n3w-pass"));
        changed.worker = QStringLiteral("acct.2");
        QVERIFY(f->controller->pools().editPool(first, changed));
        const PoolModel edited = f->place->pools().poolList().first();
        QCOMPARE(edited.id, first.id);
        QCOMPARE(edited.name, first.name); // the name cannot change while editing
        QCOMPARE(edited.worker, std::optional<QString>(QStringLiteral("acct.2")));
        QCOMPARE(edited.password, std::optional<QString>(QStringLiteral("n3w-pass")));

        // copyPool appends the duplicate at the end of the list, so last() is the copy.
        f->controller->pools().copyPool(edited);
        QCOMPARE(f->place->pools().poolList().size(), 2);
        PoolModel copy = f->place->pools().poolList().last();
        QVERIFY(copy.id != edited.id);
        // Giving the copy the original's id lets one comparison prove that every other field was
        // copied unchanged.
        copy.id = edited.id;
        QCOMPARE(copy, edited);

        // A declined confirmation must leave both profiles; the second delPool, with the answer
        // set to true, removes only the one whose id matches edited and leaves the copy.
        f->ui.confirmAnswer = false;
        f->controller->pools().delPool(edited);
        QCOMPARE(f->place->pools().poolList().size(), 2);
        f->ui.confirmAnswer = true;
        f->controller->pools().delPool(edited);
        // The last confirmation shows the fixed title and question for deleting a pool.
        QCOMPARE(f->ui.confirmations.last(), qMakePair(QStringLiteral("确认删除"), QStringLiteral("确认删除矿池吗")));
        QCOMPARE(f->place->pools().poolList().size(), 1);
        const QString log = f->log();
        // Both the delete and the edit are logged, but neither the first nor the changed password
        // appears anywhere in the log text.
        QVERIFY(log.contains(QStringLiteral("删除矿池  ")) && log.contains(QStringLiteral("编辑矿池  ")));
        QVERIFY(!log.contains(QStringLiteral("p4ss-word")) && !log.contains(QStringLiteral("n3w-pass")));
    }

    // A profile that the set-pool command would refuse is not stored, added or edited, with that command's message.
    void unsendablePoolsAreNotStored_data() {
        QTest::addColumn<int>("field"); // 1 worker, 2-4 pool 1-3, 5 password, as PoolFields
        QTest::addColumn<QString>("text");
        // Each row puts one of comma, line feed, bar or carriage return into a single field; the
        // test requires setPool to throw for every row.
        QTest::newRow("comma in a pool address") << 3 << "stratum+tcp://127.0.0.1:3334,x";
        QTest::newRow("line break in the worker") << 1 << "acct\n1";
        QTest::newRow("bar in the password") << 5 << "p4ss|word";
        QTest::newRow("carriage return in pool 3") << 4 << "stratum+tcp://127.0.0.1:3335\r";
    }
    void unsendablePoolsAreNotStored() {
        QFETCH(int, field);
        QFETCH(QString, text);
        PoolFields typed = poolFields(QStringLiteral("bad"));
        // The pointers follow PoolFields order, so a row's number picks the member to overwrite;
        // index 0, the name, is never chosen.
        QString *const fields[] = {&typed.name,  &typed.worker, &typed.pool1,
                                   &typed.pool2, &typed.pool3,  &typed.password};
        *fields[field] = text;
        // Builds the expected message from the command vocabulary itself: setPool runs for slots 0
        // to 2 with the typed values, and the first slot that throws supplies the message and ends
        // the loop.
        QString sendMessage;
        const QStringList pools{typed.pool1, typed.pool2, typed.pool3};
        try {
            for (int slot = 0; slot < 3; ++slot)
                CommandVocabulary::setPool(QStringLiteral("root"), QStringLiteral("root"), slot, pools[slot],
                                           typed.worker, typed.password);
        } catch (const std::invalid_argument &error) {
            sendMessage = QString::fromUtf8(error.what());
        }
        // A non-empty message proves the row really is unsendable before the controller is tested
        // with it.
        QVERIFY(!sendMessage.isEmpty());

        f->controller->pools().openPoolSheet();
        QVERIFY(!f->controller->pools().addPool(typed));
        QVERIFY(f->place->pools().poolList().isEmpty());
        // The refusal shows an alert with the fixed title, a bar, then exactly the command's own
        // message.
        QCOMPARE(f->ui.calls.last(), QStringLiteral("alert:注意|") + sendMessage);
        QVERIFY(f->ui.isSheetOpen(SheetId::poolSettings)); // to correct and save again

        // A valid profile is stored, so the edit below has a target.
        QVERIFY(f->controller->pools().addPool(poolFields(QStringLiteral("good"))));
        const PoolModel stored = f->place->pools().poolList().first();
        // Editing the valid profile with the bad fields fails, and the list still holds exactly
        // the stored profile, unchanged.
        QVERIFY(!f->controller->pools().editPool(stored, typed));
        QCOMPARE(f->place->pools().poolList(), QList<PoolModel>{stored});
        QCOMPARE(f->ui.calls.last(), QStringLiteral("alert:注意|") + sendMessage);
    }

    void triggerAdd_data() {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("description");
        // Attribute "1" is a pool trigger. The typed text is empty and unused; pool index "1"
        // picks the second profile, so "backup" becomes the stored value.
        QTest::newRow("pool by position") << "1" << 1 << ""
                                          << "backup"
                                          << "Pool Greater than backup";
        // Attribute "2" with unit 1 stores the typed number as it is and shows it with two
        // decimals.
        QTest::newRow("celsius") << "2" << 1 << "40"
                                 << "40"
                                 << "Ambient Temperature Greater than 40.00 °C";
        // With unit 2 the typed value is converted before storing: (104 - 32) × 5 / 9 = 40, stored
        // as "40.00", while the description shows 104.00 °F again.
        QTest::newRow("fahrenheit") << "2" << 2 << "104"
                                    << "40.00"
                                    << "Ambient Temperature Greater than 104.00 °F";
        // The letter O in place of a zero makes the text not a number, so it is refused.
        QTest::newRow("not a number") << "2" << 1 << "4O"
                                      << ""
                                      << "";
        // A lone space counts as no value and is refused.
        QTest::newRow("empty") << "2" << 2 << " "
                               << ""
                               << "";
    }
    void triggerAdd() {
        QFETCH(QString, attribute);
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, description);
        // Two profiles are needed so that pool index "1" exists.
        QVERIFY(f->controller->pools().addPool(poolFields(QStringLiteral("main"))));
        QVERIFY(f->controller->pools().addPool(poolFields(QStringLiteral("backup"))));
        // The unit is set before the sheet opens, so both conversion and description use it.
        f->controller->general().changeTempUnit(unit);
        // The state before any sheet is attribute "1" and condition "4"; the final checks expect
        // the same state back after a save.
        QCOMPARE(f->controller->triggers().selectedAttribute(), QStringLiteral("1"));
        QCOMPARE(f->controller->triggers().selectedCondition(), QStringLiteral("4"));

        f->controller->triggers().openTriggerSheet();
        f->controller->triggers().setSelectedAttribute(attribute);
        // Every row uses condition "1", which the descriptions show as Greater than.
        f->controller->triggers().setSelectedCondition(QStringLiteral("1"));
        f->controller->triggers().setSelectedPoolIndex(QStringLiteral("1"));
        // For temperature rows, the static triggerValueError must report an error exactly when the
        // row is expected to be refused.
        if (attribute == QLatin1String("2"))
            QCOMPARE(TriggerSettingController::triggerValueError(typed).has_value(), stored.isEmpty());
        const bool saved = f->controller->triggers().doAddTrigger(typed);

        QCOMPARE(saved, !stored.isEmpty());
        const QList<TriggerModel> triggers = f->controller->triggers().visibleTriggers();
        QCOMPARE(triggers.size(), saved ? 1 : 0);
        // A refused trigger keeps its sheet open for correction; a saved one closes it.
        QCOMPARE(f->ui.isSheetOpen(SheetId::triggerSheet), !saved);
        if (!saved)
            return;
        const TriggerModel trigger = triggers.first();
        // The new trigger belongs to the current farm and starts enabled.
        QCOMPARE(trigger.placeId, std::optional<QString>(f->currentFarm().id));
        QCOMPARE(trigger.triggerValue, std::optional<QString>(stored));
        QCOMPARE(trigger.enable, std::optional<bool>(true));
        QCOMPARE(f->controller->triggers().triggerDescription(trigger), description);
        // The next sheet opens as a fresh one: Pool and Not equal, never Pool with a temperature comparison.
        QCOMPARE(f->controller->triggers().selectedAttribute(), QStringLiteral("1"));
        QCOMPARE(f->controller->triggers().selectedCondition(), QStringLiteral("4"));
        // The pool choice resets to index "0" as well.
        QCOMPARE(f->controller->triggers().selectedPoolIndex(), QStringLiteral("0"));
    }

    // The value is stored in Celsius and shown in whatever unit is set when it is read: entered as
    // 104 in unit 2, it reads as 40.00 °C once the unit is changed to 1.
    void aTemperatureReadsInTheUnitOfTheMoment() {
        f->controller->general().changeTempUnit(2);
        f->controller->triggers().setSelectedAttribute(QStringLiteral("2"));
        QVERIFY(f->controller->triggers().doAddTrigger(QStringLiteral("104")));
        const TriggerModel trigger = f->controller->triggers().visibleTriggers().first();
        // The log records the original value and the converted one.
        QVERIFY(f->log().contains(QStringLiteral("[doAddTrigger]华氏度转换摄氏度，原值为:104,转换后的值为:40.00")));
        f->controller->general().changeTempUnit(1);
        QVERIFY(f->controller->triggers().triggerDescription(trigger).endsWith(QStringLiteral(" 40.00 °C")));
    }

    void triggersNeedAFarmAndAPoolAndAreDeletedAfterConfirmation() {
        // No pool profile: a pool trigger cannot name one.
        QVERIFY(!f->controller->triggers().doAddTrigger(QString()));
        QVERIFY(f->place->triggers().triggerList().isEmpty());
        QVERIFY(f->ui.calls.last().startsWith(QStringLiteral("alert:注意|")));

        // A temperature trigger names no pool, so it can be added while no profile exists.
        f->controller->triggers().setSelectedAttribute(QStringLiteral("2"));
        QVERIFY(f->controller->triggers().doAddTrigger(QStringLiteral("30")));
        const TriggerModel trigger = f->place->triggers().triggerList().first();
        // Disabling writes enable false into the stored list itself, not only into the view.
        f->controller->triggers().doEnableTrigger(trigger, false);
        QCOMPARE(f->place->triggers().triggerList().first().enable, std::optional<bool>(false));
        f->ui.confirmAnswer = true;
        f->controller->triggers().doDelTrigger(trigger);
        // The delete is confirmed with the fixed question for triggers.
        QCOMPARE(f->ui.confirmations.last().second, QStringLiteral("确认删除触发器吗"));
        QVERIFY(f->place->triggers().triggerList().isEmpty());

        // After the current farm is deleted, an add must be refused before anything else happens:
        // the only UI call is the alert asking for a farm.
        f->controller->farms().delPlace(f->currentFarm());
        f->ui.calls.clear();
        QVERIFY(!f->controller->triggers().doAddTrigger(QStringLiteral("30")));
        QCOMPARE(f->ui.calls, QStringList{QStringLiteral("alert:注意|请先选择一个场地")});
    }

    void scheduleSheetOpensOnlyOnFreshData_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("minutesAgo"); // -1: no machine, -2: a machine without a scan time
        QTest::addColumn<QString>("expected");
        // With the scan loop off, the sheet is refused even though a machine was scanned one
        // minute ago.
        QTest::newRow("loop off") << false << 1 << "alert:提示|请确保已开启自动扫描功能";
        QTest::newRow("no machine") << true << -1 << "alert:提示|请重新扫描之后在尝试设置";
        QTest::newRow("older than one interval") << true << 6 << "alert:提示|请重新扫描之后在尝试设置";
        // A scan time one hour in the future is also treated as stale.
        QTest::newRow("scanned in the future") << true << -60 << "alert:提示|请重新扫描之后在尝试设置";
        QTest::newRow("fresh") << true << 1 << "open:schedule_sheet";
        // A machine without any scan time does not block the sheet.
        QTest::newRow("no scan time") << true << -2 << "open:schedule_sheet";
    }
    void scheduleSheetOpensOnlyOnFreshData() {
        QFETCH(bool, loop);
        QFETCH(int, minutesAgo);
        QFETCH(QString, expected);
        f->place->scan().updateScanLoop(loop); // the interval stays 5 minutes
        // -2 stores a machine with no scan time, -1 stores nothing, and any other value is the
        // scan's age in minutes.
        if (minutesAgo == -2)
            storeMachine(std::nullopt);
        else if (minutesAgo != -1)
            storeMachine(minutesAgo);
        // Clearing the calls leaves only what openScheduleSheet itself causes, so exactly one call
        // is compared.
        f->ui.calls.clear();
        f->controller->schedules().openScheduleSheet();
        QCOMPARE(f->ui.calls, QStringList{expected});
    }

    void scheduleSave_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("code"); // empty: refused
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("repeat");
        // The seven days, starting with "7", which the every day row uses to produce a star.
        const QStringList all{"7", "1", "2", "3", "4", "5", "6"};
        // Days picked out of order come out sorted in the code ("1,5") and in the repeat labels
        // (Monday, then Friday).
        QTest::newRow("Monday and Friday") << 8 << 30 << QStringList{"5", "1"} << "3"
                                           << "30 8 * * 1,5" << 3 << QStringList{"周一", "周五"};
        // All seven days collapse to "*" in the code and to a single repeat label.
        QTest::newRow("every day") << 23 << 5 << all << "10"
                                   << "5 23 * * *" << 10 << QStringList{"每天"};
        // A count of "2.9" keeps only its whole part, 2, and day "7" stays 7 in the code.
        QTest::newRow("whole part") << 0 << 0 << QStringList{"7"} << "2.9"
                                    << "0 0 * * 7" << 2 << QStringList{"周日"};
        // The whole part of "0.5" is 0, which is below one and refused.
        QTest::newRow("below one") << 8 << 30 << all << "0.5"
                                   << "" << 0 << QStringList();
        QTest::newRow("not a number") << 8 << 30 << all << "two"
                                      << "" << 0 << QStringList();
        QTest::newRow("no count") << 8 << 30 << all << ""
                                  << "" << 0 << QStringList();
        // Without a day the save is refused with its own alert; scheduleSave checks that it is the
        // only UI call.
        QTest::newRow("no day") << 8 << 30 << QStringList() << "3"
                                << "" << 0 << QStringList();
    }
    void scheduleSave() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QStringList, days);
        QFETCH(QString, count);
        QFETCH(QString, code);
        QFETCH(int, stored);
        QFETCH(QStringList, repeat);
        // The fixture is told the schedule sheet is open, so the test can observe whether saving
        // closes it.
        f->ui.open << QString(SheetId::scheduleSheet);
        const bool saved = f->controller->schedules().scheduleCheckAndSave(draft(hour, minute, days, count));
        QCOMPARE(saved, !code.isEmpty());
        // The sheet closes only on a successful save.
        QCOMPARE(f->ui.isSheetOpen(SheetId::scheduleSheet), !saved);
        const QList<ScheduleModel> schedules = f->controller->schedules().visibleSchedules();
        QCOMPARE(schedules.size(), saved ? 1 : 0);
        if (days.isEmpty())
            QCOMPARE(f->ui.calls, QStringList{QStringLiteral("alert:提示|请选择星期")});
        if (!saved)
            return;
        const ScheduleModel schedule = schedules.first();
        QCOMPARE(schedule.scheduleCode, std::optional<QString>(code));
        QCOMPARE(schedule.count, std::optional<int>(stored));
        QCOMPARE(schedule.placeId, std::optional<QString>(f->currentFarm().id));
        QCOMPARE(schedule.action, std::optional<QString>(QStringLiteral("2")));
        // The time is stored zero-padded as HH:MM; for example, 8 and 30 give "08:30" and 0 and 0
        // give "00:00".
        QCOMPARE(schedule.time,
                 std::optional<QString>(
                     QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'))));
        QCOMPARE(ScheduleSettingController::repeatKeys(schedule), repeat);
        // Exactly one job is started, for the new schedule's id.
        QCOMPARE(f->jobs.started, QStringList{*schedule.id});
        // A successful save shows loading, then success, closes the sheet and dismisses the
        // loading, in that order and with nothing else.
        QCOMPARE(f->ui.calls, (QStringList{"loading", "success:", "close:schedule_sheet", "dismiss"}));
    }

    void aScheduleWhoseJobDidNotStartIsAnErrorButStaysStored() {
        // When the job runner refuses, the save returns false, yet the record stays stored and the
        // loading is still dismissed last.
        f->jobs.refuse = true;
        QVERIFY(!f->controller->schedules().scheduleCheckAndSave(draft(8, 30, {"1"}, "3")));
        QCOMPARE(f->place->schedules().scheduleList().size(), 1);
        QVERIFY(f->ui.calls.contains(QStringLiteral("error:调度任务未启动")));
        QVERIFY(!f->ui.calls.contains(QStringLiteral("success:")));
        QCOMPARE(f->ui.calls.last(), QStringLiteral("dismiss"));
    }

    void schedulesOfTheChosenFarmAreSwitchedAndDeletedThere() {
        const Place north = f->addFarm(QStringLiteral("north"), QStringLiteral("North"));
        // The controller moves to the north farm, and new schedules go there.
        f->controller->switchTmpPlace(north.id);
        QVERIFY(f->controller->schedules().scheduleCheckAndSave(draft(6, 0, {"1"}, "5")));
        QCOMPARE(f->controller->schedules().visibleSchedules().size(), 1);
        QCOMPARE(f->controller->schedules().visibleSchedules().first().placeId, std::optional<QString>(north.id));
        // The service's current-farm list stays empty, so only the controller's view moved to
        // north, not the service's current farm.
        QVERIFY(f->place->schedules().currPlaceScheduleList().isEmpty());

        const ScheduleModel schedule = f->controller->schedules().visibleSchedules().first();
        f->controller->schedules().doEnableSchedule(schedule, false);
        QCOMPARE(f->controller->schedules().visibleSchedules().first().enable, std::optional<bool>(false));
        // The delete asks with the fixed question for schedules, and the view is empty afterwards.
        f->controller->schedules().doDelSchedule(schedule);
        QCOMPARE(f->ui.confirmations.last().second, QStringLiteral("确认删除调度器吗"));
        QVERIFY(f->controller->schedules().visibleSchedules().isEmpty());
    }
};

RIGWELL_TEST_MAIN(TestPcSettingLists)
#include "test_pc_setting_lists.moc"
