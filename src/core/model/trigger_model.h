#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// An alert trigger of a farm. attribute "1" pool (triggerValue = pool profile name),
// "2" ambient temperature (triggerValue = Celsius number as text); conditions "1" > "2" < "3" = "4" !=.
struct TriggerModel {
    std::optional<QString> id;
    std::optional<QString> placeId;
    std::optional<QString> attribute;
    std::optional<QString> triggerValue;
    std::optional<QString> triggerCondition;
    std::optional<bool> enable;

    static TriggerModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const TriggerModel &other) const = default;
};
