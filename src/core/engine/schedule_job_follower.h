#pragma once

#include "model/schedule_model.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ScheduleStore;

// Keeps the jobs of the schedules in step with the schedule store: following it starts the job of every stored
// schedule, enabled or not (a disabled job skips its runs); from then on a schedule added, or whose expression
// changed, has its job started, and one removed has its job stopped, whoever changed the store. One follower per
// store runs the jobs: one that starts following stops the jobs of the one before. Main thread only.
class ScheduleJobFollower : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScheduleJobFollower() override;

    void followSchedules(ScheduleStore &store);
    // Stops following and stops every job.
    void stopFollowing();
    bool isFollowing() const { return m_store != nullptr; }

protected:
    // Starts the job of a schedule; throws when it cannot be started (the store is told, and the reason logged).
    virtual void startJob(const ScheduleModel &schedule) = 0;
    // Stops the job of a schedule id so no further run starts; throws when no job runs under that id.
    virtual void stopJob(const QString &scheduleId) = 0;
    virtual void stopAllJobs() = 0;

private:
    void follow();
    void start(const ScheduleModel &schedule);

    QPointer<ScheduleStore> m_store;
    QMetaObject::Connection m_connection;
    QList<ScheduleModel> m_known; // the schedules as last heard, whose jobs were asked for
};
