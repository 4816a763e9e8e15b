#include "controller/batch_command_runner.h"
#include "controller/pc_home_controller.h"
#include "controller/unattended_work.h"
#include "db/machine_log_dao.h"
#include "engine/schedule_jobs.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "service/db_service.h"
#include "test_env.h"

#include <QFile>
#include <QSignalSpy>

// Sleep/wake schedules against a simulated farm, on a clock that reaches the due time a moment after the job
// starts: which miners get the command (the schedule's own farm, its count, the wake rules), the wait for a scan,
// and what deleting or disabling a schedule does to a run.
class TestScheduleJobs : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<BatchCommandRunner> runner;
    std::unique_ptr<ScheduleJobs> jobs;
    bool scanning = false;
    QString ownFarm;   // the current farm
    QString otherFarm; // a second farm, not current
    QStringList ordinary, q905;
    static constexpr int kScanWaitMs = 40;

    static PlaceService *place() { return PlaceService::to(); }
    static MachineLogDao *machines() { return DbService::to()->machineDao.get(); }

    static MachineLogModel record(const QString &ip, const QString &placeId, const QString &softoff,
                                  std::optional<QString> cpu, const QString &status) {
        MachineLogModel m;
        m.placeId = placeId;
        m.ip = ip;
        m.dna = ip;
        m.softoff = softoff;
        m.cpu = cpu;
        m.systemstatu = status;
        return m;
    }
    static ScheduleModel schedule(const QString &id, const QString &placeId, const QString &action, int count) {
        return {id, placeId, action, QStringLiteral("07:05"), QStringList{}, count, true, QStringLiteral("5 7 * * *")};
    }
    int softoffs(const QString &ip) const { return farm->state(ip).commandCounts.value("ascset|0,softoff"); }
    int reboots(const QString &ip) const { return farm->state(ip).reboots; }
    static QString logText() {
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // New jobs see 07:04:59.9 on their clock now, so their first due time (07:05) comes a moment later.
    void dueInAMoment() {
        const QDateTime base = QDateTime(QDate(2026, 3, 2), QTime(7, 4, 59, 900));
        QElapsedTimer elapsed;
        elapsed.start();
        jobs->setClock([base, elapsed] { return base.addMSecs(elapsed.elapsed()); });
    }
    // Adds the schedule, its first due time a moment away.
    void add(const ScheduleModel &s) {
        dueInAMoment();
        place()->schedules().addSchedule(s);
    }
    // Adds the schedule and waits for its first run to end; false when it did not.
    bool addAndRun(const ScheduleModel &s) {
        QSignalSpy ended(jobs.get(), &ScheduleJobs::runEnded);
        add(s);
        return ended.wait(20000);
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<MachineOperationOutcome>();
        QVERIFY(rigwell::test::startServices(4));
        SimFarmOptions options;
        options.segments = {QStringLiteral("127.215.0.1-12")};
        options.tesselPercent = 50;
        options.q905Percent = 50;
        options.antminerPercent = 0;
        options.seed = 7;
        farm = std::make_unique<SimFarm>(options);
        QString error;
        QVERIFY2(farm->start(&error), qPrintable(error));
        for (const SimMinerState &miner : farm->states())
            (miner.kind == SimMinerKind::TesselQ905 ? q905 : ordinary) << miner.ip;
        QVERIFY(ordinary.size() >= 4 && q905.size() >= 3);

        ownFarm = place()->currentPlaceId();
        otherFarm = QStringLiteral("f2");
        place()->doAddPlace(Place{otherFarm, QStringLiteral("Second"), std::nullopt});
        place()->scan().changeThreadDelay(0.0);
    }

    void init() {
        ui.calls.clear();
        scanning = false;
        machines()->cleanMachineLog();
        runner = std::make_unique<BatchCommandRunner>(HomeServices::registered(&ui), nullptr);
        runner->setTimeoutMs(1000);
        jobs = std::make_unique<ScheduleJobs>(place(), machines(), &runner->service(), [this] { return scanning; });
        jobs->setScanWaitMs(kScanWaitMs);
        jobs->followSchedules(place()->schedules());
    }

    void cleanup() {
        jobs->stopFollowing();
        while (!place()->schedules().scheduleList().isEmpty())
            place()->schedules().delSchedule(
                *place()->schedules().scheduleList().first().id); // an id of the list itself, as callers may
        jobs.reset();
        runner.reset();
    }

    // The schedule's own farm, not the current one; no sheet opens and no summary shows.
    void sleepActsOnTheSchedulesFarmOnly() {
        const QStringList mine{ordinary[0], q905[0]};
        const QStringList current{ordinary[1], q905[1]};
        QList<MachineLogModel> rows;
        for (const QString &ip : mine)
            rows << record(ip, otherFarm, "0", farm->state(ip).cpu, "In Work");
        for (const QString &ip : current)
            rows << record(ip, ownFarm, "0", farm->state(ip).cpu, "In Work");
        machines()->saveBatchMachineLog(rows);
        QHash<QString, int> before;
        for (const QString &ip : mine + current)
            before[ip] = softoffs(ip);

        QVERIFY(addAndRun(schedule("s1", otherFarm, "1", 10)));

        for (const QString &ip : mine)
            QCOMPARE(softoffs(ip), before[ip] + 1);
        for (const QString &ip : current)
            QCOMPARE(softoffs(ip), before[ip]);
        QVERIFY(logText().contains(QStringLiteral("矿场:f2 执行的操作:睡眠 操作，机器数:2")));
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - 睡眠与唤醒需要拆分为 2 个分片")));
        for (const QString &call : std::as_const(ui.calls))
            QVERIFY2(!call.startsWith("open:") && !call.startsWith("message:") && !call.startsWith("alert:"),
                     qPrintable(call));
    }

    void countLimitsTheMachines() {
        const QStringList working{ordinary[2], ordinary[3], q905[2], q905[0]};
        QList<MachineLogModel> rows;
        QHash<QString, int> before;
        for (const QString &ip : working) {
            rows << record(ip, ownFarm, "0", farm->state(ip).cpu, "In Work");
            before[ip] = softoffs(ip);
        }
        machines()->saveBatchMachineLog(rows);
        QVERIFY(addAndRun(schedule("s2", ownFarm, "1", 2)));
        int slept = 0;
        for (const QString &ip : working)
            slept += softoffs(ip) - before[ip];
        QCOMPARE(slept, 2);
    }

    // Waking: an ordinary board in sleep state 5 with a CPU, a Q905 board in state 4 reporting idle; not a record
    // without a CPU, nor a Q905 board in state 5.
    void wakeChoosesBySleepStateAndBoard() {
        const QString ordinaryAsleep = ordinary[0], q905Idle = q905[0];
        const QString withoutCpu = ordinary[1], q905InState5 = q905[1];
        machines()->saveBatchMachineLog({record(ordinaryAsleep, ownFarm, "5", "K210", "In Work"),
                                         record(q905Idle, ownFarm, "4", "Q905", "In_Idle"),
                                         record(withoutCpu, ownFarm, "5", std::nullopt, "In_Idle"),
                                         record(q905InState5, ownFarm, "5", "Q905", "In_Idle")});
        QHash<QString, int> before;
        for (const QString &ip : {ordinaryAsleep, q905Idle, withoutCpu, q905InState5})
            before[ip] = reboots(ip);
        QVERIFY(addAndRun(schedule("s3", ownFarm, "2", 10)));
        QCOMPARE(reboots(ordinaryAsleep), before[ordinaryAsleep] + 1);
        QCOMPARE(reboots(q905Idle), before[q905Idle] + 1);
        QCOMPARE(reboots(withoutCpu), before[withoutCpu]);
        QCOMPARE(reboots(q905InState5), before[q905InState5]);
    }

    void nothingToDoEndsTheRun() {
        QVERIFY(addAndRun(schedule("s4", ownFarm, "2", 3)));
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - 没有找到要执行的机器, 结束..")));
        QVERIFY(logText().contains(QStringLiteral("矿场:") + ownFarm +
                                   QStringLiteral(" 执行的操作:唤醒 操作，目标机器数:3  实际查询数:0")));
    }

    // A run due during a scan waits, and sends as soon as the scan has ended.
    void waitsForTheScanToEnd() {
        const QString ip = ordinary[2];
        machines()->saveBatchMachineLog({record(ip, ownFarm, "0", "K210", "In Work")});
        const int before = softoffs(ip);
        scanning = true;
        QSignalSpy ended(jobs.get(), &ScheduleJobs::runEnded);
        add(schedule("s5", ownFarm, "1", 1));
        const QString waiting = QStringLiteral("[PlaceService] - 正在扫描IP中, 等待10秒后重新检查是否扫描中");
        QTRY_VERIFY_WITH_TIMEOUT(logText().count(waiting) >= 3, 10000);
        QCOMPARE(softoffs(ip), before);
        QVERIFY(ended.isEmpty());
        scanning = false;
        QVERIFY(ended.wait(20000));
        QCOMPARE(softoffs(ip), before + 1);
    }

    // Deleting or disabling the schedule of a run that waits for a scan ends the run: nothing is sent after the
    // scan. A deleted schedule's job is gone; a disabled one's stays for its later due times.
    void aRunWaitingForAScanStopsWithItsSchedule_data() {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("deleted") << true;
        QTest::newRow("disabled") << false;
    }
    void aRunWaitingForAScanStopsWithItsSchedule() {
        QFETCH(bool, deleteIt);
        const QString ip = ordinary[3];
        machines()->saveBatchMachineLog({record(ip, ownFarm, "0", "K210", "In Work")});
        const int before = softoffs(ip);
        scanning = true;
        QSignalSpy ended(jobs.get(), &ScheduleJobs::runEnded);
        add(schedule("s6", ownFarm, "1", 1));
        QTRY_VERIFY_WITH_TIMEOUT(jobs->isRunning("s6"), 10000);
        if (deleteIt)
            place()->schedules().delSchedule("s6");
        else
            place()->schedules().enableSchedule("s6", false);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!jobs->isRunning("s6"));
        QCOMPARE(jobs->job("s6") != nullptr, !deleteIt);
        scanning = false;
        QTest::qWait(5 * kScanWaitMs); // the wait the run was in would have ended by now
        QCOMPARE(softoffs(ip), before);
    }

    void disabledScheduleSendsNothing() {
        const QString ip = q905[2];
        machines()->saveBatchMachineLog({record(ip, ownFarm, "0", "Q905", "In Work")});
        const int before = softoffs(ip);
        ScheduleModel off = schedule("s7", ownFarm, "1", 5);
        off.enable = false;
        QVERIFY(addAndRun(off));
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - 不执行...")));
        QCOMPARE(softoffs(ip), before);
        QVERIFY(jobs->job("s7")); // it keeps its job: enabling it again makes the next due time act
    }

    void deletedScheduleNeverFires() {
        QSignalSpy ended(jobs.get(), &ScheduleJobs::runEnded);
        add(schedule("s8", ownFarm, "1", 5));
        place()->schedules().delSchedule("s8");
        QVERIFY(!jobs->job("s8"));
        QVERIFY(!ended.wait(500)); // its due time, a moment after the start, has passed
    }

    // At start-up a stored expression that cannot be read is logged and skipped; the other schedules run.
    void unreadableExpressionIsSkippedAtStart() {
        jobs->stopFollowing();
        ScheduleModel broken = schedule("s9", ownFarm, "1", 1);
        broken.scheduleCode = QStringLiteral("61 7 * * *");
        QVERIFY(place()->schedules().addSchedule(broken)); // no runner yet: stored only
        place()->schedules().addSchedule(schedule("s10", ownFarm, "1", 1));
        dueInAMoment();
        jobs->followSchedules(place()->schedules());
        QCOMPARE(jobs->jobIds(), QStringList{"s10"});
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ")));
    }

    // The home controller runs the jobs from onInit to onClose.
    void homeControllerRunsTheJobs() {
        jobs->stopFollowing();
        place()->schedules().addSchedule(schedule("s11", ownFarm, "1", 1));
        PcHomeController controller(HomeServices::registered(&ui));
        controller.onInit();
        QCOMPARE(place()->schedules().jobFollower(), &controller.unattended().scheduleJobs());
        QCOMPARE(controller.unattended().scheduleJobs().jobIds(), QStringList{"s11"});
        controller.onClose();
        QCOMPARE(place()->schedules().jobFollower(), nullptr);
        QVERIFY(controller.unattended().scheduleJobs().jobIds().isEmpty());
    }
};

RIGWELL_TEST_MAIN(TestScheduleJobs)
#include "test_schedule_jobs.moc"
