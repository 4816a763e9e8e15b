#pragma once

#include "app/cron_scheduler.h"
#include "app/file_lock.h"
#include "engine/schedule_job_follower.h"
#include "service/place_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class BatchService;
class MachineLogDao;
class MachineOperation;

// The sleep/wake schedules' jobs: one cron scheduler per schedule id, each of whose runs picks machines of the
// schedule's own farm at random and sends them the sleep or wake command through the batch service, without a sheet
// or a summary. A run waits while a scan runs. Deleting or disabling a schedule ends its run at once, also one that
// waits for a scan or whose commands are under way. Main thread only.
//
// The schedules and the auto-scan loop run in one process per store, the one holding the run lock: a second
// daemon, or a window beside a daemon, would otherwise send every scheduled command twice.
class ScheduleJobs : public ScheduleJobFollower {
    Q_OBJECT
public:
    ScheduleJobs(PlaceService *place, MachineLogDao *machineDao, BatchService *batches,
                 std::function<bool()> isScanning, QObject *parent = nullptr);
    ~ScheduleJobs() override;

    // Throws std::invalid_argument when the schedule's expression cannot be read. A job already running under the
    // schedule's id is replaced.
    void startJob(const ScheduleModel &schedule) override;
    // Throws std::invalid_argument when no job runs under that id.
    void stopJob(const QString &scheduleId) override;
    void stopAllJobs() override;

    // One run of a schedule's job; `done` is called once it has ended, whatever the outcome.
    void doExecCronJob(const ScheduleModel &schedule, const CronScheduler::Done &done);

    // Where the schedulers take the time from (the local clock unless a test sets its own); for jobs started later.
    void setClock(CronScheduler::Clock clock) { m_clock = std::move(clock); }
    // The pause between two looks at a running scan: 10 s, shorter in tests.
    void setScanWaitMs(int ms) { m_scanWaitMs = ms; }

    // Takes the run lock ("schedules.lock" in the per-user data folder) when no other process holds it; true
    // when this process holds it now. When another one does, runLockHolder() names it, the lock is tried again
    // every lockRetryMs and runLockTaken() says when it is had.
    bool takeRunLock();
    bool holdsRunLock() const { return m_runLock && m_runLock->isLocked(); }
    // Another process was found holding the run lock, and this one has not had it since.
    bool runsElsewhere() const { return m_lockRetry.isActive(); }
    // Who holds the run lock elsewhere ("rigwell-cli daemon (pid 1234)"), as last found.
    QString runLockHolder() const { return m_runLockHolder; }
    // Gives the lock up (and stops trying for it) so another process may take the work.
    void releaseRunLock();
    void setRunLockPath(const QString &path) { m_runLockPath = path; }
    void setLockRetryMs(int ms) { m_lockRetry.setInterval(ms); }
    static QString defaultRunLockPath();
    // This process as the run lock names it: the program, its command and its process id.
    static QString thisProcess();

    QStringList jobIds() const { return m_jobs.keys(); }
    // The scheduler of a schedule id, or null.
    const CronScheduler *job(const QString &scheduleId) const { return m_jobs.value(scheduleId); }
    bool isRunning(const QString &scheduleId) const { return m_runs.contains(scheduleId); }

signals:
    // A run of the schedule has ended (nothing to do, disabled, stopped, or its batch finished).
    void runEnded(const QString &scheduleId);
    // The run lock that another process held has come to this one (that process ended or gave it up).
    void runLockTaken();

private:
    struct Run {
        ScheduleModel schedule;
        CronScheduler::Done done;
        QTimer scanWait;
        QPointer<MachineOperation> batch;
    };

    bool stillWanted(const QString &scheduleId) const;
    void proceedWhenNoScan(const QString &scheduleId);
    void sendCommands(const QString &scheduleId);
    void endRun(const QString &scheduleId);
    // Ends the run of a schedule that was deleted or switched off: nothing more is sent.
    void abortRun(const QString &scheduleId);
    void onScheduleListChanged();
    void onBatchFinished(MachineOperation *batch);
    bool tryRunLock();

    PlaceService *m_place;
    MachineLogDao *m_machineDao;
    BatchService *m_batches;
    std::function<bool()> m_isScanning;
    CronScheduler::Clock m_clock;
    int m_scanWaitMs = 10 * 1000;
    QHash<QString, CronScheduler *> m_jobs; // the schedulers, children of this object
    QHash<QString, std::shared_ptr<Run>> m_runs;
    QString m_runLockPath;
    std::unique_ptr<FileLock> m_runLock;
    QString m_runLockHolder;
    QTimer m_lockRetry;
};
