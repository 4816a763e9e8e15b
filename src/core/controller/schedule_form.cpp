/*
 * Holds the checks and conversions of the schedule sheet as free functions without state.
 * countError judges the typed count and count converts it; the caller in the controller calls
 * count only after countError has passed. weekdaysInOrder and repeatKeys translate between weekday
 * codes and the constant weekday list. build assembles an enabled ScheduleModel with a fresh id, a
 * zero-padded "hh:mm" time and the code from ScheduleModel::buildScheduleCode. isDataFresh decides
 * from the oldest machine record whether scheduling may start.
 */
#include "controller/schedule_form.h"

#include "app/hi_constant.h"

#include <QUuid>
#include <climits>
#include <cmath>

namespace ScheduleForm {

std::optional<QString> countError(const QString &text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QStringLiteral("该字段为必填项");
    bool ok = false;
    const double value = typed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("请输入数字");
    // The whole part decides: "1.9" passes as 1, while "0.9" and "-0.5" truncate below 1 and fail.
    if (std::trunc(value) < 1)
        return QStringLiteral("请大于1");
    return std::nullopt;
}

int count(const QString &text) {
    const double whole = std::trunc(text.trimmed().toDouble());
    // Truncation is toward zero, and large values are clamped: "1e12" gives INT_MAX instead of
    // overflowing the int.
    return whole >= double(INT_MAX) ? INT_MAX : int(whole);
}

QStringList weekdaysInOrder(const QStringList &chosen) {
    QStringList days;
    // Walking the constant list makes the result follow its order, not the order in which the
    // chips were clicked; a code chosen twice still appears once.
    for (const KeyValueModel &day : HiConstant::SCHEDULE_WEEK_LIST())
        if (chosen.contains(day.key))
            days << day.key;
    return days;
}

ScheduleModel build(const QString &placeId, const QString &action, int hour, int minute, const QStringList &weekdays,
                    int count) {
    ScheduleModel schedule;
    schedule.id = QUuid::createUuid().toString(QUuid::Id128);
    schedule.placeId = placeId;
    schedule.action = action;
    // Hour and minute are zero-padded to two digits: 7 and 5 give "07:05".
    schedule.time = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    schedule.repeat = weekdays;
    schedule.count = count;
    schedule.enable = true;
    schedule.scheduleCode = ScheduleModel::buildScheduleCode(hour, minute, weekdays);
    return schedule;
}

QStringList repeatKeys(const ScheduleModel &schedule) {
    const QStringList repeat = schedule.repeat.value_or(QStringList());
    // Only the sizes are compared: a repeat list as long as the weekday list is shown as "每天".
    if (repeat.size() == HiConstant::SCHEDULE_WEEK_LIST().size())
        return {QStringLiteral("每天")};
    QStringList keys;
    for (const QString &code : repeat)
        keys << HiConstant::valueOfKey(HiConstant::SCHEDULE_WEEK_LIST(), code);
    return keys;
}

bool isDataFresh(const std::optional<MachineLogModel> &oldest, qint64 nowMs, int intervalMinutes) {
    if (!oldest)
        return false;
    if (!oldest->updateAt)
        return true;
    const qint64 scannedAt = *oldest->updateAt;
    // Example with a 5-minute interval: the limit is 300,000 ms, so a scan 4 minutes old passes,
    // and one stamped later than nowMs fails.
    return scannedAt <= nowMs && nowMs - scannedAt <= qint64(intervalMinutes) * 60000;
}

} // namespace ScheduleForm
