#pragma once

#include "custom_field.h"
#include "network_segment.h"
#include "place.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The settings document kept under "setting_key_": the farms, the current farm and each farm's segments.
struct AppSettingModel {
    std::optional<int> usageModel; // 0 offline, 1 online (compact layout); the desktop always writes 0
    std::optional<QList<Place>> placeList;
    std::optional<Place> currentPlace;                              // a full copy of the farm, not a reference by id
    std::optional<QMap<QString, NetworkSegment>> networkSegmentMap; // JSON member "networkSegment"
    std::optional<QList<CustomField>> fieldList;

    static AppSettingModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The compact JSON text, as stored and as logged.
    QString toJsonText() const;
    QString toString() const { return toJsonText(); }
    bool operator==(const AppSettingModel &other) const = default;
};
