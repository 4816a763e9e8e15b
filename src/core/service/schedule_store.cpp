/*
 * Keeps the schedule records in a StoredList and runs every change through SettingsSync::transact,
 * then emits scheduleListChanged for the job follower. Lookups walk the records by id or place id;
 * the current place comes from the function given at construction. addSchedule collects the ids
 * reported through jobNotStarted during its own emit to tell whether the new schedule's job
 * started.
 */
#include "schedule_store.h"

ScheduleStore::ScheduleStore(SettingsSync &sync, std::function<QString()> currentPlaceId, QObject *parent)
    : QObject(parent), m_sync(sync), m_currentPlaceId(std::move(currentPlaceId)) {}

void ScheduleStore::load() {
    m_list.load();
}

std::optional<ScheduleModel> ScheduleStore::scheduleById(const QString &id) const {
    for (const ScheduleModel &s : m_list.items())
        if (s.id == id)
            return s;
    return std::nullopt;
}

QList<ScheduleModel> ScheduleStore::getScheduleListByPlaceId(const QString &placeId) const {
    QList<ScheduleModel> list;
    for (const ScheduleModel &s : m_list.items())
        if (s.placeId == placeId)
            list << s;
    return list;
}

QList<ScheduleModel> ScheduleStore::currPlaceScheduleList() const {
    return getScheduleListByPlaceId(m_currentPlaceId());
}

bool ScheduleStore::addSchedule(const ScheduleModel &schedule) {
    m_sync.transact(m_list, [&] { m_list.add(schedule); });
    // Cleared before the emit so only reports made while listeners handle this emit count. Cleared
    // again afterwards so none carry over into the next add. A schedule without an id is looked up
    // under the empty id.
    m_notStarted.clear();
    emit scheduleListChanged(); // the jobs start the new one's job now, and say so when they cannot
    const bool started = !m_notStarted.contains(schedule.id.value_or(QString()));
    m_notStarted.clear();
    return started;
}

void ScheduleStore::delSchedule(const QString &scheduleId) {
    const QString id = scheduleId; // it may name a record of the list, gone once removed
    m_sync.transact(m_list, [&] { m_list.removeById(id); });
    emit scheduleListChanged();
}

void ScheduleStore::enableSchedule(const QString &id, bool flag) {
    m_sync.transact(m_list, [&] { m_list.enableById(id, flag); });
    emit scheduleListChanged(); // a run of a schedule switched off stops on hearing it
}

void ScheduleStore::delPlaceSchedules(const QString &placeId) {
    const QString id = placeId;
    m_sync.transact(m_list, [&] { m_list.removeWhere([&](const ScheduleModel &s) { return s.placeId == id; }); });
    emit scheduleListChanged();
}

int ScheduleStore::readStore() {
    return m_list.reload() ? SettingsChange::Schedules : 0;
}

void ScheduleStore::announce(int) {
    emit scheduleListChanged();
}
