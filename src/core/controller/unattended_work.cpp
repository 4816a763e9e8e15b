/*
 * Runs the auto-scan timer and the schedule jobs only while this process holds the schedules' run
 * lock. The constructor builds both workers from the shared services and hooks. It also wires two
 * reactions: the scan-loop switch in the place's scan settings, and the lock-taken signal that
 * starts the work once the lock has been acquired. start either takes the lock and calls run, or
 * names the current holder. stop stops the timer, stops following schedules, stops the jobs and
 * only then releases the lock.
 */
#include "unattended_work.h"

#include "controller/batch_command_runner.h"
#include "engine/auto_scan_timer.h"
#include "engine/schedule_jobs.h"
#include "port/ui_port.h"
#include "service/place_service.h"

UnattendedWork::UnattendedWork(HomeServices services, BatchCommandRunner *runner, Hooks hooks, QObject *parent)
    : QObject(parent), m_services(services),
      m_autoScan(std::make_unique<AutoScanTimer>(services.place, hooks.isScanning, hooks.reScan)),
      m_scheduleJobs(
          std::make_unique<ScheduleJobs>(services.place, services.machineDao, &runner->service(), hooks.isScanning)) {
    m_autoScan->setBusyCheck(hooks.busyWith);
    if (m_services.place) {
        // The switch may be turned by another process on the same settings: the timer follows it where it runs.
        connect(&m_services.place->scan(), &ScanSettingsStore::enableScanLoopChanged, this, [this](bool on) {
            // Turning the switch off stops the timer in any process. Turning it on restarts it
            // only in the lock holder, so a process waiting for the lock never starts its own
            // loop.
            if (!on)
                stopScanTimer();
            else if (m_scheduleJobs->holdsRunLock())
                startScanTimer();
        });
    }
    // The lock came free and this process took it, so it starts the same work start would have run
    // and tells the operator.
    connect(m_scheduleJobs.get(), &ScheduleJobs::runLockTaken, this, [this] {
        run();
        m_services.ui->showMessage(QStringLiteral("计划任务和自动扫描现在由本程序运行"));
    });
}

UnattendedWork::~UnattendedWork() {
    stopFollowingSchedules();
}

void UnattendedWork::stopFollowingSchedules() {
    m_scheduleJobs->stopFollowing();
}

void UnattendedWork::start() {
    // The timer is stopped before the lock is tried, so a process that fails to take the lock
    // keeps no timer of its own running.
    m_autoScan->stopScanTimer();
    if (m_scheduleJobs->takeRunLock())
        run();
    else
        m_services.ui->showMessage(
            UiText(QStringLiteral("计划任务和自动扫描由 @holder 运行"), {{"holder", m_scheduleJobs->runLockHolder()}}));
}

void UnattendedWork::stop() {
    m_autoScan->stopScanTimer();
    stopFollowingSchedules();
    m_scheduleJobs->stopAllJobs();
    // The lock is given up last, after the timer and every job have stopped.
    m_scheduleJobs->releaseRunLock();
}

void UnattendedWork::run() {
    m_autoScan->startScanTimer();
    if (m_services.place)
        m_scheduleJobs->followSchedules(m_services.place->schedules());
}

void UnattendedWork::startScanTimer() {
    // Another process on these settings runs the loop; a running timer keeps its rhythm.
    if (m_scheduleJobs->runsElsewhere() || m_autoScan->isActive())
        return;
    m_autoScan->startScanTimer();
}

void UnattendedWork::stopScanTimer() {
    if (m_autoScan->isActive() || m_autoScan->isWaiting())
        m_autoScan->stopScanTimer();
}
