#pragma once

#include "app/cron_scheduler.h"
#include "engine/monitor_round.h"
#include "model/monitor_log_model.h"

#include <QObject>
#include <memory>
#include <optional>

class MachineOperation;

// How one monitoring round ended.
struct MonitorRoundOutcome {
    int written = 0;        // machines whose block was written
    int silent = 0;         // of those, machines that did not answer (their block ends in null)
    QStringList notWritten; // "address: why" of each machine whose block could not be written
    QString error;          // the write error that ended the round early; empty otherwise
};

// The log-monitoring job: at each due time of its schedule one round over its machines (MonitorRound), for
// monitoringCycle rounds; the run after the last write ends it. Rounds never overlap (the scheduler remembers a due
// time that comes during a round). One job at a time; stop() ends it at once, a round in flight included.
class MonitorLogJob : public QObject {
    Q_OBJECT
public:
    explicit MonitorLogJob(QObject *parent = nullptr);
    ~MonitorLogJob() override;

    // The schedule of a frequency in seconds, started at `now`: every s seconds below a minute; at now's second of
    // every s/60 minutes below an hour; at now's minute of every s/3600 hours (five fields) from an hour on.
    static QString cronExpressionFor(int seconds, const QDateTime &now);

    // Starts the job on `model`. The error text, with nothing started, when a job runs already, the day's folder
    // cannot be written or the schedule cannot be built.
    std::optional<QString> start(const MonitorLogModel &model);
    // Ends the job now; nothing when none runs.
    void stop();

    bool isMonitoring() const { return m_scheduler != nullptr; }
    // The number of the next write, from 1.
    int monitorCount() const { return m_monitorCount; }
    // Percent of the writes begun (the write number over monitoringCycle, before each write); 0 when idle.
    double progress() const { return m_progress; }
    const std::optional<MonitorLogModel> &monitorLogModel() const { return m_model; }
    const MonitorRoundOutcome &lastRound() const { return m_lastRound; }
    const CronScheduler *scheduler() const { return m_scheduler.get(); }

    // Where the files go (the documents folder below the working directory unless set) and how machines are asked.
    void setRoundStart(const MonitorRoundStart &start) { m_roundStart = start; }
    const MonitorRoundStart &roundStart() const { return m_roundStart; }

signals:
    void monitoringChanged(bool monitoring);
    void progressChanged(double percent);
    void roundFinished(const MonitorRoundOutcome &outcome);

private:
    void runJob(const CronScheduler::Done &done);
    // One round; `done` when it has ended.
    void createMonitorLog(const CronScheduler::Done &done);
    void finish();
    void setProgress(double percent);

    MonitorRoundStart m_roundStart;
    std::optional<MonitorLogModel> m_model;
    std::unique_ptr<CronScheduler> m_scheduler;
    std::unique_ptr<MachineOperation> m_round;
    MonitorRoundOutcome m_lastRound;
    int m_monitorCount = 1;
    double m_progress = 0;
};
