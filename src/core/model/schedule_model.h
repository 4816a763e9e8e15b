#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// A sleep/wake job of a farm. action "1" sleep, "2" wake; repeat holds weekday codes "1" (Monday) … "7";
// scheduleCode is the five-field cron expression, e.g. "5 7 * * 1,5".
struct ScheduleModel {
    std::optional<QString> id;
    std::optional<QString> placeId;
    std::optional<QString> action;
    std::optional<QString> time; // "HH:mm"
    std::optional<QStringList> repeat;
    std::optional<int> count;
    std::optional<bool> enable;
    std::optional<QString> scheduleCode;

    static ScheduleModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ScheduleModel &other) const = default;

    // The cron expression for a time of day and weekday codes: "*" for all seven days or none.
    static QString buildScheduleCode(int hour, int minute, const QStringList &weekdays);
};
