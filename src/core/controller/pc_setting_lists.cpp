// The Mining Pools, Alert Threshold and Schedule pages of the settings screen with their sheets.
#include "controller/pc_setting_controller.h"

#include "app/logger.h"
#include "controller/schedule_form.h"
#include "controller/trigger_form.h"
#include "db/machine_log_dao.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QDateTime>
#include <QUuid>

namespace {

// Gives a fresh id of 32 hex digits, with no braces or dashes, to each new pool profile, pool copy
// and trigger.
QString newId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field, the password included, must hold more than whitespace. One blank field makes
// addPool and editPool return false with no alert.
bool anyEmpty(const PoolFields &fields) {
    for (const QString *text :
         {&fields.name, &fields.worker, &fields.pool1, &fields.pool2, &fields.pool3, &fields.password})
        if (text->trimmed().isEmpty())
            return true;
    return false;
}

// The field order must follow PoolModel's aggregate order: id, name, worker, the three pools, then
// the password.
PoolModel poolOf(const QString &id, const PoolFields &fields) {
    return {id, fields.name, fields.worker, fields.pool1, fields.pool2, fields.pool3, fields.password};
}

// A profile is stored only when it can be sent: the rule and the message of the set-pool command.
std::optional<QString> unsendable(const PoolFields &fields) {
    // Returns the refusal message, or nothing when the three pools, the worker and the password
    // form a sendable set-pool command.
    return CommandVocabulary::poolProfileError({fields.pool1, fields.pool2, fields.pool3}, fields.worker,
                                               fields.password);
}

} // namespace

// --- Mining Pools ---

QList<PoolModel> PcSettingController::poolList() const {
    return places().pools().poolList();
}

// nullopt opens the sheet for a new profile; a model opens it for editing that profile.
void PcSettingController::openPoolSheet(const std::optional<PoolModel> &editing) {
    m_editingPool = editing;
    ui().openSheet(SheetId::poolSettings);
    redraw({SheetId::poolSettings}); // the sheet redraws under its own id
}

void PcSettingController::copyPool(const PoolModel &pool) {
    PoolModel copy = pool;
    // Only the id changes, so the copy keeps the original's name and two profiles end up with the
    // same name.
    copy.id = newId();
    store(QStringLiteral("copyPool 复制矿池出现异常 - "), [&] { places().pools().addPool(copy); });
    redraw({ViewRegion::poolSetting});
}

void PcSettingController::delPool(const PoolModel &pool) {
    // The pool is captured by value, so the callback still holds it whenever confirmDelete runs
    // it.
    confirmDelete(QStringLiteral("确认删除矿池吗"), [this, pool] {
        Logger::log(QStringLiteral("删除矿池  ") + pool.toString());
        store(QStringLiteral("删除矿池出现异常    "), [&] { places().pools().delPool(pool); });
        redraw({ViewRegion::poolSetting});
    });
}

bool PcSettingController::addPool(const PoolFields &fields) {
    if (anyEmpty(fields))
        return false;
    // A refused profile is logged and alerted, and the sheet stays open.
    if (const std::optional<QString> refused = unsendable(fields)) {
        Logger::log(QStringLiteral("addPool 添加矿池出现异常 - ") + *refused);
        ui().alert(QStringLiteral("注意"), *refused);
        return false;
    }
    // A failed store also leaves the sheet open and keeps m_editingPool.
    if (!store(QStringLiteral("addPool 添加矿池出现异常 - "),
               [&] { places().pools().addPool(poolOf(newId(), fields)); }))
        return false;
    // The edit state is cleared before the sheet closes, so the next openPoolSheet sets it again.
    m_editingPool.reset();
    redraw({ViewRegion::poolSetting});
    ui().closeSheet(SheetId::poolSettings);
    return true;
}

bool PcSettingController::editPool(const PoolModel &editing, const PoolFields &fields) {
    const PoolModel profile = editing; // the sheet may pass editingPool(), which is reset below
    // Without an id nothing names the stored record to replace, so the edit is refused.
    if (anyEmpty(fields) || !profile.id)
        return false;
    Logger::log(QStringLiteral("编辑矿池  ") + profile.toString());
    // The name is read-only while editing.
    PoolFields kept = fields;
    // The stored name wins over what the sheet sent. The sheet's name is used only when the
    // profile has none.
    kept.name = profile.name.value_or(fields.name);
    if (const std::optional<QString> refused = unsendable(kept)) {
        Logger::log(QStringLiteral("editPool 编辑矿池出现异常 - ") + *refused);
        ui().alert(QStringLiteral("注意"), *refused);
        return false;
    }
    if (!store(QStringLiteral("editPool 编辑矿池出现异常 - "),
               [&] { places().pools().editPool(poolOf(*profile.id, kept)); }))
        return false;
    m_editingPool.reset();
    redraw({ViewRegion::poolSetting});
    ui().closeSheet(SheetId::poolSettings);
    return true;
}

// --- Alert Threshold ---

