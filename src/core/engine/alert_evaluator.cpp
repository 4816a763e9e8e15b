/*
 * Builds a record's alert code by walking the enabled triggers in their stored order and joining
 * each trigger's marks. Attribute "1" goes to poolMarks, attribute "2" goes to a temperature
 * comparison, and any other attribute adds nothing. Triggers and pool profiles are held by value
 * from construction and only read afterwards, so one evaluator can judge many records.
 */
#include "alert_evaluator.h"

#include "engine/alert_conditions.h"

AlertEvaluator::AlertEvaluator(QList<TriggerModel> enabledTriggers, QList<PoolModel> pools)
    : m_triggers(std::move(enabledTriggers)), m_pools(std::move(pools)) {}

QString AlertEvaluator::parseException(const MachineLogModel &record, const std::optional<QString> &user1,
                                       const std::optional<QString> &user2, const std::optional<QString> &user3) const {
    QString result;
    // Marks are appended in trigger order. For example, a pool trigger that fails both checks
    // followed by a temperature trigger that holds gives "112".
    for (const TriggerModel &trigger : m_triggers) {
        const QString attribute = trigger.attribute.value_or(QString());
        if (attribute == QLatin1String("1")) {
            result += poolMarks(trigger, record, user1, user2, user3);
        } else if (attribute == QLatin1String("2")) {
            // Without a reading, a threshold or a condition there is nothing to compare.
            if (record.temp && trigger.triggerValue && trigger.triggerCondition)
                result +=
                    AlertConditions::evaluateCondition(*trigger.triggerCondition, *record.temp, *trigger.triggerValue);
        }
    }
    return result;
}

QString AlertEvaluator::poolMarks(const TriggerModel &trigger, const MachineLogModel &record,
                                  const std::optional<QString> &user1, const std::optional<QString> &user2,
                                  const std::optional<QString> &user3) const {
    // The profile is found by matching its name to the trigger's value. An absent value could
    // match a nameless profile, which is why the next line checks the value first.
    const auto profile = std::find_if(m_pools.cbegin(), m_pools.cend(),
                                      [&](const PoolModel &pool) { return pool.name == trigger.triggerValue; });
    if (!trigger.triggerValue || profile == m_pools.cend())
        return {};

    // A profile address is checked only when the profile names one; a machine with fewer than
    // three pools simply lacks the missing addresses and so does not match the profile.
    QStringList expected;
    for (const auto &address : {profile->pool1, profile->pool2, profile->pool3})
        if (address && !address->isEmpty())
            expected << *address;
    QStringList actual;
    for (const auto &address : {record.pool1Url, record.pool2Url, record.pool3Url})
        if (address)
            actual << *address;

    const bool urlsOk = AlertConditions::checkStringsInDefaults(expected, actual);
    // The absent state takes part in the equality. Three absent users pass only when the profile's
    // worker is also absent, and one absent user among named ones fails.
    const bool workerOk = profile->worker == user1 && user1 == user2 && user2 == user3;
    // The worker mark comes before the address mark, so a single "1" does not tell which of the
    // two checks failed.
    return QString(workerOk ? "" : "1") + QString(urlsOk ? "" : "1");
}
