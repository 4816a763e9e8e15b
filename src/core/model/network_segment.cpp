/*
 * Converts a farm's segment list between JSON and NetworkSegment, and each list item goes through
 * Segment's own conversion.
 */
#include "network_segment.h"

#include <QJsonArray>

NetworkSegment NetworkSegment::fromJson(const QJsonObject &json) {
    NetworkSegment n;
    n.placeId = json.value(QLatin1String("placeId")).toString();
    n.placeName = json.value(QLatin1String("placeName")).toString();
    const QJsonValue list = json.value(QLatin1String("segmentList"));
    // A missing or non-array "segmentList" leaves the list absent, and toJson then omits the key.
    // An empty array comes back as an empty list and is written again as [].
    if (list.isArray()) {
        n.segmentList.emplace();
        for (const QJsonValue &item : list.toArray())
            n.segmentList->append(Segment::fromJson(item.toObject()));
    }
    return n;
}

QJsonObject NetworkSegment::toJson() const {
    QJsonObject json{{QStringLiteral("placeId"), placeId}, {QStringLiteral("placeName"), placeName}};
    if (segmentList) {
        QJsonArray list;
        for (const Segment &s : *segmentList)
            list.append(s.toJson());
        json.insert(QStringLiteral("segmentList"), list);
    }
    return json;
}

QString NetworkSegment::toString() const {
    // Only placeId appears in the log form.
    return QStringLiteral("NetworkSegment{placeId: ") + placeId + QStringLiteral("}");
}
