#pragma once

#include "app/app_settings.h"
#include "model/pool_model.h"
#include "service/pool_list_codec.h"
#include "service/settings_sync.h"
#include "service/stored_list.h"

#include <QList>
#include <QObject>

// The pool profiles of every farm, kept under "poolSettingKey" with their passwords sealed at rest and masked in the
// log. Each change is stored at once under the store's lock; one that cannot be stored throws and is not kept.
class PoolStore : public QObject, public HeldSettings {
    Q_OBJECT
public:
    explicit PoolStore(SettingsSync &sync, QObject *parent = nullptr);

    // Reads the stored profiles at start (and logs them when there are any).
    void load();
    // A copy: every change replaces the list.
    QList<PoolModel> poolList() const { return m_list.items(); }
    void addPool(const PoolModel &pool);
    // Replaces the profile with the pool's id.
    void editPool(const PoolModel &pool);
    void delPool(const PoolModel &pool);

    int readStore() override;
    void announce(int changes) override;

signals:
    void poolListChanged();

private:
    SettingsSync &m_sync;
    StoredList<PoolModel, PoolListCodec> m_list{AppSettings::poolList, "矿池配置数据: "};
};
