/*
 * Moves one custom field between its struct and JSON. It keeps order only when it is stored as a
 * number, reads fieldName through optionalJsonText, and prints a short log form.
 */
#include "custom_field.h"

#include "optional_text.h"

CustomField CustomField::fromJson(const QJsonObject &json) {
    CustomField f;
    const QJsonValue order = json.value(QLatin1String("order"));
    if (order.isDouble())
        f.order = order.toInt();
    f.fieldName = optionalJsonText(json.value(QLatin1String("fieldName")));
    return f;
}

QJsonObject CustomField::toJson() const {
    return {{QStringLiteral("order"), optionalJson(order)}, {QStringLiteral("fieldName"), optionalJson(fieldName)}};
}

QString CustomField::toString() const {
    return QStringLiteral("CustomField{order: %1, fieldName: %2}")
        .arg(optionalLogText(order), optionalLogText(fieldName));
}