void PcSettingController::setSelectedAttribute(const QString &key) {
    m_selectedAttribute = key;
    redraw({ViewRegion::triggerSheetPage});
}

void PcSettingController::setSelectedCondition(const QString &key) {
    m_selectedCondition = key;
    redraw({ViewRegion::triggerSheetPage});
}

void PcSettingController::setSelectedPoolIndex(const QString &index) {
    m_selectedPoolIndex = index;
    redraw({ViewRegion::triggerSheetPage});
}

void PcSettingController::resetTriggerChoices() {
    // These are the choices a fresh sheet starts from. doAddTrigger calls this after a save so
    // that the next sheet starts from them too.
    m_selectedAttribute = QStringLiteral("1");
    m_selectedCondition = QStringLiteral("4");
    m_selectedPoolIndex = QStringLiteral("0");
    redraw({ViewRegion::triggerSheetPage});
}

void PcSettingController::openTriggerSheet() {
    ui().openSheet(SheetId::triggerSheet);
    redraw({ViewRegion::triggerSheetPage});
}

std::optional<QString> PcSettingController::triggerValueError(const QString &text) {
    return TriggerForm::valueError(text);
}

QString PcSettingController::triggerDescription(const TriggerModel &trigger) const {
    // fahrenheit() makes the description show temperatures in the unit the page uses.
    return TriggerForm::description(trigger, fahrenheit());
}

void PcSettingController::doEnableTrigger(const TriggerModel &trigger, bool flag) {
    // A trigger with no id cannot be addressed in the store, so the switch is ignored.
    if (!trigger.id)
        return;
    Logger::log(QStringLiteral("点击了是否启用触发器的开关: ") + *trigger.id + QStringLiteral(" value : [") +
                flagText(flag) + QLatin1Char(']'));
    store(QStringLiteral("doEnableTrigger 触发器开关出现异常 - "),
          [&] { places().triggers().enableTrigger(*trigger.id, flag); });
    redraw({ViewRegion::warningSetting});
}

void PcSettingController::doDelTrigger(const TriggerModel &trigger) {
    confirmDelete(QStringLiteral("确认删除触发器吗"), [this, trigger] {
        store(QStringLiteral("doDelTrigger - 删除触发器出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除触发器条目 ") + trigger.toString());
            places().triggers().delTrigger(trigger);
        });
        redraw({ViewRegion::warningSetting});
    });
}

bool PcSettingController::doAddTrigger(const QString &valueText) {
    // The later targetPlace()->id relies on this check having passed.
    if (!requireTargetPlace())
        return false;
    const bool isPool = m_selectedAttribute == QLatin1String(TriggerForm::poolAttribute);
    QString value;
    if (isPool) {
        bool ok = false;
        // For example, with two profiles "2" or "x" alerts and fails, while "1" stores the second
        // profile's name as the value.
        const int index = m_selectedPoolIndex.toInt(&ok);
        if (!ok || index < 0 || index >= places().pools().poolList().size()) {
            // Pool triggers name a profile; there is none at that position.
            ui().alert(QStringLiteral("注意"), QStringLiteral("请先在设置中添加矿池"));
            return false;
        }
        // The trigger holds the profile's name, not its id.
        value = places().pools().poolList().at(index).name.value_or(QString());
    } else {
        // For other attributes the typed text must be valid; no alert is shown here.
        if (TriggerForm::valueError(valueText))
            return false; // the field shows why
        // storedValue is given the unit flag; in Fahrenheit mode both the typed text and the
        // stored text are logged.
        value = TriggerForm::storedValue(valueText, fahrenheit());
        if (fahrenheit())
            Logger::log(QStringLiteral("[doAddTrigger]华氏度转换摄氏度，原值为:") + valueText +
                        QStringLiteral(",转换后的值为:") + value);
    }
    const TriggerModel trigger{newId(), targetPlace()->id, m_selectedAttribute, value, m_selectedCondition, true};
    const bool stored = store(
        QStringLiteral("doAddTrigger 添加触发器出现异常 - "),
        [&] {
            Logger::log(QStringLiteral("添加触发器: ") + trigger.toString());
            places().triggers().addTrigger(trigger);
        },
        500);
    if (!stored)
        return false;
    redraw({ViewRegion::warningSetting});
    // The next sheet opens as a fresh one, never on a pool attribute with a temperature comparison.
    ui().closeSheet(SheetId::triggerSheet);
    resetTriggerChoices();
    return true;
}

// --- Schedule ---

