#pragma once

#include "segment.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The segment list of one farm; placeName is the farm's name when its first segment was added.
struct NetworkSegment {
    QString placeId;
    QString placeName;
    std::optional<QList<Segment>> segmentList;

    static NetworkSegment fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const NetworkSegment &other) const = default;
};
