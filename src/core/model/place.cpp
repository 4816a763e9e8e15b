/*
 * Reads and writes Place JSON. id and placeName become empty text when missing or not strings,
 * while placeDesc stays absent unless it is a string and is written back as null.
 */
#include "place.h"

#include "optional_text.h"

Place Place::fromJson(const QJsonObject &json) {
    Place p;
    p.id = json.value(QLatin1String("id")).toString();
    p.placeName = json.value(QLatin1String("placeName")).toString();
    p.placeDesc = optionalJsonText(json.value(QLatin1String("placeDesc")));
    return p;
}

QJsonObject Place::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("placeName"), placeName},
            {QStringLiteral("placeDesc"), optionalJson(placeDesc)}};
}

QString Place::toString() const {
    // An absent placeDesc prints as "null".
    return QStringLiteral("Place{id: ") + id + QStringLiteral(", placeName: ") + placeName +
           QStringLiteral(", placeDesc: ") + optionalLogText(placeDesc) + QStringLiteral("}");
}
