/*
 * Converts alert triggers between JSON and TriggerModel. The five text members are read as
 * optional text, so non-string values leave them absent. enable is set only from a real boolean,
 * and toJson writes every key, with null for the absent ones.
 */
#include "trigger_model.h"

#include "optional_text.h"

namespace {

std::optional<QString> text(const QJsonObject &json, const char *name) {
    return optionalJsonText(json.value(QLatin1String(name)));
}

} // namespace

TriggerModel TriggerModel::fromJson(const QJsonObject &json) {
    // The braces fill the members in declaration order, with enable starting absent.
    TriggerModel t{text(json, "id"),           text(json, "placeId"),          text(json, "attribute"),
                   text(json, "triggerValue"), text(json, "triggerCondition"), std::nullopt};
    const QJsonValue enable = json.value(QLatin1String("enable"));
    // A string "true" or a number leaves enable absent.
    if (enable.isBool())
        t.enable = enable.toBool();
    return t;
}

QJsonObject TriggerModel::toJson() const {
    return {{QStringLiteral("id"), optionalJson(id)},
            {QStringLiteral("placeId"), optionalJson(placeId)},
            {QStringLiteral("attribute"), optionalJson(attribute)},
            {QStringLiteral("triggerValue"), optionalJson(triggerValue)},
            {QStringLiteral("triggerCondition"), optionalJson(triggerCondition)},
            {QStringLiteral("enable"), optionalJson(enable)}};
}

QString TriggerModel::toString() const {
    // The log form shows all six members, with "null" for each absent one.
    return QStringLiteral("TriggerModel{id: %1, placeId: %2, attribute: %3, triggerValue: %4, triggerCondition: %5, "
                          "enable: %6}")
        .arg(optionalLogText(id), optionalLogText(placeId), optionalLogText(attribute), optionalLogText(triggerValue),
             optionalLogText(triggerCondition), optionalLogText(enable));
}
