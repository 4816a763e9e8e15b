#include "cron_scheduler.h"

#include <QPointer>

namespace {
// A long wait is cut into pieces, so a changed wall clock (or a resumed computer) is noticed within this time.
constexpr qint64 kMaxWaitMs = 60 * 1000;
} // namespace

CronScheduler::CronScheduler(CronExpression expression, Job job, QObject *parent)
    : QObject(parent), m_expression(std::move(expression)), m_job(std::move(job)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CronScheduler::onTimeout);
}

void CronScheduler::start() {
    if (m_closed)
        return;
    m_nextDue = m_expression.next(m_clock());
    arm();
}

void CronScheduler::close() {
    m_closed = true;
    m_pending = false;
    m_timer.stop();
    m_nextDue = QDateTime();
}

void CronScheduler::arm() {
    if (m_closed || !m_nextDue.isValid())
        return;
    const qint64 wait = m_clock().msecsTo(m_nextDue);
    m_timer.start(int(qBound<qint64>(0, wait, kMaxWaitMs)));
}

void CronScheduler::onTimeout() {
    if (m_closed)
        return;
    const QDateTime now = m_clock();
    if (now < m_nextDue) {
        arm(); // woke early, or a long wait was cut into pieces
        return;
    }
    m_nextDue = m_expression.next(now);
    arm();
    due();
}

void CronScheduler::due() {
    if (m_busy) {
        m_pending = true;
        return;
    }
    runNow();
}

void CronScheduler::runNow() {
    m_busy = true;
    const quint64 id = ++m_runId;
    m_job([this, id, alive = QPointer<CronScheduler>(this)] {
        if (!alive || id != m_runId || !m_busy)
            return;
        m_busy = false;
        if (m_pending && !m_closed) {
            m_pending = false;
            // The remembered run starts from the event loop, not inside the caller of done().
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_closed && !m_busy)
                        runNow();
                },
                Qt::QueuedConnection);
        }
    });
}
