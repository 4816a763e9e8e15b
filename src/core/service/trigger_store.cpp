/*
 * Keeps the trigger list in a StoredList and hands out filtered copies of it, either for one farm
 * or for the farm that m_currentPlaceId returns at call time. Each change runs inside
 * m_sync.transact on m_list and then emits triggerListChanged. readStore and announce let
 * SettingsSync reload the list and re-announce it.
 */
#include "trigger_store.h"

TriggerStore::TriggerStore(SettingsSync &sync, std::function<QString()> currentPlaceId, QObject *parent)
    : QObject(parent), m_sync(sync), m_currentPlaceId(std::move(currentPlaceId)) {}

void TriggerStore::load() {
    m_list.load();
}

QList<TriggerModel> TriggerStore::getTriggerListByPlaceId(const QString &placeId) const {
    QList<TriggerModel> list;
    for (const TriggerModel &t : m_list.items())
        if (t.placeId == placeId)
            list << t;
    return list;
}

QList<TriggerModel> TriggerStore::currPlaceTriggerList() const {
    // m_currentPlaceId is called on every query, so the result follows the farm chosen at that
    // moment; an empty id matches only triggers whose placeId is empty.
    return getTriggerListByPlaceId(m_currentPlaceId());
}

QList<TriggerModel> TriggerStore::currPlaceEnableTriggerList() const {
    QList<TriggerModel> list;
    for (const TriggerModel &t : currPlaceTriggerList())
        if (t.enable.value_or(false))
            list << t;
    return list;
}

void TriggerStore::addTrigger(const TriggerModel &trigger) {
    m_sync.transact(m_list, [&] { m_list.add(trigger); });
    emit triggerListChanged();
}

void TriggerStore::delTrigger(const TriggerModel &trigger) {
    // A trigger without an id passes an empty QString to removeById.
    m_sync.transact(m_list, [&] { m_list.removeById(trigger.id.value_or(QString())); });
    emit triggerListChanged();
}

void TriggerStore::enableTrigger(const QString &id, bool flag) {
    m_sync.transact(m_list, [&] { m_list.enableById(id, flag); });
    emit triggerListChanged();
}

void TriggerStore::delPlaceTriggers(const QString &placeId) {
    const QString id = placeId; // it may be a field of a record that the change replaces
    m_sync.transact(m_list, [&] { m_list.removeWhere([&](const TriggerModel &t) { return t.placeId == id; }); });
    emit triggerListChanged();
}

int TriggerStore::readStore() {
    // Reports the Triggers flag only when reload says the stored list changed; announce emits the
    // signal whatever flags it receives.
    return m_list.reload() ? SettingsChange::Triggers : 0;
}

void TriggerStore::announce(int) {
    emit triggerListChanged();
}
