#pragma once

#include "port/home_services.h"

#include <QObject>
#include <functional>
#include <memory>

class AutoScanTimer;
class BatchCommandRunner;
class ScheduleJobs;

// The work that runs without the operator: the auto-scan timer and the sleep/wake schedules' jobs. Both run in the
// one process per store that holds the schedules' run lock; another process waits for the lock and takes the work
// over when it comes.
class UnattendedWork : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isScanning;
        std::function<void()> reScan;
        // What the operator is doing that a due scan waits for; empty when nothing.
        std::function<QString()> busyWith;
    };

    UnattendedWork(HomeServices services, BatchCommandRunner *runner, Hooks hooks, QObject *parent = nullptr);
    ~UnattendedWork() override;

    AutoScanTimer &autoScan() { return *m_autoScan; }
    ScheduleJobs &scheduleJobs() { return *m_scheduleJobs; }

    // Takes the run lock and runs the work, or tells the person which process runs it.
    void start();
    // Stops the timer and the jobs and gives the run lock up.
    void stop();
    // The auto-scan switch was turned on: the timer starts, unless another process runs the loop or it already runs.
    void startScanTimer();
    void stopScanTimer();

private:
    void run();
    void stopFollowingSchedules();

    HomeServices m_services;
    std::unique_ptr<AutoScanTimer> m_autoScan;
    std::unique_ptr<ScheduleJobs> m_scheduleJobs;
};
