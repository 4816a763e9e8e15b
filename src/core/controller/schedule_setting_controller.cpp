/*
 * Drives the sleep/wake schedule page: its list, the schedule sheet, the thread delay and each
 * schedule's switch and deletion. The list is that of the place shown on screen, while freshness
 * is checked on the current place's machine data. The sheet opens only when the auto-scan loop is
 * on and the oldest machine record is no older than one auto-scan interval. Saving runs the
 * ScheduleForm checks, builds the record, requires a target place, and adds it under a loading
 * indicator that is always dismissed. Each change goes through m_context.store and is followed by
 * a redraw of the schedule region.
 */
#include "controller/schedule_setting_controller.h"

#include "app/logger.h"
#include "controller/schedule_form.h"
#include "db/machine_log_dao.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QDateTime>

namespace {

QString flagText(bool flag) {
    // Spells the switch state as "true" or "false" for the log line.
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ScheduleSettingController::ScheduleSettingController(SettingContext &context, QObject *parent)
    : QObject(parent), m_context(context) {}

QList<ScheduleModel> ScheduleSettingController::visibleSchedules() const {
    // The list follows the place shown on screen, read on each call.
    return m_context.places().schedules().getScheduleListByPlaceId(m_context.shownPlaceId());
}

// --- Schedule ---

void ScheduleSettingController::openScheduleSheet() {
    // Sleep and wake act on the machines the table holds, so it must be kept current by the auto-scan loop.
    if (!m_context.places().scan().enableScanLoop()) {
        m_context.ui().alert(QStringLiteral("提示"), QStringLiteral("请确保已开启自动扫描功能"));
        return;
    }
    std::optional<MachineLogModel> oldest;
    try {
        // When there is no machine DAO, oldest stays empty and the freshness check below refuses
        // the sheet.
        if (m_context.services().home.machineDao)
            oldest = m_context.services().home.machineDao->selectOneByTime(m_context.places().currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("openScheduleSheet 查询机器数据出现异常 - ") + QString::fromUtf8(error.what()));
    }
    // The auto-scan setting's selected value serves as the interval in minutes for isDataFresh.
    if (!ScheduleForm::isDataFresh(oldest, QDateTime::currentMSecsSinceEpoch(),
                                   m_context.places().scan().autoScanSelectedValue())) {
        m_context.ui().alert(QStringLiteral("提示"), QStringLiteral("请重新扫描之后在尝试设置"));
        return;
    }
    m_context.ui().openSheet(SheetId::scheduleSheet);
}

std::optional<QString> ScheduleSettingController::countError(const QString &text) {
    return ScheduleForm::countError(text);
}

QStringList ScheduleSettingController::repeatKeys(const ScheduleModel &schedule) {
    return ScheduleForm::repeatKeys(schedule);
}

QList<double> ScheduleSettingController::threadDelayList() const {
    return m_context.places().scan().threadDelayList();
}

double ScheduleSettingController::threadDelay() const {
    return m_context.places().scan().threadDelay();
}

void ScheduleSettingController::changeThreadDelay(double seconds) {
    // The region is redrawn even when the store fails, so the page shows the delay actually held.
    m_context.store(QStringLiteral("changeThreadDelay 修改执行间隔出现异常 - "),
                    [&] { m_context.places().scan().changeThreadDelay(seconds); });
    m_context.redraw({ViewRegion::scheduleSetting});
}

void ScheduleSettingController::doEnableSchedule(const ScheduleModel &schedule, bool flag) {
    // A schedule without an id has no record to switch, so it is ignored without logging.
    if (!schedule.id)
        return;
    Logger::log(QStringLiteral("点击了是否启用调度器的开关: ") + *schedule.id + QStringLiteral(" value : [") +
                flagText(flag) + QLatin1Char(']'));
    m_context.store(QStringLiteral("doEnableSchedule 调度器开关出现异常 - "),
                    [&] { m_context.places().schedules().enableSchedule(*schedule.id, flag); });
    m_context.redraw({ViewRegion::scheduleSetting});
}

void ScheduleSettingController::doDelSchedule(const ScheduleModel &schedule) {
    // The schedule is copied into the lambda, which runs only after the person confirms the
    // deletion.
    m_context.confirmDelete(this, QStringLiteral("确认删除调度器吗"), [this, schedule] {
        m_context.store(QStringLiteral("doDelSchedule - 删除调度器出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除调度器条目 ") + schedule.toString());
            m_context.places().schedules().delSchedule(schedule.id.value_or(QString()));
        });
        m_context.redraw({ViewRegion::scheduleSetting});
    });
}

bool ScheduleSettingController::scheduleCheckAndSave(const ScheduleDraft &draft) {
    // The count field shows its own error, so no alert is raised here.
    if (ScheduleForm::countError(draft.countText))
        return false; // the field shows why
    const QStringList weekdays = ScheduleForm::weekdaysInOrder(draft.weekdays);
    if (weekdays.isEmpty()) {
        m_context.ui().alert(QStringLiteral("提示"), QStringLiteral("请选择星期"));
        return false;
    }
    // Hours outside 0–23 and minutes outside 0–59 are refused silently before anything is built.
    if (draft.hour < 0 || draft.hour > 23 || draft.minute < 0 || draft.minute > 59)
        return false;
    const std::optional<Place> place = m_context.targetPlace();
    // The record is built and logged before requireTargetPlace; when that check fails, the record
    // is only logged and never stored.
    const ScheduleModel schedule = ScheduleForm::build(place ? place->id : QString(), draft.action, draft.hour,
                                                       draft.minute, weekdays, ScheduleForm::count(draft.countText));
    Logger::log(QStringLiteral("[PcSettingController] - scheduleCheckAndSave收到数据 model = =") + schedule.toString());
    if (!m_context.requireTargetPlace())
        return false;
    bool started = false;
    // The loading indicator is paired with the dismissLoading below, which runs on every path out
    // of the try.
    m_context.ui().showLoading();
    try {
        Logger::log(QStringLiteral("添加调度器: ") + schedule.toString());
        started = m_context.places().schedules().addSchedule(schedule);
        // The record is kept even when its job did not start: the person is told, and the sheet closes so that a
        // second Save does not store it twice.
        if (started)
            m_context.ui().loadingSuccess();
        else
            m_context.ui().loadingError(QStringLiteral("调度任务未启动"));
        m_context.ui().closeSheet(SheetId::scheduleSheet);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("scheduleCheckAndSave 添加调度器出现异常 - ") + QString::fromUtf8(error.what()));
        m_context.ui().loadingError(SettingContext::failureText(error));
    }
    m_context.ui().dismissLoading();
    m_context.redraw({ViewRegion::scheduleSetting});
    // The result is whether the job started, so a record stored without a running job still
    // returns false.
    return started;
}

void ScheduleSettingController::changeScheduleAction(const QString &action) {
    // Switching the action is only logged; nothing is stored until the schedule is saved.
    if (!action.isEmpty())
        Logger::log(QStringLiteral("切换Action = ") + action);
}
