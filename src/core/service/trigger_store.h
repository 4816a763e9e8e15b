#pragma once

#include "app/app_settings.h"
#include "model/trigger_model.h"
#include "service/settings_sync.h"
#include "service/stored_list.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The alert triggers of every farm, kept under "triggerSettingKey". Each change is stored at once under the store's
// lock; one that cannot be stored throws and is not kept.
class TriggerStore : public QObject, public HeldSettings {
    Q_OBJECT
public:
    // `currentPlaceId` names the farm the operator works on now (empty: none).
    TriggerStore(SettingsSync &sync, std::function<QString()> currentPlaceId, QObject *parent = nullptr);

    // Reads the stored triggers at start (and logs them when there are any).
    void load();
    // Copies: every change replaces the list.
    QList<TriggerModel> triggerList() const { return m_list.items(); }
    QList<TriggerModel> getTriggerListByPlaceId(const QString &placeId) const;
    QList<TriggerModel> currPlaceTriggerList() const;
    QList<TriggerModel> currPlaceEnableTriggerList() const;

    void addTrigger(const TriggerModel &trigger);
    void delTrigger(const TriggerModel &trigger);
    void enableTrigger(const QString &id, bool flag);
    // Every trigger of a farm that is deleted.
    void delPlaceTriggers(const QString &placeId);

    int readStore() override;
    void announce(int changes) override;

signals:
    void triggerListChanged();

private:
    SettingsSync &m_sync;
    std::function<QString()> m_currentPlaceId;
    StoredList<TriggerModel> m_list{AppSettings::triggerList, "触发器配置数据: "};
};
