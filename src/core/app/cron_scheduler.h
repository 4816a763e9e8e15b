#pragma once

#include "app/cron_expression.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

// Runs a job at each due time of a cron expression, on the thread that owns it. Runs never overlap: the job is
// busy from its start until it calls the `done` it was given, and a due time that comes meanwhile is remembered,
// so one further run starts as soon as the busy one is done (however many due times it missed). close() ends it:
// no run starts any more, and a run that is busy may still finish.
class CronScheduler : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    // Called with a `done` to call once (from this thread) when the run has ended; calling it again does nothing.
    using Job = std::function<void(Done done)>;
    using Clock = std::function<QDateTime()>;

    CronScheduler(CronExpression expression, Job job, QObject *parent = nullptr);

    // Where the current time comes from; the local clock unless a test sets its own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Arms the timer for the next due time.
    void start();
    void close();

    bool isClosed() const { return m_closed; }
    bool isBusy() const { return m_busy; }
    bool hasPendingRun() const { return m_pending; }
    // The due time the timer waits for (invalid when closed or none comes).
    QDateTime nextDue() const { return m_nextDue; }
    const CronExpression &expression() const { return m_expression; }

private:
    void arm();
    void onTimeout();
    void due();
    void runNow();

    CronExpression m_expression;
    Job m_job;
    Clock m_clock = [] { return QDateTime::currentDateTime(); };
    QTimer m_timer;
    QDateTime m_nextDue;
    bool m_closed = false;
    bool m_busy = false;
    bool m_pending = false;
    quint64 m_runId = 0;
};
