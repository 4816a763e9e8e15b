#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A farm. Farms added on the settings screen have a dashless UUID as id; the default farm keeps the dashes.
struct Place {
    QString id;
    QString placeName;
    std::optional<QString> placeDesc;

    static Place fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Place &other) const = default;
};
