/*
 * Converts the settings document between its struct and JSON: fromJson fills each optional member
 * only when the stored member has the expected JSON kind, and toJson writes back only the members
 * that are present. toJsonText turns that object into compact text. Farms, segments and fields are
 * handed to their own fromJson and toJson, so the struct mirrors the stored text member for
 * member.
 */
#include "app_setting_model.h"

#include <QJsonArray>
#include <QJsonDocument>

AppSettingModel AppSettingModel::fromJson(const QJsonObject &json) {
    AppSettingModel m;
    const QJsonValue usage = json.value(QLatin1String("usageModel"));
    if (usage.isDouble())
        m.usageModel = usage.toInt();
    const QJsonValue places = json.value(QLatin1String("placeList"));
    if (places.isArray()) {
        // emplace comes before the loop, so an empty array still gives a present, empty list; a
        // missing or non-array member leaves the list absent.
        m.placeList.emplace();
        for (const QJsonValue &item : places.toArray())
            m.placeList->append(Place::fromJson(item.toObject()));
    }
    const QJsonValue current = json.value(QLatin1String("currentPlace"));
    if (current.isObject())
        m.currentPlace = Place::fromJson(current.toObject());
    const QJsonValue segments = json.value(QLatin1String("networkSegment"));
    if (segments.isObject()) {
        m.networkSegmentMap.emplace();
        const QJsonObject map = segments.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.networkSegmentMap->insert(it.key(), NetworkSegment::fromJson(it.value().toObject()));
    }
    const QJsonValue fields = json.value(QLatin1String("fieldList"));
    if (fields.isArray()) {
        m.fieldList.emplace();
        for (const QJsonValue &item : fields.toArray())
            m.fieldList->append(CustomField::fromJson(item.toObject()));
    }
    return m;
}

QJsonObject AppSettingModel::toJson() const {
    // usageModel is the one member always written. When absent it is stored as null, which
    // fromJson reads back as absent because null is not a number.
    QJsonObject json{{QStringLiteral("usageModel"), usageModel ? QJsonValue(*usageModel) : QJsonValue()}};
    if (fieldList) {
        QJsonArray list;
        for (const CustomField &f : *fieldList)
            list.append(f.toJson());
        json.insert(QStringLiteral("fieldList"), list);
    }
    if (placeList) {
        QJsonArray list;
        for (const Place &p : *placeList)
            list.append(p.toJson());
        json.insert(QStringLiteral("placeList"), list);
    }
    if (currentPlace)
        json.insert(QStringLiteral("currentPlace"), currentPlace->toJson());
    if (networkSegmentMap) {
        QJsonObject map;
        for (auto it = networkSegmentMap->begin(); it != networkSegmentMap->end(); ++it)
            map.insert(it.key(), it.value().toJson());
        json.insert(QStringLiteral("networkSegment"), map);
    }
    return json;
}

QString AppSettingModel::toJsonText() const {
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}
