#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One IP segment of a farm, in the range syntax that ParseIpUtils expands. New segments are enabled.
struct Segment {
    std::optional<bool> enable; // absent counts as disabled
    QString segment;
    std::optional<QString> desc;

    static Segment fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Segment &other) const = default;
};
