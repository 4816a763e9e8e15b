/*
 * Drives the Alert Threshold page through the shared SettingContext. Rows come from the trigger
 * service for the shown farm, and the sheet's three choices are held here, each change redrawing
 * the sheet. Enable, delete and add each run their service call inside the context's store, so
 * failures are logged and shown. doAddTrigger takes the value from the pool list or the typed
 * temperature, stores a new enabled trigger for the target farm, and only after a successful store
 * closes and resets the sheet.
 */
#include "controller/trigger_setting_controller.h"

#include "app/logger.h"
#include "controller/trigger_form.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QUuid>

namespace {

QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

TriggerSettingController::TriggerSettingController(SettingContext &context, std::function<bool()> fahrenheit,
                                                   QObject *parent)
    : QObject(parent), m_context(context), m_fahrenheit(std::move(fahrenheit)) {}

QList<TriggerModel> TriggerSettingController::visibleTriggers() const {
    return m_context.places().triggers().getTriggerListByPlaceId(m_context.shownPlaceId());
}

// --- Alert Threshold ---

void TriggerSettingController::setSelectedAttribute(const QString &key) {
    m_selectedAttribute = key;
    m_context.redraw({ViewRegion::triggerSheetPage});
}

void TriggerSettingController::setSelectedCondition(const QString &key) {
    m_selectedCondition = key;
    m_context.redraw({ViewRegion::triggerSheetPage});
}

void TriggerSettingController::setSelectedPoolIndex(const QString &index) {
    m_selectedPoolIndex = index;
    m_context.redraw({ViewRegion::triggerSheetPage});
}

void TriggerSettingController::resetTriggerChoices() {
    m_selectedAttribute = QStringLiteral("1");
    m_selectedCondition = QStringLiteral("4");
    m_selectedPoolIndex = QStringLiteral("0");
    m_context.redraw({ViewRegion::triggerSheetPage});
}

void TriggerSettingController::openTriggerSheet() {
    m_context.ui().openSheet(SheetId::triggerSheet);
    m_context.redraw({ViewRegion::triggerSheetPage});
}

std::optional<QString> TriggerSettingController::triggerValueError(const QString &text) {
    return TriggerForm::valueError(text);
}

QString TriggerSettingController::triggerDescription(const TriggerModel &trigger) const {
    return TriggerForm::description(trigger, m_fahrenheit());
}

void TriggerSettingController::doEnableTrigger(const TriggerModel &trigger, bool flag) {
    // A trigger without an id has no stored row to switch, so nothing is logged or stored.
    if (!trigger.id)
        return;
    Logger::log(QStringLiteral("点击了是否启用触发器的开关: ") + *trigger.id + QStringLiteral(" value : [") +
                flagText(flag) + QLatin1Char(']'));
    m_context.store(QStringLiteral("doEnableTrigger 触发器开关出现异常 - "),
                    [&] { m_context.places().triggers().enableTrigger(*trigger.id, flag); });
    // Redraws the page whether or not the store succeeded.
    m_context.redraw({ViewRegion::warningSetting});
}

void TriggerSettingController::doDelTrigger(const TriggerModel &trigger) {
    // The trigger is captured by value because the answer may arrive after the row it came from is
    // gone; passing this as owner drops the callback if the controller is destroyed first.
    m_context.confirmDelete(this, QStringLiteral("确认删除触发器吗"), [this, trigger] {
        m_context.store(QStringLiteral("doDelTrigger - 删除触发器出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除触发器条目 ") + trigger.toString());
            m_context.places().triggers().delTrigger(trigger);
        });
        m_context.redraw({ViewRegion::warningSetting});
    });
}

bool TriggerSettingController::doAddTrigger(const QString &valueText) {
    if (!m_context.requireTargetPlace())
        return false;
    const bool isPool = m_selectedAttribute == QLatin1String(TriggerForm::poolAttribute);
    QString value;
    if (isPool) {
        bool ok = false;
        const int index = m_selectedPoolIndex.toInt(&ok);
        // The index arrives as drop-down text; a non-number, or a position outside the current
        // pool list (an empty list included), stops the save.
        if (!ok || index < 0 || index >= m_context.places().pools().poolList().size()) {
            // Pool triggers name a profile; there is none at that position.
            m_context.ui().alert(QStringLiteral("注意"), QStringLiteral("请先在设置中添加矿池"));
            return false;
        }
        value = m_context.places().pools().poolList().at(index).name.value_or(QString());
    } else {
        if (TriggerForm::valueError(valueText))
            return false; // the field shows why
        // The unit is read at save time, so in Fahrenheit mode the typed "104" is stored as
        // "40.00".
        value = TriggerForm::storedValue(valueText, m_fahrenheit());
        if (m_fahrenheit())
            Logger::log(QStringLiteral("[doAddTrigger]华氏度转换摄氏度，原值为:") + valueText +
                        QStringLiteral(",转换后的值为:") + value);
    }
    // requireTargetPlace passed at the start, so targetPlace holds a value here; the id is a fresh
    // UUID in its 32-hex-digit form, and the trigger starts enabled.
    const TriggerModel trigger{QUuid::createUuid().toString(QUuid::Id128),
                               m_context.targetPlace()->id,
                               m_selectedAttribute,
                               value,
                               m_selectedCondition,
                               true};
    // Passes a 500 ms success delay to the overlay.
    const bool stored = m_context.store(
        QStringLiteral("doAddTrigger 添加触发器出现异常 - "),
        [&] {
            Logger::log(QStringLiteral("添加触发器: ") + trigger.toString());
            m_context.places().triggers().addTrigger(trigger);
        },
        500);
    // On failure the sheet stays open with its choices, so the person can retry.
    if (!stored)
        return false;
    m_context.redraw({ViewRegion::warningSetting});
    // The next sheet opens as a fresh one, never on a pool attribute with a temperature comparison.
    m_context.ui().closeSheet(SheetId::triggerSheet);
    resetTriggerChoices();
    return true;
}
