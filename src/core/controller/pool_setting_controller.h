#pragma once

#include "controller/setting_context.h"
#include "model/pool_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The six texts of the pool sheet, as typed.
struct PoolFields {
    QString name, worker, pool1, pool2, pool3, password;
};

// The Mining Pools page and its sheet: the pool profiles, stored only when they can be sent. Main thread only.
class PoolSettingController : public QObject {
public:
    explicit PoolSettingController(SettingContext &context, QObject *parent = nullptr);

    QList<PoolModel> poolList() const;
    // Opens the pool sheet empty (absent) or filled with a profile to edit.
    void openPoolSheet(const std::optional<PoolModel> &editing = std::nullopt);
    const std::optional<PoolModel> &editingPool() const { return m_editingPool; }
    // The settings screen closed: the next sheet opens empty.
    void forgetEditingPool() { m_editingPool.reset(); }
    void copyPool(const PoolModel &pool);
    void delPool(const PoolModel &pool);
    // Save ("保存") or change ("更改") on the pool sheet; false (nothing stored) when a field is empty.
    bool addPool(const PoolFields &fields);
    bool editPool(const PoolModel &profile, const PoolFields &fields);

private:
    SettingContext &m_context;
    std::optional<PoolModel> m_editingPool;
};
