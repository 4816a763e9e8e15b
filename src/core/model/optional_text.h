#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>
#include <type_traits>

// Shared helpers for records whose fields may be absent.

// The log form of an optional value: "null" when absent.
template <typename T> QString optionalLogText(const std::optional<T> &v) {
    if (!v)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*v);
}

// The JSON form of an optional value: null when absent.
template <typename T> QJsonValue optionalJson(const std::optional<T> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// An optional text member: absent when missing, null or not a string.
inline std::optional<QString> optionalJsonText(const QJsonValue &v) {
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}