void PcSettingController::openScheduleSheet() {
    // Sleep and wake act on the machines the table holds, so it must be kept current by the auto-scan loop.
    if (!places().scan().enableScanLoop()) {
        ui().alert(QStringLiteral("提示"), QStringLiteral("请确保已开启自动扫描功能"));
        return;
    }
    // A failed query leaves oldest empty and is only logged; isDataFresh then decides on an absent
    // record.
    std::optional<MachineLogModel> oldest;
    try {
        if (m_services.home.machineDao)
            oldest = m_services.home.machineDao->selectOneByTime(places().currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("openScheduleSheet 查询机器数据出现异常 - ") + QString::fromUtf8(error.what()));
    }
    // The check gets the oldest record, the current time in milliseconds and the selected
    // auto-scan interval; when it fails, the sheet does not open.
    if (!ScheduleForm::isDataFresh(oldest, QDateTime::currentMSecsSinceEpoch(),
                                   places().scan().autoScanSelectedValue())) {
        ui().alert(QStringLiteral("提示"), QStringLiteral("请重新扫描之后在尝试设置"));
        return;
    }
    ui().openSheet(SheetId::scheduleSheet);
}

std::optional<QString> PcSettingController::countError(const QString &text) {
    return ScheduleForm::countError(text);
}

QStringList PcSettingController::repeatKeys(const ScheduleModel &schedule) {
    return ScheduleForm::repeatKeys(schedule);
}

QList<double> PcSettingController::threadDelayList() const {
    return places().scan().threadDelayList();
}

double PcSettingController::threadDelay() const {
    return places().scan().threadDelay();
}

void PcSettingController::changeThreadDelay(double seconds) {
    store(QStringLiteral("changeThreadDelay 修改执行间隔出现异常 - "),
          [&] { places().scan().changeThreadDelay(seconds); });
    // The schedule page redraws whether or not the delay was stored.
    redraw({ViewRegion::scheduleSetting});
}

void PcSettingController::doEnableSchedule(const ScheduleModel &schedule, bool flag) {
    // A schedule with no id cannot be addressed in the store, so the switch is ignored.
    if (!schedule.id)
        return;
    Logger::log(QStringLiteral("点击了是否启用调度器的开关: ") + *schedule.id + QStringLiteral(" value : [") +
                flagText(flag) + QLatin1Char(']'));
    store(QStringLiteral("doEnableSchedule 调度器开关出现异常 - "),
          [&] { places().schedules().enableSchedule(*schedule.id, flag); });
    redraw({ViewRegion::scheduleSetting});
}

void PcSettingController::doDelSchedule(const ScheduleModel &schedule) {
    confirmDelete(QStringLiteral("确认删除调度器吗"), [this, schedule] {
        store(QStringLiteral("doDelSchedule - 删除调度器出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除调度器条目 ") + schedule.toString());
            // A schedule with no id passes an empty id to delSchedule.
            places().schedules().delSchedule(schedule.id.value_or(QString()));
        });
        redraw({ViewRegion::scheduleSetting});
    });
}

bool PcSettingController::scheduleCheckAndSave(const ScheduleDraft &draft) {
    // The checks run in order: the count text, at least one weekday, then the time range. Only the
    // weekday check alerts.
    if (ScheduleForm::countError(draft.countText))
        return false; // the field shows why
    const QStringList weekdays = ScheduleForm::weekdaysInOrder(draft.weekdays);
    if (weekdays.isEmpty()) {
        ui().alert(QStringLiteral("提示"), QStringLiteral("请选择星期"));
        return false;
    }
    // An hour of 24 or a minute of 60 is refused with no message.
    if (draft.hour < 0 || draft.hour > 23 || draft.minute < 0 || draft.minute > 59)
        return false;
    const std::optional<Place> place = targetPlace();
    // The model is built before the farm check so that it can be logged. Without a farm it carries
    // an empty place id, but it is never stored.
    const ScheduleModel schedule = ScheduleForm::build(place ? place->id : QString(), draft.action, draft.hour,
                                                       draft.minute, weekdays, ScheduleForm::count(draft.countText));
    Logger::log(QStringLiteral("[PcSettingController] - scheduleCheckAndSave收到数据 model = =") + schedule.toString());
    if (!requireTargetPlace())
        return false;
    bool started = false;
    // The overlay is driven by hand here because addSchedule's result chooses between success and
    // the not-started error; an exception shows failureText instead.
    ui().showLoading();
    try {
        Logger::log(QStringLiteral("添加调度器: ") + schedule.toString());
        started = places().schedules().addSchedule(schedule);
        // The record is kept even when its job did not start: the person is told, and the sheet closes so that a
        // second Save does not store it twice.
        if (started)
            ui().loadingSuccess();
        else
            ui().loadingError(QStringLiteral("调度任务未启动"));
        ui().closeSheet(SheetId::scheduleSheet);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("scheduleCheckAndSave 添加调度器出现异常 - ") + QString::fromUtf8(error.what()));
        ui().loadingError(failureText(error));
    }
    // The overlay is dismissed on every path, after success or error.
    ui().dismissLoading();
    redraw({ViewRegion::scheduleSetting});
    // This returns false both on an exception and when the job did not start. In the second case
    // the record was still added and the sheet closed.
    return started;
}

void PcSettingController::changeScheduleAction(const QString &action) {
    // Only logs the choice; no state changes, and nothing redraws.
    if (!action.isEmpty())
        Logger::log(QStringLiteral("切换Action = ") + action);
}
