#pragma once

#include "app/app_settings.h"
#include "model/schedule_model.h"
#include "service/settings_sync.h"
#include "service/stored_list.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The sleep/wake schedules of every farm, kept under "scheduleSettingKey". The store only keeps the records and
// announces every change; the jobs that run them follow scheduleListChanged (ScheduleJobs, where this process runs
// them). Each change is stored at once under the store's lock; one that cannot be stored throws and is not kept.
class ScheduleStore : public QObject, public HeldSettings {
    Q_OBJECT
public:
    // `currentPlaceId` names the farm the operator works on now (empty: none).
    ScheduleStore(SettingsSync &sync, std::function<QString()> currentPlaceId, QObject *parent = nullptr);

    // Reads the stored schedules at start (and logs them when there are any).
    void load();
    // Copies: every change replaces the list, also while a caller walks one.
    QList<ScheduleModel> scheduleList() const { return m_list.items(); }
    // The schedule with that id as stored now, absent when it has been deleted.
    std::optional<ScheduleModel> scheduleById(const QString &id) const;
    QList<ScheduleModel> getScheduleListByPlaceId(const QString &placeId) const;
    QList<ScheduleModel> currPlaceScheduleList() const;

    // Stores the schedule and announces it. False when the jobs of this process could not start its job (the
    // record stays stored; they logged why).
    bool addSchedule(const ScheduleModel &schedule);
    void delSchedule(const QString &id);
    void enableSchedule(const QString &id, bool flag);
    // Every schedule of a farm that is deleted: their jobs stop, nobody manages those machines any more.
    void delPlaceSchedules(const QString &placeId);

    // The object whose jobs run the schedules in this process (null: none); only one at a time may.
    QObject *jobFollower() const { return m_jobFollower; }
    void setJobFollower(QObject *follower) { m_jobFollower = follower; }
    // Told by the jobs while they hear of a new schedule whose job could not start.
    void jobNotStarted(const QString &id) { m_notStarted.insert(id); }

    int readStore() override;
    void announce(int changes) override;

signals:
    void scheduleListChanged();

private:
    SettingsSync &m_sync;
    std::function<QString()> m_currentPlaceId;
    StoredList<ScheduleModel> m_list{AppSettings::scheduleList, "调度器配置数据: "};
    QPointer<QObject> m_jobFollower;
    QSet<QString> m_notStarted;
};
