#pragma once

#include "model/machine_log_model.h"
#include "model/schedule_model.h"

#include <QString>
#include <QStringList>
#include <optional>

// The rules of the sleep/wake schedule sheet: the count field, the weekday chips, the record it builds and whether
// the farm's machine data is fresh enough to schedule on.
namespace ScheduleForm {

// The count field's check, in this order: "该字段为必填项", "请输入数字", then "请大于1" unless the whole part is at
// least 1.
std::optional<QString> countError(const QString &text);
// The whole part of a valid count ("2.9" → 2).
int count(const QString &text);
// The chosen weekday codes in weekday order, unknown codes dropped.
QStringList weekdaysInOrder(const QStringList &chosen);
// A new enabled schedule with a dashless UUID; the expression from the time and the days.
ScheduleModel build(const QString &placeId, const QString &action, int hour, int minute, const QStringList &weekdays,
                    int count);
// "每天" for seven days, else the weekday keys of `repeat` in its order.
QStringList repeatKeys(const ScheduleModel &schedule);
// True when the farm's oldest record exists and was scanned within one interval before `nowMs` (not after it);
// a record without a scan time counts as fresh.
bool isDataFresh(const std::optional<MachineLogModel> &oldest, qint64 nowMs, int intervalMinutes);

} // namespace ScheduleForm
