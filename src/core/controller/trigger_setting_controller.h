#pragma once

#include "controller/setting_context.h"
#include "model/trigger_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The Alert Threshold page and its sheet: the chosen farm's triggers, and the sheet's attribute, condition and
// pool choices. Main thread only.
class TriggerSettingController : public QObject {
public:
    // `fahrenheit` tells whether temperatures are shown and typed in Fahrenheit.
    TriggerSettingController(SettingContext &context, std::function<bool()> fahrenheit, QObject *parent = nullptr);

    // The rows of the page: the chosen farm's when one is chosen, else the current farm's.
    QList<TriggerModel> visibleTriggers() const;
    const QString &selectedAttribute() const { return m_selectedAttribute; }
    const QString &selectedCondition() const { return m_selectedCondition; }
    const QString &selectedPoolIndex() const { return m_selectedPoolIndex; }
    void setSelectedAttribute(const QString &key);
    void setSelectedCondition(const QString &key);
    void setSelectedPoolIndex(const QString &index);
    // Back to what a fresh sheet shows (Pool, Not equal, the first profile), after a save or a close.
    void resetTriggerChoices();
    void openTriggerSheet();
    // The temperature field's live check: required, then a number ("请输入数字").
    static std::optional<QString> triggerValueError(const QString &text);
    // "Attribute Condition Value" as the table shows it, temperatures in the display unit.
    QString triggerDescription(const TriggerModel &trigger) const;
    void doEnableTrigger(const TriggerModel &trigger, bool flag);
    void doDelTrigger(const TriggerModel &trigger);
    // The trigger sheet's Save; `valueText` is the typed temperature (ignored for a pool trigger).
    bool doAddTrigger(const QString &valueText);

private:
    SettingContext &m_context;
    std::function<bool()> m_fahrenheit;
    QString m_selectedAttribute = QStringLiteral("1");
    QString m_selectedCondition = QStringLiteral("4");
    QString m_selectedPoolIndex = QStringLiteral("0");
};
