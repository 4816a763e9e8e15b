#pragma once

#include "model/machine_log_model.h"
#include "model/pool_model.h"
#include "model/trigger_model.h"

#include <QList>
#include <optional>

// Turns a farm's enabled alert triggers into the execType code of a new machine record:
// per trigger in order, a pool trigger adds "1" when the pool users differ from the profile's
// worker and "1" when a profile pool address is missing; a temperature trigger adds "2" when
// its comparison holds. The empty text means no alert. Evaluation never fails: what cannot be
// judged (no temperature reading, a trigger without value or condition) contributes nothing.
class AlertEvaluator {
public:
    AlertEvaluator(QList<TriggerModel> enabledTriggers, QList<PoolModel> pools);

    QString parseException(const MachineLogModel &record, const std::optional<QString> &user1,
                           const std::optional<QString> &user2, const std::optional<QString> &user3) const;

private:
    QString poolMarks(const TriggerModel &trigger, const MachineLogModel &record, const std::optional<QString> &user1,
                      const std::optional<QString> &user2, const std::optional<QString> &user3) const;

    QList<TriggerModel> m_triggers;
    QList<PoolModel> m_pools;
};
