/*
 * Keeps the running jobs in step with one ScheduleStore's schedule list. followSchedules registers
 * this object as the store's only follower and starts a job for each schedule already listed. Each
 * scheduleListChanged then runs follow, which compares the new list with the last one seen,
 * matching by id and expression. stopFollowing detaches and stops every job; the destructor only
 * detaches.
 */
#include "schedule_job_follower.h"

#include "app/logger.h"
#include "service/schedule_store.h"

#include <QHash>
#include <QSet>

ScheduleJobFollower::~ScheduleJobFollower() {
    // The store's follower is cleared only while it is still this object, so a store that has
    // moved to another follower keeps it.
    disconnect(m_connection);
    if (m_store && m_store->jobFollower() == this)
        m_store->setJobFollower(nullptr);
}

void ScheduleJobFollower::followSchedules(ScheduleStore &store) {
    // Following the same store again does nothing, so its jobs are not started twice.
    if (m_store == &store)
        return;
    if (m_store)
        stopFollowing();
    // Two followers would run every schedule twice.
    if (auto *before = qobject_cast<ScheduleJobFollower *>(store.jobFollower()))
        before->stopFollowing();
    m_store = &store;
    store.setJobFollower(this);
    m_connection = connect(&store, &ScheduleStore::scheduleListChanged, this, &ScheduleJobFollower::follow);
    m_known = store.scheduleList();
    if (m_known.isEmpty())
        return;
    Logger::log(QStringLiteral("[PlaceService] - scheduleList 不为空"));
    for (const ScheduleModel &schedule : std::as_const(m_known))
        start(schedule);
}

void ScheduleJobFollower::stopFollowing() {
    if (!m_store && !m_connection)
        return;
    disconnect(m_connection);
    if (m_store && m_store->jobFollower() == this)
        m_store->setJobFollower(nullptr);
    m_store = nullptr;
    m_known.clear();
    stopAllJobs();
}

void ScheduleJobFollower::start(const ScheduleModel &schedule) {
    try {
        startJob(schedule);
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ") + QString::fromUtf8(e.what()));
        if (m_store)
            m_store->jobNotStarted(schedule.id.value_or(QString()));
    }
}

void ScheduleJobFollower::follow() {
    if (!m_store)
        return;
    const QList<ScheduleModel> before = m_known;
    m_known = m_store->scheduleList();
    QHash<QString, QString> codes; // id -> expression of the jobs asked for
    for (const ScheduleModel &s : before)
        codes.insert(s.id.value_or(QString()), s.scheduleCode.value_or(QString()));
    QSet<QString> kept;
    for (const ScheduleModel &schedule : std::as_const(m_known)) {
        const QString id = schedule.id.value_or(QString());
        kept.insert(id);
        const auto ran = codes.constFind(id);
        // A known id with an unchanged expression keeps its job. A new id, or a changed
        // expression, calls start again without stopping the old job first.
        if (ran != codes.cend() && *ran == schedule.scheduleCode.value_or(QString()))
            continue; // its job runs; a switch is read by each run
        start(schedule);
    }
    // Jobs of ids that were listed before and are gone now are stopped; a failed stop is logged
    // and the loop goes on.
    for (const ScheduleModel &s : before) {
        const QString id = s.id.value_or(QString());
        if (kept.contains(id))
            continue;
        try {
            stopJob(id);
        } catch (const std::exception &e) {
            Logger::log(QStringLiteral("[PlaceService] - delSchedule - 删除调度器失败: ") +
                        QString::fromUtf8(e.what()));
        }
    }
}
