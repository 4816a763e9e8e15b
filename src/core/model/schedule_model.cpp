/*
 * Converts sleep/wake schedules between JSON and ScheduleModel, and builds their cron expression.
 * A member of the wrong JSON type stays absent rather than failing the read. buildScheduleCode
 * works on its own inputs and touches no stored schedule.
 */
#include "schedule_model.h"

#include "optional_text.h"

#include <QJsonArray>

namespace {

std::optional<QString> text(const QJsonObject &json, const char *name) {
    return optionalJsonText(json.value(QLatin1String(name)));
}

} // namespace

ScheduleModel ScheduleModel::fromJson(const QJsonObject &json) {
    ScheduleModel s;
    s.id = text(json, "id");
    s.placeId = text(json, "placeId");
    s.action = text(json, "action");
    s.time = text(json, "time");
    const QJsonValue repeat = json.value(QLatin1String("repeat"));
    // A non-array repeat stays absent, while an empty array gives an empty list.
    if (repeat.isArray()) {
        s.repeat.emplace();
        for (const QJsonValue &day : repeat.toArray())
            s.repeat->append(day.toString());
    }
    const QJsonValue count = json.value(QLatin1String("count"));
    // Only a JSON number sets count.
    if (count.isDouble())
        s.count = count.toInt();
    const QJsonValue enable = json.value(QLatin1String("enable"));
    // Only a real JSON boolean sets enable, so the string "true" leaves it absent.
    if (enable.isBool())
        s.enable = enable.toBool();
    s.scheduleCode = text(json, "scheduleCode");
    return s;
}

QJsonObject ScheduleModel::toJson() const {
    // An absent repeat is written as a default QJsonValue, which is null, the same as the other
    // absent members.
    return {{QStringLiteral("id"), optionalJson(id)},
            {QStringLiteral("placeId"), optionalJson(placeId)},
            {QStringLiteral("action"), optionalJson(action)},
            {QStringLiteral("time"), optionalJson(time)},
            {QStringLiteral("repeat"), repeat ? QJsonValue(QJsonArray::fromStringList(*repeat)) : QJsonValue()},
            {QStringLiteral("count"), optionalJson(count)},
            {QStringLiteral("enable"), optionalJson(enable)},
            {QStringLiteral("scheduleCode"), optionalJson(scheduleCode)}};
}

QString ScheduleModel::toString() const {
    // A present repeat is joined inside the brackets, for example "repeat: [1, 5]".
    return QStringLiteral("ScheduleModel{id: %1, placeId: %2, action: %3, time: %4, repeat: [%5], count: %6, "
                          "enable: %7, scheduleCode: %8}")
        .arg(optionalLogText(id), optionalLogText(placeId), optionalLogText(action), optionalLogText(time),
             repeat ? repeat->join(QStringLiteral(", ")) : QStringLiteral("null"), optionalLogText(count),
             optionalLogText(enable), optionalLogText(scheduleCode));
}

QString ScheduleModel::buildScheduleCode(int hour, int minute, const QStringList &weekdays) {
    // This list fixes both the order of the output and which codes count; a code outside "1" to
    // "7" is dropped.
    static const QStringList allDays{"1", "2", "3", "4", "5", "6", "7"};
    QStringList days;
    for (const QString &day : allDays) // weekday order, whatever order they were picked in
        if (weekdays.contains(day))
            days << day;
    // No days or all seven give "*"; picking "5" and "1" gives "1,5". Duplicates collapse because
    // each code in the list is checked only once.
    const QString dayField = (days.isEmpty() || days.size() == allDays.size()) ? QStringLiteral("*") : days.join(',');
    // Minute comes before hour, as cron expects: hour 7, minute 5, days ["5","1"] give "5 7 * *
    // 1,5".
    return QStringLiteral("%1 %2 * * %3").arg(minute).arg(hour).arg(dayField);
}
