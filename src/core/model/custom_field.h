#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A field of the settings document that no desktop screen edits; it is carried unchanged through every save.
struct CustomField {
    std::optional<int> order;
    std::optional<QString> fieldName;

    static CustomField fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CustomField &other) const = default;
};
