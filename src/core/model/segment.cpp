/*
 * Converts one segment between JSON and Segment. enable is set only from a real boolean, segment
 * becomes empty text when missing, and desc is absent unless it is a string; absent values are
 * written as null.
 */
#include "segment.h"

#include "optional_text.h"

Segment Segment::fromJson(const QJsonObject &json) {
    Segment s;
    const QJsonValue enable = json.value(QLatin1String("enable"));
    if (enable.isBool())
        s.enable = enable.toBool();
    s.segment = json.value(QLatin1String("segment")).toString();
    s.desc = optionalJsonText(json.value(QLatin1String("desc")));
    return s;
}

QJsonObject Segment::toJson() const {
    return {{QStringLiteral("enable"), optionalJson(enable)},
            {QStringLiteral("segment"), segment},
            {QStringLiteral("desc"), optionalJson(desc)}};
}

QString Segment::toString() const {
    // The log form shows only enable.
    return QStringLiteral("Segment{enable: ") + optionalLogText(enable) + QStringLiteral("}");
}
