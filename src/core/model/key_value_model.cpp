/*
 * Converts a key and a variant value to and from JSON through QVariant, and prints the pair for
 * logs.
 */
#include "key_value_model.h"

#include <QJsonDocument>
#include <QJsonValue>

KeyValueModel KeyValueModel::fromJson(const QJsonObject &json) {
    return {json.value(QLatin1String("key")).toString(), json.value(QLatin1String("value")).toVariant()};
}

QJsonObject KeyValueModel::toJson() const {
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), QJsonValue::fromVariant(value)}};
}

QString KeyValueModel::toString() const {
    QString text;
    // Invalid or null values print as null and scalar values as their text. String lists and
    // anything else print as compact JSON, so a list shows its brackets.
    if (!value.isValid() || value.isNull())
        text = QStringLiteral("null");
    else if (value.canConvert<QString>() && value.typeId() != QMetaType::QStringList)
        text = value.toString();
    else
        text = QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return QStringLiteral("KeyValueModel {key: ") + key + QStringLiteral(", value: ") + text + QStringLiteral("}");
}
