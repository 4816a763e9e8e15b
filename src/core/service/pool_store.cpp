/*
 * Each edit of the pool list runs inside SettingsSync::transact, so what other processes stored is
 * read first and a store that throws puts the list back. poolListChanged is emitted only when
 * transact returns without throwing.
 */
#include "pool_store.h"

PoolStore::PoolStore(SettingsSync &sync, QObject *parent) : QObject(parent), m_sync(sync) {}

void PoolStore::load() {
    m_list.load();
}

void PoolStore::addPool(const PoolModel &pool) {
    m_sync.transact(m_list, [&] { m_list.add(pool); });
    emit poolListChanged();
}

void PoolStore::editPool(const PoolModel &pool) {
    m_sync.transact(m_list, [&] { m_list.replaceById(pool); });
    emit poolListChanged();
}

void PoolStore::delPool(const PoolModel &pool) {
    m_sync.transact(m_list, [&] { m_list.removeById(pool.id.value_or(QString())); });
    emit poolListChanged();
}

int PoolStore::readStore() {
    return m_list.reload() ? SettingsChange::Pools : 0;
}

void PoolStore::announce(int) {
    emit poolListChanged();
}
